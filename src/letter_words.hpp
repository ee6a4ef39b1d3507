// Words of letters (-L): a word is a run of letters, combining marks and
// digits, an apostrophe or a hyphen between two letters inside it; every
// other character separates, and bytes that are not UTF-8 are word bytes.
#pragma once

#include "line_scan.hpp"

/// The next word by that rule of the `tam` bytes at `texto`, from byte
/// `*pos` on: sets `*inicio` to its first byte and `*pos` past it, and
/// returns its length, at most TAM_MAX_PALAVRA (a longer run is cut there,
/// its rest the next word); 0 when none is left, and then `*pos` is `tam`.
/// An apostrophe is U+0027 or U+2019, a hyphen U+002D, U+2010 or U+2011;
/// one stays inside a word where a letter (or a mark after one) comes
/// before it and a letter after it.
int proxima_palavra_de_letras(const char* texto, int tam, int* inicio, int* pos);

/// Map the words of the line at `linha`, whose text `mapa` holds (its
/// length `mapa->tam`), by that rule instead, the cursor at the first.
/// The counts of characters the map holds stay as they were.
void mapeia_em_letras(const char* linha, mapa_linha* mapa);

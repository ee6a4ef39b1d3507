// Text input: reading a line from a file, and cutting a line into words.
#pragma once

#include <cstdio>

#include "limits.hpp"

/// Read the next line of `f` into `linha`, which holds `n` bytes.
/// Stores the line's bytes as they come (a zero byte is stored like any
/// other), then its newline if it fitted, then a terminating zero byte; a
/// carriage return right before the newline is dropped, a lone one is kept.
/// A line longer than `n` - 1 bytes is cut there; its rest, newline included,
/// is what the next call returns (a carriage return stored last and a
/// newline right after it still make one line end). An interrupted read is
/// tried again; any other read error counts as the end of input, and
/// ferror(f) then tells it from the end.
/// Returns the number of bytes stored before the terminator, newline counted:
/// 0 only at the end of input (and then `linha` holds the empty text), 1 for
/// an empty line, `n` - 1 for a cut line. With `n` below 1 stores nothing
/// and returns 0.
int le_linha(std::FILE* f, char* linha, int n);

/// le_linha for the first line of a file: a UTF-8 byte-order mark (the bytes
/// EF BB BF) at the very start of `f` is skipped, as no part of the line. Bytes
/// that only begin like one are the line's own.
int le_primeira_linha(std::FILE* f, char* linha, int n);

/// Returns 0 when `c` is a separator (space . , ; : ? ! - or newline) and 1
/// for a word character: every other byte value, tab, carriage return,
/// apostrophe and the bytes from 0x80 up included.
int eh_caracter_valido(char c);

/// Cut the next word out of the zero-terminated `linha`, starting the search
/// at offset `*pos` (the caller sets it to 0 before the first call on a text).
/// A word is a maximal run of word characters, cut at 255 bytes: the rest of
/// a longer run comes back as the next word, at its own offset.
/// On a word: copies it zero-terminated into `palavra` (256 bytes), sets
/// `*col` to its start offset, leaves `*pos` just past it and returns its
/// length. When no word is left: returns 0, leaves `palavra` untouched and
/// sets `*col` and `*pos` to the offset of the terminator.
int get_palavra(const char* linha, char* palavra, int* col, int* pos);

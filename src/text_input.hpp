// Text input: reading a line from a file, and cutting a line into words.
#pragma once

#include <cstdint>
#include <cstdio>

/// Capacity, terminator included, of every line, word and result buffer:
/// a line holds at most 255 bytes with its newline, a word at most 255 bytes.
constexpr int TAM_TEXTO = 256;

/// The longest word: a word buffer holds it with its terminator.
constexpr int TAM_MAX_PALAVRA = TAM_TEXTO - 1;

/// Read the next line of `f` into `linha`, which holds `n` bytes.
/// Stores the line's bytes as they come (a zero byte is stored like any
/// other), then its newline if it fitted, then a terminating zero byte; a
/// carriage return right before the newline is dropped, a lone one is kept.
/// A line longer than `n` - 1 bytes is cut there; its rest, newline included,
/// is what the next call returns. A read error counts as the end of input.
/// Returns the number of bytes stored before the terminator, newline counted:
/// 0 only at the end of input (and then `linha` holds the empty text), 1 for
/// an empty line, `n` - 1 for a cut line. With `n` below 1 stores nothing
/// and returns 0.
int le_linha(std::FILE* f, char* linha, int n);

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

/// Where the words of one line are, as bitmaps of the line's bytes, and a
/// cursor over them. Made once per line, it lets the words be found 64 bytes
/// at a time instead of one byte at a time.
struct mapa_palavras {
  static constexpr int NUM_GRUPOS = TAM_TEXTO / 64;
  std::uint64_t inicios[NUM_GRUPOS];  ///< bit i % 64 of group i / 64: a word starts at byte i
  std::uint64_t fins[NUM_GRUPOS];     ///< the same for the byte just past a word
  int tam;                            ///< length of the text mapped, 0 to 255
  int ultimo_grupo;                   ///< the last group holding a start, or 0
  int base_inicio, base_fim;  ///< the cursor: first offsets of the groups of the next start and end
  /// What those groups still hold. A copy of the group being walked, kept
  /// apart so that the scan's loop clears bits in it rather than in the
  /// arrays: measured, about 6% less time for the whole run than without it.
  std::uint64_t resto_inicio, resto_fim;
};

/// Map the text of `linha`, which ends at its first zero byte, and return
/// its length (255 when none of the first TAM_TEXTO bytes is zero: the last
/// of them is then taken as the end). The bytes are read 16 at a time, so
/// `linha` must have TAM_TEXTO readable bytes; those past the text do not
/// count. The cursor is set to the first word.
int marca_palavras(const char* linha, mapa_palavras* mapa);

/// Read the next line of `f` into `linha` (TAM_TEXTO bytes), as
/// le_linha(f, linha, TAM_TEXTO) does and with its result, and when one was
/// read, map it as marca_palavras(linha, mapa) does: the text's length is
/// then `mapa->tam`. A common line, whole in the stream's buffer, is read and
/// mapped in one pass over its bytes.
int le_linha_mapeada(std::FILE* f, char* linha, mapa_palavras* mapa);

/// Move the cursor to the next word of the mapped text, from left to right:
/// the same words, with the same `*col` and `*pos`, that get_palavra finds
/// in that text called with the same `col` and `pos`. Returns the word's
/// length, or 0 when none is left.
int proxima_palavra(mapa_palavras* mapa, int* col, int* pos);

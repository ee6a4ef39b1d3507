// The text scan's line reader: it reads the text into a buffer of its own
// and hands out each line together with the map of its words, both made in
// one pass over the line's bytes; and the cursor over that map.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "padding.hpp"
#include "text_input.hpp"

/// How much of the text is asked of the system at once.
inline constexpr std::size_t TAM_LEITURA = std::size_t{64} * 1024;

/// The text being read from a file descriptor, and what of it has been read
/// but not handed out yet.
struct leitor_linhas {
  int fd;              ///< where the text comes from
  std::size_t inicio;  ///< the first byte of `dados` not handed out yet
  std::size_t fim;     ///< one past the last byte read into `dados`
  bool acabou;         ///< the end of the text, or a read error, was met
  /// The bytes read; FOLGA zero bytes follow the last of them.
  char dados[TAM_LEITURA + FOLGA];
};

/// Where the words of one line's text are, as bitmaps of its bytes, and a
/// cursor over them that finds them 64 bytes at a time.
struct mapa_linha {
  static constexpr int NUM_GRUPOS = TAM_TEXTO / 64;
  std::uint64_t inicios[NUM_GRUPOS];  ///< bit i % 64 of group i / 64: a word starts at byte i
  std::uint64_t fins[NUM_GRUPOS];     ///< the same for the byte just past a word
  int tam;                            ///< length of the text mapped, 0 to 255
  int ultimo_grupo;                   ///< the last group holding a start, or 0
  int base_inicio, base_fim;  ///< the cursor: first offsets of the groups of the next start and end
  /// What those groups still hold: a copy of the group being walked, so that
  /// the cursor clears bits in it rather than in the arrays.
  std::uint64_t resto_inicio, resto_fim;
};

/// Start reading the open descriptor `fd`, from where it stands. The reader
/// never closes it.
void inicia_leitor(leitor_linhas* l, int fd);

/// Read the next line of the text into `linha` (TAM_TEXTO bytes): the same
/// bytes and the same result as le_linha(f, linha, TAM_TEXTO) on a stream
/// of the same text, whatever pieces the system hands the text over in. An
/// interrupted read is tried again; any other read error counts as the end
/// of the text. When a line was read, maps the words of its text, which ends
/// at its first zero byte, into `mapa` (`mapa->tam` is then that text's
/// length) and sets the cursor to the first of them.
int le_linha_mapeada(leitor_linhas* l, char* linha, mapa_linha* mapa);

/// Move the cursor to the next word of the mapped text, from left to right:
/// the same words, with the same `*col` and `*pos`, that get_palavra finds
/// in that text called with the same `col` and `pos`. Returns the word's
/// length, or 0 when none is left (and then `*col` and `*pos` are the
/// text's length).
inline int proxima_palavra(mapa_linha* mapa, int* col, int* pos);

// Inline, because the scan calls it for every word of the text.
inline int proxima_palavra(mapa_linha* mapa, int* col, int* pos) {
  if (mapa->resto_inicio == 0) {
    if (mapa->base_inicio >= mapa->ultimo_grupo * 64) {  // no start is left
      *col = *pos = mapa->tam;
      return 0;
    }
    // A later group holds a start: the last one does.
    do {
      mapa->base_inicio += 64;
      mapa->resto_inicio = mapa->inicios[mapa->base_inicio / 64];
    } while (mapa->resto_inicio == 0);
  }
  // Every start has its end after it, so this finds one before the last group ends.
  while (mapa->resto_fim == 0) {
    mapa->base_fim += 64;
    mapa->resto_fim = mapa->fins[mapa->base_fim / 64];
  }
  const int inicio = mapa->base_inicio + std::countr_zero(mapa->resto_inicio);
  const int fim = mapa->base_fim + std::countr_zero(mapa->resto_fim);
  mapa->resto_inicio &= mapa->resto_inicio - 1;
  mapa->resto_fim &= mapa->resto_fim - 1;
  *col = inicio;
  *pos = fim;
  return fim - inicio;
}

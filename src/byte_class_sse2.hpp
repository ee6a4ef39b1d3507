// The 16-byte classification with SSE2: each class is a byte-wise compare of
// all 16 bytes at once.
#pragma once

#include <emmintrin.h>

#include <cstring>

#include "byte_class_kernel.hpp"

/// Whether the separators are exactly the bytes that, with bit 0 set, are
/// '!', '-' or ';', and '.', '?' and the newline: what the kernel compares.
constexpr bool separadores_em_pares() {
  for (int b = 0; b < 256; ++b) {
    const int par = b | 1;
    const bool comparado =
        par == '!' || par == '-' || par == ';' || b == '.' || b == '?' || b == '\n';
    if (comparado != (CLASSES.separador[b] != 0)) return false;
  }
  return true;
}
static_assert(separadores_em_pares(), "the kernel's compares find the separators");

/// classifica_16 for processors with SSE2.
inline classes_bloco classifica_16_sse2(const char* p) {
  __m128i v;
  std::memcpy(&v, p, sizeof v);  // an unaligned load
  // The zero byte and the nine separators. Six of the separators come in
  // pairs that differ only in bit 0 (space and '!', ',' and '-', ':' and
  // ';'), so one compare of the bytes with bit 0 set finds each pair; the
  // other three are compared alone.
  auto igual = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  const __m128i par = _mm_or_si128(v, _mm_set1_epi8(1));
  const __m128i zero = igual(v, '\0');
  const __m128i nova_linha = igual(v, '\n');
  const __m128i fora = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(zero, nova_linha), _mm_or_si128(igual(v, '.'), igual(v, '?'))),
      _mm_or_si128(_mm_or_si128(igual(par, '!'), igual(par, '-')), igual(par, ';')));
  // Taken as signed, the continuation bytes 0x80 to 0xBF are the ones below
  // 0xC0 (-64). A caller that does not use them, or the carriage returns,
  // does not pay for the compare.
  const __m128i continuacao = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)));
  return {~static_cast<unsigned>(_mm_movemask_epi8(fora)) & 0xFFFFU,
          static_cast<unsigned>(_mm_movemask_epi8(zero)),
          static_cast<unsigned>(_mm_movemask_epi8(nova_linha)),
          static_cast<unsigned>(_mm_movemask_epi8(continuacao)),
          static_cast<unsigned>(_mm_movemask_epi8(igual(v, '\r')))};
}

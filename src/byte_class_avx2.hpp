// The 32-byte classification with AVX2, for the walk of whole lines on
// processors that have it: the same classes as classifica_16, for twice
// the bytes, each class one compare of all 32 at once.
#pragma once

#include <immintrin.h>

#include <cstring>

#include "byte_class_kernel.hpp"

/// Where the bytes of `x` equal `c`: all ones in those bytes.
[[gnu::target("avx2")]] inline __m256i iguais_32(__m256i x, char c) {
  return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}

/// The top bit of each byte of `x`, as a mask of 32 bits.
[[gnu::target("avx2")]] inline unsigned bits_32(__m256i x) {
  return static_cast<unsigned>(_mm256_movemask_epi8(x));
}

/// Classify the 32 bytes at `p`, which must all be readable. Only a
/// processor with AVX2 may run it.
[[gnu::target("avx2")]] inline classes_bloco classifica_32_avx2(const char* p) {
  __m256i v;
  std::memcpy(&v, p, sizeof v);  // an unaligned load
  // Six of the separators in pairs that differ only in bit 0, as the SSE2
  // kernel finds them: space and '!', ',' and '-', ':' and ';'.
  const __m256i par = _mm256_or_si256(v, _mm256_set1_epi8(1));
  const __m256i zero = iguais_32(v, '\0');
  const __m256i nova_linha = iguais_32(v, '\n');
  const __m256i fora =
      _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(zero, nova_linha),
                                      _mm256_or_si256(iguais_32(v, '.'), iguais_32(v, '?'))),
                      _mm256_or_si256(_mm256_or_si256(iguais_32(par, '!'), iguais_32(par, '-')),
                                      iguais_32(par, ';')));
  // Taken as signed, the continuation bytes are the ones below 0xC0.
  const __m256i continuacao = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0xC0)), v);
  return {~bits_32(fora), bits_32(zero), bits_32(nova_linha), bits_32(continuacao),
          bits_32(iguais_32(v, '\r'))};
}

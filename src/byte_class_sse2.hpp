// The 16-byte classification with SSE2: each class is a byte-wise compare of
// all 16 bytes at once.
#pragma once

#include <emmintrin.h>

#include <cstring>

// Included by byte_class.hpp, after the classes it fills.

/// classifica_16 for processors with SSE2.
inline classes_16 classifica_16_sse2(const char* p) {
  __m128i v;
  std::memcpy(&v, p, sizeof v);  // an unaligned load
  // The zero byte and the nine separators, each compared with all 16 bytes
  // (written out, so that the compiler keeps the ten constants in registers).
  static_assert(sizeof SEPARADORES == 9 && SEPARADORES[8] == '\n');
  auto igual = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  auto sep = [&igual](int i) { return igual(SEPARADORES[i]); };
  const __m128i zero = igual('\0');
  const __m128i nova_linha = sep(8);
  const __m128i fora = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(zero, sep(0)), _mm_or_si128(sep(1), sep(2))),
      _mm_or_si128(_mm_or_si128(_mm_or_si128(sep(3), sep(4)), _mm_or_si128(sep(5), sep(6))),
                   _mm_or_si128(sep(7), nova_linha)));
  // Taken as signed, the continuation bytes 0x80 to 0xBF are the ones below
  // 0xC0 (-64). A caller that does not use them does not pay for the compare.
  const __m128i continuacao = _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(0xC0)));
  return {~static_cast<unsigned>(_mm_movemask_epi8(fora)) & 0xFFFFU,
          static_cast<unsigned>(_mm_movemask_epi8(zero)),
          static_cast<unsigned>(_mm_movemask_epi8(nova_linha)),
          static_cast<unsigned>(_mm_movemask_epi8(continuacao))};
}

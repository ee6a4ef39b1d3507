// The classes of 16 bytes at once for words of letters (-L): which are
// ASCII letters, ASCII digits, ASCII joiners (an apostrophe, a hyphen),
// which are past ASCII, and which of those start a character that must be
// classed by its code point. Every other byte past ASCII is of a letter
// (or of no UTF-8, which counts as one): those of U+00C0 to U+027F,
// U+0400 to U+047F and U+04C0 to U+04FF (leads 0xC3 to 0xC9, 0xD0, 0xD1,
// 0xD3), but the two signs 0xC3 0x97 and 0xC3 0xB7, which the caller
// tells from `c3` and `sinal`. The portable kernel is in every build;
// SSE2's where the build chose it, as for the plain classification.
#pragma once

#include <cstdint>
#include <cstring>
#if INDEXADOR_SSE2
#include <emmintrin.h>
#endif

/// Bit k of each mask is byte k of the 16.
struct classes_letras {
  unsigned letra;   ///< an ASCII letter
  unsigned digito;  ///< an ASCII digit
  unsigned junta;   ///< an ASCII apostrophe or hyphen
  unsigned alto;    ///< past ASCII
  unsigned lento;   ///< 0xC2, 0xCA to 0xCF, 0xD2, 0xD4 to 0xF4: a character to class alone
  unsigned c3;      ///< 0xC3
  unsigned sinal;   ///< 0x97 or 0xB7: after 0xC3, U+00D7 and U+00F7, no letters
};

/// Whether the byte `b` starts a character that must be classed alone.
constexpr bool comeca_caractere_lento(unsigned char b) {
  return b == 0xC2 || (b >= 0xCA && b <= 0xCF) || b == 0xD2 || (b >= 0xD4 && b <= 0xF4);
}

/// The portable kernel: a byte at a time.
inline classes_letras classifica_letras_16_escalar(const char* p) {
  classes_letras c = {0, 0, 0, 0, 0, 0, 0};
  for (unsigned k = 0; k < 16; ++k) {
    const auto b = static_cast<unsigned char>(p[k]);
    const auto pequena = static_cast<unsigned char>(b | 0x20U);
    c.letra |= unsigned{pequena >= 'a' && pequena <= 'z'} << k;
    c.digito |= unsigned{b >= '0' && b <= '9'} << k;
    c.junta |= unsigned{b == '\'' || b == '-'} << k;
    c.alto |= unsigned{b >= 0x80} << k;
    c.lento |= unsigned{comeca_caractere_lento(b)} << k;
    c.c3 |= unsigned{b == 0xC3} << k;
    c.sinal |= unsigned{b == 0x97 || b == 0xB7} << k;
  }
  return c;
}

#if INDEXADOR_SSE2
/// The SSE2 kernel: each class a compare of all 16 bytes.
inline classes_letras classifica_letras_16_sse2(const char* p) {
  __m128i v;
  std::memcpy(&v, p, sizeof v);  // an unaligned load
  // Bytes from `de` to `ate`: moved so that the range starts at -128, the
  // signed compare then tells them.
  auto entre = [](__m128i x, int de, int ate) {
    const __m128i movido = _mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(128 - de)));
    return _mm_cmplt_epi8(movido, _mm_set1_epi8(static_cast<char>(ate - de + 1 - 128)));
  };
  auto igual = [](__m128i x, int c) {
    return _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(c)));
  };
  const __m128i pequena = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i junta = _mm_or_si128(igual(v, '\''), igual(v, '-'));
  const __m128i lento = _mm_or_si128(_mm_or_si128(igual(v, 0xC2), igual(v, 0xD2)),
                                     _mm_or_si128(entre(v, 0xCA, 0xCF), entre(v, 0xD4, 0xF4)));
  auto mascara = [](__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); };
  return {mascara(entre(pequena, 'a', 'z')),
          mascara(entre(v, '0', '9')),
          mascara(junta),
          mascara(v),
          mascara(lento),
          mascara(igual(v, 0xC3)),
          mascara(_mm_or_si128(igual(v, 0x97), igual(v, 0xB7)))};
}
#endif

/// The 16 bytes at `p` classed by the build's kernel.
inline classes_letras classifica_letras_16(const char* p) {
#if INDEXADOR_SSE2
  return classifica_letras_16_sse2(p);
#else
  return classifica_letras_16_escalar(p);
#endif
}

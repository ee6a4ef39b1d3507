// The classes of a byte (separator, word byte, or the zero that ends a
// text), and the 16-byte classification that the line reader runs on.
#pragma once

/// The nine separators; every other byte value but zero is a word byte.
inline constexpr char SEPARADORES[] = {' ', '.', ',', ';', ':', '?', '!', '-', '\n'};

/// By byte value, taken as unsigned: whether it separates words, and whether
/// words are made of it. The zero byte is neither: it ends the text.
struct classes_bytes {
  unsigned char separador[256];
  unsigned char de_palavra[256];
  constexpr classes_bytes() : separador{}, de_palavra{} {
    for (char s : SEPARADORES) separador[static_cast<unsigned char>(s)] = 1;
    for (int b = 1; b < 256; ++b) de_palavra[b] = separador[b] == 0 ? 1 : 0;
  }
};
inline constexpr classes_bytes CLASSES{};

/// Whether the byte `b` continues a UTF-8 character (0x80 to 0xBF): it
/// starts none, so a column counted in characters does not count it.
constexpr bool continua_caractere(unsigned char b) {
  return (b & 0xC0U) == 0x80U;
}

/// Of 16 consecutive bytes, bit k of each field is set when byte k is of
/// that class.
struct classes_16 {
  unsigned de_palavra;   ///< a word byte
  unsigned zero;         ///< the zero byte
  unsigned nova_linha;   ///< a newline
  unsigned continuacao;  ///< a UTF-8 continuation byte (0x80 to 0xBF), which starts no character
  unsigned retorno;      ///< a carriage return
};

// The kernels, one per instruction set, each in a file of its own; the
// portable one is in every build, so that the other can be tested against it.
#include "byte_class_scalar.hpp"
#if INDEXADOR_SSE2
#include "byte_class_sse2.hpp"
#endif

/// Classify the 16 bytes at `p`, which must all be readable, with the kernel
/// this build chose when it was configured: SSE2 where the processor has it
/// and the vector kernel is on, the portable one otherwise.
inline classes_16 classifica_16(const char* p) {
#if INDEXADOR_SSE2
  return classifica_16_sse2(p);
#else
  return classifica_16_escalar(p);
#endif
}

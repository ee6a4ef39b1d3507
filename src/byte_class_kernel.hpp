// What every byte classification kernel shares: the classes of a byte
// (separator, word byte, or the zero that ends a text) and the record a
// kernel fills for a block of bytes. Each kernel is a header of its own
// that includes this one; byte_class.hpp chooses among them.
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

/// Of a block of consecutive bytes (16 or 32, as the kernel takes them),
/// bit k of each field is set when byte k is of that class.
struct classes_bloco {
  unsigned de_palavra;   ///< a word byte
  unsigned zero;         ///< the zero byte
  unsigned nova_linha;   ///< a newline
  unsigned continuacao;  ///< a UTF-8 continuation byte (0x80 to 0xBF), which starts no character
  unsigned retorno;      ///< a carriage return
};
static_assert(sizeof(unsigned) * 8 >= 32, "a field holds a bit for each byte of the widest block");

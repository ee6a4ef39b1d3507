// The 16-byte classification in portable code, one table lookup a byte:
// every build has it, and the vector kernel is tested against it.
#pragma once

#include <cstdint>

#include "byte_class_kernel.hpp"

/// By byte value: its four classes packed 16 bits apart (word byte at bit
/// 0, zero at bit 16, newline at bit 32, continuation byte at bit 48), so that the classes of 16
/// bytes, each shifted by its place, gather in one number without mixing.
struct classes_empacotadas {
  std::uint64_t v[256];
  constexpr classes_empacotadas() : v{} {
    for (int b = 0; b < 256; ++b) {
      v[b] = std::uint64_t{CLASSES.de_palavra[b]} | std::uint64_t{b == 0} << 16 |
             std::uint64_t{b == '\n'} << 32 |
             std::uint64_t{continua_caractere(static_cast<unsigned char>(b))} << 48;
    }
  }
};
inline constexpr classes_empacotadas CLASSES_EMPACOTADAS{};

/// classifica_16 for any processor. The carriage returns, which fill no
/// place in the packed table, are compared apart; a caller that does not
/// use them does not pay for it.
inline classes_bloco classifica_16_escalar(const char* p) {
  std::uint64_t juntas = 0;
  unsigned retornos = 0;
  for (unsigned k = 0; k < 16; ++k) {
    juntas |= CLASSES_EMPACOTADAS.v[static_cast<unsigned char>(p[k])] << k;
    retornos |= unsigned{p[k] == '\r'} << k;
  }
  return {static_cast<unsigned>(juntas & 0xFFFFU), static_cast<unsigned>(juntas >> 16 & 0xFFFFU),
          static_cast<unsigned>(juntas >> 32 & 0xFFFFU), static_cast<unsigned>(juntas >> 48),
          retornos};
}

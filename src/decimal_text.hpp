// Numbers in decimal, for every maker of the program's output: inline,
// since -t writes a line and a column for each of tens of millions of
// places, and the report and JSON a number for every line.
#pragma once

#include <cstdint>
#include <cstring>

namespace decimal_detalhe {

/// How many decimal digits `v` has (1 for 0): from its highest bit, the
/// digits of the least number of that many bits, one more where `v`
/// reaches the next power of ten.
inline int digitos_de(unsigned long long v) {
  static constexpr unsigned long long POTENCIAS[20] = {1ULL,
                                                       10ULL,
                                                       100ULL,
                                                       1000ULL,
                                                       10000ULL,
                                                       100000ULL,
                                                       1000000ULL,
                                                       10000000ULL,
                                                       100000000ULL,
                                                       1000000000ULL,
                                                       10000000000ULL,
                                                       100000000000ULL,
                                                       1000000000000ULL,
                                                       10000000000000ULL,
                                                       100000000000000ULL,
                                                       1000000000000000ULL,
                                                       10000000000000000ULL,
                                                       100000000000000000ULL,
                                                       1000000000000000000ULL,
                                                       10000000000000000000ULL};
  // bits * log10(2), as 1233 / 4096: the digits of 2^(bits - 1), less one.
  // An odd number has as many digits as the even one below it, and 1 as 0.
  const unsigned long long w = v | 1;
  const int bits = 64 - __builtin_clzll(w);
  const int menos_um = bits * 1233 >> 12;
  return menos_um + (w >= POTENCIAS[menos_um] ? 1 : 0);
}

/// The 8 decimal digits of `v` (below 10^8, with its leading zeros) in the
/// bytes of a word, the first digit in its lowest byte: the two halves of
/// 4 digits, each cut into two pairs, each pair into two digits, every cut
/// made in all lanes at once by a multiplication that divides by 100 or by
/// 10 (exact for the lanes' values, whose products stay in their lanes).
inline std::uint64_t oito_digitos(std::uint32_t v) {
  const std::uint64_t metades = (v / 10000) | std::uint64_t{v % 10000} << 32;
  const std::uint64_t centenas = (metades * 10486) >> 20 & 0x0000007F0000007FULL;
  const std::uint64_t pares = centenas | (metades - centenas * 100) << 16;
  const std::uint64_t dezenas = (pares * 103) >> 10 & 0x000F000F000F000FULL;
  const std::uint64_t digitos = dezenas | (pares - dezenas * 10) << 8;
  return digitos + 0x3030303030303030ULL;
}

/// The `n` digits of `v` (10^8 or more), ending at `p + n`, from the last.
inline void escreve_digitos_longos(char* p, int n, unsigned long long v) {
  for (char* d = p + n; d > p; v /= 10) *--d = static_cast<char>('0' + v % 10);
}

}  // namespace decimal_detalhe

/// `v` in decimal, with no padding; returns the end of its digits. The 8
/// bytes at `p` may be written even for a shorter number: give it room for
/// 20. A number below 10^8, as nearly every line and column is, is made as
/// one word of 8 digits with its leading zeros shifted out.
inline char* escreve_decimal(char* p, unsigned long long v) {
  const int n = decimal_detalhe::digitos_de(v);
  if (v < 100000000) [[likely]] {
    const std::uint64_t digitos =
        decimal_detalhe::oito_digitos(static_cast<std::uint32_t>(v)) >> (8 * (8 - n));
    std::memcpy(p, &digitos, sizeof digitos);
  } else {
    decimal_detalhe::escreve_digitos_longos(p, n, v);
  }
  return p + n;
}

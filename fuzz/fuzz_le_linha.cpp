// The line reader on arbitrary bytes and capacities from 1 to 300: it never
// stores more than the capacity, its pieces put back together give the input
// less each carriage return right before a newline, and a piece holds a
// newline only as its last byte. With the capacity of a text line, reading
// and mapping a line in one pass gives what reading and then mapping give.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check.hpp"
#include "text_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int n = 1 + (data[0] | (data[1] << 8)) % 300;
  std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  std::FILE* f = fmemopen(input.data(), input.size(), "r");
  if (f == nullptr) return 0;

  constexpr std::size_t GUARD = 16;
  std::vector<char> buf(static_cast<std::size_t>(n) + GUARD, '\x5a');
  std::string joined;
  for (int r; (r = le_linha(f, buf.data(), n)) > 0;) {
    FUZZ_CHECK(r <= n - 1);
    FUZZ_CHECK(buf[static_cast<std::size_t>(r)] == '\0');
    const char* nl =
        static_cast<const char*>(std::memchr(buf.data(), '\n', static_cast<std::size_t>(r)));
    FUZZ_CHECK(nl == nullptr || nl == buf.data() + r - 1);
    joined.append(buf.data(), static_cast<std::size_t>(r));
  }
  FUZZ_CHECK(buf[0] == '\0');
  for (std::size_t i = static_cast<std::size_t>(n); i < buf.size(); ++i)
    FUZZ_CHECK(buf[i] == '\x5a');
  std::fclose(f);

  if (n == 1) {
    FUZZ_CHECK(joined.empty());  // no room for any byte: the first call ends the reading
    return 0;
  }
  std::string expected;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
    expected += input[i];
  }
  FUZZ_CHECK(joined == expected);

  // Read and mapped in one pass, each line is what le_linha and marca_palavras give.
  std::FILE* a = fmemopen(input.data(), input.size(), "r");
  std::FILE* b = fmemopen(input.data(), input.size(), "r");
  if (a == nullptr || b == nullptr) {
    if (a != nullptr) std::fclose(a);
    if (b != nullptr) std::fclose(b);
    return 0;
  }
  std::vector<char> linha_a(TAM_TEXTO), linha_b(TAM_TEXTO);
  for (;;) {
    mapa_palavras ma;
    mapa_palavras mb;
    const int ra = le_linha_mapeada(a, linha_a.data(), &ma);
    const int rb = le_linha(b, linha_b.data(), TAM_TEXTO);
    FUZZ_CHECK(ra == rb);
    if (rb == 0) break;
    FUZZ_CHECK(std::memcmp(linha_a.data(), linha_b.data(), static_cast<std::size_t>(rb) + 1) == 0);
    FUZZ_CHECK(ma.tam == marca_palavras(linha_b.data(), &mb));
    for (int g = 0; g < mapa_palavras::NUM_GRUPOS; ++g)
      FUZZ_CHECK(ma.inicios[g] == mb.inicios[g] && ma.fins[g] == mb.fins[g]);
  }
  std::fclose(a);
  std::fclose(b);
  return 0;
}

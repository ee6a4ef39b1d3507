// For the property test of the compared forms: reads one word per line of
// standard input and writes, per line, the word's compared form in hex
// under each way of comparing (-I, -A, both), the fast way and the
// library's way, separated by spaces.
#include <cstdio>
#include <cstring>

#include "word_forms.hpp"

namespace {

void escreve_hex(const char* p, int n) {
  for (int k = 0; k < n; ++k) std::printf("%02x", static_cast<unsigned char>(p[k]));
}

}  // namespace

int main() {
  static char linha[4096];
  static char forma[MAX_FORMA + FOLGA];
  constexpr modo_de_comparacao MODOS[] = {
      {true, false, false}, {false, true, false}, {true, true, false}};
  while (std::fgets(linha, sizeof linha, stdin) != nullptr) {
    auto tam = static_cast<int>(std::strlen(linha));
    if (tam > 0 && linha[tam - 1] == '\n') --tam;
    if (tam > TAM_MAX_PALAVRA) tam = TAM_MAX_PALAVRA;
    for (const modo_de_comparacao& m : MODOS) {
      escreve_hex(forma, forma_comparada(linha, tam, m, forma));
      std::putchar(' ');
      escreve_hex(forma, forma_comparada_lenta(linha, tam, m, forma));
      std::putchar(' ');
    }
    std::putchar('\n');
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Words as a reader means them, on arbitrary bytes: each word's compared
// form is the same by the tables and by the library alone, fits its
// buffer, and is a fixed point (the form of a form is itself); a line's
// map of words by letters holds the words the rule finds one at a time.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.hpp"
#include "letter_words.hpp"
#include "word_forms.hpp"

namespace {

constexpr modo_de_comparacao MODOS[] = {
    {true, false, false}, {false, true, false}, {true, true, false}};

void confere_formas(const std::string& palavra) {
  static char forma[MAX_FORMA + FOLGA];
  static char lenta[MAX_FORMA + FOLGA];
  static char de_novo[MAX_FORMA + FOLGA];
  const int tam = static_cast<int>(palavra.size());
  for (const modo_de_comparacao& m : MODOS) {
    const int n = forma_comparada(palavra.data(), tam, m, forma);
    FUZZ_CHECK(n >= 0 && n <= MAX_FORMA);
    FUZZ_CHECK(forma_comparada_lenta(palavra.data(), tam, m, lenta) == n);
    FUZZ_CHECK(std::memcmp(forma, lenta, static_cast<std::size_t>(n)) == 0);
    if (n <= TAM_MAX_PALAVRA) {
      FUZZ_CHECK(forma_comparada(forma, n, m, de_novo) == n);
      FUZZ_CHECK(std::memcmp(forma, de_novo, static_cast<std::size_t>(n)) == 0);
    }
  }
}

void confere_mapa(const std::string& linha) {
  std::vector<std::string> uma_a_uma;
  int pos = 0;
  int inicio = 0;
  int tam = 0;
  while ((tam = proxima_palavra_de_letras(linha.data(), static_cast<int>(linha.size()), &inicio,
                                          &pos)) > 0) {
    uma_a_uma.emplace_back(linha, static_cast<std::size_t>(inicio), static_cast<std::size_t>(tam));
  }
  std::string com_folga = linha;
  com_folga.append(FOLGA, '\0');
  mapa_linha mapa = {};
  mapa.tam = static_cast<int>(linha.size());
  mapeia_em_letras(com_folga.data(), &mapa);
  std::size_t k = 0;
  int col = 0;
  while ((tam = proxima_palavra(&mapa, &col, &pos)) > 0) {
    FUZZ_CHECK(k < uma_a_uma.size());
    FUZZ_CHECK(linha.compare(static_cast<std::size_t>(col), static_cast<std::size_t>(tam),
                             uma_a_uma[k]) == 0);
    ++k;
  }
  FUZZ_CHECK(k == uma_a_uma.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A line's text, as the scan holds it: up to 255 bytes, no zero byte.
  std::string linha(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
  linha = linha.substr(0, linha.find('\0'));
  confere_mapa(linha);
  // Its words as the plain rule cuts them, each by its form.
  std::size_t inicio = 0;
  while (inicio < linha.size()) {
    const std::size_t fim = linha.find_first_of(" .,;:?!-\n", inicio);
    const std::size_t ate = fim == std::string::npos ? linha.size() : fim;
    if (ate > inicio) confere_formas(linha.substr(inicio, ate - inicio));
    inicio = ate + 1;
  }
  return 0;
}

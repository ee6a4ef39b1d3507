// The word scanner on arbitrary text, longer than a line too: the words are
// exactly the maximal runs of word characters, cut into pieces of 255 bytes,
// each at its own offset, and nothing is written past the word buffer. On a
// text that fits a line, the line map finds the same words.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.hpp"
#include "model.hpp"
#include "text_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = model::text_of(std::string(reinterpret_cast<const char*>(data), size));

  for (char c : text) FUZZ_CHECK(eh_caracter_valido(c) == (model::is_separator(c) ? 0 : 1));

  constexpr std::size_t GUARD = 16;
  std::vector<char> palavra(TAM_TEXTO + GUARD, '\x5a');
  const std::vector<model::Word> expected = model::words(text);
  std::size_t k = 0;
  int pos = 0;
  int col = -1;
  for (int tam; (tam = get_palavra(text.c_str(), palavra.data(), &col, &pos)) > 0; ++k) {
    FUZZ_CHECK(k < expected.size());
    FUZZ_CHECK(tam == static_cast<int>(expected[k].text.size()));
    FUZZ_CHECK(std::memcmp(palavra.data(), expected[k].text.data(), expected[k].text.size()) == 0);
    FUZZ_CHECK(palavra[static_cast<std::size_t>(tam)] == '\0');
    FUZZ_CHECK(col == expected[k].col);
    FUZZ_CHECK(pos == col + tam);
  }
  FUZZ_CHECK(k == expected.size());
  FUZZ_CHECK(pos == static_cast<int>(text.size()) && col == pos);
  for (std::size_t i = TAM_TEXTO; i < palavra.size(); ++i) FUZZ_CHECK(palavra[i] == '\x5a');

  if (text.size() < TAM_TEXTO) {
    std::vector<char> linha(TAM_TEXTO, 'w');  // a word byte past the text must not count
    std::memcpy(linha.data(), text.c_str(), text.size() + 1);
    mapa_palavras mapa;
    FUZZ_CHECK(marca_palavras(linha.data(), &mapa) == static_cast<int>(text.size()));
    k = 0;
    for (int tam; (tam = proxima_palavra(&mapa, &col, &pos)) > 0; ++k) {
      FUZZ_CHECK(k < expected.size());
      FUZZ_CHECK(col == expected[k].col && tam == static_cast<int>(expected[k].text.size()));
      FUZZ_CHECK(pos == col + tam);
    }
    FUZZ_CHECK(k == expected.size());
    FUZZ_CHECK(pos == static_cast<int>(text.size()) && col == pos);
  }
  return 0;
}

// The phrase encoder on arbitrary indexes and phrases. The input holds a
// count of entries, then for each its word length, word and position, then
// the phrase. The result is a run of whole "LIN COL " pairs, one per word,
// each the word's position or 0 0, at most 255 bytes, nothing written past
// the buffer; and the encoding of the phrase cut after any of its words is a
// prefix of the encoding of the whole phrase.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check.hpp"
#include "model.hpp"
#include "text_processing.hpp"

namespace {

struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  int number() {  // 0 to INT_MAX - 1: the index adds one to what it is given
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | byte();
    return static_cast<int>(v % 0x7fffffffU);
  }
  std::string bytes(std::size_t n) {
    std::string s;
    while (n-- > 0 && at < size) s += static_cast<char>(data[at++]);
    return s;
  }
};

std::string encode(const indice& ind, const std::string& frase) {
  constexpr std::size_t GUARD = 16;
  std::vector<char> buf(TAM_TEXTO + GUARD, '\x5a');
  buf[0] = '\0';
  codificar(ind, frase.c_str(), buf.data());
  for (std::size_t i = TAM_TEXTO; i < buf.size(); ++i) FUZZ_CHECK(buf[i] == '\x5a');
  const std::size_t len = strnlen(buf.data(), TAM_TEXTO);
  FUZZ_CHECK(len <= TAM_TEXTO - 1);
  return std::string(buf.data(), len);
}

std::string pair_of(const indice& ind, const std::string& word) {
  const int slot = buscar_pos_indice(ind, word.c_str());
  if (slot < 0) return "0 0 ";
  return std::to_string(ind.entrada[slot].lin) + " " + std::to_string(ind.entrada[slot].col) + " ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  for (int n = in.byte() % 40; n > 0; --n) {
    const std::string word = in.bytes(in.byte() % 12);
    const int lin = in.number();
    const int col = in.number();
    insere_indice_palavras(ind.get(), word.c_str(), lin, col);
  }
  const std::string frase = model::text_of(in.bytes(size));

  const std::string whole = encode(*ind, frase);
  std::string expected;
  for (const model::Word& w : model::words(frase)) {
    const std::string pair = pair_of(*ind, w.text);
    if (expected.size() + pair.size() > TAM_TEXTO - 1) break;
    expected += pair;
    const std::string cut =
        encode(*ind, frase.substr(0, static_cast<std::size_t>(w.col) + w.text.size()));
    FUZZ_CHECK(cut == expected);
    FUZZ_CHECK(whole.compare(0, cut.size(), cut) == 0);
  }
  FUZZ_CHECK(whole == expected);
  return 0;
}

// The word scanner on arbitrary text, longer than a line too: the words are
// exactly the maximal runs of word characters, cut into pieces of 255 bytes,
// each at its own offset, and nothing is written past the word buffer. The
// byte classification kernels agree with the separators, and with each other.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "byte_class.hpp"
#if INDEXADOR_AVX2
#include "byte_class_avx2.hpp"
#include "line_walk.hpp"
#endif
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

#if INDEXADOR_AVX2
  // The 32-byte kernel, where the processor runs it: each half as the
  // portable kernel classifies it.
  static const bool com_avx2 = processador_tem_avx2();
  for (std::size_t i = 0; com_avx2 && i + 32 <= size; ++i) {
    const char* p = reinterpret_cast<const char*>(data + i);
    const classes_bloco a = classifica_32_avx2(p);
    const classes_bloco lo = classifica_16_escalar(p);
    const classes_bloco hi = classifica_16_escalar(p + 16);
    FUZZ_CHECK(a.de_palavra == (lo.de_palavra | hi.de_palavra << 16) &&
               a.zero == (lo.zero | hi.zero << 16) &&
               a.nova_linha == (lo.nova_linha | hi.nova_linha << 16) &&
               a.continuacao == (lo.continuacao | hi.continuacao << 16) &&
               a.retorno == (lo.retorno | hi.retorno << 16));
  }
#endif

  // Both byte classification kernels, on every 16 bytes of the input.
  for (std::size_t i = 0; i + 16 <= size; ++i) {
    const char* p = reinterpret_cast<const char*>(data + i);
    const classes_bloco c = classifica_16_escalar(p);
#if INDEXADOR_SSE2
    const classes_bloco v = classifica_16_sse2(p);
    FUZZ_CHECK(c.de_palavra == v.de_palavra && c.zero == v.zero && c.nova_linha == v.nova_linha &&
               c.continuacao == v.continuacao && c.retorno == v.retorno);
#endif
    for (unsigned j = 0; j < 16; ++j) {
      const char ch = p[j];
      FUZZ_CHECK(((c.zero >> j) & 1U) == (ch == '\0' ? 1U : 0U));
      FUZZ_CHECK(((c.nova_linha >> j) & 1U) == (ch == '\n' ? 1U : 0U));
      FUZZ_CHECK(((c.retorno >> j) & 1U) == (ch == '\r' ? 1U : 0U));
      const auto b = static_cast<unsigned char>(ch);
      FUZZ_CHECK(((c.continuacao >> j) & 1U) == (b >= 0x80 && b <= 0xBF ? 1U : 0U));
      FUZZ_CHECK(((c.de_palavra >> j) & 1U) == (ch != '\0' && !model::is_separator(ch) ? 1U : 0U));
    }
  }
  return 0;
}

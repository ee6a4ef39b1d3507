// Words of letters: each character classed by its Unicode category, from
// utf8proc's tables; ASCII by a table of its own.
#include "letter_words.hpp"

#include <utf8proc.h>

#include <cstdint>
#include <cstring>

namespace {

enum classe : std::uint8_t { SEPARA, LETRA, MARCA, NUMERO, JUNTA };

struct classes_ascii {
  classe c[128];
  constexpr classes_ascii() : c{} {
    for (int b = 0; b < 128; ++b) {
      const bool letra = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
      c[b] = letra ? LETRA : b >= '0' && b <= '9' ? NUMERO : b == '\'' || b == '-' ? JUNTA : SEPARA;
    }
  }
};
constexpr classes_ascii CLASSES_ASCII{};

classe classe_do_ponto(utf8proc_int32_t cp) {
  if (cp == 0x2019 || cp == 0x2010 || cp == 0x2011) return JUNTA;
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return LETRA;
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return MARCA;
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return NUMERO;
    default:
      return SEPARA;
  }
}

// The character at byte `p` of the `tam` at `texto`: its class, and its
// bytes in `*n`. A byte that starts no valid UTF-8 character is one
// character of its own, of a word: a letter, so that text in another
// encoding keeps its words whole.
classe classe_em(const char* texto, int tam, int p, int* n) {
  const auto b = static_cast<unsigned char>(texto[p]);
  if (b < 0x80) {
    *n = 1;
    return CLASSES_ASCII.c[b];
  }
  utf8proc_int32_t cp = 0;
  const utf8proc_ssize_t lidos = utf8proc_iterate(
      reinterpret_cast<const utf8proc_uint8_t*>(texto + p), tam - p, &cp);  // NOLINT: bytes
  if (lidos <= 0) {
    *n = 1;
    return LETRA;
  }
  *n = static_cast<int>(lidos);
  return classe_do_ponto(cp);
}

}  // namespace

int proxima_palavra_de_letras(const char* texto, int tam, int* inicio, int* pos) {
  int p = *pos;
  int n = 0;
  classe c = SEPARA;
  while (p < tam && ((c = classe_em(texto, tam, p, &n)) == SEPARA || c == JUNTA)) p += n;
  *inicio = p;
  bool depois_de_letra = false;
  while (p < tam && p - *inicio < TAM_MAX_PALAVRA) {
    c = classe_em(texto, tam, p, &n);
    if (c == JUNTA) {
      int m = 0;
      if (!depois_de_letra || p + n >= tam || classe_em(texto, tam, p + n, &m) != LETRA) break;
    } else if (c == SEPARA) {
      break;
    }
    if (p + n - *inicio > TAM_MAX_PALAVRA) break;  // the cut falls inside the character
    depois_de_letra = c == LETRA || (c == MARCA && depois_de_letra);
    p += n;
  }
  *pos = p;
  return p - *inicio;
}

void mapeia_em_letras(const char* linha, mapa_linha* mapa) {
  std::uint64_t bits[mapa_linha::NUM_GRUPOS] = {};
  const int tam = mapa->tam;
  int pos = 0;
  int inicio = 0;
  while (proxima_palavra_de_letras(linha, tam, &inicio, &pos) > 0) {
    for (int k = inicio; k < pos; ++k) bits[k / 64] |= std::uint64_t{1} << (k % 64);
  }
  monta_mapa(bits, static_cast<std::size_t>(tam), mapa);
}

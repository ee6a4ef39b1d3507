// Words of letters: each character classed by its Unicode category, from
// utf8proc's tables; ASCII by a table of its own.
#include "letter_words.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <atomic>
#include <bit>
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

classe classe_pela_categoria(utf8proc_int32_t cp) {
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

// The classes of the characters of two bytes, the one plus one, filled as
// they are met (0: not yet); any thread may fill one, all the same way.
std::atomic<std::uint8_t> classes_de_2_bytes[0x800 - 0x80];  // NOLINT: filled as met

classe classe_do_ponto(utf8proc_int32_t cp) {
  if (cp >= 0x800) return classe_pela_categoria(cp);
  std::atomic<std::uint8_t>& e = classes_de_2_bytes[cp - 0x80];
  std::uint8_t v = e.load(std::memory_order_relaxed);
  if (v == 0) {
    v = static_cast<std::uint8_t>(classe_pela_categoria(cp) + 1);
    e.store(v, std::memory_order_relaxed);
  }
  return static_cast<classe>(v - 1);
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
  if (b >= 0xC2 && b <= 0xDF && p + 1 < tam) {  // two bytes, the most met: no decoding call
    const auto c = static_cast<unsigned char>(texto[p + 1]);
    if ((c & 0xC0U) == 0x80U) {
      *n = 2;
      return classe_do_ponto(static_cast<utf8proc_int32_t>(((b & 0x1FU) << 6) | (c & 0x3FU)));
    }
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

namespace {

constexpr int GRUPOS = mapa_linha::NUM_GRUPOS;

// What a line's bytes are, a bit each, 256 bits to a mask.
struct mascaras_da_linha {
  std::uint64_t palavra[GRUPOS];  ///< of a letter, mark or digit (or no UTF-8)
  std::uint64_t letra[GRUPOS];    ///< of a letter, or of a mark after one
  std::uint64_t abre[GRUPOS];     ///< the first of a letter (or a byte of no UTF-8)
  std::uint64_t junta[GRUPOS];    ///< an ASCII apostrophe or hyphen
  std::uint64_t alto[GRUPOS];     ///< not ASCII
};

// By ASCII byte: bit 0 letter or digit, bit 1 letter, bit 2 joiner; bit 3
// for every byte past ASCII.
struct bits_ascii {
  std::uint8_t b[256];
  constexpr bits_ascii() : b{} {
    for (int c = 0; c < 256; ++c) {
      if (c >= 0x80) {
        b[c] = 8;
        continue;
      }
      const classe k = CLASSES_ASCII.c[c];
      b[c] = static_cast<std::uint8_t>((k == LETRA || k == NUMERO ? 1 : 0) | (k == LETRA ? 2 : 0) |
                                       (k == JUNTA ? 4 : 0));
    }
  }
};
constexpr bits_ascii BITS_ASCII{};

bool bit_em(const std::uint64_t* m, int k) {
  return ((m[k / 64] >> (k % 64)) & 1U) != 0;
}

void poe_bit(std::uint64_t* m, int k) {
  m[k / 64] |= std::uint64_t{1} << (k % 64);
}

// The ASCII bytes classed by the table, every one of them at once.
void classa_bytes(const char* linha, int tam, mascaras_da_linha* m) {
  for (int g = 0; g < GRUPOS; ++g) {
    std::uint64_t pal = 0;
    std::uint64_t let = 0;
    std::uint64_t jun = 0;
    std::uint64_t alt = 0;
    const int fim = std::min(64, tam - 64 * g);
    for (int k = 0; k < fim; ++k) {
      const std::uint64_t t = BITS_ASCII.b[static_cast<unsigned char>(linha[64 * g + k])];
      pal |= (t & 1U) << k;
      let |= (t >> 1 & 1U) << k;
      jun |= (t >> 2 & 1U) << k;
      alt |= (t >> 3 & 1U) << k;
    }
    m->palavra[g] = pal;
    m->letra[g] = let;
    m->abre[g] = let;
    m->junta[g] = jun;
    m->alto[g] = alt;
  }
}

// The characters that are not ASCII, in order, into the masks; a joiner
// of several bytes (U+2019, U+2010, U+2011) is kept in `juntas` for later,
// where the letter after it is known: returns how many.
int classa_os_outros(const char* linha, int tam, mascaras_da_linha* m, int* juntas) {
  int num_juntas = 0;
  for (int g = 0; g < GRUPOS; ++g) {
    while (m->alto[g] != 0) {
      const int p = 64 * g + std::countr_zero(m->alto[g]);
      int n = 1;
      const classe c = classe_em(linha, tam, p, &n);
      const bool apos_letra = p > 0 && bit_em(m->letra, p - 1);
      const bool letra = c == LETRA || (c == MARCA && apos_letra);
      for (int k = p; k < p + n; ++k) {
        if (c != SEPARA && c != JUNTA) poe_bit(m->palavra, k);
        if (letra) poe_bit(m->letra, k);
        m->alto[k / 64] &= ~(std::uint64_t{1} << (k % 64));
      }
      if (c == LETRA) poe_bit(m->abre, p);
      if (c == JUNTA && apos_letra) juntas[num_juntas++] = p;
      g = p / 64;  // the character may end in the next group
    }
  }
  return num_juntas;
}

}  // namespace

void mapeia_em_letras(const char* linha, mapa_linha* mapa) {
  const int tam = mapa->tam;
  mascaras_da_linha m;
  classa_bytes(linha, tam, &m);
  int juntas[TAM_TEXTO / 3 + 1];
  const int num_juntas = classa_os_outros(linha, tam, &m, juntas);
  // An ASCII joiner stays in its word where the byte before it is of a
  // letter and the one after it starts one; a longer one the same way.
  std::uint64_t antes = 0;  // bit 0: the last byte of the group before is of a letter
  for (int g = 0; g < GRUPOS; ++g) {
    const std::uint64_t seguinte = g + 1 < GRUPOS ? m.abre[g + 1] & 1U : 0;
    const std::uint64_t apos_letra = (m.letra[g] << 1) | antes;
    const std::uint64_t antes_de_letra = (m.abre[g] >> 1) | (seguinte << 63);
    m.palavra[g] |= m.junta[g] & apos_letra & antes_de_letra;
    antes = m.letra[g] >> 63;
  }
  for (int k = 0; k < num_juntas; ++k) {
    const int p = juntas[k];
    int n = 1;
    classe_em(linha, tam, p, &n);
    if (p + n < tam && bit_em(m.abre, p + n)) {
      for (int b = p; b < p + n; ++b) poe_bit(m.palavra, b);
    }
  }
  monta_mapa(m.palavra, static_cast<std::size_t>(tam), mapa);
}

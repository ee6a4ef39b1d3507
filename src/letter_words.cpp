// Words of letters: each character classed by its Unicode category, from
// utf8proc's tables; ASCII by a table of its own.
#include "letter_words.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>

#include "letter_class.hpp"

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
  std::uint64_t abre[GRUPOS];     ///< starts a letter (past ASCII, any byte of one)
  std::uint64_t junta[GRUPOS];    ///< an ASCII apostrophe or hyphen
  std::uint64_t lento[GRUPOS];    ///< starts a character past ASCII to class alone
};

bool bit_em(const std::uint64_t* m, int k) {
  return ((m[k / 64] >> (k % 64)) & 1U) != 0;
}

// The bytes classed, 16 at a time: those past ASCII as of letters, but
// where a character must be classed alone. The `tam` bytes at `linha`
// have FOLGA readable bytes past them, which are not counted.
void classa_bytes(const char* linha, int tam, mascaras_da_linha* m) {
  static_assert(FOLGA >= 16, "a block read from the last byte stays in the padding");
  std::uint64_t c3_antes = 0;  // bit 63: the last byte of the group before is 0xC3
  for (int g = 0; g < GRUPOS; ++g) {
    std::uint64_t pal = 0;
    std::uint64_t let = 0;
    std::uint64_t jun = 0;
    std::uint64_t alt = 0;
    std::uint64_t len = 0;
    std::uint64_t c3 = 0;
    std::uint64_t sin = 0;
    for (int k = 0; k < 64 && 64 * g + k < tam; k += 16) {
      const classes_letras c =
          classifica_letras_16(linha + static_cast<std::ptrdiff_t>(64 * g + k));
      pal |= std::uint64_t{c.letra | c.digito} << k;
      let |= std::uint64_t{c.letra} << k;
      jun |= std::uint64_t{c.junta} << k;
      alt |= std::uint64_t{c.alto} << k;
      len |= std::uint64_t{c.lento} << k;
      c3 |= std::uint64_t{c.c3} << k;
      sin |= std::uint64_t{c.sinal} << k;
    }
    const int resto = tam - 64 * g;
    const std::uint64_t dentro = resto >= 64  ? ~std::uint64_t{0}
                                 : resto <= 0 ? 0
                                              : (std::uint64_t{1} << resto) - 1;
    // A sign after 0xC3 is classed alone from its 0xC3, which may be the
    // last byte of the group before.
    const std::uint64_t sinais = sin & ((c3 << 1) | (c3_antes >> 63));
    if ((sinais & 1U) != 0 && g > 0) m->lento[g - 1] |= std::uint64_t{1} << 63;
    c3_antes = c3;
    m->palavra[g] = (pal | alt) & dentro;
    m->letra[g] = (let | alt) & dentro;
    m->abre[g] = (let | alt) & dentro;
    m->junta[g] = jun & dentro;
    m->lento[g] = (len | (sinais >> 1)) & dentro;
  }
}

// Set in `m` the bits of the `n` (1 to 4) bytes from byte `p` on.
[[gnu::always_inline]] inline void poe_bits(std::uint64_t* m, int p, int n) {
  const std::uint64_t bits = (std::uint64_t{1} << n) - 1;
  m[p / 64] |= bits << (p % 64);
  if (p % 64 + n > 64) m[p / 64 + 1] |= bits >> (64 - p % 64);  // it ends in the next group
}

// Clear in `m` the bits of the `n` (1 to 4) bytes from byte `p` on.
[[gnu::always_inline]] inline void tira_bits(std::uint64_t* m, int p, int n) {
  const std::uint64_t bits = (std::uint64_t{1} << n) - 1;
  m[p / 64] &= ~(bits << (p % 64));
  if (p % 64 + n > 64) m[p / 64 + 1] &= ~(bits >> (64 - p % 64));
}

// The characters that start where `m->lento` says, in order, classed
// alone: the bits their bytes have as of letters made what their class
// makes them. A joiner of several bytes (U+2019, U+2010, U+2011) is kept
// in `juntas` for later, where the letter after it is known: returns how
// many.
int classa_os_lentos(const char* linha, int tam, int grupos, mascaras_da_linha* m, int* juntas) {
  int num_juntas = 0;
  for (int g = 0; g < grupos; ++g) {
    std::uint64_t resta = m->lento[g];
    while (resta != 0) {
      const int p = 64 * g + std::countr_zero(resta);
      resta &= resta - 1;
      int n = 1;
      const classe c = classe_em(linha, tam, p, &n);
      if (c == LETRA) continue;  // as every byte past ASCII is taken
      const bool apos_letra = p > 0 && bit_em(m->letra, p - 1);
      tira_bits(m->abre, p, n);
      if (c != MARCA || !apos_letra) tira_bits(m->letra, p, n);
      if (c == SEPARA || c == JUNTA) tira_bits(m->palavra, p, n);
      if (c == JUNTA && apos_letra) juntas[num_juntas++] = p;
    }
  }
  return num_juntas;
}

}  // namespace

void mapeia_em_letras(const char* linha, mapa_linha* mapa) {
  const int tam = mapa->tam;
  const int grupos = (tam + 63) / 64;
  mascaras_da_linha m;
  classa_bytes(linha, tam, &m);
  int juntas[TAM_TEXTO / 3 + 1];
  const int num_juntas = classa_os_lentos(linha, tam, grupos, &m, juntas);
  // An ASCII joiner stays in its word where the byte before it is of a
  // letter and the one after it starts one; a longer one the same way.
  std::uint64_t antes = 0;  // bit 0: the last byte of the group before is of a letter
  for (int g = 0; g < grupos; ++g) {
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
    if (p + n < tam && bit_em(m.abre, p + n)) poe_bits(m.palavra, p, n);
  }
  monta_mapa(m.palavra, static_cast<std::size_t>(tam), mapa);
}

// The JSON strings, the base64 of what is not UTF-8, and decimal numbers.
#include "json_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "byte_copy.hpp"

namespace {

// By byte value: what it becomes in a JSON string. 0: itself; 'u': \u00XX;
// any other: a backslash and that letter.
struct escapes_json {
  char como[256];
  constexpr escapes_json() : como{} {
    for (int b = 0; b < 0x20; ++b) como[b] = 'u';
    constexpr struct {
      unsigned char byte;
      char letra;
    } CURTOS[] = {{'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'},
                  {'\t', 't'}, {'"', '"'},  {'\\', '\\'}};
    for (const auto& c : CURTOS) como[c.byte] = c.letra;
  }
};
constexpr escapes_json ESCAPES{};

constexpr char HEX[] = "0123456789abcdef";

constexpr char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned char byte_em(const char* s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Whether the byte at s[i] continues a character.
bool continua(const char* s, std::size_t i) {
  return (byte_em(s, i) & 0xC0U) == 0x80U;
}

// 3 where a valid character of three bytes starts at s[i], of the `n` bytes
// at `s`; 0 otherwise.
std::size_t de_tres_bytes(const char* s, std::size_t i, std::size_t n) {
  if (i + 2 >= n || !continua(s, i + 1) || !continua(s, i + 2)) return 0;
  const unsigned b = byte_em(s, i);
  const unsigned b1 = byte_em(s, i + 1);
  if (b == 0xE0 && b1 < 0xA0) return 0;   // overlong
  if (b == 0xED && b1 >= 0xA0) return 0;  // a surrogate
  return 3;
}

// 4 where a valid character of four bytes starts at s[i]; 0 otherwise.
std::size_t de_quatro_bytes(const char* s, std::size_t i, std::size_t n) {
  if (i + 3 >= n || !continua(s, i + 1) || !continua(s, i + 2) || !continua(s, i + 3)) return 0;
  const unsigned b = byte_em(s, i);
  const unsigned b1 = byte_em(s, i + 1);
  if (b == 0xF0 && b1 < 0x90) return 0;   // overlong
  if (b == 0xF4 && b1 >= 0x90) return 0;  // past U+10FFFF
  return 4;
}

}  // namespace

std::size_t caractere_em(const char* s, std::size_t i, std::size_t n) {
  const unsigned b = byte_em(s, i);
  if (b < 0x80) return 1;
  if (b < 0xC2) return 0;  // a continuation byte, or an overlong lead
  if (b < 0xE0) return i + 1 < n && continua(s, i + 1) ? 2 : 0;
  if (b < 0xF0) return de_tres_bytes(s, i, n);
  if (b < 0xF5) return de_quatro_bytes(s, i, n);
  return 0;
}

bool eh_utf8_valido(const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time, the most in most texts.
    if (i + 8 <= n) {
      std::uint64_t bloco;
      std::memcpy(&bloco, p + i, sizeof bloco);
      if ((bloco & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const std::size_t tam = caractere_em(p, i, n);
    if (tam == 0) return false;
    i += tam;
  }
  return true;
}

namespace {

// Whether none of the 16 bytes at `p` of a valid UTF-8 text needs an
// escape: none below 0x20, no quote, no backslash. Bytes past ASCII need
// none there (eh_simples_json, which also tells a text to check, counts
// them as it counts those).
bool bloco_sem_escape(const char* p) {
#if INDEXADOR_SSE2
  __m128i v;
  std::memcpy(&v, p, sizeof v);
  const __m128i abaixo = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);  // v <= 0x1F
  const __m128i aspas = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  const __m128i barra = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  return _mm_movemask_epi8(_mm_or_si128(abaixo, _mm_or_si128(aspas, barra))) == 0;
#else
  for (int k = 0; k < 16; ++k) {
    if (ESCAPES.como[static_cast<unsigned char>(p[k])] != 0) return false;
  }
  return true;
#endif
}

}  // namespace

char* escreve_escapado_json(char* p, const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    while (n - i >= 16 && bloco_sem_escape(s + i)) {  // a plain block goes in whole
      std::memcpy(p, s + i, 16);
      p += 16;
      i += 16;
    }
    if (i == n) break;
    const unsigned char b = byte_em(s, i);
    const char como = ESCAPES.como[b];
    if (como == 0) {
      *p++ = static_cast<char>(b);
    } else if (como != 'u') {
      *p++ = '\\';
      *p++ = como;
    } else {
      p = copia_bytes(p, "\\u00");
      p[0] = HEX[b >> 4];
      p[1] = HEX[b & 0xFU];
      p += 2;
      continue;
    }
  }
  return p;
}

char* escreve_base64(char* p, const char* s, std::size_t n) {
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const unsigned v = unsigned{byte_em(s, i)} << 16 | unsigned{byte_em(s, i + 1)} << 8 |
                       unsigned{byte_em(s, i + 2)};
    *p++ = BASE64[v >> 18];
    *p++ = BASE64[v >> 12 & 0x3FU];
    *p++ = BASE64[v >> 6 & 0x3FU];
    *p++ = BASE64[v & 0x3FU];
  }
  if (i < n) {
    const unsigned v =
        unsigned{byte_em(s, i)} << 16 | (i + 1 < n ? unsigned{byte_em(s, i + 1)} << 8 : 0U);
    *p++ = BASE64[v >> 18];
    *p++ = BASE64[v >> 12 & 0x3FU];
    *p++ = i + 1 < n ? BASE64[v >> 6 & 0x3FU] : '=';
    *p++ = '=';
  }
  return p;
}

char* escreve_texto_json(char* p, const char* s, std::size_t n) {
  if (eh_utf8_valido(s, n)) {
    *p++ = '"';
    p = escreve_escapado_json(p, s, n);
    *p++ = '"';
    return p;
  }
  p = escreve_base64(copia_bytes(p, "{\"bytes\":\""), s, n);
  return copia_bytes(p, "\"}");
}

namespace {

// The "arquivo" field of every record, made once; empty for none.
char campo_do_arquivo[MAX_CAMPO_DO_ARQUIVO];  // NOLINT: set for each text, by the process that
                                              // makes it among several
std::size_t tam_do_campo = 0;                 // NOLINT: the same

}  // namespace

void poe_o_arquivo_nos_registros(const char* nome) {
  const std::size_t tam = std::min<std::size_t>(std::strlen(nome), MAX_NOME_DE_ARQUIVO);
  char* p = copia_bytes(campo_do_arquivo, ",\"arquivo\":");
  p = escreve_texto_json(p, nome, tam);
  tam_do_campo = static_cast<std::size_t>(p - campo_do_arquivo);
}

char* escreve_campo_do_arquivo(char* p) {
  return copia_bytes(p, campo_do_arquivo, tam_do_campo);
}

bool ha_campo_do_arquivo() {
  return tam_do_campo > 0;
}

// Texts and numbers written as JSON, into a buffer of the caller's, for
// --json: a text whose bytes are valid UTF-8 is a JSON string, escaped as
// RFC 8259 requires; one that is not is written in its place as
// {"bytes":"BASE64"}, the standard base64 of its bytes, so that no byte is
// lost or changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "decimal_text.hpp"

#if INDEXADOR_SSE2
#include <emmintrin.h>
#endif

/// The most bytes escreve_texto_json writes for a text of `n` bytes: every
/// byte escaped as \u00XX, with the quotes; base64 takes less.
constexpr std::size_t max_texto_json(std::size_t n) {
  return 6 * n + 16;
}

/// The longest name a record's "arquivo" field holds: a text of a longer
/// name cannot be opened, and writes no record.
inline constexpr std::size_t MAX_NOME_DE_ARQUIVO = 4096;

/// The most bytes the "arquivo" field takes, its comma and its name as
/// escreve_texto_json writes it.
inline constexpr std::size_t MAX_CAMPO_DO_ARQUIVO =
    sizeof ",\"arquivo\":" + max_texto_json(MAX_NOME_DE_ARQUIVO);

/// From now on, every record carries ,"arquivo":NOME after its "tipo", the
/// name cut to MAX_NOME_DE_ARQUIVO bytes: the text of several it is from.
void poe_o_arquivo_nos_registros(const char* nome);

/// The field ,"arquivo":NOME where poe_o_arquivo_nos_registros gave one,
/// nothing otherwise, at `p` (at most MAX_CAMPO_DO_ARQUIVO bytes).
/// Returns the end of what was written.
char* escreve_campo_do_arquivo(char* p);

/// Whether poe_o_arquivo_nos_registros gave a name.
bool ha_campo_do_arquivo();

/// The length of the valid UTF-8 character that starts at s[i], of the `n`
/// bytes at `s` (i below n), or 0 where none does.
std::size_t caractere_em(const char* s, std::size_t i, std::size_t n);

/// Whether the `n` bytes at `p` are valid UTF-8: shortest forms only, no
/// surrogates, nothing past U+10FFFF.
bool eh_utf8_valido(const char* p, std::size_t n);

/// Whether the `n` bytes at `p` are plain: ASCII with nothing that a JSON
/// string escapes (no byte below 0x20, no quote, no backslash), so that
/// they, and every piece of them, go into a JSON string as they are. Reads
/// up to 15 bytes past them, which must be readable (FOLGA covers them);
/// what they hold does not count.
inline bool eh_simples_json(const char* p, std::size_t n);

/// Write the `n` bytes at `s` at `p` as a JSON value, a string or the
/// {"bytes":...} object. Returns the end of what was written.
char* escreve_texto_json(char* p, const char* s, std::size_t n);

/// The bytes of a valid UTF-8 text escaped for a JSON string, with no
/// quotes: for a long text written in pieces, each piece cut anywhere.
char* escreve_escapado_json(char* p, const char* s, std::size_t n);

/// The standard base64 of the `n` bytes at `s`, with its padding where `n`
/// is not a multiple of 3: for a long text written in pieces, each but the
/// last a multiple of 3 bytes long.
char* escreve_base64(char* p, const char* s, std::size_t n);

// Inline below: asked once for every line of the text, and for some words.

#if INDEXADOR_SSE2
// 16 bytes at a time: the top bit, below 0x20 (taken as signed, the high
// bytes are below it too), the quote and the backslash.
inline bool eh_simples_json(const char* p, std::size_t n) {
  unsigned ruins = 0;
  for (std::size_t i = 0; i < n; i += 16) {
    __m128i v;
    std::memcpy(&v, p + i, sizeof v);
    unsigned r = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))))));
    if (n - i < 16) r &= (1U << (n - i)) - 1;  // past the text
    ruins |= r;
  }
  return ruins == 0;
}
#else
inline bool eh_simples_json(const char* p, std::size_t n) {
  constexpr std::uint64_t UNS = 0x0101010101010101ULL;
  constexpr std::uint64_t ALTOS = 0x8080808080808080ULL;
  // A byte of x is zero: the classic test, exact for the lowest such byte
  // and never true where none is.
  auto tem_zero = [](std::uint64_t x) { return (x - UNS) & ~x & ALTOS; };
  std::uint64_t ruins = 0;
  for (std::size_t i = 0; i < n; i += 8) {
    std::uint64_t x;
    std::memcpy(&x, p + i, sizeof x);
    if (n - i < 8) {  // past the text: plain letters
      const std::uint64_t fora = ~std::uint64_t{0} << (8 * (n - i));
      x = (x & ~fora) | (0x61 * UNS & fora);
    }
    // Below 0x20, a byte with its top bit clear borrows when 0x20 is taken
    // from it; only a byte that low makes a borrow, so none is seen where
    // none is.
    const std::uint64_t baixos = ((x & ~ALTOS) - 0x20 * UNS) & ~x & ALTOS;
    ruins |= (x & ALTOS) | baixos | tem_zero(x ^ (0x22 * UNS)) | tem_zero(x ^ (0x5C * UNS));
  }
  return ruins == 0;
}
#endif

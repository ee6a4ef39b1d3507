// Texts and numbers written as JSON, into a buffer of the caller's, for
// --json: a text whose bytes are valid UTF-8 is a JSON string, escaped as
// RFC 8259 requires; one that is not is written in its place as
// {"bytes":"BASE64"}, the standard base64 of its bytes, so that no byte is
// lost or changed.
#pragma once

#include <cstddef>

/// The most bytes escreve_texto_json writes for a text of `n` bytes: every
/// byte escaped as \u00XX, with the quotes; base64 takes less.
constexpr std::size_t max_texto_json(std::size_t n) {
  return 6 * n + 16;
}

/// Whether the `n` bytes at `p` are valid UTF-8: shortest forms only, no
/// surrogates, nothing past U+10FFFF.
bool eh_utf8_valido(const char* p, std::size_t n);

/// Whether the `n` bytes at `p` are plain: ASCII with nothing that a JSON
/// string escapes (no byte below 0x20, no quote, no backslash), so that
/// they, and every piece of them, go into a JSON string as they are. Reads
/// up to 15 bytes past them, which must be readable (FOLGA covers them);
/// what they hold does not count.
bool eh_simples_json(const char* p, std::size_t n);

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

/// `v` in decimal, with no padding.
char* escreve_decimal(char* p, unsigned long long v);

// Tests of texts written as JSON: a string where the bytes are valid
// UTF-8, escaped where RFC 8259 asks; the base64 of the bytes otherwise.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "json_text.hpp"

namespace {

std::string as_json(const std::string& text) {
  std::string out(max_texto_json(text.size()), '\0');
  char* end = escreve_texto_json(out.data(), text.data(), text.size());
  out.resize(static_cast<std::size_t>(end - out.data()));
  return out;
}

TEST(EscreveTextoJson, StringsAndBytes) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"", "\"\""},                                    // empty
      {"The cat sat.", "\"The cat sat.\""},            // ASCII, nothing to escape
      {"a \"b\" c\\d/e", "\"a \\\"b\\\" c\\\\d/e\""},  // quote and backslash; / as it is
      {"\t\r\n\b\f", "\"\\t\\r\\n\\b\\f\""},           // the short escapes
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},  // other controls; DEL as it is
      {"cora\xc3\xa7\xc3\xa3o", "\"cora\xc3\xa7\xc3\xa3o\""},      // letters of two bytes
      {"\xe2\x82\xac \xf0\x9f\x98\x80", "\"\xe2\x82\xac \xf0\x9f\x98\x80\""},  // three and four
      {"\xff", "{\"bytes\":\"/w==\"}"},                  // a byte never in UTF-8
      {"a\xc3", "{\"bytes\":\"YcM=\"}"},                 // a character cut short
      {"\xc0\xaf", "{\"bytes\":\"wK8=\"}"},              // an overlong form
      {"\xed\xa0\x80", "{\"bytes\":\"7aCA\"}"},          // a surrogate
      {"\xf4\x90\x80\x80", "{\"bytes\":\"9JCAgA==\"}"},  // past U+10FFFF
      {"\x80x", "{\"bytes\":\"gHg=\"}"},                 // a stray continuation byte
      {"12345678\xc3\xa9", "\"12345678\xc3\xa9\""},      // past a block of eight ASCII bytes
      // Blocks of 16 bytes past ASCII copied whole, then a quote, a control
      // and a backslash inside the next blocks.
      {"\xc3\xa7\xc3\xa3\xc3\xa9\xc3\xad\xc3\xb3\xc3\xba\xc3\xa2\xc3\xaa\xc3\xb4\xc3\xb5\"x\x1f\xc3"
       "\xa0\\",
       "\"\xc3\xa7\xc3\xa3\xc3\xa9\xc3\xad\xc3\xb3\xc3\xba\xc3\xa2\xc3\xaa\xc3\xb4\xc3\xb5\\\"x\\u0"
       "01f\xc3\xa0\\\\\""},
  };
  for (const auto& c : cases) EXPECT_EQ(as_json(c.text), c.json) << c.text;
}

TEST(EscreveTextoJson, NoTextWritesPastItsBound) {
  std::string worst(255, '\x01');
  EXPECT_EQ(as_json(worst).size(), 6 * worst.size() + 2);
  EXPECT_LE(as_json(std::string(255, '\xff')).size(), max_texto_json(255));
}

}  // namespace

namespace {

// Plain bytes go into a JSON string as they are; any byte that is not
// makes the whole text not plain, wherever it stands, and bytes past the
// text never count.
TEST(EhSimplesJson, EveryByteAtEveryPlace) {
  for (std::size_t n : {1U, 7U, 8U, 9U, 16U, 23U}) {
    for (std::size_t at = 0; at < n; ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string text(n + 8, 'a');
        text[at] = static_cast<char>(b);
        text.replace(n, 8, 8, '\x01');  // bytes past the text that are never plain
        const bool plain = b >= 0x20 && b < 0x80 && b != '"' && b != '\\';
        EXPECT_EQ(eh_simples_json(text.data(), n), plain)
            << "byte " << b << " at " << at << " of " << n;
      }
    }
  }
  EXPECT_TRUE(eh_simples_json("", 0));
}

}  // namespace

// Every number of digits, at and beside each power of ten, against the C
// library's own.
TEST(EscreveDecimal, AtEveryPowerOfTen) {
  std::vector<unsigned long long> values = {
      0, 1, 9, 10, 99, 100, 12345678, 99999999, 100000000, (1ULL << 47) - 1, ~0ULL};
  for (unsigned long long p = 10; p <= 10000000000000000000ULL / 10; p *= 10) {
    values.insert(values.end(), {p - 1, p, p + 1, p * 7 + 3});
  }
  values.push_back(10000000000000000000ULL);
  for (const unsigned long long v : values) {
    std::array<char, 32> out{};
    char* end = escreve_decimal(out.data(), v);
    std::array<char, 32> want{};
    std::snprintf(want.data(), want.size(), "%llu", v);
    EXPECT_EQ(std::string(out.data(), end), std::string(want.data())) << v;
  }
}

// Tests of the line reader le_linha, the byte class and the word scanner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "text_input.hpp"

namespace {

using namespace std::string_literals;

// A stream that yields exactly `bytes`, zero bytes included.
std::FILE* stream_of(const std::string& bytes) {
  // The explicit byte count keeps zero bytes in the stream, and the rewind is what allows reading
  // after writing on the same stream. The caller closes it.
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// One call's outcome. The text is cut to the length the call returned, so a zero byte inside a
// line stays part of it.
struct Piece {
  std::string text;  // bytes stored before the terminator
  int result;
};

// Every call of le_linha on `bytes` with capacity `n` until it returns 0.
std::vector<Piece> read_all(const std::string& bytes, int n) {
  std::FILE* f = stream_of(bytes);
  std::vector<Piece> pieces;
  // The eight spare bytes keep their 'X' from the first call to the last, so a write at index n by
  // any call shows up in the check below.
  std::vector<char> buf(static_cast<std::size_t>(n) + 8, 'X');
  for (;;) {
    int r = le_linha(f, buf.data(), n);
    EXPECT_EQ(buf[static_cast<std::size_t>(r)], '\0') << "terminator after the stored bytes";
    EXPECT_EQ(buf[static_cast<std::size_t>(n)], 'X') << "nothing written past the capacity";
    // A result of 0 ends the loop and is not recorded. That is why capacity 1 expects no pieces at
    // all, though "ab" is still in the stream.
    if (r == 0) break;
    pieces.push_back({std::string(buf.data(), static_cast<std::size_t>(r)), r});
  }
  std::fclose(f);
  return pieces;
}

struct ReaderCase {
  const char* what;
  std::string input;
  int n;
  std::vector<Piece> pieces;
};

TEST(LeLinha, CutsTheStreamIntoLines) {
  // Capacity 256 leaves 255 bytes for data beside the terminator. So 254 letters and a newline fit
  // in one piece, 255 letters push the newline into a second, and 600 letters split as 255 + 255 +
  // 90, the last with the newline for 91.
  const std::string b254(254, 'b'), b255(255, 'b'), b600(600, 'b');
  const ReaderCase cases[] = {
      {"empty file", "", 256, {}},
      {"empty lines count, no final newline", "a\n\nb", 256, {{"a\n", 2}, {"\n", 1}, {"b", 1}}},
      {"254 bytes and newline fit whole", b254 + "\n", 256, {{b254 + "\n", 255}}},
      {"255 bytes: the newline comes alone", b255 + "\n", 256, {{b255, 255}, {"\n", 1}}},
      {"600 bytes: three pieces",
       b600 + "\n",
       256,
       {{b600.substr(0, 255), 255}, {b600.substr(0, 255), 255}, {b600.substr(0, 90) + "\n", 91}}},
      {"zero and high bytes are line data", "a\0b\xff\x80\n"s, 256, {{"a\0b\xff\x80\n"s, 6}}},
      {"CR before LF dropped", "end\r\nx\r\n", 256, {{"end\n", 4}, {"x\n", 2}}},
      {"lone CR kept", "a\rb\r", 256, {{"a\rb\r", 4}}},
      {"CR CR LF keeps one CR", "a\r\r\n", 256, {{"a\r\n", 3}}},
      {"CRLF right at the cut still fits", b254 + "\r\n", 256, {{b254 + "\n", 255}}},
      {"capacity 1 stores nothing but ends", "ab", 1, {}},
      {"capacity 2 takes one byte a call", "ab\n", 2, {{"a", 1}, {"b", 1}, {"\n", 1}}},
  };
  for (const ReaderCase& c : cases) {
    std::vector<Piece> got = read_all(c.input, c.n);
    // Stops here on a different count, since the loop below indexes both vectors by the same i.
    ASSERT_EQ(got.size(), c.pieces.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.pieces[i].text) << c.what << ", piece " << i;
      EXPECT_EQ(got[i].result, c.pieces[i].result) << c.what << ", piece " << i;
    }
  }
}

TEST(LeLinha, CapacityBelowOneStoresNothing) {
  std::FILE* f = stream_of("abc\n");
  char buf[4] = {'X', 'X', 'X', 'X'};
  EXPECT_EQ(le_linha(f, buf, 0), 0);
  EXPECT_EQ(le_linha(f, buf, -5), 0);
  EXPECT_EQ(buf[0], 'X');
  // Capacity 4 takes "abc" and leaves the newline. Had either call above read a byte, fewer than 3
  // would come before it.
  EXPECT_EQ(le_linha(f, buf, 4), 3) << "the stream was not consumed";
  std::fclose(f);
}

TEST(EhCaracterValido, ExactlyNineSeparators) {
  const std::string separators = " .,;:?!-\n";
  // The counter is an int because a char could not reach 256 to end the loop. The cast below also
  // yields negative values where char is signed.
  for (int v = 0; v < 256; ++v) {
    char c = static_cast<char>(v);
    int expected = separators.find(c) == std::string::npos ? 1 : 0;
    if (v == 0) expected = 1;  // the terminator is not a separator
    EXPECT_EQ(eh_caracter_valido(c), expected) << "byte " << v;
  }
}

// A word and the zero-based offset of its first byte in the text, as "cat" at 4 in "The cat".
struct Word {
  std::string text;
  int col;
};

// Every word get_palavra yields from `text`, with the final cursor.
std::vector<Word> words_of(const std::string& text, int* final_pos = nullptr) {
  std::vector<Word> words;
  std::vector<char> palavra(TAM_TEXTO + 8, 'X');
  int pos = 0;
  int col = 0;
  // The cursor pos carries the scan from one call to the next, so it is set to zero only once,
  // while col is read after each call as the start of the word just stored.
  for (int tam; (tam = get_palavra(text.c_str(), palavra.data(), &col, &pos)) > 0;) {
    EXPECT_EQ(palavra[static_cast<std::size_t>(tam)], '\0');
    EXPECT_EQ(palavra[TAM_TEXTO], 'X') << "nothing written past the word buffer";
    words.push_back({std::string(palavra.data(), static_cast<std::size_t>(tam)), col});
  }
  EXPECT_EQ(col, pos) << "col and pos rest on the terminator";
  if (final_pos != nullptr) *final_pos = pos;
  return words;
}

struct ScannerCase {
  std::string text;
  std::vector<Word> words;
};

TEST(GetPalavra, WordsAndTheirOffsets) {
  // A word longer than the buffer comes in parts, each with its own offset: 255 letters at 0, the
  // other 45 at 255, then the space at 300 and "b" at 301.
  const std::string a300(300, 'a');
  const ScannerCase cases[] = {
      {"The cat sat on the mat.\n",
       {{"The", 0}, {"cat", 4}, {"sat", 8}, {"on", 12}, {"the", 15}, {"mat", 19}}},
      {"  ,,hello", {{"hello", 4}}},
      {" .,;:?!-\n", {}},
      {"", {}},
      {"a\tb", {{"a\tb", 0}}},
      {"x-ray", {{"x", 0}, {"ray", 2}}},
      {"end\r\n", {{"end\r", 0}}},
      {"don't well-known", {{"don't", 0}, {"well", 6}, {"known", 11}}},
      {"\xc3\xa9t\xc3\xa9 caf\xff", {{"\xc3\xa9t\xc3\xa9", 0}, {"caf\xff", 6}}},
      {"ab\0cd"s, {{"ab", 0}}},
      {a300 + " b", {{a300.substr(0, 255), 0}, {a300.substr(255), 255}, {"b", 301}}},
  };
  for (const ScannerCase& c : cases) {
    std::vector<Word> got = words_of(c.text);
    ASSERT_EQ(got.size(), c.words.size()) << '"' << c.text << '"';
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.words[i].text) << '"' << c.text << "\", word " << i;
      EXPECT_EQ(got[i].col, c.words[i].col) << '"' << c.text << "\", word " << i;
    }
  }
}

TEST(GetPalavra, NoWordLeftLeavesTheBufferAndStopsAtTheEnd) {
  char palavra[TAM_TEXTO] = "keep";
  // The scan starts at the space after "ab.", so only separators remain before the terminator at
  // 5. Since col starts at 0 and must also end at 5, it has to be set from the cursor, not moved
  // by the same two steps.
  int pos = 3;
  int col = 0;
  EXPECT_EQ(get_palavra("ab. ,", palavra, &col, &pos), 0);
  EXPECT_STREQ(palavra, "keep");
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(col, 5);
}

}  // namespace

// Tests of the important-word list and the first-occurrence index.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "word_tables.hpp"

namespace {

using namespace std::string_literals;

// A file holding exactly `bytes`, removed when the test ends.
class WordFile {
 public:
  // The path comes from the running test's name, so tests with different names never share a file.
  // Within one test each WordFile gets the same path: two alive at once would overwrite each
  // other, and the first destroyed would remove the other's file. The loops below build one per
  // round and let it go before the next.
  explicit WordFile(const std::string& bytes)
      : path_(testing::TempDir() + "palavras_" +
              testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt") {
    // Binary mode keeps the bytes as given, so CR LF and zero bytes reach the reader unchanged.
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~WordFile() { std::remove(path_.c_str()); }
  // A copy would remove the file in its destructor while the original still needs it.
  WordFile(const WordFile&) = delete;
  WordFile& operator=(const WordFile&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The tables are large; the heap keeps them off the test's stack.
std::unique_ptr<lista_palavras> empty_list() {
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  return lst;
}

std::unique_ptr<indice> empty_index() {
  auto ind = std::make_unique<indice>();
  std::memset(ind.get(), 'G', sizeof *ind);  // garbage beyond the count is never read
  ind->num_elem = 0;
  return ind;
}

// Builds each string from a slot's characters up to the first zero byte, so whatever lies behind
// the terminator is not compared. Slots from num_elem on are left out.
std::vector<std::string> entries(const lista_palavras& lst) {
  return {lst.palavras, lst.palavras + lst.num_elem};
}

// Numbers from 0, so the line number in the text equals the slot it should land in: lines(3, "w")
// gives "w0\nw1\nw2\n".
std::string lines(int count, const char* prefix) {
  std::string s;
  for (int i = 0; i < count; ++i) s += prefix + std::to_string(i) + "\n";
  return s;
}

TEST(LerArqPalavras, OneEntryPerLine) {
  using V = std::vector<std::string>;
  // 257 bytes before the newline: the first 255 are the 254 w's and the x, which leaves "yz" for
  // the next entry.
  const std::string long_line = std::string(254, 'w') + "xyz\n";
  const struct {
    const char* what;
    std::string file;
    V expected;
  } cases[] = {
      {"plain", "sat\nthe\nmat\n", {"sat", "the", "mat"}},
      {"no final newline", "sat\nthe\nmat", {"sat", "the", "mat"}},
      {"CRLF lines", "sat\r\nthe\r\nmat\r\n", {"sat", "the", "mat"}},
      {"empty line and duplicate stay", "a\n\na\n", {"a", "", "a"}},
      {"nothing is trimmed", " a \ntwo words\n", {" a ", "two words"}},
      {"a zero byte ends the entry", "ab\0cd\n"s, {"ab"}},
      {"a long line is cut, its rest is the next entry",
       long_line,
       {long_line.substr(0, 255), "yz"}},
      {"empty file", "", {}},
      {"a byte-order mark starting the file is skipped",
       "\xef\xbb\xbf"
       "sat\nthe\n",
       {"sat", "the"}},
      {"a mark alone", "\xef\xbb\xbf", {}},
      {"a mark before an empty line", "\xef\xbb\xbf\nx\n", {"", "x"}},
      {"bytes that only begin like one stay", "\xef\xbbx\n\xef\n", {"\xef\xbbx", "\xef"}},
      {"a mark after the start stays",
       "a\n\xef\xbb\xbf"
       "b\n",
       {"a",
        "\xef\xbb\xbf"
        "b"}},
      {"with a mark the first line still holds 255 bytes",
       "\xef\xbb\xbf" + long_line,
       {long_line.substr(0, 255), "yz"}},
  };
  for (const auto& c : cases) {
    WordFile file(c.file);
    auto lst = empty_list();
    ler_arq_palavras(file.path(), lst.get());
    EXPECT_EQ(entries(*lst), c.expected) << c.what;
  }
}

TEST(LerArqPalavras, AFolderIsAReadError) {
  auto lst = empty_list();
  testing::internal::CaptureStderr();
  // On Linux a folder can be opened for reading and only the read fails, so this reaches the read
  // error and not the path of a missing file.
  EXPECT_EQ(ler_arq_palavras(testing::TempDir().c_str(), lst.get()).estado, ERRO_DE_LEITURA);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "indexador: "s + testing::TempDir() + ": read error: Is a directory\n");
  EXPECT_EQ(lst->num_elem, 0);
}

TEST(LerArqPalavras, MissingFileLeavesTheListUntouched) {
  auto lst = empty_list();
  // One entry is already there, so a reader that cleared the count before opening the file would
  // be caught. A missing file still counts as COMPLETO.
  lst->num_elem = 1;
  std::strcpy(lst->palavras[0], "kept");
  EXPECT_EQ(ler_arq_palavras("/nonexistent/palavras.txt", lst.get()).estado, COMPLETO);
  EXPECT_EQ(entries(*lst), std::vector<std::string>{"kept"});
}

TEST(LerArqPalavras, KeepsTheFirst256AndWarnsOfTheRest) {
  // 256 lines fill the list exactly and must pass in silence; 257 is the smallest count that loses
  // a word.
  const struct {
    int lines;
    bool warned;
  } cases[] = {{256, false}, {257, true}, {300, true}};
  for (const auto& c : cases) {
    WordFile file(lines(c.lines, "w"));
    auto lst = empty_list();
    testing::internal::CaptureStderr();
    ler_arq_palavras(file.path(), lst.get());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lst->num_elem, MAX_PALAVRAS) << c.lines;
    EXPECT_STREQ(lst->palavras[255], "w255") << c.lines;
    if (c.warned) {
      EXPECT_EQ(err, "indexador: "s + file.path() + ": the words past the 256th were ignored\n");
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

TEST(BuscaPalavra, FirstEqualSlotOrMinusOne) {
  auto lst = empty_list();
  for (const char* w : {"sat", "the", "mat", "", "the", "\xff"})
    std::strcpy(lst->palavras[lst->num_elem++], w);
  // "the" sits in slots 1 and 4 and the lower one is the answer. "th" and "thee" show that whole
  // words are compared, not prefixes, and "" finds the empty entry in slot 3 instead of counting
  // as not found.
  const struct {
    const char* word;
    int slot;
  } cases[] = {{"sat", 0}, {"the", 1},   {"mat", 2}, {"The", -1},
               {"th", -1}, {"thee", -1}, {"", 3},    {"\xff", 5}};
  for (const auto& c : cases) EXPECT_EQ(busca_palavra(c.word, *lst), c.slot) << c.word;
  // The words stay in their slots; only the count drops, so the search must stop at num_elem.
  lst->num_elem = 0;
  EXPECT_EQ(busca_palavra("sat", *lst), -1) << "empty list";
}

struct Entry {
  std::string word;
  long long lin;
  int col;
  bool operator==(const Entry&) const = default;
};

// Reads the count's worth of entries and no more: in an index from empty_index the rest is filler
// with no terminator.
std::vector<Entry> contents(const indice& ind) {
  std::vector<Entry> v;
  for (int i = 0; i < ind.num_elem; ++i)
    v.push_back({ind.entrada[i].palavra, ind.entrada[i].lin, ind.entrada[i].col});
  return v;
}

TEST(InsereIndicePalavras, SortedFirstOccurrences) {
  auto ind = empty_index();
  insere_indice_palavras(ind.get(), "sat", 0, 8);
  insere_indice_palavras(ind.get(), "the", 0, 15);
  insere_indice_palavras(ind.get(), "mat", 0, 19);
  insere_indice_palavras(ind.get(), "the", 1, 0);
  insere_indice_palavras(ind.get(), "sat", 1, 8);
  // Places go in counted from 0 and are stored counted from 1: "mat" at 0, 19 becomes 1, 20. The
  // second calls for "the" and "sat" leave the stored places alone.
  EXPECT_EQ(contents(*ind), (std::vector<Entry>{{"mat", 1, 20}, {"sat", 1, 9}, {"the", 1, 16}}));

  // Before all: every entry moves up whole. Bytes compare unsigned; a prefix first.
  insere_indice_palavras(ind.get(), "The", 4, 4);
  // Its first byte is 0xC3, 195 unsigned and so after 't' (116). As a signed char it would be -61
  // and sort before every other word here.
  insere_indice_palavras(ind.get(), "\xc3\xa9", 5, 0);
  insere_indice_palavras(ind.get(), "sa", 6, 1);
  EXPECT_EQ(contents(*ind), (std::vector<Entry>{{"The", 5, 5},
                                                {"mat", 1, 20},
                                                {"sa", 7, 2},
                                                {"sat", 1, 9},
                                                {"the", 1, 16},
                                                {"\xc3\xa9", 6, 1}}));
}

TEST(InsereIndicePalavras, NeverWritesPastItsCapacity) {
  auto ind = empty_index();
  for (int i = 0; i < MAX_PALAVRAS; ++i)
    insere_indice_palavras(ind.get(), ("w" + std::to_string(1000 + i)).c_str(), i, 0);
  ASSERT_EQ(ind->num_elem, MAX_PALAVRAS);
  // It would sort before "w1000", so an insertion that shifted entries despite the full index
  // would change the front entry checked below.
  insere_indice_palavras(ind.get(), "a", 9, 9);  // a new word into a full index
  insere_indice_palavras(ind.get(), "w1000", 9, 9);
  EXPECT_EQ(ind->num_elem, MAX_PALAVRAS);
  EXPECT_EQ(contents(*ind).front(), (Entry{"w1000", 1, 1}));

  // A word longer than an entry holds is cut at 255 bytes, and then is one word.
  auto small = empty_index();
  // The two words differ only after byte 300, so both are cut to the same 255 bytes and the second
  // call meets a duplicate: the place stays 1, 1.
  const std::string w300(300, 'x');
  insere_indice_palavras(small.get(), w300.c_str(), 0, 0);
  insere_indice_palavras(small.get(), (w300 + "y").c_str(), 1, 1);
  EXPECT_EQ(contents(*small), (std::vector<Entry>{{std::string(255, 'x'), 1, 1}}));
}

// Against a sorted map of first places, on random words with prefixes of
// each other and bytes above 0x7F, past the index's capacity: the same
// entries, in the same order.
TEST(InsereIndicePalavras, AsASortedMapOfFirstPlaces) {
  std::mt19937 rng(8);
  const char letters[] = {'a', 'b', 'z', '\xe9'};
  auto ind = empty_index();
  std::map<std::string, std::pair<long long, int>> model;  // compares bytes unsigned
  for (int i = 0; i < 2000; ++i) {
    std::string w;
    // The length is drawn once, 1 to 5 letters. With four letters that allows 4 + 16 + 64 + 256 +
    // 1024 = 1364 words, enough both to repeat words and to overfill the index.
    for (std::size_t n = 1 + rng() % 5; w.size() < n;) w += letters[rng() % 4];
    insere_indice_palavras(ind.get(), w.c_str(), i, i % 7);
    // The model follows the same rules: a new word enters only while there is room, and insert
    // leaves an existing key's place as it was.
    if (model.size() < MAX_PALAVRAS || model.count(w) != 0) model.insert({w, {i + 1, i % 7 + 1}});
  }
  std::vector<Entry> expected;
  for (const auto& [w, at] : model) expected.push_back({w, at.first, at.second});
  EXPECT_EQ(contents(*ind), expected);
}

// Line numbers hold past 2^31: a text of more lines than an int counts.
TEST(InsereIndicePalavras, LinesPastTwoToThe31) {
  auto ind = empty_index();
  const long long far = 3'000'000'000LL;
  insere_indice_palavras(ind.get(), "far", far, 4);
  // Stored as one more, this is the largest long long, the last line number that does not
  // overflow.
  insere_indice_palavras(ind.get(), "farthest", 9'223'372'036'854'775'806LL, 0);
  EXPECT_EQ(contents(*ind), (std::vector<Entry>{{"far", far + 1, 5},
                                                {"farthest", 9'223'372'036'854'775'807LL, 1}}));
}

TEST(BuscarPosIndice, FirstEqualEntryOrMinusOne) {
  auto ind = empty_index();
  EXPECT_EQ(buscar_pos_indice(*ind, "sat"), -1) << "empty index";
  for (const char* w : {"mat", "sat", "the"}) insere_indice_palavras(ind.get(), w, 0, 0);
  EXPECT_EQ(buscar_pos_indice(*ind, "sat"), 1);
  EXPECT_EQ(buscar_pos_indice(*ind, "Sat"), -1);
  EXPECT_EQ(buscar_pos_indice(*ind, "the"), 2);
  EXPECT_EQ(buscar_pos_indice(*ind, ""), -1);
}

// The size is taken with ftell while the stream still stands at the end of the listing, so it must
// come before the rewind.
std::string printed(const indice& ind) {
  std::FILE* f = std::tmpfile();
  imprimir_indice(ind, f);
  std::string s(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
  std::fclose(f);
  return s;
}

TEST(ImprimirIndice, HeaderEntriesAndClosingRule) {
  const std::string rule = std::string(74, '-') + "\n";
  const std::string header =
      rule + "Indice da primeira ocorrencia das palavras importantes:\n" + rule;
  auto ind = empty_index();
  EXPECT_EQ(printed(*ind), header + rule);
  insere_indice_palavras(ind.get(), "sat", 0, 8);
  insere_indice_palavras(ind.get(), "the", 0, 15);
  insere_indice_palavras(ind.get(), "mat", 1233, 19);
  EXPECT_EQ(printed(*ind),
            header + "mat lin:1234 col:20\nsat lin:1 col:9\nthe lin:1 col:16\n" + rule);
  insere_indice_palavras(ind.get(), "zz", 4'294'967'296LL, 0);
  EXPECT_EQ(printed(*ind), header +
                               "mat lin:1234 col:20\nsat lin:1 col:9\nthe lin:1 col:16\n"
                               "zz lin:4294967297 col:1\n" +
                               rule);
}

TEST(ImprimirIndice, AFailedWriteIsAnError) {
  auto ind = empty_index();
  for (int i = 0; i < 200; ++i)
    insere_indice_palavras(ind.get(), ("w" + std::to_string(i)).c_str(), i, 0);
  // On Linux, writes to this device fail with ENOSPC, as on a full disk.
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  char small[64];
  // Must come before anything is written to the stream. 200 entries of at least 15 bytes overflow
  // the 64-byte buffer many times, so the failure comes up during the listing and not only at the
  // close. The buffer has to outlive the stream, which is closed before the test returns.
  std::setvbuf(full, small, _IOFBF, sizeof small);  // the listing is written as it goes
  const resultado r = imprimir_indice(*ind, full);
  EXPECT_EQ(r.estado, ERRO_DE_ESCRITA);
  EXPECT_EQ(r.erro, ENOSPC);
  std::fclose(full);
}

}  // namespace

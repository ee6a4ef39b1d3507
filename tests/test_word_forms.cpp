// Tests of the compared forms of words (-I, -A), of words cut by letters
// (-L), and of the scans and phrases that use them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utf8proc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "compared_lookup.hpp"
#include "letter_class.hpp"
#include "letter_words.hpp"
#include "text_processing.hpp"
#include "word_forms.hpp"

namespace {

constexpr modo_de_comparacao BYTES = {false, false, false};
constexpr modo_de_comparacao CAIXA = {true, false, false};
constexpr modo_de_comparacao ACENTOS = {false, true, false};
constexpr modo_de_comparacao AMBOS = {true, true, false};

std::string form(const std::string& w, const modo_de_comparacao& m, bool slow = false) {
  static char out[MAX_FORMA + FOLGA];
  const int n = slow ? forma_comparada_lenta(w.data(), static_cast<int>(w.size()), m, out)
                     : forma_comparada(w.data(), static_cast<int>(w.size()), m, out);
  return {out, static_cast<std::size_t>(n)};
}

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

// Pairs of words and whether each way of comparing takes them as one.
struct pair_case {
  const char* a;
  const char* b;
  bool bytes, caixa, acentos, ambos;
};

const pair_case PAIRS[] = {
    {"deus", "deus", true, true, true, true},
    {"Deus", "DEUS", false, true, false, true},
    {"Coração", "CORAÇÃO", false, true, false, true},
    {"coração", "coracao", false, false, true, true},
    {"CORAÇÃO", "coracao", false, false, false, true},
    {"não", "nao", false, false, true, true},
    {"É", "E", false, false, true, true},
    {"straße", "STRASSE", false, true, false, true},
    {"ẞ", "ss", false, true, false, true},  // capital sharp s
    {"Σ", "ς", false, true, false, true},
    {"σ", "ς", false, true, false, true},
    {"ã", "a\xcc\x83", false, true, true, true},                    // precomposed, decomposed
    {"\xe1\xbe\xb3", "\xce\xb1\xcd\x85", false, true, true, true},  // U+1FB3, alpha + U+0345
    // A mark that folds to a letter, on either side of another mark:
    // canonically equivalent, so one word.
    {"\xce\xb1\xcc\x81\xcd\x85", "\xce\xb1\xcd\x85\xcc\x81", false, true, true, true},
    {"İ", "i", false, false, false, true},  // Turkish dotted capital: i and a dot above
    {"İ", "i\xcc\x87", false, true, false, true},
    {"ı", "i", false, false, false, false},  // dotless small i stays itself
    {"ﬁ", "fi", false, true, false, true},
    {"K", "\xe2\x84\xaa", false, true, true, true},      // the Kelvin sign is K, canonically
    {"ABC\xff", "abc\xff", false, false, false, false},  // not UTF-8: its bytes
    {"\xc3\xa3\xff", "a\xff", false, false, false, false},
    {"ø", "o", false, false, false, false},  // no decomposition: no accent to drop
    {"Ǖ", "u", false, false, false, true},
};

TEST(FormaComparada, PairsEqualAsEachOptionSays) {
  for (const pair_case& c : PAIRS) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(form(c.a, BYTES) == form(c.b, BYTES), c.bytes);
    EXPECT_EQ(form(c.a, CAIXA) == form(c.b, CAIXA), c.caixa);
    EXPECT_EQ(form(c.a, ACENTOS) == form(c.b, ACENTOS), c.acentos);
    EXPECT_EQ(form(c.a, AMBOS) == form(c.b, AMBOS), c.ambos);
  }
}

TEST(FormaComparada, FormsAreNormalizationFormC) {
  EXPECT_EQ(form("CORAÇÃO", CAIXA), "coração");
  EXPECT_EQ(form("CORAÇÃO", AMBOS), "coracao");
  EXPECT_EQ(form("a\xcc\x83", ACENTOS), "a");
  EXPECT_EQ(form("a\xcc\x83", CAIXA), "ã");
  EXPECT_EQ(form("\xcc\x81", ACENTOS), "");  // a mark alone: nothing left
  EXPECT_EQ(form("Deus", BYTES), "Deus");
}

// A word of 252 bytes whose fold takes 420: the buffers hold it, and the
// form is whole.
TEST(FormaComparada, LongerThanTheWord) {
  const std::string capital = repeat("\xe1\xbe\x88", 84);  // U+1F88 folds to U+1F00 U+03B9
  const std::string folded = repeat("\xe1\xbc\x80\xce\xb9", 84);
  EXPECT_EQ(form(capital, CAIXA), folded);
  const std::string most = repeat("\xc5\x89", 127);  // U+0149, two bytes, folds to three
  EXPECT_EQ(form(most, CAIXA).size(), 381U);
}

// For every code point, each step of a form stays within the bounds its
// buffers are sized by: the decomposition and the fold of each of its
// code points, in code points and in bytes.
TEST(FormaComparada, BoundsHoldForEveryCodePoint) {
  const int opcoes[] = {UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD,
                        UTF8PROC_DECOMPOSE | UTF8PROC_STRIPMARK,
                        UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK};
  for (utf8proc_int32_t cp = 0; cp < 0x110000; ++cp) {
    if (!utf8proc_codepoint_valid(cp)) continue;
    utf8proc_uint8_t s[4];
    const auto n = static_cast<int>(utf8proc_encode_char(cp, s));
    utf8proc_int32_t nfd[32];
    const auto d = utf8proc_decompose_char(cp, nfd, 32, UTF8PROC_DECOMPOSE, nullptr);
    ASSERT_GE(d, 0);
    for (int o : opcoes) {
      int pontos = 0;
      int bytes = 0;
      for (utf8proc_ssize_t k = 0; k < d; ++k) {
        utf8proc_int32_t f[32];
        const auto r =
            utf8proc_decompose_char(nfd[k], f, 32, static_cast<utf8proc_option_t>(o), nullptr);
        ASSERT_GE(r, 0);
        pontos += static_cast<int>(r);
        for (utf8proc_ssize_t j = 0; j < r; ++j) {
          utf8proc_uint8_t c[4];
          bytes += static_cast<int>(utf8proc_encode_char(f[j], c));
        }
      }
      ASSERT_LE(2 * std::max<int>(pontos, static_cast<int>(d)), 3 * n) << std::hex << cp;
      ASSERT_LE(bytes, FATOR_DA_FORMA * n) << std::hex << cp;
    }
  }
}

// The tables' forms of words put the forms of their characters one after
// the other: sound only while no character of two or three bytes that is
// no mark is the last of any canonical decomposition but those the tables
// leave to the library, so that none composes with the character before.
TEST(FormaComparada, NoTableCharacterEndsADecomposition) {
  for (utf8proc_int32_t cp = 0; cp < 0x110000; ++cp) {
    if (!utf8proc_codepoint_valid(cp)) continue;
    utf8proc_int32_t d[32];
    const auto n = utf8proc_decompose_char(cp, d, 32, UTF8PROC_DECOMPOSE, nullptr);
    if (n < 2) continue;
    const utf8proc_int32_t last = d[n - 1];
    const utf8proc_property_t* p = utf8proc_get_property(last);
    const bool mark = p->category == UTF8PROC_CATEGORY_MN || p->category == UTF8PROC_CATEGORY_MC ||
                      p->category == UTF8PROC_CATEGORY_ME;
    if (last < 0x80 || last >= 0x10000 || mark || p->combining_class != 0) continue;
    // Of the starters that end a decomposition (Hangul's vowels and final
    // consonants, a few vowel signs of Indic scripts), each must be one the
    // tables leave to the library: a word holding it is taken whole.
    utf8proc_uint8_t b[4];
    const auto bytes = utf8proc_encode_char(last, b);
    const std::string word =
        "a" + std::string(reinterpret_cast<const char*>(b), static_cast<std::size_t>(bytes));
    char out[MAX_FORMA + FOLGA];
    for (const modo_de_comparacao& m : {CAIXA, ACENTOS, AMBOS}) {
      EXPECT_EQ(forma_pelas_tabelas(word.data(), static_cast<int>(word.size()), m, out), -1)
          << std::hex << cp << " ends in " << last;
    }
  }
}

// Words of ASCII and two-byte characters, by the tables and by the
// library, marks among them now and then.
TEST(FormaComparada, TablesAgreeWithTheLibrary) {
  std::mt19937 rng(11);
  for (int k = 0; k < 20000; ++k) {
    std::string w;
    const int chars = 1 + static_cast<int>(rng() % 10);
    for (int c = 0; c < chars; ++c) {
      const auto cp =
          static_cast<unsigned>(rng() % 3 == 0 ? 0x20 + rng() % 0x5F : 0x80 + rng() % 0x780);
      utf8proc_uint8_t b[4];
      const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), b);
      w.append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(n));
    }
    for (const modo_de_comparacao& m : {CAIXA, ACENTOS, AMBOS})
      ASSERT_EQ(form(w, m), form(w, m, true)) << w;
  }
}

// The fast way for ASCII words agrees with the library's way.
TEST(FormaComparada, AsciiFastWayAgreesWithTheLibrary) {
  std::mt19937 rng(3);
  for (int k = 0; k < 20000; ++k) {
    std::string w(1 + rng() % 20, 'a');
    for (char& ch : w) ch = static_cast<char>(1 + rng() % 127);
    for (const modo_de_comparacao& m : {CAIXA, ACENTOS, AMBOS})
      ASSERT_EQ(form(w, m), form(w, m, true)) << w;
  }
}

std::vector<std::string> letter_words(const std::string& line) {
  std::vector<std::string> out;
  int pos = 0;
  int inicio = 0;
  int tam = 0;
  while ((tam = proxima_palavra_de_letras(line.data(), static_cast<int>(line.size()), &inicio,
                                          &pos)) > 0) {
    out.emplace_back(line, static_cast<std::size_t>(inicio), static_cast<std::size_t>(tam));
  }
  return out;
}

struct line_case {
  const char* line;
  std::vector<std::string> words;
};

TEST(PalavrasDeLetras, CutAsTheRuleSays) {
  const line_case cases[] = {
      {"\"Deus\" (cf. Program\")", {"Deus", "cf", "Program"}},
      {"\tNão,\t[sim]", {"Não", "sim"}},
      {"d'água guarda-chuva don't", {"d'água", "guarda-chuva", "don't"}},
      {"d\xe2\x80\x99\xc3\xa1gua", {"d\xe2\x80\x99\xc3\xa1gua"}},  // U+2019 as apostrophe
      {"'aspas' -hífen- fim'", {"aspas", "hífen", "fim"}},         // at the edges: out
      {"a--b a-'b 3-4 x-1 1-x", {"a", "b", "a", "b", "3", "4", "x", "1", "1", "x"}},
      {"ano 2024, 3º lugar", {"ano", "2024", "3º", "lugar"}},
      {"paz\xe2\x80\x94guerra \xe2\x80\x93 fim", {"paz", "guerra", "fim"}},  // dashes
      {"ok\xf0\x9f\x98\x80sim \xf0\x9f\x98\x80", {"ok", "sim"}},             // an emoji
      {"e\xcc\x81-a", {"e\xcc\x81-a"}},             // a mark after a letter, then the hyphen
      {"caf\xe9 na\xffo", {"caf\xe9", "na\xffo"}},  // not UTF-8: word bytes
      {"\xd9\xa3\xd9\xa4 \xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82", {"\xd9\xa3\xd9\xa4", "λόγος"}},
      {"  ...;;  ", {}},
  };
  for (const line_case& c : cases) EXPECT_EQ(letter_words(c.line), c.words) << c.line;
}

// The map of a line's words by the rule, made from masks of its bytes,
// against the words one at a time, on random lines of every kind of
// character the rule tells apart.
TEST(PalavrasDeLetras, MapAgreesWithTheWordsOneAtATime) {
  const char* pieces[] = {"a",
                          "Z",
                          "7",
                          "'",
                          "-",
                          " ",
                          "\t",
                          "\"",
                          "(",
                          ".",
                          "ç",
                          "É",
                          "\xcc\x81",
                          "\xe2\x80\x99",
                          "\xe2\x80\x90",
                          "\xe2\x80\x94",
                          "\xf0\x9f\x98\x80",
                          "\xff",
                          "\x80",
                          "\xc3",
                          "λ",
                          "\xd9\xa3",
                          "\xe4\xb8\xad",
                          "×",
                          "÷",
                          "²",
                          "«",
                          "ª",
                          "ж",
                          "\xd2\x83",
                          "\xc3\x97\xcc\x81",
                          "\x97",
                          "\xb7"};
  std::mt19937 rng(5);
  for (int k = 0; k < 20000; ++k) {
    std::string line;
    while (line.size() < 200 && rng() % 40 != 0) line += pieces[rng() % std::size(pieces)];
    mapa_linha mapa = {};
    mapa.tam = static_cast<int>(line.size());
    line.append(FOLGA, '\0');
    mapeia_em_letras(line.data(), &mapa);
    std::vector<std::string> mapped;
    int pos = 0;
    int col = 0;
    int tam = 0;
    while ((tam = proxima_palavra(&mapa, &col, &pos)) > 0)
      mapped.emplace_back(line, static_cast<std::size_t>(col), static_cast<std::size_t>(tam));
    ASSERT_EQ(mapped, letter_words(line.substr(0, static_cast<std::size_t>(mapa.tam)))) << line;
  }
}

#if INDEXADOR_SSE2
// The two kernels that class bytes for words of letters agree on every
// byte, in every place of a block.
TEST(PalavrasDeLetras, KernelsAgree) {
  std::mt19937 rng(9);
  char block[16];
  for (int k = 0; k < 200000; ++k) {
    for (char& b : block) b = static_cast<char>(rng() % 256);
    const classes_letras a = classifica_letras_16_escalar(block);
    const classes_letras b = classifica_letras_16_sse2(block);
    ASSERT_EQ(a.letra, b.letra);
    ASSERT_EQ(a.digito, b.digito);
    ASSERT_EQ(a.junta, b.junta);
    ASSERT_EQ(a.alto, b.alto);
  }
  for (int b = 0; b < 256; ++b) {  // every byte value, for the ranges' edges
    std::memset(block, b, sizeof block);
    ASSERT_EQ(classifica_letras_16_escalar(block).letra, classifica_letras_16_sse2(block).letra);
    ASSERT_EQ(classifica_letras_16_escalar(block).digito, classifica_letras_16_sse2(block).digito);
  }
}
#endif

// A text scanned with the run's way of comparing set, and its index.
std::string index_with(const modo_de_comparacao& m, const std::string& text,
                       const std::vector<std::string>& words, bool only_index,
                       const char* phrase = nullptr) {
  escolhe_comparacao(m);
  // A file of this call's own: the tests run at once, each in a process.
  std::FILE* t = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), t);
  std::fflush(t);
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  for (const std::string& w : words) std::strcpy(lst->palavras[lst->num_elem++], w.c_str());
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  std::FILE* out = std::tmpfile();
  const int fd = fileno(t);
  lseek(fd, 0, SEEK_SET);
  criar_indice_fd(fd, "t", ind.get(), *lst, only_index ? nullptr : out);
  std::string s;
  for (int i = 0; i < ind->num_elem; ++i) {
    s += std::string(ind->entrada[i].palavra) + " " + std::to_string(ind->entrada[i].lin) + ":" +
         std::to_string(ind->entrada[i].col) + ";";
  }
  if (phrase != nullptr) {
    char cod[TAM_TEXTO] = "";
    codificar(*ind, phrase, cod);
    s += std::string("|") + cod;
  }
  std::fclose(out);
  std::fclose(t);
  escolhe_comparacao(BYTES);
  return s;
}

TEST(VarreduraComparada, FirstPlaceOfAnyEqualWordUnderTheFirstSpelling) {
  const std::string text = "\"Coração, CORAÇÃO\" coração\nDEUS nao Deus\n";
  const std::vector<std::string> words = {"coração", "Deus", "deus", "não", "Coração"};
  for (bool only_index : {false, true}) {
    EXPECT_EQ(index_with({true, false, true}, text, words, only_index, "DEUS coração x"),
              "Deus 2:1;coração 1:2;|2 1 1 2 0 0 ");
    // Without -L, a quote glued to a word is part of it.
    EXPECT_EQ(index_with(ACENTOS, text, words, only_index), "Deus 2:10;coração 1:24;não 2:6;");
    EXPECT_EQ(index_with({false, false, true}, text, words, only_index),
              "Coração 1:2;Deus 2:10;coração 1:24;");
  }
}

// The lists of entries that are no word, long forms, and the index of a
// word met in several spellings.
// With -I an ASCII word is made small byte by byte, the capitals alone:
// the bytes beside 'A' and 'Z' ('@', '[', '`', '{') stay as they are, in
// the scan of whole lines (a line past 64 bytes, whose words are asked of
// the filter many at once where the processor can) as in the report's.
TEST(VarreduraComparada, OnlyTheAsciiCapitalsAreMadeSmall) {
  std::string text = "[A @B `C ZEBRA aZz {a";
  while (text.size() < 150) text += " x";
  text += "\nfiller line\nand another\n";
  const std::vector<std::string> words = {"zebra", "azz", "@b", "`c", "[a"};
  for (bool only_index : {false, true}) {
    EXPECT_EQ(index_with(CAIXA, text, words, only_index),
              "@b 1:4;[a 1:1;`c 1:7;azz 1:16;zebra 1:10;")
        << (only_index ? "index alone" : "with the report");
  }
}

TEST(VarreduraComparada, LongFormsAndEntriesThatAreNoWord) {
  const std::string capital = repeat("\xe1\xbe\x88", 84);
  const std::string small = repeat("\xe1\xbe\x80", 84);
  const std::string other = repeat("\xe1\xbe\x80", 83) + "\xe1\xbe\x81";
  const std::string text = other + " x\n" + capital + "\n";
  for (bool only_index : {false, true}) {
    EXPECT_EQ(index_with(CAIXA, text, {small, other, "a b"}, only_index),
              small + " 2:1;" + other + " 1:1;");
  }
  EXPECT_EQ(index_with({true, false, true}, "a b \"a\"\n", {"a b", "\"a\"", "..."}, true),
            "\"a\" 1:1;");
}

}  // namespace

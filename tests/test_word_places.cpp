// Tests of every place of the important words: the listing is the same
// whether the places stay in memory or go to the temporary file; a
// temporary file that cannot be made is an error; the places of a line
// taken back leave the counts as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text_processing.hpp"
#include "word_places.hpp"
#include "word_tables.hpp"

namespace {

// A text of `lines` lines of words drawn from a small vocabulary, with a
// long line, CR LF ends and a zero byte now and then.
std::string text_of(int lines, unsigned seed) {
  const char* words[] = {"the", "cat", "sat", "on", "a", "mat", "coração", "x"};
  std::mt19937 rng(seed);
  std::string t;
  for (int i = 0; i < lines; ++i) {
    const int n = static_cast<int>(rng() % (i % 97 == 0 ? 120 : 12));
    for (int k = 0; k < n; ++k) t += std::string(words[rng() % 8]) + (rng() % 5 == 0 ? ", " : " ");
    if (i % 131 == 0) t += '\0';
    t += i % 3 == 0 ? "\r\n" : "\n";
  }
  return t;
}

std::unique_ptr<lista_palavras> list_of(std::initializer_list<const char*> words) {
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  for (const char* w : words) std::strcpy(lst->palavras[lst->num_elem++], w);
  return lst;
}

std::string read_back(std::FILE* f) {
  std::string s(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
  std::fclose(f);
  return s;
}

struct listed {
  resultado kept;       // what termina_lugares said
  std::string listing;  // the index listed with every place and the counts
  bool spilled;         // the places went to the temporary file
};

// Scan `text` with `words` important, keeping every place, with its report
// or not, on the processors of `plano`, and list the index with every place
// and the counts.
listed scan_and_list(const std::string& text, const lista_palavras& words, bool report,
                     const plano_de_threads& plano = UM_PROCESSADOR, bool json = false) {
  std::FILE* t = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), t);
  std::rewind(t);
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  static lugares_das_palavras lugares;
  inicia_lugares(&lugares, true);
  std::FILE* out = report ? std::tmpfile() : nullptr;
  criar_indice_fd(fileno(t), "texto", ind.get(), words, out, false, plano, &lugares);
  if (out != nullptr) std::fclose(out);
  std::fclose(t);
  bool spilled = false;
  for (const lugares_das_palavras* l = &lugares; l != nullptr; l = l->seguinte)
    spilled = spilled || l->tam_arquivo > 0;
  listed r{termina_lugares(&lugares), {}, spilled};
  std::FILE* listing = std::tmpfile();
  // Listed on the same processors: where they are many, the places are
  // made ahead by the helpers the writing leaves idle.
  if (!eh_falha(r.kept))
    imprime_indice_com_lugares(*ind, &words, &lugares, true, true, listing, plano, json);
  r.listing = read_back(listing);
  libera_lugares(&lugares);
  return r;
}

// On one processor, and on three, where two helpers make the places ahead
// from the file (with the report, as -t plans it).
TEST(Lugares, TheTemporaryFileGivesWhatTheTableGives) {
  const auto words = list_of({"the", "cat", "coração", "a", "never"});
  const plano_de_threads tres = planeja_threads(3);
  for (unsigned seed : {1U, 2U}) {
    const std::string text = text_of(12000, seed);
    for (bool report : {true, false}) {
      const listed in_memory = scan_and_list(text, *words, report);
      for (const plano_de_threads& plano : {UM_PROCESSADOR, tres}) {
        limita_lugares_na_memoria(0);  // the smallest table: many blocks
        const listed in_the_file = scan_and_list(text, *words, report, plano);
        limita_lugares_na_memoria(MAX_LUGARES_NA_MEMORIA);
        EXPECT_FALSE(in_memory.spilled);
        EXPECT_TRUE(in_the_file.spilled) << "the text has more places than the small table";
        EXPECT_FALSE(eh_falha(in_the_file.kept));
        EXPECT_TRUE(in_the_file.listing == in_memory.listing)
            << "seed " << seed << ", report " << report << ", helpers " << plano.num_auxiliares;
      }
      EXPECT_NE(in_memory.listing.find(" total:"), std::string::npos);
    }
  }
  encerra_threads(tres);
}

// A text in as many parts as there are processors, each keeping its
// places in its share of the memory or, made small, in a file of its own:
// the same listing as one scan, text or JSON (made ahead, a word's pieces
// running on from part to part).
TEST(Lugares, PartsGiveWhatOneScanGives) {
  const auto words = list_of({"the", "cat", "coração", "a", "never"});
  const std::string text = text_of(120000, 4);  // some 3 MB: three parts or more
  const plano_de_threads plano = planeja_threads(MAX_AJUDANTES);
  for (bool json : {false, true}) {
    const listed one_scan = scan_and_list(text, *words, false, UM_PROCESSADOR, json);
    const listed in_parts = scan_and_list(text, *words, false, plano, json);
    limita_lugares_na_memoria(0);
    const listed in_files = scan_and_list(text, *words, false, plano, json);
    limita_lugares_na_memoria(MAX_LUGARES_NA_MEMORIA);
    EXPECT_FALSE(in_parts.spilled);
    EXPECT_TRUE(in_files.spilled);
    EXPECT_TRUE(in_parts.listing == one_scan.listing) << "json " << json;
    EXPECT_TRUE(in_files.listing == one_scan.listing) << "json " << json;
  }
  encerra_threads(plano);
}

// The places sorted in pieces and made ahead by the helpers, text or JSON,
// each word's cut in many pieces across the output's buffers: what one
// processor sorts and lists alone.
TEST(Lugares, MadeAheadGiveWhatTheListingMakes) {
  const auto words = list_of({"the", "cat", "coração", "a", "never"});
  const std::string text = text_of(120000, 5);
  const plano_de_threads plano = planeja_threads(MAX_AJUDANTES);
  for (bool json : {false, true}) {
    const listed alone = scan_and_list(text, *words, true, UM_PROCESSADOR, json);
    const listed ahead = scan_and_list(text, *words, true, plano, json);
    EXPECT_GT(alone.listing.size(), std::size_t{3} << 20) << "several buffers of the listing";
    EXPECT_TRUE(ahead.listing == alone.listing) << "json " << json;
  }
  encerra_threads(plano);
}

// A word whose entry begins near the end of one of the listing's buffers,
// after a word of many places: its places are all listed, text or JSON.
// The first word's places are many more or fewer from text to text, so
// that the second's entry begins at every point near the end of the first
// buffer.
TEST(Lugares, AnEntryBegunAtTheEndOfABufferKeepsItsPlaces) {
  const std::string longa(200, 'z');  // listed after "a"
  const auto words = list_of({"a", longa.c_str()});
  for (bool json : {false, true}) {
    for (int n = 1500; n < 6000; n += 7) {
      std::string text;
      for (int i = 0; i < n; ++i) text += "a\n";
      text += longa + "\n";
      const listed r = scan_and_list(text, *words, false, UM_PROCESSADOR, json);
      const std::string esperado = json
                                       ? longa + "\",\"lin\":" + std::to_string(n + 1) +
                                             ",\"col\":1,\"lugares\":[[" + std::to_string(n + 1)
                                       : longa + " lin:" + std::to_string(n + 1) + " col:1 total:1";
      ASSERT_NE(r.listing.find(esperado), std::string::npos) << "json " << json << ", n " << n;
    }
  }
}

// The smallest table filled while the last line is noted, at every place
// of it in turn: the line's places stay in memory, to be taken back.
TEST(Lugares, TheLastLineStaysWhenTheTableGoesToTheFile) {
  static lugares_das_palavras l;
  for (int linhas = 8150; linhas < 8300; ++linhas) {  // the table fills near line 8224
    limita_lugares_na_memoria(0);
    inicia_lugares(&l, true);
    for (int lin = 0; lin < linhas; ++lin) {
      anota_lugar(&l, lin % 3, lin, 5);
      anota_lugar(&l, (lin + 1) % 3, lin, 9);
    }
    desfaz_lugares_desde(&l, linhas - 1);
    ASSERT_EQ(l.total[0] + l.total[1] + l.total[2], 2 * linhas - 2) << linhas << " lines";
    ASSERT_FALSE(eh_falha(termina_lugares(&l)));
    limita_lugares_na_memoria(MAX_LUGARES_NA_MEMORIA);
    long long lidos = 0;
    for (int slot = 0; slot < 3; ++slot) {
      leitura_de_lugares c;
      inicia_leitura(l, slot, &c);
      std::vector<long long> lin(static_cast<std::size_t>(linhas));
      std::vector<int> col(static_cast<std::size_t>(linhas));
      int erro = 0;
      const int n = le_lugares(&c, lin.data(), col.data(), linhas, &erro);
      ASSERT_EQ(n, l.total[slot]);
      ASSERT_TRUE(n == 0 || lin[static_cast<std::size_t>(n) - 1] < linhas - 1)
          << linhas << " lines";
      lidos += n;
    }
    EXPECT_EQ(lidos, 2 * linhas - 2);
    libera_lugares(&l);
  }
}

// A word's places farther apart than a block of the file reaches from its
// first (2^24 lines) now and then, kept in memory and through the smallest
// table's file: each read back at its line and column, in order.
TEST(Lugares, PlacesFarApartComeBackFromTheFile) {
  static lugares_das_palavras l;
  for (bool small : {false, true}) {
    if (small) limita_lugares_na_memoria(0);
    inicia_lugares(&l, true);
    std::vector<long long> lin_de[3];
    std::vector<int> col_de[3];
    long long lin = 0;
    for (int i = 0; i < 40000; ++i) {  // past the smallest table
      const int slot = i % 3;
      anota_lugar(&l, slot, lin, i % 200);
      lin_de[slot].push_back(lin);
      col_de[slot].push_back(i % 200);
      lin += i % 7 == 0 ? (1LL << 23) + 12345 : 1 + i % 5;
    }
    ASSERT_FALSE(eh_falha(termina_lugares(&l)));
    limita_lugares_na_memoria(MAX_LUGARES_NA_MEMORIA);
    EXPECT_EQ(l.tam_arquivo > 0, small);
    for (int slot = 0; slot < 3; ++slot) {
      leitura_de_lugares c;
      inicia_leitura(l, slot, &c);
      std::vector<long long> got_lin(lin_de[slot].size());
      std::vector<int> got_col(lin_de[slot].size());
      int erro = 0;
      ASSERT_EQ(le_lugares(&c, got_lin.data(), got_col.data(), static_cast<int>(got_lin.size()),
                           &erro),
                static_cast<int>(got_lin.size()));
      EXPECT_TRUE(got_lin == lin_de[slot]) << "slot " << slot << ", small " << small;
      EXPECT_TRUE(got_col == col_de[slot]) << "slot " << slot << ", small " << small;
    }
    libera_lugares(&l);
  }
}

TEST(Lugares, ATemporaryFileThatCannotBeMadeIsAnError) {
  const auto words = list_of({"the"});
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before != nullptr ? before : "";
  setenv("TMPDIR", "/nonexistent/indexador", 1);
  limita_lugares_na_memoria(0);
  const listed r = scan_and_list(text_of(30000, 3), *words, false);
  limita_lugares_na_memoria(MAX_LUGARES_NA_MEMORIA);
  if (before != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(r.kept.estado, ERRO_DE_ESCRITA);
  EXPECT_EQ(r.kept.erro, ENOENT);
}

// The places of the last line noted taken back, kept or only counted, in
// memory or with the rest in the temporary file: the counts as before the
// line, and a place noted again after it read back in its order.
TEST(Lugares, PlacesTakenBackLeaveTheCountsAsTheyWere) {
  static lugares_das_palavras l;
  constexpr int linhas = 30000;  // two places each: past the smallest table
  for (bool small : {false, true}) {
    for (bool keep : {true, false}) {
      if (small) limita_lugares_na_memoria(0);
      inicia_lugares(&l, keep);
      for (int lin = 0; lin < linhas; ++lin) {
        anota_lugar(&l, lin % 3, lin, 5);
        anota_lugar(&l, (lin + 1) % 3, lin, 9);
      }
      desfaz_lugares_desde(&l, linhas - 1);  // the last line's two, of slots 2 and 0
      EXPECT_EQ(l.total[0] + l.total[1] + l.total[2], 2 * linhas - 2);
      EXPECT_EQ(l.total[0], 2 * linhas / 3 - 1);
      anota_lugar(&l, 0, linhas - 1, 7);
      ASSERT_FALSE(eh_falha(termina_lugares(&l)));
      limita_lugares_na_memoria(MAX_LUGARES_NA_MEMORIA);
      EXPECT_EQ(l.tam_arquivo > 0, keep && small);
      if (keep) {
        leitura_de_lugares c;
        inicia_leitura(l, 0, &c);
        std::vector<long long> lin(linhas);
        std::vector<int> col(linhas);
        int erro = 0;
        ASSERT_EQ(le_lugares(&c, lin.data(), col.data(), linhas, &erro), 2 * linhas / 3);
        EXPECT_TRUE(std::is_sorted(lin.begin(), lin.begin() + 2 * linhas / 3));
        EXPECT_EQ(lin[2 * linhas / 3 - 1], linhas - 1);
        EXPECT_EQ(col[2 * linhas / 3 - 1], 7);
        EXPECT_EQ(lin[2 * linhas / 3 - 2], linhas - 3);
        EXPECT_EQ(col[2 * linhas / 3 - 2], 5);
      }
      libera_lugares(&l);
    }
  }
}

}  // namespace

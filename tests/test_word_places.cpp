// Tests of every place of the important words: the listing is the same
// whether the places stay in memory or go to the temporary file; a
// temporary file that cannot be made is an error; the places of a line
// taken back leave the counts as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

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
  listed r{termina_lugares(&lugares, plano), {}, spilled};  // sorted in pieces on many
  std::FILE* listing = std::tmpfile();
  // Listed on the same processors: where they are many, the places are
  // made ahead by the helpers the writing leaves idle.
  if (!eh_falha(r.kept))
    imprime_indice_com_lugares(*ind, &words, &lugares, true, true, listing, plano, json);
  r.listing = read_back(listing);
  libera_lugares(&lugares);
  return r;
}

TEST(Lugares, TheTemporaryFileGivesWhatTheTableGives) {
  const auto words = list_of({"the", "cat", "coração", "a", "never"});
  for (unsigned seed : {1U, 2U}) {
    const std::string text = text_of(3000, seed);
    for (bool report : {true, false}) {
      const listed in_memory = scan_and_list(text, *words, report);
      limita_lugares_na_memoria(2 * LUGARES_DESFEITOS);  // the smallest table: many blocks
      const listed in_the_file = scan_and_list(text, *words, report);
      limita_lugares_na_memoria(MAX_LUGARES_NA_MEMORIA);
      EXPECT_FALSE(in_memory.spilled);
      EXPECT_TRUE(in_the_file.spilled) << "the text has more places than the small table";
      EXPECT_FALSE(eh_falha(in_the_file.kept));
      EXPECT_TRUE(in_the_file.listing == in_memory.listing)
          << "seed " << seed << ", report " << report;
      EXPECT_NE(in_memory.listing.find(" total:"), std::string::npos);
    }
  }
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
    limita_lugares_na_memoria(2 * LUGARES_DESFEITOS);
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

TEST(Lugares, ATemporaryFileThatCannotBeMadeIsAnError) {
  const auto words = list_of({"the"});
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before != nullptr ? before : "";
  setenv("TMPDIR", "/nonexistent/indexador", 1);
  limita_lugares_na_memoria(2 * LUGARES_DESFEITOS);
  const listed r = scan_and_list(text_of(3000, 3), *words, false);
  limita_lugares_na_memoria(MAX_LUGARES_NA_MEMORIA);
  if (before != nullptr) {
    setenv("TMPDIR", kept.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(r.kept.estado, ERRO_DE_ESCRITA);
  EXPECT_EQ(r.kept.erro, ENOENT);
}

TEST(Lugares, PlacesTakenBackLeaveTheCountsAsTheyWere) {
  static lugares_das_palavras l;
  for (bool keep : {true, false}) {
    inicia_lugares(&l, keep);
    for (int lin = 0; lin < 1000; ++lin) anota_lugar(&l, lin % 3, lin, lin % 200);
    desfaz_lugares_desde(&l, 990);  // lines 990 to 999: ten places
    EXPECT_EQ(l.total[0] + l.total[1] + l.total[2], 990);
    EXPECT_EQ(l.total[0], 330);  // 0, 3, ..., 987
    anota_lugar(&l, 0, 990, 7);
    ASSERT_FALSE(eh_falha(termina_lugares(&l)));
    if (!keep) continue;
    leitura_de_lugares c;
    inicia_leitura(l, 0, &c);
    long long lin[400];
    int col[400];
    int erro = 0;
    ASSERT_EQ(le_lugares(&c, lin, col, 400, &erro), 331);
    EXPECT_EQ(lin[329], 987);
    EXPECT_EQ(lin[330], 990);
    EXPECT_EQ(col[330], 7);
    libera_lugares(&l);
  }
}

}  // namespace

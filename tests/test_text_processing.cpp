// Tests of the text scan with its line report, and of the phrase encoder.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "text_fixtures.hpp"
#include "text_processing.hpp"
#include "word_places.hpp"

namespace {

const std::string RULE = std::string(74, '-') + "\n";
const std::string RULER =
    "    0000000000111111111222222222233333333334444444445555555555566666666667\n"
    "    1234567890123456789012345678901234567890123456789012345678901234567890\n";

struct Scan {
  std::string output;
  std::unique_ptr<indice> ind = std::make_unique<indice>();
};

// criar_indice on a text file holding `text`, with `words` important.
Scan scan(const std::string& text, std::initializer_list<const char*> words, bool create = true) {
  const std::string path = testing::TempDir() + "texto_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  if (create) {
    std::FILE* t = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), t);
    std::fclose(t);
  }
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  for (const char* w : words) std::strcpy(lst->palavras[lst->num_elem++], w);
  Scan s;
  s.ind->num_elem = 0;
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(criar_indice(path.c_str(), s.ind.get(), *lst, out).estado, COMPLETO);
  s.output.resize(static_cast<std::size_t>(std::ftell(out)));
  std::rewind(out);
  EXPECT_EQ(std::fread(s.output.data(), 1, s.output.size(), out), s.output.size());
  std::fclose(out);
  std::remove(path.c_str());
  return s;
}

std::string index_of(const indice& ind) {
  std::string s;
  for (int i = 0; i < ind.num_elem; ++i) {
    const palavra_indice& e = ind.entrada[i];
    s += std::string(e.palavra) + " " + std::to_string(e.lin) + " " + std::to_string(e.col) + ";";
  }
  return s;
}

TEST(CriarIndice, ReportsEveryLineAndIndexesFirstOccurrences) {
  Scan s = scan("The cat sat on the mat.\nthe dog sat, too.\n", {"sat", "the", "mat"});
  EXPECT_EQ(index_of(*s.ind), "mat 1 20;sat 1 9;the 1 16;");
  EXPECT_EQ(s.output.substr(0, RULER.size() + RULE.size() + 28 + RULE.size()),
            RULER + RULE + "  1 The cat sat on the mat.\n" + RULE);
}

TEST(CriarIndice, LineShapes) {
  const struct {
    const char* what;
    std::string text;
    std::string report;
  } cases[] = {
      {"empty text prints nothing", "", ""},
      {"an empty line has no words", "\n", RULER + RULE + "  1 \n" + RULE + RULE},
      {"separators only", " ,.-\n", RULER + RULE + "  1  ,.-\n" + RULE + RULE},
      {"no final newline: the rule follows on the same line", "ab",
       RULER + RULE + "  1 ab" + RULE + "    ab lin:1 col:1\n" + RULE},
      {"the line is written up to a zero byte", std::string("ab\0cd\n", 6),
       RULER + RULE + "  1 ab" + RULE + "    ab lin:1 col:1\n" + RULE},
      {"a byte-order mark starting the text is no part of it",
       "\xef\xbb\xbf"
       "ab\n",
       RULER + RULE + "  1 ab\n" + RULE + "    ab lin:1 col:1\n" + RULE},
      {"a mark further on is part of its line",
       "\n\xef\xbb\xbf"
       "ab\n",
       RULER + RULE + "  1 \n" + RULE + RULE + RULER + RULE +
           "  2 \xef\xbb\xbf"
           "ab\n" +
           RULE +
           "    \xef\xbb\xbf"
           "ab lin:2 col:1\n" +
           RULE},
  };
  for (const auto& c : cases) EXPECT_EQ(scan(c.text, {"ab"}).output, c.report) << c.what;
}

TEST(CriarIndice, LineNumbersWidenPast999) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "x\n";
  Scan s = scan(text, {"x"});
  EXPECT_NE(s.output.find(RULE + "999 x\n" + RULE), std::string::npos);
  EXPECT_NE(s.output.find(RULE + "1000 x\n" + RULE + "    x lin:1000 col:1\n"), std::string::npos);
  EXPECT_EQ(index_of(*s.ind), "x 1 1;");
}

TEST(CriarIndice, OnlyTheListedFormIsIndexed) {
  Scan s = scan("The end.\nand the\n", {"the", "", "the"});
  EXPECT_EQ(index_of(*s.ind), "the 2 5;");
}

TEST(CriarIndice, ALongLineIsCutAndItsRestIsTheNextLine) {
  Scan s = scan(std::string(250, 'a') + " word end\n", {"end", "word"});
  EXPECT_EQ(index_of(*s.ind), "end 2 2;word 1 252;");
}

// The text as the very file the report goes to: refused before anything is
// read or written. The same file read on its own is no output of its own.
TEST(CriarIndice, TheOutputThatIsItsOwnInputIsRefused) {
  const std::string path = testing::TempDir() + "texto_own_output.txt";
  std::FILE* t = std::fopen(path.c_str(), "wb");
  std::fputs("child of the universe\n", t);
  std::fclose(t);
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  std::FILE* out = std::fopen(path.c_str(), "a");
  testing::internal::CaptureStderr();
  EXPECT_EQ(criar_indice(path.c_str(), ind.get(), *lst, out).estado, ENTRADA_E_SAIDA);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "indexador: " + path + ": input file is also the output\n");
  std::fclose(out);
  std::FILE* back = std::fopen(path.c_str(), "rb");
  char buf[64] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, back), 22U) << "the text is as it was";
  std::fclose(back);
  std::remove(path.c_str());
}

TEST(CriarIndice, AFolderIsAReadError) {
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  std::FILE* out = std::tmpfile();
  testing::internal::CaptureStderr();
  EXPECT_EQ(criar_indice(testing::TempDir().c_str(), ind.get(), *lst, out).estado, ERRO_DE_LEITURA);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "indexador: " + testing::TempDir() + ": read error: Is a directory\n");
  EXPECT_EQ(std::ftell(out), 0) << "no line was read";
  std::fclose(out);
}

// A failed write stops the scan, and its reason is the one given.
TEST(CriarIndice, AFailedWriteStopsTheScan) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "the child of the universe\n";  // more than a buffer
  const std::string path = testing::TempDir() + "texto_full.txt";
  std::FILE* t = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), t);
  std::fclose(t);
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 1;
  std::strcpy(lst->palavras[0], "universe");
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  const resultado r = criar_indice(path.c_str(), ind.get(), *lst, full);
  EXPECT_EQ(r.estado, ERRO_DE_ESCRITA);
  EXPECT_EQ(r.erro, ENOSPC);
  std::fclose(full);
  std::remove(path.c_str());
}

TEST(CriarIndice, MissingFileChangesNothing) {
  Scan s = scan("", {"the"}, false);
  EXPECT_EQ(s.output, "");
  EXPECT_EQ(s.ind->num_elem, 0);
}

// A temporary file holding `text`, read from its start.
std::FILE* file_holding(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
  std::rewind(f);
  return f;
}

// criar_indice_fd on `fd` with `words` important; the report is read back,
// or none is asked for when `report` is false.
// With `in_characters`, columns count characters.
Scan scan_fd(int fd, const lista_palavras& words, bool report, bool in_characters = false) {
  Scan s;
  s.ind->num_elem = 0;
  std::FILE* out = report ? std::tmpfile() : nullptr;
  const plano_de_threads plano = planeja_threads();  // as the program plans its run
  EXPECT_EQ(criar_indice_fd(fd, "texto", s.ind.get(), words, out, in_characters, plano).estado,
            COMPLETO);
  encerra_threads(plano);
  if (out != nullptr) {
    s.output.resize(static_cast<std::size_t>(std::ftell(out)));
    std::rewind(out);
    EXPECT_EQ(std::fread(s.output.data(), 1, s.output.size(), out), s.output.size());
    std::fclose(out);
  }
  return s;
}

// Read from a pipe in pieces (standard input, a FIFO), the text gives the
// report and the index it gives read from a file; without a report, the
// index is the same.
TEST(CriarIndiceFd, APipeOrNoReportGivesWhatTheFileGives) {
  auto words = std::make_unique<lista_palavras>();
  words->num_elem = 0;
  for (const char* w : {"a", "b", "w", "x", "d", "ab", "ef", "word", "\xe9"}) {
    std::strcpy(words->palavras[words->num_elem++], w);
  }
  const std::vector<std::string> texts = texts_of_every_line_shape();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::FILE* f = file_holding(texts[i]);
    const Scan from_file = scan_fd(fileno(f), *words, true);
    std::rewind(f);
    const Scan no_report = scan_fd(fileno(f), *words, false);
    std::fclose(f);
    pipe_fed_in_pieces fed(texts[i], static_cast<unsigned>(i), 1 + i % 300);
    const Scan from_pipe = scan_fd(fed.read_end(), *words, true);
    ASSERT_EQ(from_pipe.output, from_file.output) << "text " << i;
    ASSERT_EQ(index_of(*from_pipe.ind), index_of(*from_file.ind)) << "text " << i;
    ASSERT_EQ(index_of(*no_report.ind), index_of(*from_file.ind)) << "text " << i;
  }
}

// An index with room for one more keeps the first word met, whatever the
// order of the words.
TEST(CriarIndiceFd, AnIndexWithRoomForOneKeepsTheFirstMet) {
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 2;
  std::strcpy(lst->palavras[0], "alpha");
  std::strcpy(lst->palavras[1], "zeta");
  std::FILE* f = file_holding("x zeta\nalpha\n");
  for (bool report : {true, false}) {
    auto ind = std::make_unique<indice>();
    ind->num_elem = 0;
    for (int i = 0; i < MAX_PALAVRAS - 1; ++i)
      insere_indice_palavras(ind.get(), ("m" + std::to_string(1000 + i)).c_str(), 0, 0);
    std::rewind(f);
    std::FILE* out = report ? std::tmpfile() : nullptr;
    EXPECT_EQ(criar_indice_fd(fileno(f), "texto", ind.get(), *lst, out).estado, COMPLETO);
    if (out != nullptr) std::fclose(out);
    EXPECT_EQ(buscar_pos_indice(*ind, "zeta"), MAX_PALAVRAS - 1) << "report " << report;
    EXPECT_EQ(buscar_pos_indice(*ind, "alpha"), -1) << "report " << report;
  }
  std::fclose(f);
}

// Up to MAX_PALAVRAS of the distinct words of `text`, spread over it: with
// each of them important, the index holds a first place all along the text.
std::unique_ptr<lista_palavras> words_spread_over(const std::string& text) {
  std::vector<std::string> distinct;
  std::set<std::string> seen;
  std::string word;
  for (char c : text + '\n') {
    if (c != '\0' && std::strchr(" .,;:?!-\n", c) == nullptr) {
      word += c;
      continue;
    }
    if (!word.empty() && word.size() <= static_cast<std::size_t>(TAM_MAX_PALAVRA) &&
        seen.insert(word).second)
      distinct.push_back(word);
    word.clear();
  }
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  const std::size_t step = distinct.size() / MAX_PALAVRAS + 1;
  for (std::size_t i = 0; i < distinct.size() && lst->num_elem < MAX_PALAVRAS; i += step)
    std::strcpy(lst->palavras[lst->num_elem++], distinct[i].c_str());
  return lst;
}

// Without a report the scan walks whole lines in place: with the words of
// each text important, its index is the one the report's scan fills, from a
// file and from a pipe in pieces, with the columns in bytes and in
// characters.
TEST(CriarIndiceFd, NoReportIndexesEveryWordWhereTheReportDoes) {
  const std::vector<std::string> texts = texts_of_every_line_shape();
  for (bool chars : {false, true}) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::unique_ptr<lista_palavras> words = words_spread_over(texts[i]);
      std::FILE* f = file_holding(texts[i]);
      const Scan with_report = scan_fd(fileno(f), *words, true, chars);
      std::rewind(f);
      const Scan no_report = scan_fd(fileno(f), *words, false, chars);
      std::fclose(f);
      pipe_fed_in_pieces fed(texts[i], static_cast<unsigned>(i) + 7, 1 + i % 500);
      const Scan piped = scan_fd(fed.read_end(), *words, false, chars);
      ASSERT_EQ(index_of(*no_report.ind), index_of(*with_report.ind))
          << "text " << i << ", in characters " << chars;
      ASSERT_EQ(index_of(*piped.ind), index_of(*with_report.ind))
          << "pipe, text " << i << ", in characters " << chars;
    }
  }
}

// A text of a megabyte or more: every line shape of the fixtures over and
// over, each time followed by a word of its own (put in `own`, in order),
// and in front `lead` bytes of a long line, so that the middle falls
// elsewhere in each.
std::string large_text(std::size_t lead, std::vector<std::string>* own,
                       std::size_t size = (std::size_t{1} << 20) + 5000) {
  std::string text(lead, 'x');
  text += '\n';
  const std::vector<std::string> shapes = texts_of_every_line_shape();
  for (int round = 0; text.size() < size; ++round) {
    for (std::size_t k = 0; k < shapes.size(); ++k) {
      own->push_back("only" + std::to_string(round) + "_" + std::to_string(k));
      text += shapes[k] + "\n" + own->back() + " \r\n";
    }
  }
  return text;
}

// Without a report, a file of a megabyte or more is scanned in two halves
// at once: with words met first in either half, in both, and in neither,
// its index is the one a single scan fills (the report's, and a pipe's),
// wherever the middle falls and wherever the descriptor stands, with the
// columns in bytes and in characters, with a byte-order mark at the start
// (no part of the text) or at the start of every line (part of it).
TEST(CriarIndiceFd, ALargeFileScannedInTwoHalvesIndexesAsOneScan) {
  const std::string mark = "\xEF\xBB\xBF";
  enum marks { none, at_the_start, on_every_line };
  const struct {
    std::size_t lead;
    std::size_t skip;  // bytes of the file before where the descriptor stands
    marks where;
  } cases[] = {{0, 0, none},    {1, 0, at_the_start},    {254, 0, none},
               {700, 13, none}, {4097, 0, at_the_start}, {90, 0, on_every_line}};
  for (const auto& c : cases) {
    std::vector<std::string> own;
    std::string text = large_text(c.lead, &own);
    if (c.where == at_the_start) text = mark + text;
    if (c.where == on_every_line) {
      std::string marked;
      for (char ch : text) marked += ch == '\n' ? "\n" + mark : std::string(1, ch);
      text = marked;
      for (std::string& w : own) w = mark + w;
    }
    // Half the list the fixtures' words, met first near the start; half the
    // text's own words, spread over it; one twice, one never met.
    const std::unique_ptr<lista_palavras> words = words_spread_over(text);
    for (int i = 0; i < MAX_PALAVRAS / 2; ++i) {
      const std::string& w = own[own.size() * static_cast<std::size_t>(i) / (MAX_PALAVRAS / 2)];
      std::strcpy(words->palavras[MAX_PALAVRAS / 2 + i], w.c_str());
    }
    words->num_elem = MAX_PALAVRAS;
    std::strcpy(words->palavras[MAX_PALAVRAS - 1], "never-in-it");
    std::strcpy(words->palavras[MAX_PALAVRAS - 2], words->palavras[MAX_PALAVRAS - 10]);
    for (bool chars : {false, true}) {
      std::FILE* f = file_holding(std::string(c.skip, '#') + text);
      const auto rewind_to_text = [&] {
        ASSERT_EQ(lseek(fileno(f), static_cast<off_t>(c.skip), SEEK_SET),
                  static_cast<off_t>(c.skip));
      };
      rewind_to_text();
      const Scan with_report = scan_fd(fileno(f), *words, true, chars);
      rewind_to_text();
      const Scan halves = scan_fd(fileno(f), *words, false, chars);
      EXPECT_EQ(lseek(fileno(f), 0, SEEK_CUR), static_cast<off_t>(c.skip + text.size()))
          << "the descriptor is left past the text, as one scan leaves it";
      std::fclose(f);
      pipe_fed_in_pieces fed(text, static_cast<unsigned>(c.lead), 4096);
      const Scan piped = scan_fd(fed.read_end(), *words, false, chars);
      const std::string wanted = index_of(*with_report.ind);
      EXPECT_EQ(index_of(*halves.ind), wanted) << "lead " << c.lead << ", in characters " << chars;
      EXPECT_EQ(index_of(*piped.ind), wanted) << "lead " << c.lead << ", in characters " << chars;
      const long long lines = std::count(text.begin(), text.end(), '\n');
      int in_second_half = 0;
      for (int i = 0; i < with_report.ind->num_elem; ++i)
        in_second_half += with_report.ind->entrada[i].lin > lines / 2 + 1000 ? 1 : 0;
      EXPECT_GT(in_second_half, 50) << "words met first in the second half";
      EXPECT_GT(with_report.ind->num_elem - in_second_half, 50) << "and in the first";
    }
  }
}

// A file large enough for the index alone to go in pieces that the threads
// take in turn (four threads, about three pieces each): its index is the
// one a single scan fills, with the columns in bytes and in characters,
// whether every helper's thread starts or only some (those that never do
// leave their pieces to the threads that run), and the descriptor is left
// past the text.
TEST(CriarIndiceFd, ALargeFileInPiecesTakenInTurnIndexesAsOneScan) {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) < 4)
    GTEST_SKIP() << "fewer than four processors: too few helpers";
  std::vector<std::string> own;
  const std::string text = large_text(300, &own, std::size_t{13} << 19);  // 6.5 MiB
  const std::unique_ptr<lista_palavras> words = words_spread_over(text);
  std::FILE* f = file_holding(text);
  // The index alone of the file, from its start, on the processors of `plano`.
  const auto index_alone = [&](const plano_de_threads& plano, bool chars) {
    std::rewind(f);
    Scan s;
    s.ind->num_elem = 0;
    EXPECT_EQ(criar_indice_fd(fileno(f), "texto", s.ind.get(), *words, nullptr, chars, plano).estado,
              COMPLETO);
    return s;
  };
  for (const bool chars : {false, true}) {
    const Scan one = index_alone(UM_PROCESSADOR, chars);
    ASSERT_GT(one.ind->num_elem, 200);
    for (const int started : {3, 2, 1}) {
      limita_threads_iniciadas(started);
      const plano_de_threads plano = planeja_threads(3);
      const Scan pieces = index_alone(plano, chars);
      encerra_threads(plano);
      limita_threads_iniciadas(-1);
      EXPECT_EQ(index_of(*pieces.ind), index_of(*one.ind))
          << started << " helpers started, in characters " << chars;
      EXPECT_EQ(lseek(fileno(f), 0, SEEK_CUR), static_cast<off_t>(text.size()));
    }
  }
  std::fclose(f);
}

// The records of --json, and the report with every place noted, made from
// lines read ahead by a helper, their words looked up in the making or on
// a helper of their own, the records of --json made ahead or not: those of
// one processor, with the same index and the same counts of places, for
// texts of every line shape, one large enough for many batches of lines,
// one whose batches' records are too many to be made ahead whole (every
// byte escaped), in bytes and in characters, from a file and from a pipe;
// a failed write stops the reading ahead too.
TEST(CriarIndiceFd, ReportsFromLinesReadAheadAreThoseOfOneProcessor) {
  std::vector<std::string> own;
  std::vector<std::string> texts = texts_of_every_line_shape();
  texts.push_back(large_text(300, &own));
  const std::unique_ptr<lista_palavras> words = words_spread_over(texts.back());
  std::string escaped;
  for (int i = 0; i < 700; ++i)
    escaped += std::string(120, '\x01') + " \x02\x03 " + std::string(120, '"') + "\n";
  texts.push_back(escaped);
  static lugares_das_palavras lugares;
  // The scan's output and index into `s`; returns its counts of places
  // (none for JSON, whose scan notes none).
  const auto report_of = [&](int fd, const plano_de_threads& plano, bool chars, bool json,
                             Scan* s) {
    s->ind->num_elem = 0;
    inicia_lugares(&lugares, false);  // every place counted: the report's scan that reads ahead
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(criar_indice_fd(fd, "texto", s->ind.get(), *words, out, chars, plano,
                              json ? nullptr : &lugares, json)
                  .estado,
              COMPLETO);
    s->output.resize(static_cast<std::size_t>(std::ftell(out)));
    std::rewind(out);
    EXPECT_EQ(std::fread(s->output.data(), 1, s->output.size(), out), s->output.size());
    std::fclose(out);
    std::vector<long long> counts;
    for (int slot = 0; !json && slot < words->num_elem; ++slot)
      counts.push_back(total_de_lugares(lugares, slot));
    return counts;
  };
  // A writer and a reader of lines; one more, that looks up their words;
  // two more, that make the records of --json (where the machine has fewer
  // processors, the plan has fewer helpers).
  for (const int helpers : {2, 3, 5}) {
    const plano_de_threads plano = planeja_threads(helpers);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (bool chars : {false, true}) {
        for (bool json : {true, false}) {
          std::FILE* f = file_holding(texts[i]);
          Scan alone;
          const std::vector<long long> counted_alone =
              report_of(fileno(f), UM_PROCESSADOR, chars, json, &alone);
          std::rewind(f);
          Scan ahead;
          const std::vector<long long> counted_ahead =
              report_of(fileno(f), plano, chars, json, &ahead);
          std::fclose(f);
          pipe_fed_in_pieces fed(texts[i], static_cast<unsigned>(i), 1 + i % 300);
          Scan piped;
          const std::vector<long long> counted_piped =
              report_of(fed.read_end(), plano, chars, json, &piped);
          const std::string caso = std::to_string(helpers) + " helpers, text " + std::to_string(i) +
                                   (chars ? ", in characters" : "") + (json ? ", JSON" : "");
          ASSERT_EQ(ahead.output, alone.output) << caso;
          ASSERT_EQ(piped.output, alone.output) << caso;
          ASSERT_EQ(index_of(*ahead.ind), index_of(*alone.ind)) << caso;
          ASSERT_EQ(index_of(*piped.ind), index_of(*alone.ind)) << caso;
          ASSERT_EQ(counted_ahead, counted_alone) << caso;
          ASSERT_EQ(counted_piped, counted_alone) << caso;
        }
      }
    }
    std::FILE* f = file_holding(texts[texts.size() - 2]);
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    for (const bool json : {true, false}) {
      std::rewind(f);
      Scan s;
      s.ind->num_elem = 0;
      inicia_lugares(&lugares, false);
      const resultado r = criar_indice_fd(fileno(f), "texto", s.ind.get(), *words, full, false,
                                          plano, json ? nullptr : &lugares, json);
      EXPECT_EQ(r.estado, ERRO_DE_ESCRITA);
      EXPECT_EQ(r.erro, ENOSPC);
    }
    std::fclose(full);
    std::fclose(f);
    encerra_threads(plano);
  }
}

// Whichever line the second half starts at, it is read as in a single
// scan: with a byte-order mark at the start of every line (a part of the
// line's text but at the file's start), every word of the lines around the
// middle important, and the file's lines all as long, so that the middle
// falls among them.
TEST(CriarIndiceFd, TheLineThatStartsTheSecondHalfIsReadAsInOneScan) {
  const std::string mark = "\xEF\xBB\xBF";
  const int lines = 50000;  // of 24 bytes: more than a megabyte
  std::string text;
  for (int k = 0; k < lines; ++k) {
    const std::string n = std::to_string(1000000 + k);
    text += mark + "w" + n + " z" + n + " ab\n";
  }
  auto words = std::make_unique<lista_palavras>();
  words->num_elem = 0;
  for (int k = lines / 2 - MAX_PALAVRAS / 4; words->num_elem < MAX_PALAVRAS; ++k) {
    const std::string n = std::to_string(1000000 + k);
    std::strcpy(words->palavras[words->num_elem++], (mark + "w" + n).c_str());
    std::strcpy(words->palavras[words->num_elem++], ("z" + n).c_str());
  }
  std::FILE* f = file_holding(text);
  const Scan with_report = scan_fd(fileno(f), *words, true);
  std::rewind(f);
  const Scan halves = scan_fd(fileno(f), *words, false);
  std::fclose(f);
  ASSERT_EQ(with_report.ind->num_elem, MAX_PALAVRAS);
  EXPECT_EQ(index_of(*halves.ind), index_of(*with_report.ind));
}

// "WORD:COLUMN " for every word line of a report, in order.
std::string word_columns(const std::string& report) {
  std::string got;
  std::size_t at = 0;
  for (std::size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = report.substr(at, end - at);
    const std::size_t lin = line.rfind(" lin:");
    if (line.rfind("    ", 0) != 0 || lin == std::string::npos) continue;
    got += line.substr(4, lin - 4) + ":" + line.substr(line.rfind("col:") + 4) + " ";
  }
  return got;
}

// With the characters counted, a column is 1 plus the bytes before the word
// in its line that start a character; the report's word lines and the index
// (with its report and without) agree, and a text of ASCII only gives the
// same bytes as without.
TEST(CriarIndiceFd, ColumnsInCharacters) {
  const std::string a254(254, 'a');
  const struct {
    const char* what;
    std::string text;
    std::string columns;
    const char* index;
  } cases[] = {
      {"ASCII", "The cat, sat\n", "The:1 cat:5 sat:10 ", "sat 1 10;"},
      {"two-byte letters", "O cora\xc3\xa7\xc3\xa3o n\xc3\xa3o \xc3\xa9\n",
       "O:1 cora\xc3\xa7\xc3\xa3o:3 n\xc3\xa3o:11 \xc3\xa9:15 ", "n\xc3\xa3o 1 11;"},
      {"three-byte signs",
       "a \xe2\x80\x94 b \xe2\x82\xac"
       "5\n",
       "a:1 \xe2\x80\x94:3 b:5 \xe2\x82\xac"
       "5:7 ",
       "b 1 5;\xe2\x82\xac"
       "5 1 7;"},
      {"a four-byte emoji", "\xf0\x9f\x98\x80 x\n", "\xf0\x9f\x98\x80:1 x:3 ", "x 1 3;"},
      {"a word right after a letter of two bytes", "\xc3\xa9-x\n", "\xc3\xa9:1 x:3 ", "x 1 3;"},
      {"a stray continuation byte adds nothing", "\x80 x\n", "\x80:1 x:2 ", "x 1 2;"},
      {"a lone lead byte before a space counts one", "\xc3 x\n", "\xc3:1 x:3 ", "x 1 3;"},
      {"bytes never in UTF-8 count one each", "\xff\xff x\n", "\xff\xff:1 x:4 ", "x 1 4;"},
      {"a line cut inside a letter: its rest continues nothing on the next line",
       a254 + "\xc3\xa3 b\n", a254 + "\xc3:1 \xa3:1 b:2 ", "b 2 2;"},
  };
  auto words = std::make_unique<lista_palavras>();
  words->num_elem = 0;
  for (const char* w : {"n\xc3\xa3o", "x", "b", "sat",
                        "\xe2\x82\xac"
                        "5"}) {
    std::strcpy(words->palavras[words->num_elem++], w);
  }
  for (const auto& c : cases) {
    std::FILE* f = file_holding(c.text);
    const Scan chars = scan_fd(fileno(f), *words, true, true);
    std::rewind(f);
    const Scan bytes = scan_fd(fileno(f), *words, true, false);
    std::rewind(f);
    const Scan chars_no_report = scan_fd(fileno(f), *words, false, true);
    std::fclose(f);
    EXPECT_EQ(word_columns(chars.output), c.columns) << c.what;
    EXPECT_EQ(index_of(*chars.ind), c.index) << c.what;
    EXPECT_EQ(index_of(*chars_no_report.ind), c.index) << c.what << ", without the report";
    const bool ascii = std::all_of(c.text.begin(), c.text.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    if (ascii) {
      EXPECT_EQ(chars.output, bytes.output) << c.what;
    }
  }
  // Every shape of line, made ASCII.
  std::vector<std::string> texts = texts_of_every_line_shape();
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (char& ch : texts[i]) {
      if (static_cast<unsigned char>(ch) >= 0x80) ch = 'x';
    }
    std::FILE* f = file_holding(texts[i]);
    const Scan chars = scan_fd(fileno(f), *words, true, true);
    std::rewind(f);
    const Scan bytes = scan_fd(fileno(f), *words, true, false);
    std::fclose(f);
    ASSERT_EQ(chars.output, bytes.output) << "ASCII text " << i;
  }
}

std::unique_ptr<indice> sample_index() {
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  insere_indice_palavras(ind.get(), "sat", 0, 8);
  insere_indice_palavras(ind.get(), "the", 0, 15);
  insere_indice_palavras(ind.get(), "mat", 0, 19);
  return ind;
}

TEST(Codificar, OnePairPerWord) {
  auto sample = sample_index();
  auto empty = std::make_unique<indice>();
  empty->num_elem = 0;
  const struct {
    const indice& ind;
    const char* frase;
    const char* expected;
  } cases[] = {
      {*sample, "I am a child of the universe", "0 0 0 0 0 0 0 0 0 0 1 16 0 0 "},
      {*sample, "you are a profound triumph", "0 0 0 0 0 0 0 0 0 0 "},
      {*sample, "the the", "1 16 1 16 "},
      {*sample, "the, mat!", "1 16 1 20 "},
      {*sample, "The", "0 0 "},
      {*sample, "", ""},
      {*sample, " ,.- ", ""},
      {*empty, "sat the mat", "0 0 0 0 0 0 "},
  };
  for (const auto& c : cases) {
    char frase_cod[TAM_TEXTO] = "";
    codificar(c.ind, c.frase, frase_cod);
    EXPECT_STREQ(frase_cod, c.expected) << c.frase;
  }
}

TEST(Codificar, LinesPastTwoToThe31) {
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  insere_indice_palavras(ind.get(), "far", 2'147'483'647LL, 0);
  char frase_cod[TAM_TEXTO] = "";
  codificar(*ind, "far x far", frase_cod);
  EXPECT_STREQ(frase_cod, "2147483648 1 0 0 2147483648 1 ");
}

TEST(Codificar, AppendsToWhatTheBufferHolds) {
  char frase_cod[TAM_TEXTO] = "x ";
  codificar(*sample_index(), "mat", frase_cod);
  EXPECT_STREQ(frase_cod, "x 1 20 ");
}

// Only whole pairs that fit in 255 bytes are appended; nothing past the buffer.
TEST(Codificar, StopsAtTheFirstPairThatDoesNotFit) {
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  insere_indice_palavras(ind.get(), "w", 1234566, 122);  // "1234567 123 ": 12 bytes
  std::string frase;
  for (int i = 0; i < 30; ++i) frase += "w ";
  char buf[TAM_TEXTO + 8];
  std::memset(buf, 'X', sizeof buf);
  buf[0] = '\0';
  codificar(*ind, frase.c_str(), buf);
  std::string pairs;
  for (int i = 0; i < 21; ++i) pairs += "1234567 123 ";  // 252 bytes; a 22nd would pass 255
  EXPECT_STREQ(buf, pairs.c_str());
  EXPECT_EQ(std::string(buf + TAM_TEXTO, 8), std::string(8, 'X'));
}

// A pair that ends at byte 255 is the last that fits with the terminator;
// one that would end at byte 256 is one past the room and is not appended.
TEST(Codificar, TheBoundAtItsExactEdge) {
  auto ind = std::make_unique<indice>();
  ind->num_elem = 0;
  const struct {
    std::size_t held;  // bytes already in the result
    std::size_t expected;
  } cases[] = {{250, 254}, {251, 255}, {252, 252}, {255, 255}};
  for (const auto& c : cases) {
    char buf[TAM_TEXTO + 8];
    std::memset(buf, 'X', sizeof buf);
    std::memset(buf, 'a', c.held);
    buf[c.held] = '\0';
    codificar(*ind, "x", buf);  // "0 0 ": four bytes
    EXPECT_EQ(std::strlen(buf), c.expected) << c.held << " bytes held";
    EXPECT_EQ(std::string(buf + TAM_TEXTO, 8), std::string(8, 'X')) << c.held << " bytes held";
  }
}

}  // namespace

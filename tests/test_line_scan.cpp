// Tests of the scan's line reader and word cursor, against le_linha and
// get_palavra on files and pipes, of the walk of whole lines in place,
// against the reader, and of the byte classification kernels.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "byte_class.hpp"
#if INDEXADOR_AVX2
#include "byte_class_avx2.hpp"
#endif
#include "line_scan.hpp"
#include "line_walk.hpp"
#include "text_fixtures.hpp"
#include "word_tables_lookup.hpp"

namespace {

using namespace std::string_literals;

// The classes of 16 bytes by the rules: nine separators, the zero byte, and
// every other value a word byte; 0x80 to 0xBF continue a UTF-8 character.
classes_bloco classes_by_the_rules(const unsigned char* p) {
  classes_bloco c = {0, 0, 0, 0, 0};
  for (unsigned k = 0; k < 16; ++k) {
    const bool separator = p[k] != 0 && std::strchr(" .,;:?!-\n", p[k]) != nullptr;
    c.de_palavra |= unsigned{p[k] != 0 && !separator} << k;
    c.zero |= unsigned{p[k] == 0} << k;
    c.nova_linha |= unsigned{p[k] == '\n'} << k;
    c.continuacao |= unsigned{p[k] >= 0x80 && p[k] <= 0xBF} << k;
    c.retorno |= unsigned{p[k] == '\r'} << k;
  }
  return c;
}

bool operator==(const classes_bloco& a, const classes_bloco& b) {
  return a.de_palavra == b.de_palavra && a.zero == b.zero && a.nova_linha == b.nova_linha &&
         a.continuacao == b.continuacao && a.retorno == b.retorno;
}

// Every byte value at every place of a block, among random neighbours: each
// kernel of the build gives the classes the rules give.
TEST(Classifica16, EveryKernelGivesTheClassesOfEveryByte) {
  std::mt19937 rng(3);
  for (int v = 0; v < 256; ++v) {
    for (int k = 0; k < 16; ++k) {
      unsigned char block[16];
      for (unsigned char& b : block) b = static_cast<unsigned char>(rng());
      block[k] = static_cast<unsigned char>(v);
      const char* p = reinterpret_cast<const char*>(block);
      const classes_bloco expected = classes_by_the_rules(block);
      EXPECT_TRUE(classifica_16_escalar(p) == expected) << "portable, byte " << v << " at " << k;
#if INDEXADOR_SSE2
      EXPECT_TRUE(classifica_16_sse2(p) == expected) << "SSE2, byte " << v << " at " << k;
#endif
      EXPECT_TRUE(classifica_16(p) == expected) << "chosen kernel, byte " << v << " at " << k;
    }
  }
}

#if INDEXADOR_AVX2
// The same for the 32-byte kernel, on processors that have AVX2: each half
// gets the classes the rules give.
TEST(Classifica32, TheAvx2KernelGivesTheClassesOfEveryByte) {
  if (!processador_tem_avx2()) GTEST_SKIP() << "this processor has no AVX2";
  std::mt19937 rng(4);
  for (int v = 0; v < 256; ++v) {
    for (int k = 0; k < 32; ++k) {
      unsigned char block[32];
      for (unsigned char& b : block) b = static_cast<unsigned char>(rng());
      block[k] = static_cast<unsigned char>(v);
      const classes_bloco got = classifica_32_avx2(reinterpret_cast<const char*>(block));
      const classes_bloco low = classes_by_the_rules(block);
      const classes_bloco high = classes_by_the_rules(block + 16);
      auto joined = [](unsigned a, unsigned b) { return a | b << 16; };
      EXPECT_EQ(got.de_palavra, joined(low.de_palavra, high.de_palavra)) << v << " at " << k;
      EXPECT_EQ(got.zero, joined(low.zero, high.zero)) << v << " at " << k;
      EXPECT_EQ(got.nova_linha, joined(low.nova_linha, high.nova_linha)) << v << " at " << k;
      EXPECT_EQ(got.continuacao, joined(low.continuacao, high.continuacao)) << v << " at " << k;
      EXPECT_EQ(got.retorno, joined(low.retorno, high.retorno)) << v << " at " << k;
    }
  }
}
#endif

struct Word {
  int col, tam;
  bool operator==(const Word&) const = default;
};

struct Line {
  std::string bytes;  // what was stored before the terminator
  std::vector<Word> words;
  int end;  // where the cursor rests when no word is left
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
  os << '"';
  for (char c : l.bytes)
    os << (c == '\n' ? "\\n"s : c == '\r' ? "\\r"s : c == '\0' ? "\\0"s : std::string(1, c));
  os << "\" words";
  for (const Word& w : l.words) os << ' ' << w.col << '+' << w.tam;
  return os << " end " << l.end;
}

// What le_linha (le_primeira_linha for the first line) and get_palavra make
// of `input`, line by line.
std::vector<Line> by_le_linha(const std::string& input) {
  std::FILE* f = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), f);
  std::rewind(f);
  std::vector<Line> lines;
  char linha[TAM_TEXTO];
  for (int r; (r = lines.empty() ? le_primeira_linha(f, linha, TAM_TEXTO)
                                 : le_linha(f, linha, TAM_TEXTO)) > 0;) {
    Line l{std::string(linha, static_cast<std::size_t>(r)), {}, 0};
    char palavra[TAM_TEXTO];
    int pos = 0;
    int col = 0;
    for (int tam; (tam = get_palavra(linha, palavra, &col, &pos)) > 0;)
      l.words.push_back({col, tam});
    l.end = pos;
    lines.push_back(l);
  }
  std::fclose(f);
  return lines;
}

// What the scan's reader and its cursor make of the text read from `fd`;
// with CARACTERES, each word's column counts characters.
template <bool CARACTERES = false>
std::vector<Line> by_the_reader(int fd) {
  auto leitor = std::make_unique<leitor_linhas>();
  inicia_leitor(leitor.get(), fd);
  std::vector<Line> lines;
  char linha[TAM_TEXTO];
  mapa_linha mapa;
  for (int r; (r = le_linha_mapeada<CARACTERES>(leitor.get(), linha, &mapa)) > 0;) {
    EXPECT_EQ(linha[r], '\0');
    Line l{std::string(linha, static_cast<std::size_t>(r)), {}, 0};
    int pos = 0;
    int col = 0;
    for (int tam; (tam = proxima_palavra(&mapa, &col, &pos)) > 0;) {
      EXPECT_EQ(pos, col + tam);
      l.words.push_back({coluna_no_mapa<CARACTERES>(mapa, col), tam});
    }
    EXPECT_EQ(col, pos);
    l.end = pos;
    lines.push_back(l);
  }
  EXPECT_EQ(le_linha_mapeada(leitor.get(), linha, &mapa), 0) << "the end stays the end";
  int pos = -1;
  int col = -1;
  EXPECT_EQ(proxima_palavra(&mapa, &col, &pos), 0) << "the end maps the empty text";
  EXPECT_EQ(pos, 0);
  return lines;
}

// A descriptor of a file holding `input`.
int file_of(const std::string& input) {
  std::FILE* f = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), f);
  std::fflush(f);
  const int fd = dup(fileno(f));
  std::fclose(f);
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The reader on a pipe fed with `input` in random pieces.
std::vector<Line> through_a_pipe(const std::string& input, unsigned seed, std::size_t largest) {
  pipe_fed_in_pieces fed(input, seed, largest);
  return by_the_reader(fed.read_end());
}

template <bool CARACTERES = false>
std::vector<Line> from_a_file(const std::string& input) {
  const int fd = file_of(input);
  std::vector<Line> lines = by_the_reader<CARACTERES>(fd);
  close(fd);
  return lines;
}

void expect_same_lines(const std::vector<Line>& got, const std::vector<Line>& expected,
                       const std::string& how, std::size_t text) {
  ASSERT_EQ(got.size(), expected.size()) << how << ", text " << text;
  for (std::size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(got[i], expected[i]) << how << ", text " << text << ", line " << i;
}

// Read from a file or from a pipe in pieces, each line and each of its words
// is what le_linha and get_palavra give.
TEST(LeLinhaMapeada, SameLinesAndWordsAsLeLinhaAndGetPalavra) {
  const std::vector<std::string> all = texts_of_every_line_shape();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::vector<Line> expected = by_le_linha(all[i]);
    expect_same_lines(from_a_file(all[i]), expected, "file", i);
    expect_same_lines(through_a_pipe(all[i], static_cast<unsigned>(i), 1 + i % 300), expected,
                      "pipe", i);
  }
}

// The lines the reader hands out when every `salto`-th one from `primeira`
// on is passed over: the lines not passed over, each at its number.
std::vector<std::pair<std::size_t, Line>> read_passing_over(int fd, std::size_t primeira,
                                                            std::size_t salto) {
  auto leitor = std::make_unique<leitor_linhas>();
  inicia_leitor(leitor.get(), fd);
  std::vector<std::pair<std::size_t, Line>> lines;
  char linha[TAM_TEXTO];
  mapa_linha mapa;
  for (std::size_t n = 0;; ++n) {
    if (n >= primeira && (n - primeira) % salto == 0) {
      if (!pula_linha(leitor.get())) break;
      continue;
    }
    const int r = le_linha_mapeada(leitor.get(), linha, &mapa);
    if (r <= 0) break;
    Line l{std::string(linha, static_cast<std::size_t>(r)), {}, 0};
    int pos = 0;
    int col = 0;
    for (int tam; (tam = proxima_palavra(&mapa, &col, &pos)) > 0;) l.words.push_back({col, tam});
    l.end = pos;
    lines.emplace_back(n, l);
  }
  EXPECT_FALSE(pula_linha(leitor.get())) << "the end stays the end";
  return lines;
}

// Lines passed over are the very lines the reader would have handed out:
// the ones after them come out the same, at the same numbers, from a file
// and from a pipe in pieces.
TEST(PulaLinha, PassesOverTheLinesTheReaderHandsOut) {
  const std::vector<std::string> all = texts_of_every_line_shape();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::vector<Line> expected = by_le_linha(all[i]);
    for (const auto& [primeira, salto] :
         {std::pair<std::size_t, std::size_t>{0, 1}, {0, 2}, {1, 2}, {3, 7}}) {
      std::vector<std::pair<std::size_t, Line>> want;
      for (std::size_t n = 0; n < expected.size(); ++n) {
        if (n < primeira || (n - primeira) % salto != 0) want.emplace_back(n, expected[n]);
      }
      const int fd = file_of(all[i]);
      const auto from_file = read_passing_over(fd, primeira, salto);
      close(fd);
      pipe_fed_in_pieces fed(all[i], static_cast<unsigned>(i), 1 + i % 300);
      const auto from_pipe = read_passing_over(fed.read_end(), primeira, salto);
      for (const auto* got : {&from_file, &from_pipe}) {
        ASSERT_EQ(got->size(), want.size()) << "text " << i << ", every " << salto;
        for (std::size_t k = 0; k < want.size(); ++k) {
          EXPECT_EQ((*got)[k].first, want[k].first) << "text " << i << ", line " << k;
          EXPECT_TRUE((*got)[k].second.bytes == want[k].second.bytes)
              << "text " << i << ", line " << k;
        }
      }
    }
  }
}

// Runs of lines passed over at once are those passed over one at a time:
// two readers of the same text, one passing over `salto` lines with
// pula_linhas and one with as many calls of pula_linha, then each reading
// a line, agree at every step on how many were passed over, on the line
// read, and on the cut lines counted, from a file and from pipes fed in
// pieces of other sizes.
TEST(PulaLinhas, PassesOverARunAsPulaLinhaDoesEachLine) {
  const std::vector<std::string> all = texts_of_every_line_shape();
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const long long salto : {1LL, 2LL, 3LL, 7LL, 64LL, 1000LL}) {
      const int fd_um = file_of(all[i]);
      pipe_fed_in_pieces fed(all[i], static_cast<unsigned>(i + 7), 1 + (i * 7) % 300);
      for (const int fd_muitas : {file_of(all[i]), fed.read_end()}) {
        auto um = std::make_unique<leitor_linhas>();
        auto muitas = std::make_unique<leitor_linhas>();
        lseek(fd_um, 0, SEEK_SET);
        inicia_leitor(um.get(), fd_um);
        inicia_leitor(muitas.get(), fd_muitas);
        char linha_um[TAM_TEXTO];
        char linha_muitas[TAM_TEXTO];
        mapa_linha mapa;
        for (int passo = 0;; ++passo) {
          long long passadas = 0;
          while (passadas < salto && pula_linha(um.get())) ++passadas;
          ASSERT_EQ(pula_linhas(muitas.get(), salto), passadas)
              << "text " << i << ", every " << salto << ", step " << passo;
          const int r = le_linha_mapeada(um.get(), linha_um, &mapa);
          ASSERT_EQ(le_linha_mapeada(muitas.get(), linha_muitas, &mapa), r)
              << "text " << i << ", every " << salto << ", step " << passo;
          ASSERT_EQ(std::string(linha_muitas, static_cast<std::size_t>(std::max(r, 0))),
                    std::string(linha_um, static_cast<std::size_t>(std::max(r, 0))))
              << "text " << i << ", every " << salto << ", step " << passo;
          ASSERT_EQ(muitas->linhas_cortadas, um->linhas_cortadas) << "text " << i;
          ASSERT_EQ(muitas->em_corte, um->em_corte) << "text " << i;
          if (r <= 0) break;
        }
        EXPECT_EQ(pula_linhas(muitas.get(), salto), 0) << "the end stays the end";
        if (fd_muitas != fed.read_end()) close(fd_muitas);
      }
      close(fd_um);
    }
  }
}

// Text of every kind of UTF-8 and of what is not: letters of one to four
// bytes, stray continuation bytes, lone lead bytes, bytes that never occur in
// UTF-8, separators, line ends, and lines long enough to be cut, anywhere.
std::vector<std::string> utf8_ish_texts() {
  const char* const pieces[] = {"a",
                                "bc",
                                "\xc3\xa7",
                                "\xc3\xa3",
                                "\xe2\x80\x94",
                                "\xe2\x82\xac",
                                "\xf0\x9f\x98\x80",  // letters
                                "\x80",
                                "\xbf",
                                "\xc3",
                                "\xe2\x82",
                                "\xff",  // stray, lone, cut short, never UTF-8
                                " ",
                                ",",
                                "-",
                                "\n",
                                "\r\n"};
  std::mt19937 rng(11);
  std::vector<std::string> t;
  for (int round = 0; round < 200; ++round) {
    std::string s;
    const std::size_t size = rng() % 2000;
    const bool long_lines = round % 4 == 0;
    while (s.size() < size) {
      const char* p = pieces[rng() % std::size(pieces)];
      if (long_lines && (p[0] == '\n' || p[0] == '\r')) continue;
      s += p;
    }
    t.push_back(s);
  }
  return t;
}

// The columns in characters are the byte columns counted by the rule: of
// the bytes before the word, the ones that are no continuation byte.
TEST(LeLinhaMapeada, ColumnsInCharactersCountTheBytesThatStartOne) {
  const std::vector<std::string> all = utf8_ish_texts();
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::vector<Line> expected = by_le_linha(all[i]);
    for (Line& l : expected) {
      for (Word& w : l.words) {
        w.col =
            static_cast<int>(std::count_if(l.bytes.begin(), l.bytes.begin() + w.col, [](char c) {
              return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
            }));
      }
    }
    expect_same_lines(from_a_file<true>(all[i]), expected, "in characters", i);
  }
}

// A word offered by a scan: its line, its column and its bytes.
struct Offer {
  long long lin;
  int col;
  std::string word;
  bool operator==(const Offer&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Offer& o) {
  return os << o.lin << ':' << o.col << ' ' << o.word;
}

// Every word of the text read from `fd` by the reader and its cursor.
std::vector<Offer> offers_line_by_line(int fd) {
  std::vector<Offer> offers;
  const std::vector<Line> lines = by_the_reader(fd);
  for (std::size_t lin = 0; lin < lines.size(); ++lin) {
    for (const Word& w : lines[lin].words) {
      offers.push_back({static_cast<long long>(lin), w.col,
                        lines[lin].bytes.substr(static_cast<std::size_t>(w.col),
                                                static_cast<std::size_t>(w.tam))});
    }
  }
  return offers;
}

// A walk of whole lines: the one the program chose, or one kernel's, each
// as it offers words one at a time or, where many pass the filter, after
// each 64 bytes.
using Walk = bool (*)(leitor_linhas*, long long*, const palavras_nao_vistas&, oferta_de_palavra,
                      void*);

template <bool (*WALK)(leitor_linhas*, long long*, const palavras_nao_vistas&, oferta_de_palavra,
                       void*, bool, bool)>
bool many(leitor_linhas* l, long long* lin, const palavras_nao_vistas& v, oferta_de_palavra o,
          void* c) {
  return WALK(l, lin, v, o, c, true, false);
}

template <bool (*WALK)(leitor_linhas*, long long*, const palavras_nao_vistas&, oferta_de_palavra,
                       void*, bool, bool)>
bool one_by_one(leitor_linhas* l, long long* lin, const palavras_nao_vistas& v, oferta_de_palavra o,
                void* c) {
  return WALK(l, lin, v, o, c, false, false);
}

// By forms the walk asks the scan it is given whether a word may come to
// something: a scan of a list of no word, whose filter lets all through,
// says yes to every ASCII word and every word of more than 16 bytes (their
// forms are looked up by the offer), and no to the rest, whose forms it
// finds no word's; its offers go on to the test's own.
struct forwarded_offer {
  oferta_de_palavra offer;
  void* context;
};
forwarded_offer forwarded;

void forward_offer(void*, const char* inicio, int tam, long long lin, int col) {
  forwarded.offer(forwarded.context, inicio, tam, lin, col);
}

template <bool (*WALK)(leitor_linhas*, long long*, const palavras_nao_vistas&, oferta_de_palavra,
                       void*, bool, bool)>
bool by_form(leitor_linhas* l, long long* lin, const palavras_nao_vistas&, oferta_de_palavra o,
             void* c) {
  static const auto none = std::make_unique<lista_palavras>();
  static const std::unique_ptr<palavras_da_varredura> scan = [] {
    auto v = std::make_unique<palavras_da_varredura>();
    none->num_elem = 0;
    inicia_varredura(v.get(), *none);
    std::memset(v->nao_vistas.filtro, 0xFF, sizeof v->nao_vistas.filtro);
    std::memset(v->lembradas, 0, sizeof v->lembradas);
    return v;
  }();
  forwarded = {o, c};
  return WALK(l, lin, scan->nao_vistas, forward_offer, scan.get(), true, true);
}

// Whether the walk by forms, over a list of no word, offers `word`.
bool offered_by_form(const std::string& word) {
  return word.size() > 16 ||
         std::none_of(word.begin(), word.end(), [](char c) { return (c & 0x80) != 0; });
}

// The walks this build has, and that this processor runs, by name.
std::vector<std::pair<std::string, Walk>> walks() {
  std::vector<std::pair<std::string, Walk>> w = {
      {"chosen", one_by_one<percorre_linhas_inteiras>},
      {"base", one_by_one<percorre_linhas_inteiras_base>},
      {"chosen, many", many<percorre_linhas_inteiras>},
      {"base, many", many<percorre_linhas_inteiras_base>},
      {"base, by form", by_form<percorre_linhas_inteiras_base>}};
#if INDEXADOR_AVX2
  if (processador_tem_avx2()) {
    w.emplace_back("AVX2", one_by_one<percorre_linhas_inteiras_avx2>);
    w.emplace_back("AVX2, many", many<percorre_linhas_inteiras_avx2>);
    w.emplace_back("AVX2, by form", by_form<percorre_linhas_inteiras_avx2>);
  }
#endif
#if INDEXADOR_AVX512
  if (processador_tem_avx512()) {
    w.emplace_back("AVX-512", one_by_one<percorre_linhas_inteiras_avx512>);
    w.emplace_back("AVX-512, many", many<percorre_linhas_inteiras_avx512>);
    w.emplace_back("AVX-512, by form", by_form<percorre_linhas_inteiras_avx512>);
  }
#endif
  return w;
}

// A filter that lets every word through.
std::unique_ptr<palavras_nao_vistas> every_word() {
  auto v = std::make_unique<palavras_nao_vistas>();
  std::memset(v->filtro, 0xFF, sizeof v->filtro);
  return v;
}

// What the walk and the reader offered, once for each place.
struct Offered {
  std::vector<Offer> offers;
  std::set<std::pair<long long, int>> places;
};

void offer(void* contexto, const char* inicio, int tam, long long lin, int col) {
  auto* o = static_cast<Offered*>(contexto);
  if (o->places.insert({lin, col}).second)
    o->offers.push_back({lin, col, std::string(inicio, static_cast<std::size_t>(tam))});
}

// The words of the text read from `fd` with the whole lines walked in place
// by `walk` and a line read by the reader wherever the walk ends or stops;
// a word offered again at a place already offered is dropped. `stops`
// counts the walks that stopped at a line they do not take.
std::vector<Offer> offers_walked(int fd, Walk walk, int* stops, bool by_form) {
  auto leitor = std::make_unique<leitor_linhas>();
  inicia_leitor(leitor.get(), fd);
  const std::unique_ptr<palavras_nao_vistas> all = every_word();
  Offered offered;
  char linha[TAM_TEXTO];
  mapa_linha mapa;
  for (long long lin = 0;; ++lin) {
    const std::size_t at = leitor->inicio;
    if (!walk(leitor.get(), &lin, *all, offer, &offered)) {
      ++*stops;
      const std::size_t stop = leitor->inicio;
      const char* near = leitor->dados + stop;
      const std::size_t span = std::min<std::size_t>(leitor->fim - stop, 64 + TAM_TEXTO + 1);
      EXPECT_GE(stop, at);
      EXPECT_TRUE(std::memchr(near, '\0', span) != nullptr ||
                  std::memchr(near, '\r', span) != nullptr)
          << "stopped at " << stop << " with no zero byte or CR near";
    }
    if (le_linha_mapeada(leitor.get(), linha, &mapa) <= 0) break;
    int pos = 0;
    int col = 0;
    for (int tam; (tam = proxima_palavra(&mapa, &col, &pos)) > 0;) {
      if (!by_form || offered_by_form(std::string(linha + col, static_cast<std::size_t>(tam))))
        offer(&offered, linha + col, tam, lin, col);
    }
  }
  return offered.offers;
}

// Walked in place by each kernel's walk, whole lines give the words the
// reader gives, at the same lines and columns, from a file and from a pipe
// in pieces; the walk stops only near a zero byte or a CR, and the reader
// then gives the same words.
TEST(PercorreLinhasInteiras, OffersTheWordsTheReaderHandsOut) {
  const std::vector<std::string> all = texts_of_every_line_shape();
  for (const auto& [name, walk] : walks()) {
    const bool by_form = name.find("by form") != std::string::npos;
    int stops = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const int fd = file_of(all[i]);
      std::vector<Offer> expected = offers_line_by_line(fd);
      if (by_form) {
        std::erase_if(expected, [](const Offer& o) { return !offered_by_form(o.word); });
      }
      lseek(fd, 0, SEEK_SET);
      ASSERT_EQ(offers_walked(fd, walk, &stops, by_form), expected) << name << ", file, text " << i;
      close(fd);
      pipe_fed_in_pieces fed(all[i], static_cast<unsigned>(i), 1 + i % 300);
      ASSERT_EQ(offers_walked(fed.read_end(), walk, &stops, by_form), expected)
          << name << ", pipe, text " << i;
    }
    EXPECT_GT(stops, 0) << name << ": no text made the walk stop";
  }
}

// A text of words from `vocabulary`, among every separator, CR LF line
// ends, words longer than a group and lines longer than the reader takes.
std::string text_of_words(std::mt19937& rng, const std::vector<std::string>& vocabulary) {
  static const char* const between[] = {" ", " ", " ",  ".",  ",",    ";",  ":",  "?",
                                        "!", "-", "  ", "\n", "\r\n", ", ", ".\n"};
  std::string text;
  const std::size_t size = 200 + rng() % 6000;
  while (text.size() < size) {
    if (rng() % 40 == 0) {
      text.append(30 + rng() % 300, static_cast<char>('a' + rng() % 3));  // across groups, or cut
    } else {
      text += vocabulary[rng() % vocabulary.size()];
    }
    text += between[rng() % std::size(between)];
  }
  return text;
}

struct filtered_offers {
  palavras_nao_vistas* nao_vistas;
  const lista_palavras* list;
  bool first_places;
  Offered offered;
};

// An offer as the index's scan makes it: where only first places count, a
// word of the list, met for the first time, leaves the filter; where every
// place counts, none does.
void offer_filtered(void* contexto, const char* inicio, int tam, long long lin, int col) {
  auto* f = static_cast<filtered_offers*>(contexto);
  offer(&f->offered, inicio, tam, lin, col);
  if (f->first_places) retira_nao_vista(f->nao_vistas, *f->list, inicio, tam);
}

// The words of the text read from `fd` that `walk`, with the reader where
// the walk stops, offers through a filter of the words of `list`, each
// word leaving it when first met where `first_places`.
std::vector<Offer> filtered_walk(int fd, Walk walk, const lista_palavras& list, bool first_places) {
  auto leitor = std::make_unique<leitor_linhas>();
  inicia_leitor(leitor.get(), fd);
  auto nao_vistas = std::make_unique<palavras_nao_vistas>();
  monta_nao_vistas(list, nao_vistas.get());
  filtered_offers f{nao_vistas.get(), &list, first_places, {}};
  char linha[TAM_TEXTO + FOLGA];  // the filter reads eight bytes at a word
  mapa_linha mapa;
  for (long long lin = 0;; ++lin) {
    walk(leitor.get(), &lin, *nao_vistas, offer_filtered, &f);
    if (le_linha_mapeada(leitor.get(), linha, &mapa) <= 0) break;
    int pos = 0;
    int col = 0;
    for (int tam; (tam = proxima_palavra(&mapa, &col, &pos)) > 0;) {
      if (pode_ser_nao_vista(*nao_vistas, linha + col, tam))
        offer_filtered(&f, linha + col, tam, lin, col);
    }
  }
  return f.offered.offers;
}

// Through a filter of a few words, the walk of every kernel asks the
// filter of the same words, with their lengths and bytes, as the portable
// kernel's does: it offers the same words at the same places, the ones
// the filter lets through by chance among them. Offered one at a time,
// each word of the list leaves the filter as it is met (a word met twice
// in a group is offered once); offered many at once, none does.
TEST(PercorreLinhasInteiras, EachKernelOffersTheWordsTheFilterLetsThrough) {
  std::mt19937 rng(17);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 400; ++i) {
    std::string w;
    const std::size_t size = 1 + rng() % 20;  // across the first eight bytes of the key
    while (w.size() < size)
      w += rng() % 30 == 0 ? "\xc3\xa7"s : std::string(1, static_cast<char>('a' + rng() % 6));
    vocabulary.push_back(w);
  }
  auto list = std::make_unique<lista_palavras>();
  list->num_elem = 60;
  for (int k = 0; k < list->num_elem; ++k)
    std::strcpy(list->palavras[k], vocabulary[static_cast<std::size_t>(k) * 5].c_str());
  std::size_t first_met = 0;
  for (int i = 0; i < 60; ++i) {
    const std::string text = text_of_words(rng, vocabulary);
    for (const bool first_places : {true, false}) {
      const int fd = file_of(text);
      const std::vector<Offer> expected =
          filtered_walk(fd,
                        first_places ? one_by_one<percorre_linhas_inteiras_base>
                                     : many<percorre_linhas_inteiras_base>,
                        *list, first_places);
      close(fd);
      if (first_places) first_met += expected.size();
      for (const auto& [name, walk] : walks()) {
        if (name.find("by form") != std::string::npos) continue;
        if ((name.find("many") == std::string::npos) != first_places) continue;
        pipe_fed_in_pieces fed(text, static_cast<unsigned>(i),
                               1 + 97 * static_cast<std::size_t>(i));
        ASSERT_EQ(filtered_walk(fed.read_end(), walk, *list, first_places), expected)
            << name << ", text " << i;
      }
    }
  }
  EXPECT_GT(first_met, 60U * 20) << "few words of the list were met";
}

std::atomic<int> alarms{0};
void count_alarm(int) {
  alarms.fetch_add(1);
}

// A read interrupted by a signal is tried again: nothing is lost or split.
TEST(LeLinhaMapeada, InterruptedReadsLoseNothing) {
  struct sigaction action = {};
  struct sigaction before = {};
  action.sa_handler = count_alarm;  // no SA_RESTART: a blocked read fails with EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
  const itimerval every_200us = {{0, 200}, {0, 200}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every_200us, nullptr), 0);

  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " with\r\n";
  const std::vector<Line> got = through_a_pipe(text, 9, 40);

  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  EXPECT_GT(alarms.load(), 0) << "the reads were never interrupted";
  expect_same_lines(got, by_le_linha(text), "interrupted pipe", 0);
}

}  // namespace

namespace {

// Where the line after a place in a file starts: found in the first block
// read, in a later one, at the very place, or not within reach.
TEST(DepoisDaProximaLinha, FindsTheStartOfTheNextLineWithinReach) {
  const std::size_t block = TAM_LEITURA;
  std::string text(3 * block + 100, 'a');
  text[10] = '\n';
  text[2 * block + 5] = '\n';
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::fflush(f);
  const int fd = fileno(f);
  const auto b = static_cast<long long>(block);
  const struct {
    long long from, reach, want;
  } cases[] = {
      {0, 1LL << 30, 11},          // in the first block read
      {10, 1, 11},                 // the newline right at the place
      {11, 1LL << 30, 2 * b + 6},  // two blocks on
      {11, 2 * b - 6, -1},         // one byte out of reach
      {11, 2 * b - 5, 2 * b + 6},  // just within it
      {2 * b + 6, 1LL << 30, -1},  // the file ends first
  };
  for (const auto& c : cases)
    EXPECT_EQ(depois_da_proxima_linha(fd, c.from, c.reach), c.want)
        << "from " << c.from << ", reach " << c.reach;
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(text.size())) << "the offset is not moved";
  std::fclose(f);
}

}  // namespace

// Tests of the scan's line reader and word cursor, against le_linha and
// get_palavra on files and pipes, and of the byte classification kernels.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "byte_class.hpp"
#include "line_scan.hpp"

namespace {

using namespace std::string_literals;

// The classes of 16 bytes by the rules: nine separators, the zero byte, and
// every other value a word byte.
classes_16 classes_by_the_rules(const unsigned char* p) {
  classes_16 c = {0, 0, 0};
  for (unsigned k = 0; k < 16; ++k) {
    const bool separator = p[k] != 0 && std::strchr(" .,;:?!-\n", p[k]) != nullptr;
    c.de_palavra |= unsigned{p[k] != 0 && !separator} << k;
    c.zero |= unsigned{p[k] == 0} << k;
    c.nova_linha |= unsigned{p[k] == '\n'} << k;
  }
  return c;
}

bool operator==(const classes_16& a, const classes_16& b) {
  return a.de_palavra == b.de_palavra && a.zero == b.zero && a.nova_linha == b.nova_linha;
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
      const classes_16 expected = classes_by_the_rules(block);
      EXPECT_TRUE(classifica_16_escalar(p) == expected) << "portable, byte " << v << " at " << k;
#if INDEXADOR_SSE2
      EXPECT_TRUE(classifica_16_sse2(p) == expected) << "SSE2, byte " << v << " at " << k;
#endif
      EXPECT_TRUE(classifica_16(p) == expected) << "chosen kernel, byte " << v << " at " << k;
    }
  }
}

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

// What the scan's reader and its cursor make of the text read from `fd`.
std::vector<Line> by_the_reader(int fd) {
  auto leitor = std::make_unique<leitor_linhas>();
  inicia_leitor(leitor.get(), fd);
  std::vector<Line> lines;
  char linha[TAM_TEXTO];
  mapa_linha mapa;
  for (int r; (r = le_linha_mapeada(leitor.get(), linha, &mapa)) > 0;) {
    EXPECT_EQ(linha[r], '\0');
    Line l{std::string(linha, static_cast<std::size_t>(r)), {}, 0};
    int pos = 0;
    int col = 0;
    for (int tam; (tam = proxima_palavra(&mapa, &col, &pos)) > 0;) {
      EXPECT_EQ(pos, col + tam);
      l.words.push_back({col, tam});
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

// The reader on a pipe that a second thread feeds with `input` in random
// pieces of 1 to `largest` bytes, now and then after a pause, so that reads
// come back short and lines and CR LF pairs are split between them.
std::vector<Line> through_a_pipe(const std::string& input, unsigned seed, std::size_t largest) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  std::thread writer([&input, seed, largest, out = fds[1]] {
    sigset_t alarm;  // the alarm of the interrupted-read test is the reader's
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    std::mt19937 rng(seed);
    for (std::size_t at = 0; at < input.size();) {
      const std::size_t piece = std::min<std::size_t>(1 + rng() % largest, input.size() - at);
      const ssize_t n = write(out, input.data() + at, piece);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
      if (rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    close(out);
  });
  std::vector<Line> lines = by_the_reader(fds[0]);
  writer.join();
  close(fds[0]);
  return lines;
}

std::vector<Line> from_a_file(const std::string& input) {
  const int fd = file_of(input);
  std::vector<Line> lines = by_the_reader(fd);
  close(fd);
  return lines;
}

// Texts with every line shape the reader must get right, and random ones.
std::vector<std::string> texts() {
  const std::string b253(253, 'b'), b254(254, 'b'), b255(255, 'b');
  std::vector<std::string> t;
  t.push_back("");
  t.push_back("a\n\nb");                        // no final newline
  t.push_back(b254 + "\n");                     // fits whole
  t.push_back(b255 + "\n");                     // cut: the newline comes alone
  t.push_back(b254 + "\r\n");                   // CR LF right at the cut: one line end
  t.push_back(b255 + "\r\n");                   // cut before the CR, which then ends the next line
  t.push_back(b253 + "\r\r\n");                 // the CR before the newline only
  t.push_back(b255 + "\r");                     // a CR stored last and the end of the text
  t.push_back(std::string(600, 'c') + " d\n");  // three pieces
  t.push_back(std::string(256, 'e'));           // cut, and one byte left
  t.push_back("a\0b c\nd\0\0\n"s);              // zero bytes end the text of their line
  t.push_back("\0\n"s);
  t.push_back("x\ry\r\n\r\n\r");  // lone CRs are word bytes
  t.push_back(" .,;:?!-\n\t'\x80\xff word\n");
  t.push_back("\xef\xbb\xbf" "ab cd\n\xef\xbb\xbf" "ef\n");  // a byte-order mark: skipped at the start only
  t.push_back("\xef\xbb\xbf");
  t.push_back("\xef\xbbx\n");  // only begins like one
  t.push_back("\xef");
  t.push_back("\xef\xbb\xbf" + b254 + "\r\n" + b255);  // after a mark, a line still holds 255 bytes

  std::mt19937 rng(5);
  const char alphabet[] = "abc .,-\n\n\n\r\0\xe9";
  for (int round = 0; round < 120; ++round) {
    std::string s;
    const std::size_t size = rng() % 3000;
    const bool long_lines = round % 3 == 0;
    for (std::size_t i = 0; i < size; ++i) {
      const bool plain = long_lines || rng() % 8 != 0;
      s += plain && rng() % 4 != 0 ? 'a' : alphabet[rng() % (sizeof alphabet - 1)];
      if (!long_lines && rng() % 40 == 0) s += '\n';
    }
    t.push_back(s);
  }
  // Larger than the reader's buffer, so that lines cross its refills.
  for (std::size_t size : {TAM_LEITURA - 100, 3 * TAM_LEITURA + 77}) {
    std::string s;
    while (s.size() < size) s += std::string(rng() % 300, 'w') + (rng() % 5 == 0 ? "\r\n" : " x\n");
    t.push_back(s);
  }
  return t;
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
  const std::vector<std::string> all = texts();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::vector<Line> expected = by_le_linha(all[i]);
    expect_same_lines(from_a_file(all[i]), expected, "file", i);
    expect_same_lines(through_a_pipe(all[i], static_cast<unsigned>(i), 1 + i % 300), expected,
                      "pipe", i);
  }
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

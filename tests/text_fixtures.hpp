// What the tests of the readers share: texts of every line shape, and a pipe
// fed with a text in random pieces by a thread of its own.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "line_scan.hpp"

/// A pipe that a second thread feeds with `input` in random pieces of 1 to
/// `largest` bytes, now and then after a pause, so that reads come back
/// short and lines and CR LF pairs are split between them. The writer blocks
/// SIGALRM: an alarm meant to interrupt reads interrupts the reader's.
class pipe_fed_in_pieces {
 public:
  pipe_fed_in_pieces(const std::string& input, unsigned seed, std::size_t largest) {
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0) return;
    read_end_ = fds[0];
    writer_ = std::thread([&input, seed, largest, out = fds[1]] {
      sigset_t alarm;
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
  }
  pipe_fed_in_pieces(const pipe_fed_in_pieces&) = delete;
  pipe_fed_in_pieces& operator=(const pipe_fed_in_pieces&) = delete;
  /// Waits for the writer, so the text must have been read to its end.
  ~pipe_fed_in_pieces() {
    if (writer_.joinable()) writer_.join();
    if (read_end_ >= 0) close(read_end_);
  }
  /// The end to read the text from; -1 when no pipe could be made.
  int read_end() const { return read_end_; }

 private:
  int read_end_ = -1;
  std::thread writer_;
};

/// Texts with every line shape a reader must get right: cuts at 255 bytes,
/// CR LF at the cut, zero bytes, byte-order marks, no final newline; random
/// ones, with all of these or with none; and two larger than the scan's
/// read buffer.
inline std::vector<std::string> texts_of_every_line_shape() {
  using namespace std::string_literals;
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
  // Words and separators only, no zero byte or CR: lines of up to 700
  // bytes, so that cuts fall at every place of a 64-byte group, words of up
  // to 90 bytes across groups and cuts, newlines right at a cut.
  for (int round = 0; round < 60; ++round) {
    std::string s;
    const std::size_t size = 200 + rng() % 4000;
    while (s.size() < size) {
      const std::size_t start = s.size();
      const std::size_t line = rng() % 3 == 0 ? 240 + rng() % 460 : rng() % 90;
      while (s.size() < start + line) {
        s += std::string(1 + rng() % (rng() % 8 == 0 ? 90 : 6), static_cast<char>('a' + rng() % 3));
        s += " .,;:?!-"[rng() % 8];
      }
      if (s.size() - start >= 255 && rng() % 4 == 0) s.resize(start + 255);  // a newline right at the cut
      s += '\n';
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


// Tests of the report's way out: the buffers made come out whole and in
// order, report after report, with a thread and without; the first failed
// write is kept, the making stops soon after it, and the report still
// ends; the caller runs where it ran before.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "report_writer.hpp"

namespace {

// A report of `pieces` pieces of `size` bytes each, piece k the byte
// 'a' + k % 26, made as many whole pieces to a buffer as fit.
struct pieces_report {
  int pieces;
  std::size_t size;
  int made;          // pieces made so far
  int calls;         // buffers asked for
  std::string sent;  // what was meant to go out
};

std::size_t make_pieces(void* context, char* data, bool* done) {
  auto& r = *static_cast<pieces_report*>(context);
  ++r.calls;
  std::size_t used = 0;
  for (; r.made < r.pieces && TAM_SAIDA - used >= r.size; ++r.made) {
    const char c = static_cast<char>('a' + r.made % 26);
    std::memset(data + used, c, r.size);
    used += r.size;
    r.sent.append(r.size, c);
  }
  *done = r.made == r.pieces;
  return used;
}

// Write the report of `pieces` pieces of `size` bytes to `f`, on the
// processors a run would be planned for; returns it as meant to go out,
// and the errno of the writer's result in `*erro`.
pieces_report write_report(std::FILE* f, int pieces, std::size_t size, int* erro) {
  pieces_report r{pieces, size, 0, 0, {}};
  const plano_de_threads plano = planeja_threads();
  *erro = escreve_saida(f, make_pieces, &r, plano).erro;
  encerra_threads(plano);
  return r;
}

std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string got;
  char block[65536];
  std::size_t n = 0;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) got.append(block, n);
  return got;
}

// Runs the calling thread on one of the processors it may use now, until
// it goes out of scope: the report's writer then has no thread to be had.
class on_one_processor {
 public:
  on_one_processor() {
    sched_getaffinity(0, sizeof before_, &before_);
    cpu_set_t one;
    CPU_ZERO(&one);
    std::size_t cpu = 0;
    while (cpu + 1 < std::size_t{CPU_SETSIZE} && !CPU_ISSET(cpu, &before_)) ++cpu;
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  on_one_processor(const on_one_processor&) = delete;
  on_one_processor& operator=(const on_one_processor&) = delete;
  ~on_one_processor() { sched_setaffinity(0, sizeof before_, &before_); }

 private:
  cpu_set_t before_{};
};

// Every report of the table written to a new file after a line still in the
// stream's buffer, so that the report begins at no boundary of the file.
void expect_reports_whole_and_in_order() {
  const struct {
    int pieces;
    std::size_t size;
  } reports[] = {
      {3, 1000},                 // less than a buffer: no thread
      {1, TAM_SAIDA},            // exactly one buffer
      {0, 1},                    // nothing at all
      {40, TAM_SAIDA / 8 + 17},  // a few buffers, made by both in turn
      {7, 5},                    // small again, after the thread has ended
      {600, 40000},              // many turns
  };
  for (const auto& r : reports) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("printed before, still in the stream's buffer\n", f);
    int erro = -1;
    const pieces_report made = write_report(f, r.pieces, r.size, &erro);
    EXPECT_EQ(erro, 0);
    EXPECT_TRUE(contents(f) == "printed before, still in the stream's buffer\n" + made.sent)
        << r.pieces << " pieces of " << r.size;
    std::fclose(f);
  }
}

TEST(ReportWriter, ReportsComeOutWholeAndInOrderOneAfterAnother) {
  expect_reports_whole_and_in_order();
}

TEST(ReportWriter, ReportsComeOutWholeAndInOrderWithNoThread) {
  const on_one_processor pinned;
  expect_reports_whole_and_in_order();
}

TEST(ReportWriter, AStreamWithNoDescriptorGetsTheSameBytes) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* f = open_memstream(&buffer, &size);
  ASSERT_NE(f, nullptr);
  int erro = -1;
  const pieces_report made = write_report(f, 50, TAM_SAIDA / 7 + 3, &erro);
  std::fclose(f);
  EXPECT_EQ(erro, 0);
  EXPECT_TRUE(std::string(buffer, size) == made.sent);
  std::free(buffer);  // NOLINT(cppcoreguidelines-no-malloc): the stream's own
}

TEST(ReportWriter, AFailedWriteIsKeptAndTheReportStillEnds) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  for (int pieces : {2, 200}) {  // with no thread, and with one
    int erro = 0;
    const pieces_report made = write_report(full, pieces, 30000, &erro);
    EXPECT_EQ(erro, ENOSPC) << pieces;
    EXPECT_LE(made.calls, 2) << "buffers made after the failed write";
  }
  std::fclose(full);
}

TEST(ReportWriter, TheCallerRunsWhereItRanBefore) {
  cpu_set_t before;
  cpu_set_t after;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  int erro = 0;
  write_report(f, 100, 30000, &erro);
  std::fclose(f);
  ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
  EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

std::atomic<int> alarms{0};
void count_alarm(int) {
  alarms.fetch_add(1);
}

// A report written to a slow reader through a pipe, with signals whose
// handler asks for no restart arriving all along: every wait for a turn
// and every write they interrupt goes on, so the two parties never make
// or write at once, and the report comes out whole and in order.
// ThreadSanitizer's runtime can deadlock on itself when a signal lands
// inside its own free() (seen here: 4 to 6 runs in 60 of this test hang,
// the same before and after any change of ours); the other builds run it.
#if defined(__SANITIZE_THREAD__)
#define SOB_O_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define SOB_O_THREAD_SANITIZER 1
#endif
#endif

TEST(ReportWriter, SignalsWhileThePartiesWaitLoseNothing) {
#ifdef SOB_O_THREAD_SANITIZER
  GTEST_SKIP() << "a signal storm can deadlock ThreadSanitizer's own allocator";
#endif
  int fds[2] = {-1, -1};
  ASSERT_EQ(pipe(fds), 0);
  std::string got;
  std::thread reader([&got, in = fds[0]] {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, nullptr);  // the alarms are the parties'
    char block[4096];
    for (ssize_t n; (n = read(in, block, sizeof block)) > 0;) {
      got.append(block, static_cast<std::size_t>(n));
      if (got.size() % 65536 < 4096) usleep(200);  // slow now and then
    }
    close(in);
  });
  struct sigaction action = {};
  struct sigaction before = {};
  action.sa_handler = count_alarm;  // no SA_RESTART: blocked calls fail with EINTR
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
  const itimerval every_100us = {{0, 100}, {0, 100}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every_100us, nullptr), 0);
  alarms = 0;

  std::FILE* out = fdopen(fds[1], "w");
  ASSERT_NE(out, nullptr);
  int erro = -1;
  const pieces_report made = write_report(out, 300, 30000, &erro);
  const itimerval off = {};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  std::fclose(out);
  reader.join();

  EXPECT_EQ(erro, 0);
  EXPECT_GT(alarms.load(), 0) << "no signal came";
  EXPECT_TRUE(got == made.sent) << got.size() << " bytes of " << made.sent.size();
}

}  // namespace

// Tests of the report's way out: the buffers handed over come out whole and
// in order, report after report; the first failed write is kept, and the
// report still ends; the caller runs where it ran before.
#include <gtest/gtest.h>
#include <sched.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "report_writer.hpp"

namespace {

// Write `pieces` pieces of `size` bytes each through the report's buffers
// to `f`, piece k filled with the byte 'a' + k % 26, handing a buffer over
// whenever the next piece would not fit. Returns what was meant to go out.
std::string write_report(std::FILE* f, int pieces, std::size_t size, int* erro) {
  saida_relatorio s;
  abre_saida(&s, f);
  std::string sent;
  for (int k = 0; k < pieces; ++k) {
    if (TAM_SAIDA - s.usado < size) despeja(&s);
    const char c = static_cast<char>('a' + k % 26);
    std::memset(s.dados + s.usado, c, size);
    s.usado += size;
    sent.append(size, c);
  }
  fecha_saida(&s);
  *erro = s.erro;
  return sent;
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

TEST(ReportWriter, ReportsComeOutWholeAndInOrderOneAfterAnother) {
  const struct {
    int pieces;
    std::size_t size;
  } reports[] = {
      {3, 1000},                 // less than a buffer: written at the end
      {1, TAM_SAIDA},            // exactly one buffer
      {40, TAM_SAIDA / 8 + 17},  // a few buffers, the ring gone round
      {7, 5},                    // small again, after the thread has ended
      {600, 40000},              // many laps of the ring
  };
  for (const auto& r : reports) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    int erro = -1;
    const std::string sent = write_report(f, r.pieces, r.size, &erro);
    EXPECT_EQ(erro, 0);
    EXPECT_TRUE(contents(f) == sent) << r.pieces << " pieces of " << r.size;
    std::fclose(f);
  }
}

TEST(ReportWriter, AFailedWriteIsKeptAndTheReportStillEnds) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  std::setvbuf(full, nullptr, _IONBF, 0);
  for (int pieces : {2, 200}) {  // with no thread, and with one
    int erro = 0;
    write_report(full, pieces, 30000, &erro);
    EXPECT_EQ(erro, ENOSPC) << pieces;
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

}  // namespace

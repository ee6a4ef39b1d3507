// Tests of the run's plan of processors: a task handed to the helper runs
// beside the caller and is waited for; one processor gives no helper; the
// caller gets its processors back; the memory the helpers make resident
// keeps the bytes the caller writes meanwhile; helpers whose threads fail
// to start take no task, or have theirs done by whoever waits for it; two
// tasks at once are a fault that a debug build stops.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "helper_thread.hpp"

namespace {

struct task_seen {
  std::atomic<int> runs{0};
  pthread_t thread{};
};

void note_the_run(void* context) {
  auto& t = *static_cast<task_seen*>(context);
  t.thread = pthread_self();
  t.runs.fetch_add(1);
}

cpu_set_t affinity_now() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  return set;
}

TEST(PlanejaThreads, TasksRunOnTheHelperOneAfterAnother) {
  const cpu_set_t before = affinity_now();
  if (CPU_COUNT(&before) < 2) GTEST_SKIP() << "a single processor: no helper to plan";
  const plano_de_threads plano = planeja_threads();
  ASSERT_NE(plano.auxiliar, nullptr);
  task_seen seen;
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(entrega_ao_ajudante(plano, note_the_run, &seen));
    espera_o_ajudante(plano);
    EXPECT_EQ(seen.runs.load(), k + 1) << "waited for, the task has run";
    EXPECT_FALSE(pthread_equal(seen.thread, pthread_self())) << "on the helper, not the caller";
  }
  encerra_threads(plano);
  const cpu_set_t after = affinity_now();
  EXPECT_TRUE(CPU_EQUAL(&before, &after)) << "the caller's processors given back";
}

TEST(PlanejaThreads, OneProcessorGivesNoHelper) {
  const cpu_set_t before = affinity_now();
  cpu_set_t one;
  CPU_ZERO(&one);
  int cpu = 0;
  while (cpu + 1 < CPU_SETSIZE && !CPU_ISSET(static_cast<unsigned>(cpu), &before)) ++cpu;
  CPU_SET(static_cast<unsigned>(cpu), &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const plano_de_threads plano = planeja_threads();
  EXPECT_EQ(plano.auxiliar, nullptr);
  task_seen seen;
  EXPECT_FALSE(entrega_ao_ajudante(plano, note_the_run, &seen)) << "the caller does the task";
  EXPECT_EQ(seen.runs.load(), 0);
  encerra_threads(plano);
  sched_setaffinity(0, sizeof before, &before);
}

// Memory no test touched before, in static storage as the program's is.
alignas(4096) unsigned char written[(std::size_t{1} << 20) + 4096];
alignas(4096) unsigned char never_written[std::size_t{256} * 1024];

// Each of the plan's helpers past the memory it makes resident: it is
// made before the first task, which each has run once this returns.
void run_a_task_on_each(const plano_de_threads& plano) {
  task_seen seen;
  for (int k = 0; k < plano.num_auxiliares; ++k) {
    ASSERT_TRUE(entrega_ao_ajudante_numero(plano, k, note_the_run, &seen));
    espera_o_ajudante_numero(plano, k);
  }
}

TEST(PlanejaThreads, MemoryMadeResidentKeepsTheBytesWrittenMeanwhile) {
  const cpu_set_t now = affinity_now();
  if (CPU_COUNT(&now) < 2) GTEST_SKIP() << "a single processor: no helper to plan";
  // Off the pages' ends; the first half written before the plan, the
  // second while the helpers start.
  unsigned char* const start = written + 100;
  const std::size_t size = sizeof written - 300;
  const auto byte_at = [](std::size_t i) { return static_cast<unsigned char>(i * 7 + 1); };
  for (std::size_t i = 0; i < size / 2; ++i) start[i] = byte_at(i);
  const plano_de_threads plano = planeja_threads(3, {start, size}, MAX_AJUDANTES);
  ASSERT_NE(plano.auxiliar, nullptr);
  for (std::size_t i = size / 2; i < size; ++i) start[i] = byte_at(i);
  run_a_task_on_each(plano);
  encerra_threads(plano);
  std::size_t changed = 0;
  for (std::size_t i = 0; i < size; ++i) changed += start[i] != byte_at(i) ? 1U : 0U;
  EXPECT_EQ(changed, 0U);
}

// The pages of the `size` bytes at `start` not resident.
std::size_t pages_not_resident(unsigned char* start, std::size_t size) {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  unsigned char* const first =
      never_written + static_cast<std::size_t>(start - never_written) / page * page;
  const std::size_t length = static_cast<std::size_t>(start - first) + size;
  static unsigned char in_core[sizeof never_written / 4096 + 2];
  if (mincore(first, length, in_core) != 0) return size;
  std::size_t missing = 0;
  for (std::size_t k = 0; k < (length + page - 1) / page; ++k)
    missing += (in_core[k] & 1) == 0 ? 1U : 0U;
  return missing;
}

TEST(PlanejaThreads, HelpersWaitingForATaskMakeEveryPageResident) {
  const cpu_set_t now = affinity_now();
  if (CPU_COUNT(&now) < 2) GTEST_SKIP() << "a single processor: no helper to plan";
  alignas(4096) static unsigned char probe[4096];
  if (madvise(probe, sizeof probe, MADV_POPULATE_WRITE) != 0)
    GTEST_SKIP() << "this system cannot make memory resident ahead";
  constexpr std::size_t SIZE = std::size_t{17} * 4096;
  constexpr std::size_t APART = std::size_t{128} * 1024;
  // Made by the first helper alone, then shared by the first three; each
  // time in pages of its own, from past a page's start. Given no task,
  // the helpers have all the time they want.
  for (const int by : {1, MAX_AJUDANTES}) {
    SCOPED_TRACE(by);
    unsigned char* const start = never_written + (by == 1 ? 0 : APART) + 100;
    const plano_de_threads plano = planeja_threads(3, {start, SIZE}, by);
    for (int ms = 0; ms < 2000 && pages_not_resident(start, SIZE) > 0; ++ms) usleep(1000);
    EXPECT_EQ(pages_not_resident(start, SIZE), 0U);
    run_a_task_on_each(plano);
    encerra_threads(plano);
  }
}

// The first helper started at once, then the last, which starts the one
// between: where only `started` helpers' threads can start, a task handed
// to one that never started either is refused or, handed over without
// waiting, is done once by its wait, on the caller; the others run on their
// helpers, and the plan ends.
TEST(PlanejaThreads, HelpersThatFailToStartLoseNoTask) {
  const cpu_set_t now = affinity_now();
  if (CPU_COUNT(&now) < 4) GTEST_SKIP() << "fewer than four processors: too few helpers";
  for (const int started : {1, 2, 3}) {
    SCOPED_TRACE(started);
    limita_threads_iniciadas(started);
    const plano_de_threads plano = planeja_threads(3);
    ASSERT_EQ(plano.num_auxiliares, 3);
    task_seen seen[3];
    bool handed[3] = {};
    for (int k = 0; k < 3; ++k) {
      handed[k] = k == 2 ? entrega_ao_ajudante_numero(plano, k, note_the_run, &seen[k])
                         : entrega_sem_esperar_o_inicio(plano, k, note_the_run, &seen[k]);
    }
    for (int k = 0; k < 3; ++k) {
      if (handed[k]) espera_o_ajudante_numero(plano, k);
    }
    // The first starts first, then the last, which starts the others.
    EXPECT_TRUE(handed[0]);
    EXPECT_EQ(handed[2], started >= 2);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(seen[k].runs.load(), handed[k] ? 1 : 0) << "helper " << k;
    }
    EXPECT_FALSE(pthread_equal(seen[0].thread, pthread_self()));
    if (handed[1]) {
      EXPECT_EQ(pthread_equal(seen[1].thread, pthread_self()) != 0, started < 3);
    }
    encerra_threads(plano);
    limita_threads_iniciadas(-1);
  }
}

TEST(PlanejaThreads, NoThreadGivesOneProcessor) {
  const cpu_set_t now = affinity_now();
  if (CPU_COUNT(&now) < 2) GTEST_SKIP() << "a single processor: no helper to plan";
  limita_threads_iniciadas(0);
  const plano_de_threads plano = planeja_threads(3);
  limita_threads_iniciadas(-1);
  EXPECT_EQ(plano.auxiliar, nullptr);
  EXPECT_EQ(plano.num_auxiliares, 0);
  task_seen seen;
  EXPECT_FALSE(entrega_sem_esperar_o_inicio(plano, 0, note_the_run, &seen));
  encerra_threads(plano);
}

#ifndef NDEBUG
void wait_forever(void* /*context*/) {
  for (;;) pause();
}

TEST(PlanejaThreadsDeathTest, TwoTasksAtOnceStopADebugBuild) {
  const cpu_set_t now = affinity_now();
  if (CPU_COUNT(&now) < 2) GTEST_SKIP() << "a single processor: no helper to plan";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const plano_de_threads plano = planeja_threads();
        static task_seen seen;
        entrega_ao_ajudante(plano, wait_forever, &seen);
        entrega_ao_ajudante(plano, note_the_run, &seen);
      },
      "one task at a time");
}
#endif

}  // namespace

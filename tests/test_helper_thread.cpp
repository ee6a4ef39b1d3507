// Tests of the run's plan of processors: a task handed to the helper runs
// beside the caller and is waited for; one processor gives no helper; the
// caller gets its processors back; two tasks at once are a fault that a
// debug build stops.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>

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

// The wait of a ring shared by threads: one fills its slots, the others
// empty them, each slot's turn told by a number it holds.
#pragma once

#include <sched.h>
#include <time.h>

#include <atomic>

#include "spin_wait.hpp"

/// Wait until `a` holds `v`, looking in a loop, then giving the processor
/// up between looks, and, once the wait is a long one (the other side
/// stopped by a slow write, say), sleeping between them: a ring's helpers
/// that wait for long would otherwise keep processors busy that the
/// writing may want. False where `parar` (if not null) was set first.
inline bool espera_no_anel(const std::atomic<int>& a, int v, const std::atomic<bool>* parar) {
  constexpr int VOLTAS_NO_LACO = 1 << 12;
  constexpr int VOLTAS_CEDIDAS = 1 << 8;  // some hundreds of microseconds
  constexpr timespec SONO = {0, 50000};   // 50 microseconds
  for (int volta = 0;; ++volta) {
    if (a.load(std::memory_order_acquire) == v) return true;
    if (parar != nullptr && parar->load(std::memory_order_acquire)) return false;
    if (volta < VOLTAS_NO_LACO) {
      pausa_o_processador();
    } else if (volta < VOLTAS_NO_LACO + VOLTAS_CEDIDAS) {
      sched_yield();
    } else {
      nanosleep(&SONO, nullptr);
    }
  }
}

// The wait of a ring shared by threads: one fills its slots, the others
// empty them, each slot's turn told by a number it holds.
#pragma once

#include <sched.h>

#include <atomic>

/// Wait until `a` holds `v`, looking in a loop, then giving the processor
/// up between looks; false where `parar` (if not null) was set first.
inline bool espera_no_anel(const std::atomic<int>& a, int v, const std::atomic<bool>* parar) {
  for (int volta = 0;; ++volta) {
    if (a.load(std::memory_order_acquire) == v) return true;
    if (parar != nullptr && parar->load(std::memory_order_acquire)) return false;
    if (volta < (1 << 12)) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      sched_yield();
    }
  }
}

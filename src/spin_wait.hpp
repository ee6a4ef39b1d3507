// The pause of a waiting loop, for the loops in which the program's
// threads and processes look for their turn before they sleep: a thread
// woken from sleep takes tens of microseconds to run again, longer than
// many of their waits.
#pragma once

/// Tell the processor this is a waiting loop: less power, and more for a
/// core's other thread.
inline void pausa_o_processador() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

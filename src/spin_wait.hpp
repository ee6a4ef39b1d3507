// The pause of a waiting loop, the one loop that looks for a semaphore's
// post before sleeping on it, and the sleep on it, for the waits in which
// the program's threads and processes look for their turn before they
// sleep: a thread woken from sleep takes tens of microseconds to run
// again, longer than many of their waits.
#pragma once

#include <semaphore.h>

#include <cerrno>

/// Tell the processor this is a waiting loop: less power, and more for a
/// core's other thread.
inline void pausa_o_processador() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

/// Take `s` if it is posted within `voltas` looks, pausing between them.
/// False, `s` untaken, otherwise: the caller then sleeps on it.
inline bool olha_o_semaforo(sem_t* s, int voltas) {
  for (int volta = 0; volta < voltas; ++volta) {
    int valor = 0;
    if (sem_getvalue(s, &valor) == 0 && valor > 0 && sem_trywait(s) == 0) return true;
    pausa_o_processador();
  }
  return false;
}

/// Sleep until `s` is posted, and take it; a signal's interruption waited
/// through.
inline void espera_o_semaforo(sem_t* s) {
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

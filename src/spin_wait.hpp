// Waits that look for a while before they sleep: a thread or process woken
// from sleep takes tens of microseconds to run again, longer than many of
// the waits between the program's threads and processes.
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

/// How many times a wait looks before it sleeps: about as long as a buffer
/// of the output takes to write.
inline constexpr int VOLTAS_ANTES_DE_DORMIR = 1 << 14;

/// Take `s`: look whether it is posted up to VOLTAS_ANTES_DE_DORMIR times,
/// then sleep on it, a signal's interruption waited through.
inline void espera_olhando(sem_t* s) {
  for (int volta = 0; volta < VOLTAS_ANTES_DE_DORMIR; ++volta) {
    int valor = 0;
    if (sem_getvalue(s, &valor) == 0 && valor > 0 && sem_trywait(s) == 0) return;
    pausa_o_processador();
  }
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

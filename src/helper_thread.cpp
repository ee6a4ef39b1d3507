// The helper thread and where it and its caller run.
#include "helper_thread.hpp"

#include <pthread.h>
#include <sched.h>

#include <cstddef>

namespace {

// What the thread runs on: a scan and its system calls need little.
constexpr std::size_t TAM_PILHA = std::size_t{256} * 1024;

struct ajudante {
  void (*tarefa)(void*);
  void* argumento;
  pthread_t thread;
  cpu_set_t cpus_do_programa;  // where the caller could run before the thread began
  cpu_set_t cpus_do_ajudante;  // every one of them but the caller's
  cpu_set_t cpus_do_chamador;  // the one it was on
  bool separados;              // the sets above are made
  bool chamador_fixado;        // the caller runs on its one alone
  alignas(4096) unsigned char pilha[TAM_PILHA];
};

ajudante o_ajudante;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void* roda_tarefa(void* arg) {
  ajudante& a = *static_cast<ajudante*>(arg);
  a.tarefa(a.argumento);
  return nullptr;
}

// The caller keeps the processor it is on, and the thread gets every other
// one the program may use: left to itself, the scheduler wakes a waiting
// thread on the other's processor, and the two then run one after the
// other instead of side by side. Makes the two sets (`separados`) where the
// caller's processor can be told; returns whether a thread is worth
// starting: not where the program may use a single processor.
bool separa_processadores(ajudante& a) {
  a.separados = false;
  a.chamador_fixado = false;
  if (sched_getaffinity(0, sizeof a.cpus_do_programa, &a.cpus_do_programa) != 0) return true;
  if (CPU_COUNT(&a.cpus_do_programa) < 2) return false;
  const int cpu = sched_getcpu();
  if (cpu < 0 || cpu >= CPU_SETSIZE) return true;
  const auto aqui = static_cast<std::size_t>(cpu);
  if (!CPU_ISSET(aqui, &a.cpus_do_programa)) return true;
  a.cpus_do_ajudante = a.cpus_do_programa;
  CPU_CLR(aqui, &a.cpus_do_ajudante);
  CPU_ZERO(&a.cpus_do_chamador);
  CPU_SET(aqui, &a.cpus_do_chamador);
  a.separados = true;
  return true;
}

void fixa_chamador(ajudante& a) {
  if (a.separados)
    a.chamador_fixado = sched_setaffinity(0, sizeof a.cpus_do_chamador, &a.cpus_do_chamador) == 0;
}

void junta_processadores(ajudante& a) {
  if (a.chamador_fixado) sched_setaffinity(0, sizeof a.cpus_do_programa, &a.cpus_do_programa);
  a.chamador_fixado = false;
}

}  // namespace

bool inicia_ajudante(void (*tarefa)(void*), void* argumento) {
  ajudante& a = o_ajudante;
  if (!separa_processadores(a)) return false;
  a.tarefa = tarefa;
  a.argumento = argumento;
  pthread_attr_t atributos;
  bool ok = pthread_attr_init(&atributos) == 0;
  if (ok) {
    // Made where it is to run: made anywhere, it is often put on the
    // caller's processor, and waits there milliseconds to be moved.
    ok = pthread_attr_setstack(&atributos, a.pilha, sizeof a.pilha) == 0 &&
         (!a.separados || pthread_attr_setaffinity_np(&atributos, sizeof a.cpus_do_ajudante,
                                                      &a.cpus_do_ajudante) == 0) &&
         pthread_create(&a.thread, &atributos, roda_tarefa, &a) == 0;
    pthread_attr_destroy(&atributos);
  }
  if (ok) fixa_chamador(a);
  return ok;
}

void espera_ajudante() {
  ajudante& a = o_ajudante;
  pthread_join(a.thread, nullptr);
  junta_processadores(a);
}

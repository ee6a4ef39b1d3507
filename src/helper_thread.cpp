// The helper thread, its tasks, and where it and its caller run.
#include "helper_thread.hpp"

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>

#include <cassert>
#include <cerrno>
#include <cstddef>

namespace {

// What the thread runs on: a scan and its system calls need little.
constexpr std::size_t TAM_PILHA = std::size_t{256} * 1024;

}  // namespace

struct ajudante {
  void (*tarefa)(void*);  // null when the thread is to end
  void* argumento;
  bool ocupado;        // a task was handed over and not waited for: the caller's alone
  sem_t ha_tarefa;     // posted by the caller for each task, and for the end
  sem_t tarefa_feita;  // posted by the thread when the task has ended
  pthread_t thread;
  cpu_set_t cpus_do_programa;  // where the caller could run before the plan
  cpu_set_t cpus_do_ajudante;  // every one of them but the caller's
  cpu_set_t cpus_do_chamador;  // the one it was on
  bool separados;              // the sets above are made
  bool chamador_fixado;        // the caller runs on its one alone
  alignas(4096) unsigned char pilha[TAM_PILHA];
};

namespace {

ajudante o_ajudante;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Wait for `s`, a signal's interruption waited through.
void espera_semaforo(sem_t* s) {
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

void* roda_tarefas(void* arg) {
  ajudante& a = *static_cast<ajudante*>(arg);
  for (;;) {
    espera_semaforo(&a.ha_tarefa);
    if (a.tarefa == nullptr) return nullptr;
    a.tarefa(a.argumento);
    sem_post(&a.tarefa_feita);
  }
}

// Make the two sets (`separados`) where the caller's processor can be
// told; returns whether a thread is worth starting: not where the program
// may use a single processor.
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

// Start the thread, made where it is to run: made anywhere, it is often
// put on the caller's processor, and waits there milliseconds to be moved.
bool cria_thread(ajudante& a) {
  pthread_attr_t atributos;
  if (pthread_attr_init(&atributos) != 0) return false;
  const bool ok =
      pthread_attr_setstack(&atributos, a.pilha, sizeof a.pilha) == 0 &&
      (!a.separados || pthread_attr_setaffinity_np(&atributos, sizeof a.cpus_do_ajudante,
                                                   &a.cpus_do_ajudante) == 0) &&
      pthread_create(&a.thread, &atributos, roda_tarefas, &a) == 0;
  pthread_attr_destroy(&atributos);
  return ok;
}

}  // namespace

plano_de_threads planeja_threads() {
  ajudante& a = o_ajudante;
  if (!separa_processadores(a)) return UM_PROCESSADOR;
  a.ocupado = false;
  sem_init(&a.ha_tarefa, 0, 0);
  sem_init(&a.tarefa_feita, 0, 0);
  if (!cria_thread(a)) {
    sem_destroy(&a.ha_tarefa);
    sem_destroy(&a.tarefa_feita);
    return UM_PROCESSADOR;
  }
  if (a.separados)
    a.chamador_fixado = sched_setaffinity(0, sizeof a.cpus_do_chamador, &a.cpus_do_chamador) == 0;
  return {&a, a.separados ? CPU_COUNT(&a.cpus_do_programa) : 2};
}

void encerra_threads(plano_de_threads plano) {
  ajudante* a = plano.auxiliar;
  if (a == nullptr) return;
  assert(!a->ocupado && "the helper's task was not waited for");
  a->tarefa = nullptr;
  sem_post(&a->ha_tarefa);
  pthread_join(a->thread, nullptr);
  sem_destroy(&a->ha_tarefa);
  sem_destroy(&a->tarefa_feita);
  if (a->chamador_fixado) sched_setaffinity(0, sizeof a->cpus_do_programa, &a->cpus_do_programa);
  a->chamador_fixado = false;
}

void fixa_o_processo(const plano_de_threads& plano, int k) {
  const ajudante* a = plano.auxiliar;
  if (a == nullptr || !a->separados) return;
  const int n = CPU_COUNT(&a->cpus_do_ajudante);
  if (n == 0) return;
  int resta = k % n;
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &a->cpus_do_ajudante) || resta-- > 0) continue;
    cpu_set_t so_um;
    CPU_ZERO(&so_um);
    CPU_SET(cpu, &so_um);
    sched_setaffinity(0, sizeof so_um, &so_um);
    return;
  }
}

bool entrega_ao_ajudante(const plano_de_threads& plano, void (*tarefa)(void*), void* argumento) {
  ajudante* a = plano.auxiliar;
  if (a == nullptr) return false;
  assert(!a->ocupado && "one task at a time on the helper thread");
  a->ocupado = true;
  a->tarefa = tarefa;
  a->argumento = argumento;
  sem_post(&a->ha_tarefa);
  return true;
}

void espera_o_ajudante(const plano_de_threads& plano) {
  ajudante* a = plano.auxiliar;
  assert(a != nullptr && a->ocupado && "a task to wait for");
  if (a == nullptr) return;
  espera_semaforo(&a->tarefa_feita);
  a->ocupado = false;
}

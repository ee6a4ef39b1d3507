// The helper thread, its tasks, and where it and its caller run.
#include "helper_thread.hpp"

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "spin_wait.hpp"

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
  cpu_set_t cpus_do_programa;   // where the caller could run before the plan
  cpu_set_t cpus_do_ajudante;   // every one of them but the caller's
  cpu_set_t cpus_do_chamador;   // the one it was on
  bool separados;               // the sets above are made
  bool chamador_fixado;         // the caller runs on its one alone
  memoria_a_preparar preparar;  // made resident while no task waits: page-aligned, or empty
  std::atomic<int> criacao;     // whether its thread started: CRIANDO until that is decided
  alignas(4096) unsigned char pilha[TAM_PILHA];
};

namespace {

// The helpers: the first is the run's one helper; the others start only
// for the parts of one text's index. Initialized at compile time, as the
// program's other tables with atomics: a constructor run at startup would
// touch a page of each helper's, every run paying the faults.
constinit ajudante
    os_ajudantes[MAX_AJUDANTES]{};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Where a helper's thread stands: being started, started, or never to be.
constexpr int CRIANDO = 0;
constexpr int CRIADO = 1;
constexpr int NAO_CRIADO = 2;

// The helpers the last one, helper `ate`, starts from its own thread
// before it takes its first task, while the caller goes on: each takes
// tens of microseconds to start, and the system starts them one at a time
// whoever asks, so the caller would wait for them all. None where `de` is
// not below `ate`.
struct ajudantes_a_iniciar {
  int de;   // from this one
  int ate;  // to this one, not included
};
ajudantes_a_iniciar a_iniciar;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Whether the memory the helpers make resident is being filled: then they
// make no more of it resident between tasks.
std::atomic<bool> memoria_preparada_em_uso{false};  // NOLINT: the run's

// For the tests: the threads that may still start, or -1 for any number.
std::atomic<int> threads_que_podem_iniciar{-1};  // NOLINT: set only by the tests

// The pages made resident at a time, between looks for a task.
constexpr std::size_t PREPARO_DE_CADA_VEZ = std::size_t{64} * 1024;

// Whether a task, or the end, was handed to `a` and waits for it.
bool tem_tarefa_a_espera(ajudante& a) {
  int valor = 0;
  return sem_getvalue(&a.ha_tarefa, &valor) == 0 && valor > 0;
}

// Make the pages of `a`'s share of memory resident, writable, their bytes
// as they are: the kernel zeroes a page on its first touch, and doing it
// here takes that time off whoever fills it. Only while no task waits. A
// page left is touched by its filling, as it would be anyway. A system
// that cannot leaves every page to that touch.
void prepara_a_memoria(ajudante& a) {
  memoria_a_preparar& m = a.preparar;
  while (m.tam > 0 && !tem_tarefa_a_espera(a)) {
    const std::size_t n = std::min(m.tam, PREPARO_DE_CADA_VEZ);
    if (madvise(m.inicio, n, MADV_POPULATE_WRITE) != 0) {
      m.tam = 0;
      return;
    }
    m.inicio = static_cast<char*>(m.inicio) + n;
    m.tam -= n;
  }
}

void inicia_os_outros();

void* roda_tarefas(void* arg) {
  ajudante& a = *static_cast<ajudante*>(arg);
  if (a_iniciar.de < a_iniciar.ate && &a == &os_ajudantes[a_iniciar.ate]) inicia_os_outros();
  // Before the first task, and between tasks until the memory is in use: a
  // helper given a task at once (a part of the index) makes it resident
  // once that is done, for what follows (the listing of every place).
  for (bool primeira = true;; primeira = false) {
    if (primeira || !memoria_preparada_em_uso.load(std::memory_order_relaxed)) prepara_a_memoria(a);
    espera_o_semaforo(&a.ha_tarefa);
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

// Whether one more thread may start where the tests limit them: counted
// off the limit where one is set.
bool pode_iniciar_outra() {
  int podem = threads_que_podem_iniciar.load(std::memory_order_relaxed);
  while (podem > 0 && !threads_que_podem_iniciar.compare_exchange_weak(podem, podem - 1,
                                                                       std::memory_order_relaxed)) {
  }
  return podem != 0;
}

// Start the thread, made where it is to run: made anywhere, it is often
// put on the caller's processor, and waits there milliseconds to be moved.
bool cria_thread(ajudante& a) {
  if (!pode_iniciar_outra()) return false;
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

// The set of the `k`-th (from 0) processor of `de` alone.
cpu_set_t so_o_processador(const cpu_set_t& de, int k) {
  cpu_set_t um;
  CPU_ZERO(&um);
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &de) && k-- == 0) {
      CPU_SET(cpu, &um);
      break;
    }
  }
  return um;
}

// Helper `k`'s share of the pages of `m`, of the `n` helpers that share
// them, started in turn: each one's share n - k parts of n (n + 1) / 2, the
// first's the largest, as it waits longest for its first task; none past
// the n-th.
memoria_a_preparar parte_a_preparar(memoria_a_preparar m, int k, int n) {
  const long pagina = sysconf(_SC_PAGESIZE);
  if (m.inicio == nullptr || m.tam == 0 || k >= n || pagina <= 0) return {nullptr, 0};
  const auto tam_pagina = static_cast<std::size_t>(pagina);
  // From the start of the first page to the end of the last.
  const std::size_t na_pagina =
      reinterpret_cast<std::uintptr_t>(m.inicio) % tam_pagina;  // NOLINT: its place in its page
  char* const de = static_cast<char*>(m.inicio) - na_pagina;
  const std::size_t paginas = (na_pagina + m.tam + tam_pagina - 1) / tam_pagina;
  const auto antes = [n](std::size_t j) {  // the shares of the helpers before helper j
    const auto todos = static_cast<std::size_t>(n);
    return j * todos - j * (j - 1) / 2;
  };
  const auto h = static_cast<std::size_t>(k);
  const std::size_t total = antes(static_cast<std::size_t>(n));
  const std::size_t primeira = paginas * antes(h) / total;
  const std::size_t fim = paginas * antes(h + 1) / total;
  return {de + primeira * tam_pagina, (fim - primeira) * tam_pagina};
}

// Make helper `h` ready to be handed tasks before its thread starts: a
// task handed over meanwhile waits for it.
void prepara_ajudante(ajudante& h) {
  h.ocupado = false;
  sem_init(&h.ha_tarefa, 0, 0);
  sem_init(&h.tarefa_feita, 0, 0);
  h.criacao.store(CRIANDO, std::memory_order_relaxed);
}

// Start the thread of helper `h`, made ready, and tell whoever waits for
// that whether it started; returns that. Its semaphores stay until the
// plan ends, whether it started or not: a task may have been handed over.
bool inicia_ajudante(ajudante& h) {
  const bool criado = cria_thread(h);
  h.criacao.store(criado ? CRIADO : NAO_CRIADO, std::memory_order_release);
  return criado;
}

void desfaz_ajudante(ajudante& h) {
  sem_destroy(&h.ha_tarefa);
  sem_destroy(&h.tarefa_feita);
}

// Whether helper `h` has its thread, once that is decided: a start takes
// tens of microseconds, too short a wait to sleep for.
bool foi_criado(ajudante& h) {
  int c = h.criacao.load(std::memory_order_acquire);
  while (c == CRIANDO) {
    pausa_o_processador();
    c = h.criacao.load(std::memory_order_acquire);
  }
  return c == CRIADO;
}

// Start the helpers of a_iniciar, made ready, each in turn.
void inicia_os_outros() {
  for (int k = a_iniciar.de; k < a_iniciar.ate; ++k) inicia_ajudante(os_ajudantes[k]);
}

// Tell helper `h`, idle, to end.
void pede_o_fim(ajudante& h) {
  assert(!h.ocupado && "the helper's task was not waited for");
  h.tarefa = nullptr;
  sem_post(&h.ha_tarefa);
}

// Wait for helper `h`, told to end, to have ended.
void espera_o_fim(ajudante& h) {
  pthread_join(h.thread, nullptr);
}

}  // namespace

plano_de_threads planeja_threads(int ajudantes, memoria_a_preparar preparar, int preparadores,
                                 int imediatos) {
  ajudante& a = os_ajudantes[0];
  if (!separa_processadores(a)) return UM_PROCESSADOR;
  int n = 1;
  if (ajudantes > 1 && a.separados) {
    n = std::clamp(std::min(ajudantes, CPU_COUNT(&a.cpus_do_ajudante)), 1, MAX_AJUDANTES);
  }
  // Several: each on a processor of its own, the caller's not among them.
  const cpu_set_t outros = a.cpus_do_ajudante;
  memoria_preparada_em_uso.store(false, std::memory_order_relaxed);
  for (int k = 0; k < n; ++k) {
    ajudante& h = os_ajudantes[k];
    if (k > 0) h.separados = true;
    if (n > 1) h.cpus_do_ajudante = so_o_processador(outros, k);
    h.preparar = parte_a_preparar(preparar, k, std::min(n, preparadores));
    prepara_ajudante(h);
  }
  // The first now: without it, none. Then the others asked for at once,
  // and the last, which starts the rest while the caller goes on.
  const int agora = std::clamp(imediatos, 1, n);
  ajudante& ultimo = os_ajudantes[n - 1];
  a_iniciar = {agora, n - 1};
  if (!inicia_ajudante(a)) {
    for (int k = 0; k < n; ++k) desfaz_ajudante(os_ajudantes[k]);
    return UM_PROCESSADOR;
  }
  for (int k = 1; k < agora; ++k) inicia_ajudante(os_ajudantes[k]);
  if (agora < n && !inicia_ajudante(ultimo)) inicia_os_outros();  // here, then
  if (a.separados)
    a.chamador_fixado = sched_setaffinity(0, sizeof a.cpus_do_chamador, &a.cpus_do_chamador) == 0;
  return {&a, n};
}

void encerra_threads(plano_de_threads plano) {
  ajudante* a = plano.auxiliar;
  if (a == nullptr) return;
  // All told first, so that they end side by side rather than in turn.
  for (int k = 0; k < plano.num_auxiliares; ++k)
    if (foi_criado(a[k])) pede_o_fim(a[k]);
  for (int k = 0; k < plano.num_auxiliares; ++k) {
    if (foi_criado(a[k])) espera_o_fim(a[k]);
    desfaz_ajudante(a[k]);
  }
  if (a->chamador_fixado) sched_setaffinity(0, sizeof a->cpus_do_programa, &a->cpus_do_programa);
  a->chamador_fixado = false;
}

namespace {

// Hand `tarefa(argumento)` to helper `k` of `plano`, where it has one and,
// with `espera_o_inicio`, once its thread has started; false where not.
bool entrega(const plano_de_threads& plano, int k, void (*tarefa)(void*), void* argumento,
             bool espera_o_inicio) {
  if (plano.auxiliar == nullptr || k < 0 || k >= plano.num_auxiliares) return false;
  ajudante* a = plano.auxiliar + k;
  if (espera_o_inicio ? !foi_criado(*a) : a->criacao.load(std::memory_order_acquire) == NAO_CRIADO)
    return false;
  assert(!a->ocupado && "one task at a time on the helper thread");
  a->ocupado = true;
  a->tarefa = tarefa;
  a->argumento = argumento;
  sem_post(&a->ha_tarefa);
  return true;
}

}  // namespace

bool entrega_ao_ajudante_numero(const plano_de_threads& plano, int k, void (*tarefa)(void*),
                                void* argumento) {
  return entrega(plano, k, tarefa, argumento, true);
}

bool entrega_sem_esperar_o_inicio(const plano_de_threads& plano, int k, void (*tarefa)(void*),
                                  void* argumento) {
  return entrega(plano, k, tarefa, argumento, false);
}

void espera_o_ajudante_numero(const plano_de_threads& plano, int k) {
  assert(plano.auxiliar != nullptr && k < plano.num_auxiliares && "a helper to wait for");
  if (plano.auxiliar == nullptr) return;
  ajudante* a = plano.auxiliar + k;
  assert(a->ocupado && "a task to wait for");
  if (foi_criado(*a)) {
    espera_o_semaforo(&a->tarefa_feita);
  } else {
    a->tarefa(a->argumento);  // handed over before its thread failed to start: done here
  }
  a->ocupado = false;
}

void espera_o_ajudante_olhando(const plano_de_threads& plano, int voltas) {
  assert(plano.auxiliar != nullptr && plano.auxiliar->ocupado && "a task to wait for");
  if (plano.auxiliar == nullptr) return;
  ajudante* a = plano.auxiliar;
  if (olha_o_semaforo(&a->tarefa_feita, voltas)) {
    a->ocupado = false;
    return;
  }
  espera_o_ajudante(plano);
}

bool entrega_ao_ajudante(const plano_de_threads& plano, void (*tarefa)(void*), void* argumento) {
  return entrega_ao_ajudante_numero(plano, 0, tarefa, argumento);
}

void espera_o_ajudante(const plano_de_threads& plano) {
  espera_o_ajudante_numero(plano, 0);
}

void usa_a_memoria_preparada() {
  memoria_preparada_em_uso.store(true, std::memory_order_relaxed);
}

void limita_threads_iniciadas(int n) {
  threads_que_podem_iniciar.store(n, std::memory_order_relaxed);
}

// The report's buffers, and the thread that writes them while the scan
// fills the next.
#include "report_writer.hpp"

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

// A ring of buffers: the scan fills one while the thread writes the others.
constexpr int NUM_BUFFERS = 3;
// What the thread runs on: fwrite and write(2) need little. In static
// storage, so that starting the thread takes no memory of its own.
constexpr std::size_t TAM_PILHA = std::size_t{256} * 1024;
// The size handed over to say that the report ends.
constexpr std::size_t FIM_DO_RELATORIO = SIZE_MAX;

struct escritor {
  char dados[NUM_BUFFERS][TAM_SAIDA];
  std::size_t tam[NUM_BUFFERS];
  // The C library's semaphores: the C++ library's would bring its whole
  // runtime into the program, to be loaded at every start and kept resident.
  sem_t livres;           // buffers the scan may fill: NUM_BUFFERS - 1 at first
  sem_t cheios;           // buffers handed over that the thread has not taken yet
  std::atomic<int> erro;  // the errno of the first write that failed
  std::FILE* f;
  int atual;        // the buffer the scan fills
  bool rodando;     // the thread is writing this report
  bool sem_thread;  // this report goes without one: none could be had
  pthread_t thread;
  cpu_set_t cpus_do_programa;  // where the scan could run before the thread began
  cpu_set_t cpus_do_escritor;  // every one of them but the scan's
  bool varredura_fixada;
  alignas(4096) unsigned char pilha[TAM_PILHA];
};

// One report at a time. At namespace scope, not in a function: a static
// local of a type with an atomic member is made under a guard, and the guard
// brings the C++ runtime library into the program.
escritor o_escritor;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

int proximo(int i) {
  return i + 1 == NUM_BUFFERS ? 0 : i + 1;
}

void espera(sem_t* s) {
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

// Write `tam` bytes unless a write has failed; keep the first failure's reason.
void escreve(escritor& e, const char* dados, std::size_t tam) {
  if (e.erro.load(std::memory_order_relaxed) == 0 && std::fwrite(dados, 1, tam, e.f) != tam) {
    e.erro.store(errno, std::memory_order_relaxed);
  }
}

// The thread: writes each buffer handed over, in order, until the end.
void* escreve_buffers(void* arg) {
  escritor& e = *static_cast<escritor*>(arg);
  if (e.varredura_fixada) sched_setaffinity(0, sizeof e.cpus_do_escritor, &e.cpus_do_escritor);
  for (int i = 0;; i = proximo(i)) {
    espera(&e.cheios);
    if (e.tam[i] == FIM_DO_RELATORIO) return nullptr;
    escreve(e, e.dados[i], e.tam[i]);
    sem_post(&e.livres);
  }
}

// The scan keeps the processor it is on, and the thread gets every other
// one the program may use: left to itself, the scheduler wakes the waiting
// scan on the writer's processor, and the two then take turns instead of
// running side by side. With a single processor there is nothing to
// overlap, and no thread. Returns whether a thread is worth starting.
bool separa_processadores(escritor& e) {
  e.varredura_fixada = false;
  if (sched_getaffinity(0, sizeof e.cpus_do_programa, &e.cpus_do_programa) != 0) return true;
  if (CPU_COUNT(&e.cpus_do_programa) < 2) return false;
  const int cpu = sched_getcpu();
  if (cpu < 0 || cpu >= CPU_SETSIZE) return true;
  const auto aqui = static_cast<std::size_t>(cpu);
  if (!CPU_ISSET(aqui, &e.cpus_do_programa)) return true;
  e.cpus_do_escritor = e.cpus_do_programa;
  CPU_CLR(aqui, &e.cpus_do_escritor);
  cpu_set_t so_aqui;
  CPU_ZERO(&so_aqui);
  CPU_SET(aqui, &so_aqui);
  e.varredura_fixada = sched_setaffinity(0, sizeof so_aqui, &so_aqui) == 0;
  return true;
}

void junta_processadores(escritor& e) {
  if (e.varredura_fixada) sched_setaffinity(0, sizeof e.cpus_do_programa, &e.cpus_do_programa);
  e.varredura_fixada = false;
}

bool inicia_thread(escritor& e) {
  if (!separa_processadores(e)) return false;
  pthread_attr_t a;
  bool ok = pthread_attr_init(&a) == 0;
  if (ok) {
    ok = pthread_attr_setstack(&a, e.pilha, sizeof e.pilha) == 0 &&
         pthread_create(&e.thread, &a, escreve_buffers, &e) == 0;
    pthread_attr_destroy(&a);
  }
  if (!ok) junta_processadores(e);
  return ok;
}

// Give buffer `atual`, holding `tam` bytes (or the end), to the thread, and
// go on with the next one once the thread has written what it held.
void entrega(escritor& e, std::size_t tam) {
  e.tam[e.atual] = tam;
  sem_post(&e.cheios);
  if (tam == FIM_DO_RELATORIO) return;
  e.atual = proximo(e.atual);
  espera(&e.livres);
}

}  // namespace

void abre_saida(saida_relatorio* s, std::FILE* f) {
  escritor& e = o_escritor;
  e.f = f;
  e.erro.store(0, std::memory_order_relaxed);
  e.sem_thread = false;
  e.rodando = false;
  e.atual = 0;
  sem_init(&e.livres, 0, NUM_BUFFERS - 1);
  sem_init(&e.cheios, 0, 0);
  s->f = f;
  s->dados = e.dados[e.atual];
  s->usado = 0;
  s->erro = 0;
}

void despeja(saida_relatorio* s) {
  escritor& e = o_escritor;
  if (s->f != nullptr && s->erro == 0) {
    if (!e.rodando && !e.sem_thread) {
      e.rodando = inicia_thread(e);
      e.sem_thread = !e.rodando;
    }
    if (e.rodando) {
      entrega(e, s->usado);
      s->dados = e.dados[e.atual];
    } else {
      escreve(e, s->dados, s->usado);  // no thread to be had: written here
    }
    s->erro = e.erro.load(std::memory_order_relaxed);
  }
  s->usado = 0;
}

void fecha_saida(saida_relatorio* s) {
  escritor& e = o_escritor;
  if (e.rodando) {
    if (s->usado > 0) entrega(e, s->usado);
    entrega(e, FIM_DO_RELATORIO);
    pthread_join(e.thread, nullptr);
    e.rodando = false;
    junta_processadores(e);
  } else if (s->f != nullptr && s->usado > 0) {
    escreve(e, s->dados, s->usado);
  }
  sem_destroy(&e.livres);
  sem_destroy(&e.cheios);
  s->dados = e.dados[e.atual];
  s->usado = 0;
  s->erro = e.erro.load(std::memory_order_relaxed);
}

// The report's buffers, and the two parties that take turns making and
// writing them: the caller and a thread of its own.
#include "report_writer.hpp"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "helper_thread.hpp"

namespace {

// The caller and the thread: each makes a buffer, hands the making on,
// writes that buffer when the other has written its own, hands the writing
// on, and makes the next. Two are enough: a buffer is made in less time
// than it takes to write it.
constexpr int NUM_PARTES = 2;
constexpr int CHAMADOR = 0;
constexpr int THREAD = 1;

struct escritor {
  char dados[NUM_PARTES][TAM_SAIDA];  // each party's own buffer
  // The C library's semaphores: the C++ library's would bring its whole
  // runtime into the program, to be loaded at every start and kept resident.
  sem_t vez_de_fazer[NUM_PARTES];     // the party may make its next buffer
  sem_t vez_de_escrever[NUM_PARTES];  // the party may write the buffer it made
  std::atomic<int> erro;              // the errno of the first write that failed
  bool acabou;  // the last buffer has been made: changed and read by the party making
  std::FILE* f;
  int fd;  // f's descriptor, or -1: the stream's buffer is empty while the report goes out
  enche_saida enche;
  void* contexto;
};

// One report at a time. At namespace scope, not in a function: a static
// local of a type with an atomic member is made under a guard, and the guard
// brings the C++ runtime library into the program.
escritor o_escritor;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// How many times a party waiting for its turn looks whether the turn has
// come before it sleeps: about as long as the other party takes to write a
// buffer. Each buffer's writing waits for the turn to pass, and a sleeping
// thread takes tens of microseconds to wake.
constexpr int VOLTAS_ANTES_DE_DORMIR = 1 << 14;

void pausa() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();  // a waiting loop: less power, and more for a core's other thread
#endif
}

void espera(sem_t* s) {
  for (int volta = 0; volta < VOLTAS_ANTES_DE_DORMIR; ++volta) {
    int valor = 0;
    if (sem_getvalue(s, &valor) == 0 && valor > 0 && sem_trywait(s) == 0) return;
    pausa();
  }
  while (sem_wait(s) != 0 && errno == EINTR) {
  }
}

int falhou(const escritor& e) {
  return e.erro.load(std::memory_order_relaxed);
}

void falha(escritor& e, int erro) {
  e.erro.store(erro, std::memory_order_relaxed);
}

// Write `tam` bytes unless a write has failed; keep the first failure's
// reason. Straight to the stream's descriptor, in one call for the whole
// buffer where the system takes it: through the stream, each buffer would
// go out as two writes, the stream keeping its last partial block for the
// next. A stream with no descriptor is written through.
void escreve(escritor& e, const char* dados, std::size_t tam) {
  if (e.fd < 0) {
    if (tam > 0 && falhou(e) == 0 && std::fwrite(dados, 1, tam, e.f) != tam) falha(e, errno);
    return;
  }
  while (tam > 0 && falhou(e) == 0) {
    const ssize_t escritos = write(e.fd, dados, tam);
    if (escritos > 0) {
      dados += escritos;
      tam -= static_cast<std::size_t>(escritos);
    } else if (escritos == 0) {
      falha(e, EIO);  // a write that takes nothing, and says no reason
    } else if (errno != EINTR) {
      falha(e, errno);
    }
  }
}

// In party `i`'s turn to make: its next buffer, into `*tam`, and the turn
// handed on. False, the turn handed on, when nothing is left to make.
bool faz_na_vez(escritor& e, int i, std::size_t* tam) {
  espera(&e.vez_de_fazer[i]);
  const bool resta = !e.acabou && falhou(e) == 0;
  if (resta) *tam = e.enche(e.contexto, e.dados[i], &e.acabou);
  sem_post(&e.vez_de_fazer[1 - i]);
  return resta;
}

// In party `i`'s turn to write: the `tam` bytes of its buffer, and the
// turn handed on.
void escreve_na_vez(escritor& e, int i, std::size_t tam) {
  espera(&e.vez_de_escrever[i]);
  escreve(e, e.dados[i], tam);
  sem_post(&e.vez_de_escrever[1 - i]);
}

void reveza_com_o_chamador(void* arg) {
  escritor& e = *static_cast<escritor*>(arg);
  std::size_t tam = 0;
  while (faz_na_vez(e, THREAD, &tam)) escreve_na_vez(e, THREAD, tam);
}

// The rest of the report after its first buffer, holding `tam` bytes: the
// caller writes that buffer while the thread makes the next, and from then
// on the two take turns.
void reveza_com_a_thread(escritor& e, std::size_t tam) {
  sem_init(&e.vez_de_fazer[CHAMADOR], 0, 0);
  sem_init(&e.vez_de_fazer[THREAD], 0, 1);
  sem_init(&e.vez_de_escrever[CHAMADOR], 0, 1);
  sem_init(&e.vez_de_escrever[THREAD], 0, 0);
  if (inicia_ajudante(reveza_com_o_chamador, &e)) {
    escreve_na_vez(e, CHAMADOR, tam);
    while (faz_na_vez(e, CHAMADOR, &tam)) escreve_na_vez(e, CHAMADOR, tam);
    espera_ajudante();
  } else {
    escreve(e, e.dados[CHAMADOR], tam);  // no thread to be had: all made and written here
    while (!e.acabou && falhou(e) == 0) {
      tam = e.enche(e.contexto, e.dados[CHAMADOR], &e.acabou);
      escreve(e, e.dados[CHAMADOR], tam);
    }
  }
  for (int i = 0; i < NUM_PARTES; ++i) {
    sem_destroy(&e.vez_de_fazer[i]);
    sem_destroy(&e.vez_de_escrever[i]);
  }
}

}  // namespace

int escreve_relatorio(std::FILE* f, enche_saida enche, void* contexto) {
  escritor& e = o_escritor;
  e.f = f;
  e.fd = fileno(f);
  e.enche = enche;
  e.contexto = contexto;
  e.erro.store(0, std::memory_order_relaxed);
  if (std::fflush(f) != 0) falha(e, errno);  // what went before goes out first
  e.acabou = false;
  const std::size_t tam = enche(contexto, e.dados[CHAMADOR], &e.acabou);
  if (e.acabou) {
    escreve(e, e.dados[CHAMADOR], tam);
  } else {
    reveza_com_a_thread(e, tam);
  }
  return falhou(e);
}

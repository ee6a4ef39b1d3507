// The output's buffers, and the two parties that take turns making and
// writing them: the caller and the helper thread.
#include "report_writer.hpp"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "spin_wait.hpp"
#include "text_turns.hpp"

namespace {

// The caller and the thread: each makes a buffer, hands the making on,
// writes that buffer when the other has written its own, hands the writing
// on, and makes the next. Two are enough: a buffer is made in less time
// than it takes to write it.
constexpr int NUM_PARTES = 2;
constexpr int CHAMADOR = 0;
constexpr int THREAD = 1;

// Every write but an output's last ends where the file's offset is a
// multiple of this: the kernel takes a write that begins and ends on such a
// boundary into the page cache in fewer, larger pieces. What a buffer holds
// past its last boundary is carried into the next buffer, before the bytes
// made there.
constexpr std::size_t FRONTEIRA = std::size_t{64} * 1024;

struct escritor {
  // Each party's own buffer: room for the bytes carried into it, then the
  // TAM_SAIDA bytes it makes.
  char dados[NUM_PARTES][FRONTEIRA + TAM_SAIDA];
  std::size_t levados[NUM_PARTES];  // bytes carried into each party's buffer, before those it made
  // Where two parties take turns, the bytes past the last boundary of the
  // buffer being written, which the other party takes into its own while
  // that write goes on (a copy of up to 64 KiB between two writes held the
  // second back by microseconds): for party i, those it is to take; posted
  // in `pode_levar[i]` once they are known, and `livre[i]` posted once
  // party i's bytes were taken, so that it may make into its buffer again.
  struct resto_de_buffer {
    const char* de;
    std::size_t tam;
  };
  resto_de_buffer a_levar[NUM_PARTES];
  sem_t pode_levar[NUM_PARTES];
  sem_t livre[NUM_PARTES];
  std::uint64_t posicao;  // the file's offset where the next write begins
  // The C library's semaphores: the C++ library's would bring its whole
  // runtime into the program, to be loaded at every start and kept resident.
  sem_t vez_de_fazer[NUM_PARTES];     // the party may make its next buffer
  sem_t vez_de_escrever[NUM_PARTES];  // the party may write the buffer it made
  std::atomic<int> erro;              // the errno of the first write that failed
  // Before this process's turn to write, a party may wait for it: set
  // while one does, and `a_vez_veio` posted once what was kept is written
  // (or the turn cannot come). The other party, with nothing to do until
  // then, sleeps till that post instead of till its own turn, and then
  // looks for its turn awake while the first writes its buffer: a wake
  // takes longer than a look, and its own post would come when the
  // writing is already at it. Cleared after the post, which stays: a
  // party that saw it set finds the post, and the waits after the turn
  // look once before they sleep.
  std::atomic<bool> esperando_a_vez;
  sem_t a_vez_veio;
  // The next output is to be told its turn is near, once the first
  // buffer after what was kept is out: by the party that wrote it, after
  // it has handed the writing on, as telling takes a wake's time.
  std::atomic<bool> avisar;
  bool acabou;  // the last buffer has been made: changed and read by the party making
  // Before the turn, what is made is kept in the reserve only where it is
  // one buffer or less: a longer output's buffers wait for the turn where
  // they are, each in the cache of the party that made it, and go out
  // from there, not from the reserve's copy.
  bool guarda;
  std::FILE* f;
  plano_de_threads plano;
  int fd;  // f's descriptor, or -1: the stream's buffer is empty while the output goes out
  enche_saida enche;
  void* contexto;
};

// One output at a time. At namespace scope, not in a function: a static
// local of a type with an atomic member is made under a guard, and the guard
// brings the C++ runtime library into the program.
constinit escritor o_escritor{};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// How many times a party waiting for its turn looks whether the turn has
// come before it sleeps: about as long as the other party takes to write a
// buffer. Each buffer's writing waits for the turn to pass, and a sleeping
// thread takes tens of microseconds to wake.
constexpr int VOLTAS_ANTES_DE_DORMIR = 1 << 14;

// Wait for `s`, party's turn to make or to write.
void espera_a_vez(escritor& e, sem_t* s) {
  if (olha_o_semaforo(s, VOLTAS_ANTES_DE_DORMIR)) return;
  if (e.esperando_a_vez.load(std::memory_order_acquire)) {
    espera_o_semaforo(&e.a_vez_veio);
    sem_post(&e.a_vez_veio);  // it stays posted
    if (olha_o_semaforo(s, VOLTAS_ANTES_DE_DORMIR)) return;
  }
  espera_o_semaforo(s);
}

int erro_ja_visto(const escritor& e) {
  return e.erro.load(std::memory_order_relaxed);
}

void guarda_erro(escritor& e, int erro) {
  e.erro.store(erro, std::memory_order_relaxed);
}

// Write `tam` bytes unless a write has failed; keep the first failure's
// reason. Straight to the stream's descriptor, in one call for the whole
// buffer where the system takes it: through the stream, each buffer would
// go out as two writes, the stream keeping its last partial block for the
// next. A stream with no descriptor is written through.
void escreve_de_fato(escritor& e, const char* dados, std::size_t tam) {
  if (e.fd < 0) {
    if (tam > 0 && erro_ja_visto(e) == 0 && std::fwrite(dados, 1, tam, e.f) != tam)
      guarda_erro(e, errno);
    return;
  }
  while (tam > 0 && erro_ja_visto(e) == 0) {
    const ssize_t escritos = write(e.fd, dados, tam);
    if (escritos > 0) {
      dados += escritos;
      tam -= static_cast<std::size_t>(escritos);
    } else if (escritos == 0) {
      guarda_erro(e, EIO);  // a write that takes nothing, and says no reason
    } else if (errno != EINTR) {
      guarda_erro(e, errno);
    }
  }
}

// A process that makes one of several texts writes only in its turn, and
// keeps its outputs of a buffer or less made before the turn comes in a
// reserve of this size, so that texts are made while the one before is
// written: it is written in one piece when the turn comes; past it, the
// making waits for the turn. Small: an index, or a short report, made
// whole; a longer output's first buffers wait where they were made, its
// rest is made in the turn, each buffer written from the cache that holds
// it. Every page of a reserve is memory its process touches anew, and a
// whole report kept there goes out from memory no cache holds any longer:
// both cost more than making it in the turn.
constexpr std::size_t TAM_RESERVA = std::size_t{1} * 1024 * 1024;

// The turn of this process's writing: the text whose turn it waits for
// (-1 once taken, or where there is none to wait for), the next text, to
// be told that its turn is near (-1: not to be told, or told), what goes
// out before the output, and the bytes kept meanwhile.
struct vez_do_processo {
  int texto = -1;
  int aviso = -1;
  const char* const* antes = nullptr;
  int num = 0;
  std::size_t guardados = 0;
};

vez_do_processo a_vez;      // NOLINT: set by the process that makes a text, for each text
char reserva[TAM_RESERVA];  // NOLINT: touched only by such a process

// Wait for the turn, if this process has one still to wait for.
void espera_a_vez_do_processo() {
  if (a_vez.texto < 0) return;
  espera_a_vez_do_texto(a_vez.texto, true);
  a_vez.texto = -1;
}

// Tell the next output, once, that its turn is near.
void avisa_a_proxima() {
  if (a_vez.aviso < 0) return;
  avisa_que_esta_perto(a_vez.aviso);
  a_vez.aviso = -1;
}

// Keep `tam` bytes for the turn, what goes before the output first. False
// where the reserve cannot take them.
bool guarda_para_a_vez(const char* dados, std::size_t tam) {
  if (a_vez.guardados == 0) {
    for (int k = 0; k < a_vez.num; ++k) {
      const std::size_t n = std::strlen(a_vez.antes[k]);
      std::memcpy(reserva + a_vez.guardados, a_vez.antes[k], n);
      a_vez.guardados += n;
    }
    a_vez.num = 0;
  }
  if (tam > TAM_RESERVA - a_vez.guardados) return false;
  if (tam > 0) std::memcpy(reserva + a_vez.guardados, dados, tam);
  a_vez.guardados += tam;
  return true;
}

// Where in the file the next write to `fd` begins; 0 where it has no
// offset (a pipe, a terminal, no descriptor): there any write ends as well.
std::uint64_t deslocamento_de(int fd) {
  if (fd < 0) return 0;
  // Opened for appending, every write goes to the file's end, wherever
  // the offset stands.
  const int modo = fcntl(fd, F_GETFL);
  struct stat st = {};
  if (modo >= 0 && (modo & O_APPEND) != 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    return static_cast<std::uint64_t>(st.st_size);
  const off_t onde = lseek(fd, 0, SEEK_CUR);
  return onde < 0 ? 0 : static_cast<std::uint64_t>(onde);
}

// Wait for the turn, if this process has one to wait for, and write what
// was kept for it; the file's offset is known from then on. `resta_a_fazer`:
// the output goes on past the reserve, to be made in the turn, and the next
// output is to be told that its turn is near (one kept whole goes out at
// once). A party asleep meanwhile is woken once what was kept is out.
void toma_a_vez(escritor& e, bool resta_a_fazer) {
  if (a_vez.texto < 0) return;
  guarda_para_a_vez(nullptr, 0);  // at least what goes before the output
  e.esperando_a_vez.store(true, std::memory_order_release);
  espera_a_vez_do_processo();
  // An output kept whole goes out in one write: the next is near already.
  if (!resta_a_fazer) avisa_a_proxima();
  escreve_de_fato(e, reserva, a_vez.guardados);
  sem_post(&e.a_vez_veio);  // after the write: waking a thread takes the waker's time too
  if (resta_a_fazer) e.avisar.store(true, std::memory_order_relaxed);
  e.posicao = deslocamento_de(e.fd);
  e.esperando_a_vez.store(false, std::memory_order_release);
  a_vez.guardados = 0;
}

// Tell the next output its turn is near, where that waits to be done.
void avisa_se_pedido(escritor& e) {
  if (e.avisar.exchange(false, std::memory_order_relaxed)) avisa_a_proxima();
}

// Write `tam` bytes as escreve_de_fato does; before this process's turn,
// into the reserve while it takes them.
void escreve_no_descritor(escritor& e, const char* dados, std::size_t tam) {
  if (a_vez.texto >= 0) {
    if (e.guarda && guarda_para_a_vez(dados, tam)) return;
    toma_a_vez(e, true);
  }
  escreve_de_fato(e, dados, tam);
}

// Where party `i`'s buffer takes the bytes it makes.
char* inicio_dos_feitos(escritor& e, int i) {
  return e.dados[i] + FRONTEIRA;
}

// What party `i` made: `tam` bytes, and whether the output ends with them.
struct buffer_feito {
  std::size_t tam;
  bool ultimo;
};

// Make the room for the bytes carried into each buffer resident before
// this process's turn: the making touches only the bytes it makes, and the
// first bytes carried, at the turn, would make those pages then (20 µs in
// a text's turn, where the helpers' preparing ended as the output began).
void prepara_o_que_se_leva(escritor& e) {
  for (auto& dados : e.dados) std::memset(dados, 0, FRONTEIRA);
}

// Party `i`'s next buffer, made.
buffer_feito enche_buffer(escritor& e, int i) {
  const std::size_t tam = e.enche(e.contexto, inicio_dos_feitos(e, i), &e.acabou);
  return {tam, e.acabou};
}

// Party `i`'s buffer, the bytes carried in and the `f.tam` made: where
// they begin, how many, and how many of them go out now, up to the last
// boundary in the file, or to their end if they end the output.
struct divisao {
  const char* inicio;
  std::size_t tam;
  std::size_t agora;
};
divisao divide_na_fronteira(escritor& e, int i, buffer_feito f) {
  const char* inicio = inicio_dos_feitos(e, i) - e.levados[i];
  const std::size_t tam = e.levados[i] + f.tam;
  const std::uint64_t fim = e.posicao + tam;
  const std::uint64_t ate = f.ultimo ? fim : fim - fim % FRONTEIRA;
  const std::size_t agora = ate > e.posicao ? static_cast<std::size_t>(ate - e.posicao) : 0;
  return {inicio, tam, agora};
}

// Write what party `i`'s buffer holds up to its boundary.
void escreve_a_divisao(escritor& e, const divisao& d) {
  escreve_no_descritor(e, d.inicio, d.agora);
  e.posicao += d.agora;
}

// The lone party's buffer written up to its boundary, the rest (under
// FRONTEIRA bytes) moved to its front, before the next bytes it makes:
// after the write, since it is the same buffer.
void escreve_ate_a_fronteira(escritor& e, buffer_feito f) {
  const divisao d = divide_na_fronteira(e, CHAMADOR, f);
  escreve_a_divisao(e, d);
  const std::size_t resto = d.tam - d.agora;
  std::memmove(inicio_dos_feitos(e, CHAMADOR) - resto, d.inicio + d.agora, resto);
  e.levados[CHAMADOR] = resto;
}

// Party `i` takes into the room before its bytes what the other party's
// last buffer held past its boundary, and lets the other make again.
void leva_o_resto(escritor& e, int i) {
  espera_a_vez(e, &e.pode_levar[i]);
  const escritor::resto_de_buffer r = e.a_levar[i];
  if (r.tam > 0) std::memcpy(inicio_dos_feitos(e, i) - r.tam, r.de, r.tam);
  e.levados[i] = r.tam;
  sem_post(&e.livre[1 - i]);
}

// In party `i`'s turn to make: its next buffer, into `*f`, and the turn
// handed on. False, the turn handed on, when nothing is left to make.
bool enche_na_vez(escritor& e, int i, buffer_feito* f) {
  espera_a_vez(e, &e.vez_de_fazer[i]);
  const bool resta = !e.acabou && erro_ja_visto(e) == 0;
  if (resta) {
    espera_a_vez(e, &e.livre[i]);  // what its last buffer left past its boundary is taken
    *f = enche_buffer(e, i);
  }
  sem_post(&e.vez_de_fazer[1 - i]);
  return resta;
}

// In party `i`'s turn to write: what the other's last buffer left taken in
// front of what it made, then, in its turn, all of it up to the boundary,
// the rest told to the other party first, to take while this write goes
// on, and the turn handed on.
void escreve_na_vez(escritor& e, int i, buffer_feito f) {
  leva_o_resto(e, i);
  espera_a_vez(e, &e.vez_de_escrever[i]);
  const divisao d = divide_na_fronteira(e, i, f);
  e.a_levar[1 - i] = {d.inicio + d.agora, d.tam - d.agora};
  sem_post(&e.pode_levar[1 - i]);
  escreve_a_divisao(e, d);
  sem_post(&e.vez_de_escrever[1 - i]);
  avisa_se_pedido(e);
}

void reveza_com_o_chamador(void* arg) {
  escritor& e = *static_cast<escritor*>(arg);
  buffer_feito f{};
  while (enche_na_vez(e, THREAD, &f)) escreve_na_vez(e, THREAD, f);
}

// The rest of the output after its first buffer, `f`: the caller writes
// that buffer while the thread makes the next, and from then on the two
// take turns.
void reveza_com_a_thread(escritor& e, buffer_feito f) {
  sem_init(&e.vez_de_fazer[CHAMADOR], 0, 0);
  sem_init(&e.vez_de_fazer[THREAD], 0, 1);
  sem_init(&e.vez_de_escrever[CHAMADOR], 0, 1);
  sem_init(&e.vez_de_escrever[THREAD], 0, 0);
  // The caller's first buffer, made, carries nothing in: taking that
  // nothing frees the thread's buffer for its first making.
  e.a_levar[CHAMADOR] = {nullptr, 0};
  sem_init(&e.pode_levar[CHAMADOR], 0, 1);
  sem_init(&e.pode_levar[THREAD], 0, 0);
  sem_init(&e.livre[CHAMADOR], 0, 0);
  sem_init(&e.livre[THREAD], 0, 0);
  if (entrega_ao_ajudante(e.plano, reveza_com_o_chamador, &e)) {
    escreve_na_vez(e, CHAMADOR, f);
    while (enche_na_vez(e, CHAMADOR, &f)) escreve_na_vez(e, CHAMADOR, f);
    // The thread ends once it has written its last buffer, if it has one left.
    espera_o_ajudante_olhando(e.plano, VOLTAS_ANTES_DE_DORMIR);
  } else {  // no thread to be had: all made and written here, in one buffer
    escreve_ate_a_fronteira(e, f);
    avisa_se_pedido(e);
    while (!e.acabou && erro_ja_visto(e) == 0)
      escreve_ate_a_fronteira(e, enche_buffer(e, CHAMADOR));
  }
  for (int i = 0; i < NUM_PARTES; ++i) {
    sem_destroy(&e.vez_de_fazer[i]);
    sem_destroy(&e.vez_de_escrever[i]);
    sem_destroy(&e.pode_levar[i]);
    sem_destroy(&e.livre[i]);
  }
}

}  // namespace

resultado escreve_saida(std::FILE* f, enche_saida enche, void* contexto,
                        const plano_de_threads& plano) {
  escritor& e = o_escritor;
  e.f = f;
  e.plano = plano;
  e.fd = fileno(f);
  e.enche = enche;
  e.contexto = contexto;
  usa_a_memoria_preparada();
  e.erro.store(0, std::memory_order_relaxed);
  e.esperando_a_vez.store(false, std::memory_order_relaxed);
  sem_init(&e.a_vez_veio, 0, 0);
  e.avisar.store(false, std::memory_order_relaxed);
  if (std::fflush(f) != 0) guarda_erro(e, errno);  // what went before goes out first
  e.acabou = false;
  e.levados[CHAMADOR] = e.levados[THREAD] = 0;
  // Before this process's turn the offset is the earlier texts', still
  // moving (and asking for it waits for their write): it is taken at the turn.
  e.posicao = a_vez.texto >= 0 ? 0 : deslocamento_de(e.fd);
  const buffer_feito primeiro = enche_buffer(e, CHAMADOR);
  e.guarda = primeiro.ultimo;
  if (primeiro.ultimo) {
    escreve_ate_a_fronteira(e, primeiro);
  } else {
    if (a_vez.texto >= 0) prepara_o_que_se_leva(e);
    reveza_com_a_thread(e, primeiro);
  }
  toma_a_vez(e, false);  // an output kept for its turn goes out before this returns
  avisa_se_pedido(e);
  sem_destroy(&e.a_vez_veio);
  const int erro = erro_ja_visto(e);
  return erro == 0 ? FEITO : resultado{ERRO_DE_ESCRITA, erro};
}

memoria_a_preparar buffers_da_saida() {
  return {&o_escritor.dados[0][0], sizeof o_escritor.dados};
}

void espera_a_vez_de_escrever(int texto, bool avisa, const char* const* antes, int num) {
  a_vez = {texto, avisa ? texto + 1 : -1, antes, num};
}

void espera_a_vez_da_saida() {
  espera_a_vez_do_processo();
}

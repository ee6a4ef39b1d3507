// The processes that make many texts, and the turns of their writing.
#include "text_workers.hpp"

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "command_line.hpp"
#include "messages.hpp"
#include "report_writer.hpp"

namespace {

// A text's process: its id, and the end of the next text's turn it gives
// through, which the run keeps too: for a process that ends without giving
// it (killed), the run gives it in its place, in its order.
struct processo {
  pid_t pid;
  int proxima_vez;  // -1 once closed, or for the last text
};

// The processes alive, text k's at k % juntos: at most MAX_TAREFAS.
processo processos[MAX_TAREFAS];  // NOLINT: the run's table of processes

// What the loop over the texts keeps.
struct lote {
  int num;
  int juntos;
  faz_um_texto faz;
  void* contexto;
  sobre_os_textos sobre;
  int primeiro_vivo;   // the first text whose process has not been waited for
  int proximo;         // the next text to start
  int vez_do_proximo;  // the end the next text's turn comes through, for its process
  bool avisa;          // each text tells the next when its turn is near: a processor is free for
                       // the next to wait on, besides the two of the text writing
};

processo& de(const lote& l, int k) {
  return processos[k % l.juntos];
}

// The pieces of a text's heading, at most this many.
constexpr int MAX_PEDACOS = 8;

// In text k's new process: keep only its own turn (`vez`) and the next
// text's (`proxima`); wait for the turn before the first write; make the
// text; then give the next text its turn, unless the output was lost, and
// end with the text's status.
[[noreturn]] void no_processo_do_texto(const lote& l, int k, int vez, int proxima, pid_t pai) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // no process outlives the run
  if (getppid() != pai) _exit(1);
  // The text's messages are kept and said once its output is out, before
  // the next text's turn: on standard error too the texts come in their
  // order, however many are made at once.
  guarda_as_mensagens();
  for (int j = l.primeiro_vivo; j < k; ++j) {
    if (de(l, j).proxima_vez >= 0) close(de(l, j).proxima_vez);
  }
  const char* pedacos[MAX_PEDACOS];
  const int n = l.sobre.antes(k, pedacos, l.contexto);
  espera_a_vez_de_escrever(vez, l.avisa ? proxima : -1, pedacos, n);
  const int status = l.faz(k, l.contexto);
  // Where the output was lost the turn was this text's, and the run ends
  // with its message; where the turn never comes, neither do the messages,
  // nor the next text's turn.
  if (status == SAIDA_PERDIDA) {
    diz_as_guardadas();
    _exit(SAIDA_PERDIDA);
  }
  if (!espera_a_vez_da_saida()) _exit(SAIDA_PERDIDA);
  diz_as_guardadas();
  if (!passa_a_vez(proxima)) _exit(SAIDA_PERDIDA);
  _exit(status);
}

// Start text k's process, with the next text's turn made for it. Returns
// false, with errno, where none can be made.
bool inicia(lote& l, int k) {
  int proxima[2] = {-1, -1};  // a pair of sockets: a turn given to no one raises no SIGPIPE
  if (k + 1 < l.num && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, proxima) != 0)
    return false;
  const pid_t pai = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const int erro = errno;
    if (proxima[0] >= 0) close(proxima[0]);
    if (proxima[1] >= 0) close(proxima[1]);
    errno = erro;
    return false;
  }
  if (pid == 0) {
    if (proxima[0] >= 0) close(proxima[0]);
    no_processo_do_texto(l, k, l.vez_do_proximo, proxima[1], pai);
  }
  close(l.vez_do_proximo);
  l.vez_do_proximo = proxima[0];
  de(l, k) = {pid, proxima[1]};
  return true;
}

// Wait for one of the texts' processes to end: its text, and its wait
// status in `*estado`.
int espera_um(const lote& l, int* estado) {
  for (;;) {
    const pid_t pid = waitpid(-1, estado, 0);
    if (pid < 0 && errno == EINTR) continue;
    for (int j = l.primeiro_vivo; j < l.proximo; ++j) {
      if (de(l, j).pid == pid) return j;
    }
    if (pid < 0) return -1;
  }
}

// Stop every process still running, and wait for them.
void para_todos(lote& l) {
  for (int j = l.primeiro_vivo; j < l.proximo; ++j) {
    if (de(l, j).pid > 0) kill(de(l, j).pid, SIGKILL);
  }
  for (int j = l.primeiro_vivo; j < l.proximo; ++j) {
    if (de(l, j).proxima_vez >= 0) close(de(l, j).proxima_vez);
    if (de(l, j).pid > 0) waitpid(de(l, j).pid, nullptr, 0);
  }
}

// Whether the next text may start now, with the texts before it still
// going: fewer than may be made at once, or than may go beside a long one.
bool cabe_o_proximo(const lote& l) {
  const int indo = l.proximo - l.primeiro_vivo;
  if (indo >= l.juntos) return false;
  return indo < JUNTOS_COM_UM_LONGO || l.sobre.longo == nullptr ||
         !l.sobre.longo(l.proximo, l.contexto);
}

// Start as many texts as may be made at once. Where no process can be
// made and none is running, the text is told of and passed over, its
// turn given on, its status 1 into `*status`.
void inicia_os_que_cabem(lote& l, int* status) {
  while (l.proximo < l.num && cabe_o_proximo(l)) {
    if (inicia(l, l.proximo)) {
      ++l.proximo;
    } else if (l.proximo == l.primeiro_vivo) {
      diz_erro_de_processo(errno);
      *status = 1;
      ++l.primeiro_vivo;
      ++l.proximo;
    } else {
      return;  // one ends first
    }
  }
}

// Text k's process ended with the wait status `estado`: its status into
// `*status`; where it was killed, the next text's turn is kept, to be
// given in its place once every text before it has ended
// (deixa_o_primeiro). Returns false where the run must end: its output
// was lost (or its reader went away, which then ends this process too),
// and every other process has been stopped.
bool termina_o_texto(lote& l, int k, int estado, int* status) {
  processo& p = de(l, k);
  p.pid = -1;
  const bool por_sigpipe = WIFSIGNALED(estado) && WTERMSIG(estado) == SIGPIPE;
  if (por_sigpipe || (WIFEXITED(estado) && WEXITSTATUS(estado) == SAIDA_PERDIDA)) {
    para_todos(l);
    if (por_sigpipe) {
      std::signal(SIGPIPE, SIG_DFL);
      std::raise(SIGPIPE);  // as the text's process ended, so does the run
    }
    return false;
  }
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) *status = 1;
  if (p.proxima_vez >= 0 && !WIFSIGNALED(estado)) {
    close(p.proxima_vez);  // given, or the turn never came
    p.proxima_vez = -1;
  }
  return true;
}

// The first text not yet passed over has ended, and so has every text
// before it: its turn has come. Where it was killed before it gave the
// next text its turn, the run gives it now, not when it died: the next
// text's output would then go out beside that of a text before it still
// being written.
void deixa_o_primeiro(lote& l) {
  processo& p = de(l, l.primeiro_vivo);
  if (p.proxima_vez >= 0) {
    da_a_vez(p.proxima_vez);
    p.proxima_vez = -1;
  }
  ++l.primeiro_vivo;
}

}  // namespace

int processadores_do_programa() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return std::max(1, CPU_COUNT(&cpus));
}

int faz_os_textos(int num, int juntos, faz_um_texto faz, void* contexto,
                  const sobre_os_textos& sobre) {
  lote l = {num, std::clamp(juntos, 1, MAX_TAREFAS), faz, contexto, sobre, 0, 0,
            -1,  processadores_do_programa() >= 3};
  int primeira[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, primeira) != 0) {
    diz_erro_de_processo(errno);
    return 1;
  }
  da_a_vez(primeira[1]);  // the first text's turn is now
  l.vez_do_proximo = primeira[0];
  int status = 0;
  // The texts end in their order, each after its turn; a text whose
  // process cannot be made is passed over only when none runs.
  while (l.primeiro_vivo < l.num) {
    inicia_os_que_cabem(l, &status);
    if (l.primeiro_vivo == l.proximo) continue;
    int estado = 0;
    const int k = espera_um(l, &estado);
    if (k < 0) break;
    if (!termina_o_texto(l, k, estado, &status)) return 1;
    while (l.primeiro_vivo < l.proximo && de(l, l.primeiro_vivo).pid < 0) deixa_o_primeiro(l);
  }
  if (l.vez_do_proximo >= 0) close(l.vez_do_proximo);
  return status;
}

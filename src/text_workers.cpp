// The processes that make many texts, and the turns of their writing.
#include "text_workers.hpp"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include "command_line.hpp"
#include "messages.hpp"
#include "report_writer.hpp"
#include "text_turns.hpp"

namespace {

// What the run of the texts keeps. The process at place w makes texts w,
// w + juntos, w + 2 * juntos, ...
struct lote {
  int num;
  int juntos;
  faz_um_texto faz;
  void* contexto;
  sobre_os_textos sobre;
  bool todos_longos;  // every text is long: none is asked again
  bool avisa;         // each text tells the next when its turn is near: a processor is free for the
                      // next to wait on, besides the two of the text writing
};

// The process at a place: its id (-1: none), and the first text it was given.
struct processo {
  pid_t pid;
  int primeiro;
};

processo processos[MAX_TAREFAS];  // NOLINT: the run's table of processes

// The pieces of a text's heading, at most this many.
constexpr int MAX_PEDACOS = 8;

// Make text k in this process: a long one once few enough texts before it
// are going; its messages kept, and its first write waiting, for its turn;
// the turn then given to the next text. Returns the text's status; where
// its output was lost (the turn was its own), ends the process with its
// message, and the run ends.
int faz_no_processo(const lote& l, int k) {
  const int vez_de_comecar = k - (JUNTOS_COM_UM_LONGO - 1);
  if (vez_de_comecar > 0 &&
      (l.todos_longos || (l.sobre.longo != nullptr && l.sobre.longo(k, l.contexto)))) {
    espera_a_vez_do_texto(vez_de_comecar, false);
  }
  // The text's messages are said once its output is out, before the next
  // text's turn: on standard error too the texts come in their order,
  // however many are made at once.
  guarda_as_mensagens();
  const char* pedacos[MAX_PEDACOS];
  const int n = l.sobre.antes(k, pedacos, l.contexto);
  espera_a_vez_de_escrever(k, l.avisa, pedacos, n);
  const int status = l.faz(k, l.contexto);
  if (status == SAIDA_PERDIDA) {
    diz_as_guardadas();
    _exit(SAIDA_PERDIDA);
  }
  espera_a_vez_da_saida();
  diz_as_guardadas();
  passa_a_vez_do_texto(k);
  if (l.sobre.depois != nullptr) l.sobre.depois(k, l.contexto);
  return status;
}

// In the new process at place `primeiro % juntos`: make its texts from
// `primeiro` on, then end with 0, or 1 where one of them gave 1.
[[noreturn]] void no_processo(const lote& l, int primeiro, pid_t pai) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // no process outlives the run
  if (getppid() != pai) _exit(1);
  int status = 0;
  for (int k = primeiro; k < l.num; k += l.juntos) status = std::max(status, faz_no_processo(l, k));
  _exit(status);
}

// Start the process at place w, for its texts from `primeiro` on (none
// where none is left). Where it cannot be made, said, status 1 into
// `*status`, and its texts give no turn: the others go on without them.
void inicia(const lote& l, int w, int primeiro, int* status) {
  processos[w] = {-1, primeiro};
  if (primeiro >= l.num) return;
  const pid_t pai = getpid();
  const pid_t pid = fork();
  if (pid == 0) no_processo(l, primeiro, pai);
  if (pid > 0) {
    processos[w].pid = pid;
    return;
  }
  diz_erro_de_processo(errno);
  *status = 1;
  sem_vez(primeiro, INT_MAX);
}

// The first text at place w from text `desde` on.
int primeiro_do_lugar(const lote& l, int w, int desde) {
  return desde + ((w - desde % l.juntos) + l.juntos) % l.juntos;
}

// Wait for one of the processes to end: its place into `*w`, its wait
// status into `*estado`. False once none is left.
bool espera_um(int* w, int* estado, int juntos) {
  for (;;) {
    bool algum = false;
    for (int k = 0; k < juntos; ++k) algum = algum || processos[k].pid > 0;
    if (!algum) return false;
    const pid_t pid = waitpid(-1, estado, 0);
    if (pid < 0 && errno != EINTR) return false;
    for (int k = 0; k < juntos; ++k) {
      if (pid > 0 && processos[k].pid == pid) {
        *w = k;
        return true;
      }
    }
  }
}

// Stop every process still running, and wait for them.
void para_todos(const lote& l) {
  for (int w = 0; w < l.juntos; ++w) {
    if (processos[w].pid > 0) kill(processos[w].pid, SIGKILL);
  }
  for (int w = 0; w < l.juntos; ++w) {
    if (processos[w].pid > 0) waitpid(processos[w].pid, nullptr, 0);
    processos[w].pid = -1;
  }
}

// The process at place w ended with the wait status `estado`: its status
// into `*status`. Where it was killed, the text it was making gives no
// turn, and a new process makes those it had still to make. Returns false
// where the run must end: its output was lost (or its reader went away,
// which then ends this process too), and every other process has been
// stopped.
bool termina(const lote& l, int w, int estado, int* status) {
  processos[w].pid = -1;
  const bool por_sigpipe = WIFSIGNALED(estado) && WTERMSIG(estado) == SIGPIPE;
  if (por_sigpipe || (WIFEXITED(estado) && WEXITSTATUS(estado) == SAIDA_PERDIDA)) {
    para_todos(l);
    if (por_sigpipe) {
      std::signal(SIGPIPE, SIG_DFL);
      std::raise(SIGPIPE);  // as the text's process ended, so does the run
    }
    return false;
  }
  if (WIFEXITED(estado) && WEXITSTATUS(estado) == 0) return true;
  *status = 1;
  if (!WIFSIGNALED(estado)) return true;
  // Its texts before the turn's are done; the turn cannot pass the one it
  // was making, which no other process makes.
  const int perdido = primeiro_do_lugar(l, w, std::max(processos[w].primeiro, vez_de_agora()));
  if (perdido >= l.num) return true;
  sem_vez(perdido, perdido);
  inicia(l, w, perdido + l.juntos, status);
  return true;
}

// Where every text is long, the processes: as many as may go at once, and
// one more to begin the next text while the one whose turn has gone on
// ends its helpers. A process reused soon finds its buffers still in the
// processors' caches: each of 15 processes reused every fifteenth text,
// the bench's 64 reports of 1 MB texts took a tenth longer.
constexpr int PROCESSOS_PARA_LONGOS = JUNTOS_COM_UM_LONGO + 1;

bool todos_longos(int num, void* contexto, const sobre_os_textos& sobre) {
  if (sobre.longo == nullptr) return false;
  for (int k = 0; k < num; ++k) {
    if (!sobre.longo(k, contexto)) return false;
  }
  return true;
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
  const bool longos = todos_longos(num, contexto, sobre);
  const int para_os_longos = longos ? PROCESSOS_PARA_LONGOS : num;
  const int lugares = std::clamp(std::min({juntos, num, para_os_longos}), 1, MAX_TAREFAS);
  const lote l = {num, lugares, faz, contexto, sobre, longos, processadores_do_programa() >= 3};
  if (!prepara_as_vezes(l.juntos)) {
    diz_erro_de_processo(errno);
    return 1;
  }
  // Ignored by whoever started the run (an ignored signal stays ignored
  // across exec), SIGCHLD would have the processes' ends reaped unseen:
  // their statuses lost, and a killed one's texts never passed over.
  std::signal(SIGCHLD, SIG_DFL);
  int status = 0;
  for (int w = 0; w < l.juntos; ++w) inicia(l, w, w, &status);
  int w = 0;
  int estado = 0;
  bool segue = true;
  while (segue && espera_um(&w, &estado, l.juntos)) segue = termina(l, w, estado, &status);
  esquece_as_vezes();
  return segue ? status : 1;
}

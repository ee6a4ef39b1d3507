// indexador: reports the words of a text ("texto.txt") with their positions,
// indexes the first occurrence of the important words ("palavras.txt"), and
// encodes phrases by those positions. Everything goes to standard output.
// With no arguments it reads those two files; the command line can name
// others, standard input, and phrases of the user's own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "byte_copy.hpp"
#include "command_line.hpp"
#include "helper_thread.hpp"
#include "index_scan.hpp"
#include "json_text.hpp"
#include "line_rules.hpp"
#include "messages.hpp"
#include "places_ahead.hpp"
#include "report_writer.hpp"
#include "text_processing.hpp"
#include "text_workers.hpp"
#include "word_forms.hpp"
#include "word_plot.hpp"
#include "word_tables.hpp"

namespace {

// A print can succeed into the stream's buffer while the write behind it
// fails later, so standard output is checked once more after the last
// print. `erro` is the reason of a write already seen to fail, or 0.
// Returns the exit status: 0, or 1 with a message when output was lost.
// Whether output was lost, once fecha_saida has said so: a text made among
// several then ends the run.
bool saida_perdida = false;  // NOLINT: set once, where the output is lost

// Whether fecha_saida closes standard output: not in a process that makes
// several texts, each checked as it ends; the run's own is closed, and
// checked, once every text is written.
bool fecha_a_saida = true;  // NOLINT: set by such a process, for its texts

int fecha_saida(int erro) {
  if (erro == 0 && std::fflush(stdout) != 0) erro = errno;
  if (erro == 0 && std::ferror(stdout)) erro = EIO;  // a failure whose reason no call gave
  if (fecha_a_saida && std::fclose(stdout) != 0 && erro == 0) erro = errno;
  if (erro == 0) return 0;
  diz_erro_de_escrita(erro);
  saida_perdida = true;
  return 1;
}

// The two inputs, open: null and -1 for a file left to its default name
// that cannot be opened, which then counts as empty.
struct entradas {
  std::FILE* palavras;
  int texto;
};

// Whether a file left to its default name that cannot be opened for the
// reason `erro` counts as missing, and so as empty, with nothing said: it
// is not there, or may not be read. A reason of the system's (too many
// open files, no memory, a failing disk) is an error all the same.
bool conta_como_ausente(int erro) {
  return erro == ENOENT || erro == ENOTDIR || erro == EACCES || erro == EPERM || erro == ELOOP;
}

// A standard output that is closed is taken over by the first file opened,
// which would then be written to or taken for the text itself: /dev/null,
// open for reading, keeps its place, and every write to it fails as a
// write to a closed descriptor does, with EBADF.
void guarda_a_saida_fechada() {
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
    const int fd = open("/dev/null", O_RDONLY);
    if (fd >= 0 && fd != STDOUT_FILENO) close(fd);  // 1 was taken meanwhile: nothing to keep
  }
}

// Open the text into `*fd`: standard input, or its file; -1 for a default
// name that counts as missing. Returns false, said, where it cannot be had.
bool abre_texto(const opcoes& op, int* fd) {
  if (eh_entrada_padrao(op.texto)) {
    *fd = STDIN_FILENO;
  } else if ((*fd = open(op.texto, O_RDONLY | O_CLOEXEC)) < 0 &&
             (op.texto_nomeado || !conta_como_ausente(errno))) {
    diz_erro_ao_abrir(op.texto, errno);
    return false;
  }
  return true;
}

// Whether standard input, `usada` by the run, is closed: said. It would be
// taken over by the first file opened.
bool entrada_padrao_fechada(bool usada) {
  if (!usada || fcntl(STDIN_FILENO, F_GETFD) != -1) return false;
  diz_erro_ao_abrir(ENTRADA_PADRAO, errno);
  return true;
}

// Open the first word file into `e->palavras`: standard input, or its
// file; null for a default name that counts as missing. Returns false,
// said, where it cannot be had.
bool abre_palavras(const opcoes& op, entradas* e) {
  if (eh_entrada_padrao(op.palavras)) {
    e->palavras = stdin;
  } else if ((e->palavras = std::fopen(op.palavras, "r")) == nullptr &&
             (op.palavras_nomeado || !conta_como_ausente(errno))) {
    diz_erro_ao_abrir(op.palavras, errno);
    return false;
  }
  return true;
}

// Open both inputs before anything is written, so that a wrong name costs
// no output. Returns false, each failure said, when a file named on the
// command line cannot be opened, or one left to its default name cannot be
// for a reason of the system's; then nothing is left open.
bool abre_entradas(const opcoes& op, entradas* e) {
  e->palavras = nullptr;
  e->texto = -1;
  if (entrada_padrao_fechada(eh_entrada_padrao(op.texto) || eh_entrada_padrao(op.palavras)))
    return false;
  const bool aberto = abre_palavras(op, e);
  return abre_texto(op, &e->texto) && aberto;
}

// The words of every -p after the first, added in order to `palavras`.
// Returns false, said, when one of them cannot be opened (nothing is
// written then); sets `*status` to 1 where one could not be read to its end.
bool le_as_outras_palavras(const opcoes& op, lista_palavras* palavras, int* status) {
  for (int k = 1; k < op.num_palavras; ++k) {
    const char* nome = op.arquivos_de_palavras[k];
    std::FILE* f = eh_entrada_padrao(nome) ? stdin : std::fopen(nome, "r");
    if (f == nullptr) {
      diz_erro_ao_abrir(nome, errno);
      return false;
    }
    if (eh_falha(acrescenta_palavras_de(f, nome, palavras))) *status = 1;
    if (f != stdin) std::fclose(f);
  }
  return true;
}

// Whether the open descriptor `fd` is the regular file `outro` (a
// descriptor, or -1 for none) or `nome` (a name, or null) is.
bool eh_o_arquivo(int fd, int outro, const char* nome = nullptr) {
  struct stat a = {};
  struct stat b = {};
  if (fstat(fd, &a) != 0 || !S_ISREG(a.st_mode)) return false;
  if (outro >= 0 ? fstat(outro, &b) != 0 : nome == nullptr || stat(nome, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the picture's file, open at `fd`, is an input of the run: the
// text or a word file.
bool grafico_eh_entrada(int fd, const opcoes& op, const entradas& e) {
  if (e.texto >= 0 && eh_o_arquivo(fd, e.texto)) return true;
  if (e.palavras != nullptr && eh_o_arquivo(fd, fileno(e.palavras))) return true;
  for (int k = e.palavras != nullptr ? 1 : 0; k < op.num_palavras; ++k) {
    const char* nome = op.arquivos_de_palavras[k];
    if (!eh_entrada_padrao(nome) && eh_o_arquivo(fd, -1, nome)) return true;
  }
  return false;
}

// Open the picture's file of -g into `*fd` (-1 without -g) before anything
// is read or written, so that one that cannot be written costs no output;
// emptied only once it is found to be no input of the run and not the
// file standard output writes to, both refused. Returns false, said, when
// it cannot be had; then it is not left open.
bool abre_grafico(const opcoes& op, const entradas& e, int* fd) {
  *fd = -1;
  if (op.grafico == nullptr) return true;
  const int g = open(op.grafico, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (g < 0) {
    diz_erro_ao_abrir(op.grafico, errno);
    return false;
  }
  struct stat st = {};
  bool aberto = true;
  if (grafico_eh_entrada(g, op, e)) {
    diz_entrada_e_saida(op.grafico);
    aberto = false;
  } else if (eh_o_arquivo(g, STDOUT_FILENO)) {
    diz_grafico_na_saida(op.grafico);
    aberto = false;
  } else if (fstat(g, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(g, 0) != 0) {
    diz_erro_ao_abrir(op.grafico, errno);
    aberto = false;
  }
  if (!aberto) {
    close(g);
    return false;
  }
  *fd = g;
  return true;
}

// Draw the picture of where the words fall into the file open at `fd`
// (after the scan) and close it. Returns false, said, when it could not
// be written whole.
bool desenha_o_grafico(int fd, const opcoes& op, const marcas_do_grafico& marcas, const indice& ind,
                       const lista_palavras& palavras) {
  const char* titulo = eh_entrada_padrao(op.texto) ? "entrada padrao" : op.texto;
  resultado r = escreve_grafico(fd, marcas, ind, palavras, titulo);
  if (close(fd) != 0 && !eh_falha(r)) r = {ERRO_DE_ESCRITA, errno};
  if (eh_falha(r)) diz_erro_ao_abrir(op.grafico, r.erro);
  return !eh_falha(r);
}

void fecha_entradas(const entradas& e, const opcoes& op) {
  if (e.palavras != nullptr && !eh_entrada_padrao(op.palavras)) std::fclose(e.palavras);
  if (e.texto >= 0 && !eh_entrada_padrao(op.texto)) close(e.texto);
}

// A regular file shorter than this is scanned on one processor: its report
// takes about one buffer of the writer, and starting a second thread would
// cost more than it could save.
constexpr off_t MENOR_TEXTO_EM_DOIS = off_t{64} * 1024;

// The bytes of the regular file open at `fd`, or -1 for a text of no
// known size (a pipe, a terminal) or one that cannot be told.
long long bytes_do_arquivo(int fd) {
  struct stat st = {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

bool eh_texto_curto(int fd) {
  const long long bytes = bytes_do_arquivo(fd);
  return bytes >= 0 && bytes < MENOR_TEXTO_EM_DOIS;
}

// Whether a text of `bytes` (-1: no known size) may be long: a regular
// file of at least a buffer of the output, whose report is longer than all
// the buffers, as is nearly any listing of its every place, or a text of
// no known size.
bool tamanho_pode_ser_longo(long long bytes) {
  return bytes < 0 || static_cast<std::size_t>(bytes) >= TAM_SAIDA;
}

// tamanho_pode_ser_longo for the text open at `fd`.
bool pode_ser_longo(int fd) {
  return tamanho_pode_ser_longo(bytes_do_arquivo(fd));
}

// The helpers of a report whose index has a scan of its own beside it
// (the report's and the scan's parts), or whose places are made ahead of
// the listing (the listing's and four making the places, more than enough
// to keep ahead of the writing).
constexpr int AJUDANTES_AO_LADO_DO_RELATORIO = 5;

// The processors the run uses, decided here once for all of it: two where
// there is a text to scan that is not a short regular file and the
// program may use two; for the index alone of a large file, with nothing
// marked, as many as its parts, at most `maximo` helpers; the same where
// words are compared by forms, whose index has a scan of its own beside
// the report's (a few parts, which end long before the report does: more
// threads would only cost their start), and where every place is listed,
// which the helpers the report leaves idle make ahead of the listing (a
// few as well, for the same reason).
plano_de_threads planeja_a_corrida(const entradas& e, const opcoes& op,
                                   int maximo = MAX_AJUDANTES) {
  if (e.texto < 0 || eh_texto_curto(e.texto)) return UM_PROCESSADOR;
  const bool indice_a_parte = op.so_indice || op.ignora_caixa || op.ignora_acentos;
  const bool em_partes = (indice_a_parte && op.grafico == nullptr) || op.todas;
  // The records of --json, and the report where every place is noted: one
  // helper takes the writing's turns, one reads the lines ahead, one looks
  // up their words; two more make the records of --json ahead.
  const bool lugares_no_relatorio = (op.todas || op.conta) && !op.so_indice;
  const int do_relatorio = op.em_json && !op.so_indice ? 5 : lugares_no_relatorio ? 3 : 1;
  int ajudantes =
      em_partes ? std::max(ajudantes_para_o_indice(e.texto), do_relatorio) : do_relatorio;
  if (!op.so_indice) ajudantes = std::min(ajudantes, AJUDANTES_AO_LADO_DO_RELATORIO);
  // A long output fills every buffer: the helpers make them resident
  // while they wait for their first task. Beside a report, the first, which
  // takes the writing's turns once the first buffer is made; before the
  // listing of every place, all the index's parts' helpers, each as it
  // waits for its part.
  const bool saida_longa = (!op.so_indice || op.todas) && pode_ser_longo(e.texto);
  // Beside a report every helper starts at once, as the report hands its
  // tasks out as it begins; for the index alone the parts' helpers start
  // from the last one while the caller cuts the text.
  return planeja_threads(std::max(1, std::min(ajudantes, maximo)),
                         saida_longa ? buffers_da_saida() : memoria_a_preparar{nullptr, 0},
                         op.so_indice ? MAX_AJUDANTES : 1, op.so_indice ? 1 : MAX_AJUDANTES);
}

// The most bytes one line of a text takes: the cut and the newline that
// ends a line at the cut after a carriage return.
constexpr long long MAIOR_LINHA_EM_BYTES = CORTE + 1;

// The lines the text open at `fd` holds at least, from where it stands (a
// byte-order mark taken off): none known unless it is a regular file.
long long linhas_ao_menos(int fd) {
  const long long bytes = bytes_do_arquivo(fd);
  if (bytes < 0) return 0;
  const off_t aqui = lseek(fd, 0, SEEK_CUR);
  const long long resta =
      aqui < 0 ? 0 : bytes - static_cast<long long>(aqui) - static_cast<long long>(TAM_MARCA);
  return resta <= 0 ? 0 : resta / MAIOR_LINHA_EM_BYTES;
}

// The temporary file of the places failed with `erro`: said, and what was
// written checked. Returns the exit status, 1.
int falha_do_temporario(int erro) {
  diz_erro_do_temporario(erro);
  fecha_saida(0);
  return 1;
}

// The index listing, with every place or the counts where -t or -n asks
// for them, and the phrases. Returns the exit status: `status`, or 1 when
// the places could not be kept or read back, or output was lost.
int imprime_indice_e_frases(const opcoes& op, const indice& indice_palavras,
                            const lista_palavras& palavras, lugares_das_palavras* lugares,
                            int status, const plano_de_threads& plano) {
  resultado escrita = FEITO;
  if (lugares == nullptr) {
    escrita = imprime_indice_com_lugares(indice_palavras, nullptr, nullptr, false, false, stdout,
                                         plano, op.em_json);
  } else {
    const resultado guardados = termina_lugares(lugares);
    if (!eh_falha(guardados)) {
      escrita = imprime_indice_com_lugares(indice_palavras, &palavras, lugares, op.todas, op.conta,
                                           stdout, plano, op.em_json);
    }
    libera_lugares_ao_lado(lugares, plano);
    // Places lost: no index is listed as if it were whole, and nothing follows.
    if (eh_falha(guardados)) return falha_do_temporario(guardados.erro);
    if (escrita.estado == ERRO_DE_LEITURA) return falha_do_temporario(escrita.erro);
  }
  if (!eh_falha(escrita))
    escrita = imprime_frases(indice_palavras, op.frases, op.num_frases, stdout, op.em_json);
  return fecha_saida(escrita.erro) != 0 ? 1 : status;
}

// The text's index: in static storage, as the run's other tables.
indice o_indice;  // NOLINT: one text's at a time

// Scan the text into the index, with its report unless -i, noting every
// place where -t or -n asks for them, or marking them where -g draws them
// into the file open at `grafico` (else -1), then draw them, and list the
// index and the phrases, on the processors of `plano`. `status` is the
// exit status so far. Returns the exit status.
int indexa_e_lista(entradas& e, const opcoes& op, const lista_palavras& palavras, int status,
                   const plano_de_threads& plano, int grafico) {
  indice& indice_palavras = o_indice;
  indice_palavras.num_elem = 0;
  static lugares_das_palavras lugares;
  static marcas_do_grafico marcas;
  lugares_das_palavras* const com_lugares = op.todas || op.conta ? &lugares : nullptr;
  if (com_lugares != nullptr) inicia_lugares(com_lugares, op.todas);
  marcas_do_grafico* const com_marcas = grafico >= 0 ? &marcas : nullptr;
  if (com_marcas != nullptr) inicia_marcas(com_marcas, linhas_ao_menos(e.texto));
  resultado varredura = FEITO;
  if (e.texto >= 0) {
    varredura = criar_indice_fd(e.texto, op.texto, &indice_palavras, palavras,
                                op.so_indice ? nullptr : stdout, op.em_caracteres, plano,
                                com_lugares, op.em_json, com_marcas);
  }
  fecha_entradas(e, op);
  switch (varredura.estado) {
    case ENTRADA_E_SAIDA:
      // Nothing may be written: it would land in the text. The picture's
      // file is let go, as a process goes on to its next text.
      if (grafico >= 0) close(grafico);
      return 1;
    case ERRO_DE_ESCRITA:
      return fecha_saida(varredura.erro);
    case ERRO_DE_LEITURA:
      status = 1;
      break;
    case COMPLETO:
      break;
  }
  if (grafico >= 0 && !desenha_o_grafico(grafico, op, marcas, indice_palavras, palavras)) {
    status = 1;
  }
  return imprime_indice_e_frases(op, indice_palavras, palavras, com_lugares, status, plano);
}

// The codes of -d, read once for every text.
codigos& os_codigos() {
  static codigos c;
  return c;
}

// -d: read every code into os_codigos(). Returns false, said, for one
// that is no code.
bool le_os_codigos(const opcoes& op) {
  codigos& c = os_codigos();
  inicia_codigos(&c);
  for (int k = 0; k < op.num_codigos; ++k) {
    const bool lido = op.codigos[k] == nullptr ? le_codigos_de(stdin, &c, k + 1)
                                               : acrescenta_codigo(&c, op.codigos[k], k + 1);
    if (!lido) return false;
  }
  ordena_pares(&c);
  return true;
}

// -d, the codes read: the words their pairs name in the one pass over the
// text, and the decoded phrases alone. Returns the exit status.
int decodifica_o_texto(const opcoes& op) {
  codigos& c = os_codigos();
  int texto = -1;
  if (!abre_texto(op, &texto)) return 1;
  resultado r = FEITO;
  if (texto >= 0) r = decodificar(texto, op.texto, &c, op.em_caracteres);
  if (texto >= 0 && !eh_entrada_padrao(op.texto)) close(texto);
  if (r.estado == ENTRADA_E_SAIDA) return 1;
  const resultado escrita = imprime_frases_decodificadas(c);
  return fecha_saida(escrita.erro) != 0 || eh_falha(r) ? 1 : 0;
}

// The words of the run, read into `palavras` from every word file. Returns
// the exit status so far (1 where one could not be read to its end), or -1
// when one cannot be opened: then nothing is left open or written.
int le_as_palavras(const opcoes& op, entradas* e, lista_palavras* palavras) {
  palavras->num_elem = 0;
  int status = 0;
  if (e->palavras != nullptr && eh_falha(le_palavras_de(e->palavras, op.palavras, palavras))) {
    status = 1;
  }
  return le_as_outras_palavras(op, palavras, &status) ? status : -1;
}

// --- Several texts, made by processes of their own ---

struct varios_textos {
  const opcoes* op;
  const lista_palavras* palavras;
  int status;                   // of the words, read before
  bool com_ajudante;            // each text's process plans a helper thread
  int processadores_por_texto;  // for the parts of one text's index
  char grafico[PATH_MAX + 32];  // text k's picture, in its process
  plano_de_threads plano;       // text k's, in its process, ended once its turn has gone on
};

// The picture's file of text k (from 0) of several: the name given with
// the text's number, from 1, before its extension ("p.svg" gives "p.2.svg";
// a name with none, or only a leading dot, "p.2"). False when it is too long.
bool nome_do_grafico(const char* nome, int k, char* saida, std::size_t tam) {
  const char* barra = std::strrchr(nome, '/');
  const char* base = barra != nullptr ? barra + 1 : nome;
  const char* ponto = std::strrchr(base, '.');
  if (ponto == nullptr || ponto == base) ponto = base + std::strlen(base);
  const int n =
      std::snprintf(saida, tam, "%.*s.%d%s", static_cast<int>(ponto - nome), nome, k + 1, ponto);
  return n >= 0 && static_cast<std::size_t>(n) < tam;
}

// A text among many of this many bytes or more has a long report, past
// the one buffer its process keeps whole before its turn: each of its
// lines goes out with the ruler's and the separators' lines and a line per
// word, commonly some ten times its bytes (the records of --json, each
// line's text and each of its words again, somewhat shorter). Shorter
// texts' reports, mostly kept whole, are made at once, beside the texts
// being written.
constexpr long long LONGO_ENTRE_MUITOS = static_cast<long long>(TAM_SAIDA / 6);

// A text among many of this many bytes or more has a report more than
// twice as long, several buffers: only that pays for the helpers that
// read and look up ahead of its report, started and ended for it alone.
constexpr long long COM_AJUDANTES_ENTRE_MUITOS = static_cast<long long>(TAM_SAIDA / 2);

// The most helper threads the run of the text open at `texto`, among
// many, plans on its share of the processors; -1: none. Threads started
// and ended for one text, whose waits for their turns beside the other
// processes' texts take the processors those want, pay only where the
// text is long enough: the index alone, on its whole share, only where
// the text holds a part of MINIMO_POR_PARTE for each processor of it; a
// report, or every place listed, on its whole share where the text holds
// COM_AJUDANTES_ENTRE_MUITOS or more (or has no known size), and
// otherwise on one helper, the writing's second party, not the helpers
// that read and look up ahead.
int ajudantes_do_texto(const varios_textos& v, const opcoes& op, int texto) {
  if (!v.com_ajudante) return -1;
  const int todos = v.processadores_por_texto - 1;
  const long long bytes = bytes_do_arquivo(texto);
  if (bytes < 0) return todos;
  if (op.so_indice && !op.todas) {
    return bytes >= v.processadores_por_texto * MINIMO_POR_PARTE ? todos : -1;
  }
  return bytes >= COM_AJUDANTES_ENTRE_MUITOS ? todos : std::min(todos, 1);
}

// What the process of text k does: the run of that text alone, the words
// already read. Returns its exit status, SAIDA_PERDIDA where its output
// was lost.
int faz_o_texto(int k, void* contexto) {
  varios_textos& v = *static_cast<varios_textos*>(contexto);
  opcoes op = *v.op;
  op.texto = op.textos[k];
  if (op.em_json) poe_o_arquivo_nos_registros(op.texto);
  int status = v.status;
  fecha_a_saida = false;
  v.plano = UM_PROCESSADOR;
  if (op.num_codigos > 0) {
    status = decodifica_o_texto(op);
  } else {
    if (op.grafico != nullptr && !nome_do_grafico(op.grafico, k, v.grafico, sizeof v.grafico)) {
      diz_erro_ao_abrir(op.grafico, ENAMETOOLONG);
      return 1;
    }
    if (op.grafico != nullptr) op.grafico = v.grafico;
    entradas e = {nullptr, -1};
    int grafico = -1;
    if (entrada_padrao_fechada(eh_entrada_padrao(op.texto)) || !abre_texto(op, &e.texto) ||
        !abre_grafico(op, e, &grafico)) {
      fecha_entradas(e, op);
      return 1;
    }
    const int ajudantes = ajudantes_do_texto(v, op, e.texto);
    v.plano = ajudantes >= 0 ? planeja_a_corrida(e, op, ajudantes) : UM_PROCESSADOR;
    // The index's pages made now, while the texts before are written:
    // touched first when the scan ends, between the report and the index,
    // they would be made in the text's turn.
    std::memset(&o_indice, 0, sizeof o_indice);
    status = indexa_e_lista(e, op, *v.palavras, status, v.plano, grafico);
  }
  return saida_perdida ? SAIDA_PERDIDA : status;
}

// Once text k's turn has gone on: its helpers ended, not before, as the
// next text's writing would wait for them.
void depois_do_texto(int /*k*/, void* contexto) {
  varios_textos& v = *static_cast<varios_textos*>(contexto);
  encerra_threads(v.plano);
  v.plano = UM_PROCESSADOR;
}

// What goes before text k's output: "==> NAME <==" on a line, with a blank
// line before it but before the first; nothing in JSON Lines, whose lines
// are all records, each naming its text.
int cabecalho_do_texto(int k, const char** pedacos, void* contexto) {
  const varios_textos& v = *static_cast<varios_textos*>(contexto);
  if (v.op->em_json) return 0;
  pedacos[0] = k == 0 ? "==> " : "\n==> ";
  pedacos[1] = v.op->textos[k];
  pedacos[2] = " <==\n";
  return 3;
}

// The bytes of the text named `nome`, told by its name before it is
// opened: -1 where no size is known (no regular file), 0 where the name
// cannot be looked at (its run ends at once).
long long bytes_pelo_nome(const char* nome) {
  if (eh_entrada_padrao(nome)) return bytes_do_arquivo(STDIN_FILENO);
  struct stat st = {};
  if (stat(nome, &st) != 0) return 0;
  return S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

// Whether text k's output is long: a report (or the records of --json) of
// a text of LONGO_ENTRE_MUITOS bytes or more, or of no known size. Not the
// index alone, even with every place listed: its scan, long before the
// listing, gains from starting early.
bool texto_longo(int k, void* contexto) {
  const varios_textos& v = *static_cast<varios_textos*>(contexto);
  if (v.op->so_indice || v.op->num_codigos > 0) return false;
  const long long bytes = bytes_pelo_nome(v.op->textos[k]);
  return bytes < 0 || bytes >= LONGO_ENTRE_MUITOS;
}

// Where -j does not say, a process for every this many bytes of text: the
// run forks its processes one after another, and each costs the run more
// than the little it makes where the texts are small, the first texts,
// whose outputs every later one waits for, begun only later.
constexpr long long BYTES_POR_PROCESSO = 1LL << 20;

// How many processes make the texts where -j does not say: one for every
// BYTES_POR_PROCESSO of text (a text of no known size counts as that
// much), at least two (one makes a text while another's is written), at
// most one per processor. Names are looked at only until there is enough
// for every processor.
int processos_pelos_bytes(const opcoes& op, int processadores) {
  const int maximo = std::min(processadores, op.num_textos);
  const long long bastam = static_cast<long long>(maximo) * BYTES_POR_PROCESSO;
  long long bytes = 0;
  for (int k = 0; k < op.num_textos && bytes < bastam; ++k) {
    const long long b = bytes_pelo_nome(op.textos[k]);
    bytes += std::min(b < 0 ? BYTES_POR_PROCESSO : b, bastam);  // no sum past the type's range
  }
  const long long processos = (bytes + BYTES_POR_PROCESSO - 1) / BYTES_POR_PROCESSO;
  return static_cast<int>(std::clamp<long long>(processos, std::min(2, maximo), maximo));
}

// Several texts: the words (or the codes of -d) read once, then the texts
// made by as many processes at once as -j says or the program has
// processors, the outputs in the order given. Returns the exit status.
int faz_varios_textos(const opcoes& op) {
  static lista_palavras palavras;
  static varios_textos v;
  v = {&op, &palavras, 0, false, 1, {}, UM_PROCESSADOR};
  if (op.num_codigos > 0) {
    if (!le_os_codigos(op)) return ERRO_DE_USO;
  } else {
    entradas e = {nullptr, -1};
    if (entrada_padrao_fechada(eh_entrada_padrao(op.palavras)) || !abre_palavras(op, &e)) return 1;
    v.status = le_as_palavras(op, &e, &palavras);
    fecha_entradas(e, op);
    if (v.status < 0) return 1;
  }
  std::fflush(stderr);
  const int processadores = processadores_do_programa();
  const int juntos = op.tarefas > 0 ? op.tarefas : processos_pelos_bytes(op, processadores);
  // A helper thread in each text's process where it has a processor to
  // run on: a report is written one text at a time, and the text writing
  // makes its report on two, as alone; the index alone, where every text
  // being made at once can have two. Never with -j 1: one processor.
  v.com_ajudante =
      juntos > 1 && (!op.so_indice || 2 * std::min(juntos, op.num_textos) <= processadores);
  v.processadores_por_texto = std::max(1, processadores / std::min(juntos, op.num_textos));
  const int status = faz_os_textos(op.num_textos, juntos, faz_o_texto, &v,
                                   {cabecalho_do_texto, texto_longo, depois_do_texto});
  return fecha_saida(0) != 0 ? 1 : status;
}

}  // namespace

int main(int argc, char* argv[]) {
  opcoes op;
  if (le_opcoes(argc, argv, &op) != OPCOES_LIDAS) return ERRO_DE_USO;
  if (op.ajuda) return fecha_saida(imprime_ajuda(stdout).erro);
  if (op.versao) return fecha_saida(imprime_versao(stdout).erro);
  escolhe_comparacao({op.ignora_caixa, op.ignora_acentos, op.letras});
  guarda_a_saida_fechada();
  if (op.num_textos > 1) return faz_varios_textos(op);
  if (op.num_codigos > 0) return le_os_codigos(op) ? decodifica_o_texto(op) : ERRO_DE_USO;

  entradas e;
  int grafico = -1;
  if (!abre_entradas(op, &e) || !abre_grafico(op, e, &grafico)) {
    fecha_entradas(e, op);
    return 1;
  }
  // The tables live as long as the run, in static storage: on the stack
  // they would ask more of it than small stacks hold.
  static lista_palavras palavras;
  int status = le_as_palavras(op, &e, &palavras);
  if (status < 0) {
    fecha_entradas(e, op);
    if (grafico >= 0) close(grafico);
    return 1;
  }
  const plano_de_threads plano = planeja_a_corrida(e, op);
  status = indexa_e_lista(e, op, palavras, status, plano, grafico);
  encerra_threads(plano);
  return status;
}

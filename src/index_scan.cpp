// The index's own scan.
#include "index_scan.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>

#include "byte_class.hpp"
#include "compared_lookup.hpp"
#include "limits.hpp"
#include "line_walk.hpp"
#include "spin_wait.hpp"
#include "word_tables_lookup.hpp"

namespace {

// oferece_se_nao_vista as the walk of whole lines calls it.
void oferece_ao_indice(void* contexto, const char* inicio, int tam, long long lin, int col) {
  oferece_se_nao_vista(static_cast<palavras_da_varredura*>(contexto), inicio, tam, lin, col);
}

// The same with the column counted in characters: of the `col` bytes of
// the word's line before it, those that are no UTF-8 continuation byte.
void oferece_ao_indice_em_caracteres(void* contexto, const char* inicio, int tam, long long lin,
                                     int col) {
  int caracteres = 0;
  for (const char* p = inicio - col; p != inicio; ++p)
    caracteres += continua_caractere(static_cast<unsigned char>(*p)) ? 0 : 1;
  oferece_ao_indice(contexto, inicio, tam, lin, caracteres);
}

// oferece_comparada as the walk of whole lines calls it, by forms. The
// walk by forms takes columns in bytes: where they count characters, the
// lines are read one at a time, the map counting them once per line.
void oferece_comparada_ao_indice(void* contexto, const char* inicio, int tam, long long lin,
                                 int col) {
  oferece_comparada(static_cast<palavras_da_varredura*>(contexto), inicio, tam, lin, col);
}

// What the walk of whole lines offers to (by forms, it never walks where
// the columns count characters).
template <bool CARACTERES, bool COMPARA>
oferta_de_palavra oferta_do_percurso() {
  if constexpr (COMPARA) {
    return oferece_comparada_ao_indice;
  } else {
    return CARACTERES ? oferece_ao_indice_em_caracteres : oferece_ao_indice;
  }
}

// Offer the words of line `lin`, read into `linha` and mapped into `mapa`
// by the line reader: with COMPARA each by its form, the map made anew
// where -L cuts the words.
template <bool CARACTERES, bool COMPARA>
[[gnu::always_inline]] inline void oferece_a_linha(palavras_da_varredura* importantes, char* linha,
                                                   mapa_linha* mapa, long long lin) {
  if constexpr (COMPARA) mapeia_como_escolhido(linha, mapa);
  int pos = 0;
  int col = 0;
  int tam = 0;
  while ((tam = proxima_palavra(mapa, &col, &pos)) > 0) {
    const char* inicio = linha + col;
    if constexpr (COMPARA) {
      oferece_comparada(importantes, inicio, tam, lin, coluna_no_mapa<CARACTERES>(*mapa, col));
    } else if (pode_ser_nao_vista(importantes->nao_vistas, inicio, tam)) [[unlikely]] {
      oferece_se_nao_vista(importantes, inicio, tam, lin, coluna_no_mapa<CARACTERES>(*mapa, col));
    }
  }
}

// A part of the text scanned for the index alone: its reader and the
// important words, and once scanned the words met in it and the line
// number it reached, counted from its start.
struct parte_do_texto {
  leitor_linhas* leitor;
  const lista_palavras* lista;
  lugares_das_palavras* lugares;  // every place noted there too, or null
  marcas_do_grafico* grafico;     // every place marked there too, or null
  palavras_da_varredura importantes;
  long long linhas;
  // A line the walk does not take is read into it, in static storage with
  // the part, so that what a read past the line's text sees there is defined.
  alignas(16) char linha[TAM_TEXTO + 2 * FOLGA];
};

// The scan without a report: the same lines and words, the index alone,
// of the lines `parte`'s reader reads, counted from 0 into parte->linhas;
// the words its scan met before (comeca_a_parte began it) stay met.
// The lines that end in the reader's buffer are walked where they lie;
// the rest of the buffer, a line not yet read to its end or one the walk
// does not take, is read a line at a time.
// With COMPARA, the words are compared as the run chose (-I, -A): the walk
// lets a short ASCII word through by its form, and every other; where -L cuts
// them, each line is read and mapped, since the walk knows only the plain
// separators, and so where columns count characters, which the map counts
// once per line rather than once per word.
template <bool CARACTERES, bool COMPARA>
[[gnu::noinline]] void varre_a_parte(parte_do_texto* parte) {
  leitor_linhas& leitor = *parte->leitor;
  palavras_da_varredura& importantes = parte->importantes;
  // Where the filter is made anew for each column of the picture, the
  // lines go one at a time: the walk does not stop where a column ends.
  const bool por_coluna = (COMPARA && (CARACTERES || comparacao_escolhida().letras)) ||
                          importantes.renova_em != LLONG_MAX;
  mapa_linha mapa;
  bool linha_a_linha =
      por_coluna;  // the walk stopped in this buffer: the rest goes a line at a time
  const oferta_de_palavra oferta = oferta_do_percurso<CARACTERES, COMPARA>();

  long long lin = 0;
  for (;; ++lin) {
    // A line the walk does not take, one with a zero byte, comes seldom
    // alone: after one, the rest of the buffer is read a line at a time.
    if (linha_a_linha) linha_a_linha = por_coluna || leitor.fim - leitor.inicio >= TAM_TEXTO;
    if (!linha_a_linha) {
      linha_a_linha = !percorre_texto(&leitor, &lin, importantes.nao_vistas, oferta, &importantes,
                                      COMPARA || importantes.lugares != nullptr, COMPARA);
      // The words of the line it stopped at may have been offered: the
      // line reader offers them again.
      if (linha_a_linha && importantes.lugares != nullptr)
        desfaz_lugares_desde(importantes.lugares, lin);
    }
    if (le_linha_mapeada<CARACTERES>(&leitor, parte->linha, &mapa) <= 0) break;
    if (lin >= importantes.renova_em) [[unlikely]]
      renova_coluna(&importantes, lin);
    oferece_a_linha<CARACTERES, COMPARA>(&importantes, parte->linha, &mapa, lin);
  }
  parte->linhas = lin;
}

// Begin the scan of `parte`: none of its words met yet.
template <bool COMPARA>
void comeca_a_parte(parte_do_texto* parte) {
  inicia_varredura(&parte->importantes, *parte->lista, parte->lugares, parte->grafico);
  if constexpr (COMPARA) esquece_as_lembradas(&parte->importantes);
}

// A part scanned whole, from its first line.
template <bool CARACTERES, bool COMPARA>
void indexa_parte(parte_do_texto* parte) {
  comeca_a_parte<COMPARA>(parte);
  varre_a_parte<CARACTERES, COMPARA>(parte);
  // Each part's places sorted by the thread that scanned it, all at once;
  // a failure of its file is kept with them, and said when all are ended.
  if (parte->lugares != nullptr) termina_lugares(parte->lugares);
}

// indexa_parte as the helper thread runs it.
template <bool CARACTERES, bool COMPARA>
void indexa_parte_ao_lado(void* parte) {
  indexa_parte<CARACTERES, COMPARA>(static_cast<parte_do_texto*>(parte));
}

// The scan of a part and its helper's, for words compared by their bytes
// or as the run chose.
struct varredura_de_parte {
  void (*aqui)(parte_do_texto*);
  void (*ao_lado)(void*);
};

template <bool CARACTERES>
varredura_de_parte varredura_escolhida() {
  if (muda_a_comparacao(comparacao_escolhida()))
    return {indexa_parte<CARACTERES, true>, indexa_parte_ao_lado<CARACTERES, true>};
  return {indexa_parte<CARACTERES, false>, indexa_parte_ao_lado<CARACTERES, false>};
}

// Append to the `*num` words met at `em`, in the order met, each of the
// `n` at `de` that `nao_vista` says was not met before (and then was),
// its line counted on by `linhas_antes`.
void junta_achadas(const palavras_da_varredura::achada* de, int n, long long linhas_antes,
                   bool* nao_vista, palavras_da_varredura::achada* em, int* num) {
  for (int k = 0; k < n; ++k) {
    const palavras_da_varredura::achada& x = de[k];
    if (nao_vista[x.slot]) {
      nao_vista[x.slot] = false;
      em[(*num)++] = {x.slot, x.col, x.lin + linhas_antes};
    }
  }
}

// Take into `a`, as if its scan had gone on into the next part, what the
// scan of that part met: each word `a` did not meet, with its line counted
// on from `a`'s last. In the order met, so the index is filled as by one scan.
void junta_a_parte_seguinte(palavras_da_varredura* a, const palavras_da_varredura& seguinte,
                            long long linhas_antes) {
  junta_achadas(seguinte.achadas, seguinte.num_achadas, linhas_antes, a->nao_vistas.nao_vista,
                a->achadas, &a->num_achadas);
}

// How far past a share's start the next line may start: a text whose cut
// falls in a longer line is scanned in fewer parts rather than searched to
// its end.
constexpr long long ALCANCE_DA_BUSCA = 1LL << 20;

// The most parts one text is scanned in: the caller's and the helpers'.
constexpr int MAX_PARTES = MAX_AJUDANTES + 1;
static_assert(MAX_PARTES <= MAX_PARTES_DOS_LUGARES, "each part has a share of the places' memory");

// The cut of share `k` (1 to `partes` - 1) of the `tam` bytes from `inicio`
// of the text open at `fd`: the first line after the share's start, where
// one is found past `antes`, the cut before, and short of the text's end;
// -1 otherwise.
long long corte_da_parte(int fd, long long inicio, long long tam, int partes, int k,
                         long long antes) {
  const long long c = depois_da_proxima_linha(fd, inicio + tam / partes * k, ALCANCE_DA_BUSCA);
  return c > antes && c < inicio + tam ? c : -1;
}

// Where each part of the text in the regular file open at `fd`, read from
// `inicio` on, begins: `cortes[0]` at `inicio`, each other at the first
// line after an equal share of the bytes, and `cortes[n]` at the end; a
// share whose line starts too far, or past the next, is joined to the one
// before. Returns the parts `n`: 1 where the text is not split.
int corta_em_partes(int fd, long long inicio, int maximo, long long* cortes) {
  struct stat st = {};
  if (inicio < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  const long long tam = st.st_size - inicio;
  const int partes = static_cast<int>(std::min<long long>(maximo, tam / MINIMO_POR_PARTE));
  int n = 0;
  cortes[n++] = inicio;
  for (int k = 1; k < partes; ++k) {
    const long long c = corte_da_parte(fd, inicio, tam, partes, k, cortes[n - 1]);
    if (c >= 0) cortes[n++] = c;
  }
  cortes[n] = st.st_size;
  return n;
}

// The parts of one text scanned for the index alone at once, in static
// storage: one such scan at a time. Part k is read by `leitores[k]` but
// where the caller scans the first with the text's own reader.
struct partes_do_indice {
  long long cortes[MAX_PARTES + 1];
  leitor_linhas leitores[MAX_PARTES];
  parte_do_texto partes[MAX_PARTES];
  lugares_das_palavras lugares[MAX_PARTES];
  int n;                  // the parts
  int primeira_entregue;  // the first part a helper scans: 1, or 0 beside another task
  int primeiro_ajudante;  // the helper of that part; the next part's is the next helper
  int entregues;          // the parts from `primeira_entregue` on that helpers scan
  lugares_das_palavras* lugares_do_texto;  // the first part's places, or null: none kept
};
constinit partes_do_indice as_partes{};  // NOLINT: the program's, one scan at a time

// Part `k` of `p`, from `p.cortes[k]` to `p.cortes[fim]`, made ready to
// scan over `palavras` with its own reader (a byte-order mark skipped in
// the first, which starts the text); where places are kept, in share `k`
// of the memory of places.
void prepara_a_parte(partes_do_indice* p, int fd, int k, int fim, const lista_palavras& palavras) {
  leitor_linhas* leitor = &p->leitores[k];
  inicia_leitor_em(leitor, fd, p->cortes[k], k == 0);
  limita_leitor(leitor, p->cortes[fim] - p->cortes[k]);
  parte_do_texto& parte = p->partes[k];
  parte.leitor = leitor;
  parte.lista = &palavras;
  parte.lugares = nullptr;
  parte.grafico = nullptr;
  if (p->lugares_do_texto != nullptr) {
    lugares_das_palavras* l = k == 0 ? p->lugares_do_texto : &p->lugares[k];
    inicia_lugares(l, p->lugares_do_texto->guarda_lugares, k, p->n);
    parte.lugares = l;
  }
}

// Cut the text open at `fd`, from `inicio`, into at most `maximo` parts for
// `p`, their places kept where `lugares` keeps them. Returns the parts.
int corta_para_as_partes(partes_do_indice* p, int fd, long long inicio, int maximo,
                         lugares_das_palavras* lugares) {
  p->lugares_do_texto = lugares;
  p->n = corta_em_partes(fd, inicio, maximo, p->cortes);
  return p->n;
}

// Hand the parts of `p` from `primeira` on to the helpers of `plano` from
// `primeiro_ajudante` on, one each, as long as one takes it; the parts
// left, if any, are then scanned here at once as one. For the scan `varre`
// over `palavras`.
void entrega_as_partes(partes_do_indice* p, int fd, int primeira, int primeiro_ajudante,
                       const plano_de_threads& plano, const lista_palavras& palavras,
                       const varredura_de_parte& varre) {
  p->primeira_entregue = primeira;
  p->primeiro_ajudante = primeiro_ajudante;
  int k = primeira;
  for (; k < p->n; ++k) {
    prepara_a_parte(p, fd, k, k + 1, palavras);
    if (!entrega_sem_esperar_o_inicio(plano, primeiro_ajudante + k - primeira, varre.ao_lado,
                                      &p->partes[k])) {
      break;
    }
  }
  p->entregues = k - primeira;
  if (k < p->n) {
    prepara_a_parte(p, fd, k, p->n, palavras);  // the rest in one part
    varre.aqui(&p->partes[k]);
  }
}

// The last part of `p` that was scanned: one for each helper's, and one more
// where the rest was scanned as one.
int ultima_parte(const partes_do_indice& p) {
  const int ate = p.primeira_entregue + p.entregues;
  return ate < p.n ? ate : p.n - 1;
}

// Wait for the helpers' parts of `p` and take what each met, in order,
// into the first's, its lines counted on, and its places after the part
// before's; `texto`, the text's reader, takes each part's read error (the
// text ends at the first) and, where `com_cortadas`, adds its cut lines.
// Returns whether the text was read to the end of its last part.
bool junta_as_partes(partes_do_indice* p, const plano_de_threads& plano, leitor_linhas* texto,
                     bool com_cortadas) {
  const int ultima = ultima_parte(*p);
  bool acabou = texto->erro != 0;
  long long linhas = 0;
  for (int k = 0; k <= ultima; ++k) {
    const int ajudante = p->primeiro_ajudante + k - p->primeira_entregue;
    if (k >= p->primeira_entregue && k < p->primeira_entregue + p->entregues)
      espera_o_ajudante_numero(plano, ajudante);
    parte_do_texto& parte = p->partes[k];
    if (acabou) {
      if (parte.lugares != nullptr && k > 0)
        libera_lugares(parte.lugares);  // the text ended before it
      continue;
    }
    if (k > 0) {
      junta_a_parte_seguinte(&p->partes[0].importantes, parte.importantes, linhas);
      if (parte.lugares != nullptr)
        junta_lugares(p->partes[k - 1].lugares, parte.lugares, p->partes[k - 1].linhas);
    }
    linhas += parte.linhas;
    if (parte.leitor != texto) {
      if (com_cortadas)
        texto->linhas_cortadas += parte.leitor->linhas_cortadas;  // no line spans two parts
      texto->erro = parte.leitor->erro;
    }
    acabou = texto->erro != 0;
  }
  return !acabou;
}

// The index alone of a large regular file, nothing marked, in as many
// parts as the plan has helpers for and the text's size allows (at least
// three): every part but the first scanned by a helper of its own while
// the caller scans the first, and the words each met taken in order, their
// lines counted on, as with two halves; where `lugares` keeps places, each
// part's, in its own share of the memory of places, follow those of the
// part before. Parts no helper took are the caller's, after its first. A
// read error ends the text where it struck.
// Returns false, having read nothing, where it is not split so.
template <bool CARACTERES>
bool indexa_em_muitas_partes(leitor_linhas& leitor, const lista_palavras& palavras,
                             indice* indice_palavras, const plano_de_threads& plano,
                             lugares_das_palavras* lugares) {
  partes_do_indice& p = as_partes;
  const int maximo = std::min(plano.num_auxiliares + 1, MAX_PARTES);
  // Fewer than three parts are not worth their threads.
  if (maximo < 3 ||
      corta_para_as_partes(&p, leitor.fd, lseek(leitor.fd, 0, SEEK_CUR), maximo, lugares) < 3)
    return false;
  const lista_palavras& comparadas = formas_para_comparar(palavras);
  const varredura_de_parte varre = varredura_escolhida<CARACTERES>();
  entrega_as_partes(&p, leitor.fd, 1, 0, plano, comparadas, varre);
  // The first part by the caller, with the text's own reader, after the
  // helpers have theirs (a part left over was scanned meanwhile).
  limita_leitor(&leitor, p.cortes[1] - p.cortes[0]);
  parte_do_texto& primeira = p.partes[0];
  primeira.leitor = &leitor;
  primeira.lista = &comparadas;
  primeira.lugares = lugares;
  if (lugares != nullptr)
    inicia_lugares(lugares, lugares->guarda_lugares, 0, p.n);  // none noted yet
  primeira.grafico = nullptr;
  varre.aqui(&primeira);
  // The descriptor left where one scan would leave it.
  if (junta_as_partes(&p, plano, &leitor, true)) lseek(leitor.fd, p.cortes[p.n], SEEK_SET);
  primeira.importantes.grafias = &palavras;
  poe_achadas_no_indice(&primeira.importantes, indice_palavras);
  return true;
}

// A large text's index alone, where only first places count, in pieces,
// each thread taking the next piece as it ends one: the processors' speeds
// differ from run to run by half or more, and a thread with one equal part
// of its own ends the run with the slowest; with pieces taken in turn the
// run ends about a piece after the threads' mean.
// The most pieces a thread takes, on average, and so the pieces of a text.
constexpr int PECAS_POR_PARTE = 8;
constexpr int MAX_PECAS = MAX_PARTES * PECAS_POR_PARTE;

// What the scan of a piece leaves for the join: the part whose scan it
// was, the words it met first there (a range of that part's met words),
// and its lines, cut lines and read error.
struct peca_varrida {
  int parte;
  int de, ate;
  long long linhas;
  long long cortadas;
  int erro;
};

// The pieces of the text whose index is scanned so, in static storage with
// the parts whose records the threads use: one scan at a time.
struct pecas_do_indice {
  long long cortes[MAX_PECAS + 1];
  // The cuts found so far, in order: the caller finds them one after the
  // other while the helpers take the first pieces, each as soon as both
  // its cuts are there, rather than all waiting for the last.
  std::atomic<int> cortes_prontos;
  peca_varrida varridas[MAX_PECAS];
  int n;  // the pieces
  int fd;
  std::atomic<int> proxima;  // the next piece not taken
  // The words met, joined from the pieces' in the order one scan meets them.
  bool nao_vista[MAX_PALAVRAS];
  int num_achadas;
  palavras_da_varredura::achada achadas[MAX_PALAVRAS];
};
constinit pecas_do_indice as_pecas{};  // NOLINT: the program's, one scan at a time

// Scan piece `k` of `pc` with the scan state `parte` (as_partes.partes
// [numero], one thread's), whose reader reads it, on from the words that
// state met in the pieces before.
template <bool CARACTERES, bool COMPARA>
void varre_a_peca(pecas_do_indice* pc, parte_do_texto* parte, int numero, int k) {
  peca_varrida& v = pc->varridas[k];
  v.parte = numero;
  v.de = parte->importantes.num_achadas;
  varre_a_parte<CARACTERES, COMPARA>(parte);
  v.ate = parte->importantes.num_achadas;
  v.linhas = parte->linhas;
  v.cortadas = parte->leitor->linhas_cortadas;
  v.erro = parte->leitor->erro;
}

// Take the pieces of `pc` in turn with the scan state `parte` (number
// `numero`), each read by `leitor`, until none is left. Its scan begun
// already.
template <bool CARACTERES, bool COMPARA>
void toma_as_pecas(pecas_do_indice* pc, parte_do_texto* parte, int numero, leitor_linhas* leitor) {
  for (int k = 0; (k = pc->proxima.fetch_add(1, std::memory_order_relaxed)) < pc->n;) {
    while (pc->cortes_prontos.load(std::memory_order_acquire) <= k + 1) pausa_o_processador();
    // A piece that begins where the text does (those before it empty) is
    // the text's start: a byte-order mark there is skipped.
    inicia_leitor_em(leitor, pc->fd, pc->cortes[k], pc->cortes[k] == pc->cortes[0]);
    limita_leitor(leitor, pc->cortes[k + 1] - pc->cortes[k]);
    parte->leitor = leitor;
    varre_a_peca<CARACTERES, COMPARA>(pc, parte, numero, k);
  }
}

// toma_as_pecas as a helper runs it, with a scan state of as_partes and
// the reader of the same number.
template <bool CARACTERES, bool COMPARA>
void toma_as_pecas_ao_lado(void* argumento) {
  auto* parte = static_cast<parte_do_texto*>(argumento);
  const auto numero = static_cast<int>(parte - as_partes.partes);
  // A helper that starts late may find none left: its scan is then not begun.
  if (as_pecas.proxima.load(std::memory_order_relaxed) >= as_pecas.n) return;
  comeca_a_parte<COMPARA>(parte);
  toma_as_pecas<CARACTERES, COMPARA>(&as_pecas, parte, numero, &as_partes.leitores[numero]);
}

// Join into `pc` the words the pieces met, piece after piece, their lines
// counted on; `texto`, the text's reader that read the first, takes the
// others' cut lines and read errors, the text ending at the first.
// Returns whether the text was read to the end of its last piece.
bool junta_as_pecas(pecas_do_indice* pc, const partes_do_indice& p, leitor_linhas* texto) {
  std::fill(std::begin(pc->nao_vista), std::end(pc->nao_vista), true);
  pc->num_achadas = 0;
  long long linhas = 0;
  for (int k = 0; k < pc->n; ++k) {
    const peca_varrida& v = pc->varridas[k];
    junta_achadas(p.partes[v.parte].importantes.achadas + v.de, v.ate - v.de, linhas, pc->nao_vista,
                  pc->achadas, &pc->num_achadas);
    linhas += v.linhas;
    if (k > 0) {
      texto->linhas_cortadas += v.cortadas;  // no line spans two pieces
      texto->erro = v.erro;
    }
    if (texto->erro != 0) return false;
  }
  return true;
}

// `parte` made ready to take pieces over `palavras`, reading with `leitor`
// (or, where null, with the reader of each piece it takes).
void prepara_para_as_pecas(parte_do_texto* parte, leitor_linhas* leitor,
                           const lista_palavras& palavras) {
  parte->leitor = leitor;
  parte->lista = &palavras;
  parte->lugares = nullptr;
  parte->grafico = nullptr;
}

// Find the cuts of the `pc->n` pieces of the text of the regular file open
// at `pc->fd`, from `inicio` on, `tam` bytes, each published as it is
// found: piece k from `cortes[k]` to `cortes[k + 1]`, each cut the first
// line after an equal share's start, the last the text's end. Where none
// is found (a line longer than the search reaches, or that ends the text),
// or it is not past the one before, the cut is the one before: the piece
// before it is empty, and its bytes are the next piece's.
void corta_as_pecas(pecas_do_indice* pc, long long inicio, long long tam) {
  for (int k = 1; k < pc->n; ++k) {
    const long long antes = pc->cortes[k - 1];
    const long long c = corte_da_parte(pc->fd, inicio, tam, pc->n, k, antes);
    pc->cortes[k] = c >= 0 ? c : antes;
    pc->cortes_prontos.store(k + 1, std::memory_order_release);
  }
  pc->cortes[pc->n] = inicio + tam;
  pc->cortes_prontos.store(pc->n + 1, std::memory_order_release);
}

// The pieces a thread takes on average of a text of `tam` bytes scanned
// by `threads` threads, each piece MINIMO_POR_PARTE or more; fewer than
// two, and each thread has one part of its own.
int pecas_por_parte(long long tam, int threads) {
  return static_cast<int>(std::min<long long>(PECAS_POR_PARTE, tam / (threads * MINIMO_POR_PARTE)));
}

// The index alone of a large regular file, only first places kept,
// nothing marked, in pieces that the caller and the plan's helpers take in
// turn, the first the caller's with the text's own reader. The words met
// are joined piece after piece, as with parts. Returns false, having read
// nothing, where the text does not give each thread two pieces or more.
template <bool CARACTERES, bool COMPARA>
bool indexa_em_pecas(leitor_linhas& leitor, const lista_palavras& palavras, indice* ind,
                     const plano_de_threads& plano) {
  const int threads = std::min(plano.num_auxiliares + 1, MAX_PARTES);
  const long long inicio = lseek(leitor.fd, 0, SEEK_CUR);
  struct stat st = {};
  if (threads < 3 || inicio < 0 || fstat(leitor.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const long long tam = st.st_size - inicio;
  const int por_parte = pecas_por_parte(tam, threads);
  if (por_parte < 2) return false;
  pecas_do_indice& pc = as_pecas;
  partes_do_indice& p = as_partes;
  pc.n = threads * por_parte;
  pc.fd = leitor.fd;
  pc.cortes[0] = inicio;
  pc.cortes_prontos.store(1, std::memory_order_relaxed);
  pc.proxima.store(1, std::memory_order_relaxed);  // the first is the caller's
  const lista_palavras& comparadas = formas_para_comparar(palavras);
  int entregues = 0;
  for (; entregues < threads - 1; ++entregues) {
    parte_do_texto& parte = p.partes[entregues + 1];
    prepara_para_as_pecas(&parte, nullptr, comparadas);
    if (!entrega_sem_esperar_o_inicio(plano, entregues, toma_as_pecas_ao_lado<CARACTERES, COMPARA>,
                                      &parte)) {
      break;
    }
  }
  corta_as_pecas(&pc, inicio, tam);
  parte_do_texto& primeira = p.partes[0];
  prepara_para_as_pecas(&primeira, &leitor, comparadas);
  limita_leitor(&leitor, pc.cortes[1] - pc.cortes[0]);
  comeca_a_parte<COMPARA>(&primeira);
  varre_a_peca<CARACTERES, COMPARA>(&pc, &primeira, 0, 0);
  toma_as_pecas<CARACTERES, COMPARA>(&pc, &primeira, 0, &p.leitores[0]);
  for (int k = 0; k < entregues; ++k) espera_o_ajudante_numero(plano, k);
  // The descriptor left where one scan would leave it.
  if (junta_as_pecas(&pc, p, &leitor)) lseek(leitor.fd, pc.cortes[pc.n], SEEK_SET);
  palavras_da_varredura& juntas = primeira.importantes;
  std::copy(pc.achadas, pc.achadas + pc.num_achadas, juntas.achadas);
  juntas.num_achadas = pc.num_achadas;
  juntas.grafias = &palavras;
  poe_achadas_no_indice(&juntas, ind);
  return true;
}

template <bool CARACTERES>
bool indexa_em_pecas_comparando_ou_nao(leitor_linhas& leitor, const lista_palavras& palavras,
                                       indice* ind, const plano_de_threads& plano) {
  if (muda_a_comparacao(comparacao_escolhida()))
    return indexa_em_pecas<CARACTERES, true>(leitor, palavras, ind, plano);
  return indexa_em_pecas<CARACTERES, false>(leitor, palavras, ind, plano);
}

// The scan without a report, of a regular file of a megabyte or more, in
// two halves at once, the second on the helper thread: each counts its
// lines from its own start, and the words the first half did not meet are
// then taken from the second, their lines counted on. The second half's
// reader starts after a newline, so its lines are the ones a single scan
// would find there; a read error in the first half ends the text there,
// one in the second after the first's lines; the places of the second,
// where every place is noted, follow those of the first. Otherwise, and
// where no thread can be had, one scan.
template <bool CARACTERES>
void indexa_em_partes(leitor_linhas& leitor, const lista_palavras& palavras,
                      indice* indice_palavras, const plano_de_threads& plano,
                      lugares_das_palavras* lugares, marcas_do_grafico* grafico) {
  static leitor_linhas leitor_da_segunda;
  static parte_do_texto primeira;
  static parte_do_texto segunda;
  static lugares_das_palavras lugares_da_segunda;
  const long long inicio = lseek(leitor.fd, 0, SEEK_CUR);
  // The picture's columns follow the lines from the text's first: a part
  // that counts its lines from its own start could not mark them.
  long long cortes[3];
  const bool divide = plano.auxiliar != nullptr && grafico == nullptr &&
                      corta_em_partes(leitor.fd, inicio, 2, cortes) == 2;
  const long long meio = divide ? cortes[1] : -1;
  const lista_palavras& comparadas = formas_para_comparar(palavras);
  const varredura_de_parte varre = varredura_escolhida<CARACTERES>();
  bool em_metades = false;
  if (meio >= 0) {
    inicia_leitor_em(&leitor_da_segunda, leitor.fd, meio);
    segunda.leitor = &leitor_da_segunda;
    segunda.lista = &comparadas;
    segunda.lugares = nullptr;
    segunda.grafico = nullptr;
    if (lugares != nullptr) {
      inicia_lugares(lugares, lugares->guarda_lugares, 0, 2);  // nothing noted yet
      inicia_lugares(&lugares_da_segunda, lugares->guarda_lugares, 1, 2);
      segunda.lugares = &lugares_da_segunda;
    }
    em_metades = entrega_ao_ajudante(plano, varre.ao_lado, &segunda);
    if (em_metades) limita_leitor(&leitor, meio - inicio);
  }
  primeira.leitor = &leitor;
  primeira.lista = &comparadas;
  primeira.lugares = lugares;
  primeira.grafico = grafico;
  varre.aqui(&primeira);
  if (grafico != nullptr) termina_marcas(grafico, primeira.linhas);
  if (em_metades) {
    espera_o_ajudante(plano);
    if (leitor.erro == 0) {
      junta_a_parte_seguinte(&primeira.importantes, segunda.importantes, primeira.linhas);
      if (lugares != nullptr) junta_lugares(lugares, &lugares_da_segunda, primeira.linhas);
      leitor.erro = leitor_da_segunda.erro;
      leitor.linhas_cortadas += leitor_da_segunda.linhas_cortadas;  // no line spans the halves
      // The descriptor left where one scan would leave it, past the bytes
      // read: whoever shares it (standard input) reads on from there.
      lseek(leitor.fd, leitor_da_segunda.posicao, SEEK_SET);
    } else if (lugares != nullptr) {
      libera_lugares(&lugares_da_segunda);  // the text ended in the first half
    }
  }
  primeira.importantes.grafias = &palavras;
  poe_achadas_no_indice(&primeira.importantes, indice_palavras);
}

// The text's reader for the index begun beside another task: it takes the
// parts' read error and no cut lines, which the caller's own reading counts.
leitor_linhas leitor_ao_lado;  // NOLINT: the program's, one scan at a time

template <bool CARACTERES>
bool comeca_ao_lado(int fd, long long inicio, const lista_palavras& palavras,
                    const plano_de_threads& plano, lugares_das_palavras* lugares) {
  partes_do_indice& p = as_partes;
  const int maximo = std::min(plano.num_auxiliares - 1, MAX_PARTES);
  struct stat st = {};
  if (maximo < 1 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  corta_para_as_partes(&p, fd, inicio, maximo, lugares);
  entrega_as_partes(&p, fd, 0, 1, plano, formas_para_comparar(palavras),
                    varredura_escolhida<CARACTERES>());
  return true;
}

}  // namespace

bool comeca_indice_ao_lado(int fd, long long inicio, const lista_palavras& palavras,
                           bool em_caracteres, const plano_de_threads& plano,
                           lugares_das_palavras* lugares) {
  return em_caracteres ? comeca_ao_lado<true>(fd, inicio, palavras, plano, lugares)
                       : comeca_ao_lado<false>(fd, inicio, palavras, plano, lugares);
}

int termina_indice_ao_lado(const lista_palavras& palavras, const plano_de_threads& plano,
                           long long fim, bool usa, indice* ind) {
  partes_do_indice& p = as_partes;
  leitor_linhas& texto = leitor_ao_lado;
  texto.erro = 0;
  junta_as_partes(&p, plano, &texto, false);
  if (!usa || fim != p.cortes[p.n]) {
    // The parts' places follow the first's, or were given back where the
    // text ended before them.
    if (p.lugares_do_texto != nullptr) {
      libera_lugares(p.lugares_do_texto);  // and what follows it
      inicia_lugares(p.lugares_do_texto, p.lugares_do_texto->guarda_lugares);
    }
    return -1;
  }
  p.partes[0].importantes.grafias = &palavras;
  poe_achadas_no_indice(&p.partes[0].importantes, ind);
  return texto.erro;
}

void indexa_sem_relatorio(leitor_linhas& leitor, const lista_palavras& palavras, indice* ind,
                          bool em_caracteres, const plano_de_threads& plano,
                          lugares_das_palavras* lugares, marcas_do_grafico* grafico) {
  // Where nothing is marked, a large text goes in pieces, or in many parts
  // where every place is kept.
  if (grafico == nullptr && lugares == nullptr &&
      (em_caracteres ? indexa_em_pecas_comparando_ou_nao<true>(leitor, palavras, ind, plano)
                     : indexa_em_pecas_comparando_ou_nao<false>(leitor, palavras, ind, plano))) {
    return;
  }
  if (grafico == nullptr &&
      (em_caracteres ? indexa_em_muitas_partes<true>(leitor, palavras, ind, plano, lugares)
                     : indexa_em_muitas_partes<false>(leitor, palavras, ind, plano, lugares))) {
    return;
  }
  // Made twice, so that counting characters costs nothing when the columns
  // are counted in bytes.
  if (em_caracteres) {
    indexa_em_partes<true>(leitor, palavras, ind, plano, lugares, grafico);
  } else {
    indexa_em_partes<false>(leitor, palavras, ind, plano, lugares, grafico);
  }
}

int ajudantes_para_o_indice(int fd) {
  struct stat st = {};
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 1;
  const long long partes = static_cast<long long>(st.st_size) / MINIMO_POR_PARTE;
  return partes < 3 ? 1 : static_cast<int>(std::min<long long>(partes, MAX_PARTES) - 1);
}

// The places of the important words: the table, its sorting by word, and
// the temporary file it goes to when full.
#include "word_places.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The memory of places, in static storage, shared among the scans of one
// run: the places as met, the slot of each, and the same places sorted by
// slot (each slot's in the order met).
std::uint64_t anotados_de_todos[MAX_LUGARES_NA_MEMORIA];  // NOLINT: the program's, one share a scan
std::uint64_t ordenados_de_todos[MAX_LUGARES_NA_MEMORIA];  // NOLINT: the same
int capacidade_pedida = MAX_LUGARES_NA_MEMORIA;            // NOLINT: set only by the tests

// The least share: room for the places a scan may take back.
constexpr int MENOR_PARTE = 2 * LUGARES_DESFEITOS;
static_assert(MAX_LUGARES_NA_MEMORIA / MAX_PARTES_DOS_LUGARES >= MENOR_PARTE,
              "every scan gets its least");

static_assert(MAX_PALAVRAS <= 256, "a slot fits in a byte");

// A place as kept: its line above the low 16 bits, its column in the high
// 8 of them, its word's slot in the low 8.
std::uint64_t empacota(long long lin, int col, int slot) {
  return static_cast<std::uint64_t>(lin) << 16 |
         std::uint64_t{static_cast<std::uint8_t>(col)} << 8 | static_cast<std::uint8_t>(slot);
}

unsigned slot_de(std::uint64_t lugar) {
  return static_cast<unsigned>(lugar & 0xFFU);
}

// A block of the file: how many places of each slot it holds, then the
// places, sorted by slot. The blocks follow one another in the order of
// the text.
struct cabecalho_de_bloco {
  std::uint32_t por_slot[MAX_PALAVRAS];
};
constexpr long long TAM_CABECALHO = sizeof(cabecalho_de_bloco);

// The places `de` to `ate` of the table of `l` counted by slot into `conta`.
void conta_os_slots(const lugares_das_palavras& l, int de, int ate, std::uint32_t* conta) {
  std::memset(conta, 0, MAX_PALAVRAS * sizeof conta[0]);
  for (int i = de; i < ate; ++i) ++conta[slot_de(l.anotados[i])];
}

// The places `de` to `ate` of the table of `l` put into `ordenados`, each
// where `onde` says its slot's next goes, in the order met.
void espalha_pelos_slots(const lugares_das_palavras& l, int de, int ate, std::uint32_t* onde) {
  for (int i = de; i < ate; ++i) l.ordenados[onde[slot_de(l.anotados[i])]++] = l.anotados[i];
}

// Sort the table into `ordenados` by slot, keeping the order met within
// each slot: count, then place each where its slot's run begins.
void ordena_tabela(lugares_das_palavras* l) {
  conta_os_slots(*l, 0, l->na_memoria, l->ultimo_bloco);
  std::uint32_t inicio[MAX_PALAVRAS];
  std::uint32_t soma = 0;
  for (int s = 0; s < MAX_PALAVRAS; ++s) {
    inicio[s] = soma;
    soma += l->ultimo_bloco[s];
  }
  espalha_pelos_slots(*l, 0, l->na_memoria, inicio);
}

// Move all `tam` bytes at offset `onde` of the file, `passo(feito, resta,
// onde)` moving some of them (pwrite or pread, as ssize_t), each after an
// interruption tried again. Returns 0 or the errno; EIO where a call moves
// nothing (a read past what was written).
template <typename PASSO>
int transfere_tudo(std::size_t tam, long long onde, PASSO passo) {
  std::size_t feito = 0;
  while (feito < tam) {
    const ssize_t n = passo(feito, tam - feito, onde + static_cast<long long>(feito));
    if (n > 0) {
      feito += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// Write all `tam` bytes at `dados` to the file at `onde`. Returns 0 or the errno.
int escreve_no_temporario(int fd, const void* dados, std::size_t tam, long long onde) {
  const char* p = static_cast<const char*>(dados);
  return transfere_tudo(tam, onde, [&](std::size_t feito, std::size_t resta, long long em) {
    return pwrite(fd, p + feito, resta, em);
  });
}

// Read all `tam` bytes at `onde` of the file into `dados`. Returns 0 or the errno.
int le_do_temporario(int fd, void* dados, std::size_t tam, long long onde) {
  char* p = static_cast<char*>(dados);
  return transfere_tudo(tam, onde, [&](std::size_t feito, std::size_t resta, long long em) {
    return pread(fd, p + feito, resta, em);
  });
}

// A new temporary file, already unlinked, in $TMPDIR or the system's
// folder: with O_TMPFILE where the file system has it, made and unlinked
// at once otherwise. Returns its descriptor, or -1 with `*erro` set.
int cria_temporario(int* erro) {
  const char* pasta = std::getenv("TMPDIR");
  if (pasta == nullptr || *pasta == '\0') pasta = P_tmpdir;
  int fd = open(pasta, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    *erro = errno;
    return -1;
  }
  char nome[PATH_MAX];
  if (std::snprintf(nome, sizeof nome, "%s/indexador.XXXXXX", pasta) >=
      static_cast<int>(sizeof nome)) {
    *erro = ENAMETOOLONG;
    return -1;
  }
  fd = mkostemp(nome, O_CLOEXEC);
  if (fd < 0) {
    *erro = errno;
    return -1;
  }
  unlink(nome);
  return fd;
}

// The table, sorted, to the end of the file as one block; the table is
// then empty. On a failure, the first reason is kept.
void despeja_tabela(lugares_das_palavras* l) {
  if (l->na_memoria == 0) return;
  if (l->erro == 0 && l->fd < 0) l->fd = cria_temporario(&l->erro);
  if (l->erro == 0) {
    ordena_tabela(l);
    cabecalho_de_bloco c;
    std::memcpy(c.por_slot, l->ultimo_bloco, sizeof c.por_slot);
    const std::size_t tam = static_cast<std::size_t>(l->na_memoria) * sizeof(std::uint64_t);
    l->erro = escreve_no_temporario(l->fd, &c, sizeof c, l->tam_arquivo);
    if (l->erro == 0) {
      l->erro = escreve_no_temporario(l->fd, l->ordenados, tam, l->tam_arquivo + TAM_CABECALHO);
    }
    if (l->erro == 0) l->tam_arquivo += TAM_CABECALHO + static_cast<long long>(tam);
  }
  l->na_memoria = 0;
}

// Where the places of `slot` begin among those of a block whose counts
// are `por_slot`, and how many there are of all.
long long antes_do_slot(const std::uint32_t* por_slot, int slot) {
  long long n = 0;
  for (int s = 0; s < slot; ++s) n += por_slot[s];
  return n;
}

// Move the cursor to the next block of the file that holds places of its
// slot. Returns false at the end of the file, or on a failed read (0 or
// the errno in `*erro`).
bool proximo_bloco_no_arquivo(const lugares_das_palavras& l, leitura_de_lugares* c, int* erro) {
  while (c->bloco >= 0 && c->bloco < l.tam_arquivo) {
    cabecalho_de_bloco cab;
    *erro = le_do_temporario(l.fd, &cab, sizeof cab, c->bloco);
    if (*erro != 0) return false;
    const long long antes = antes_do_slot(cab.por_slot, c->slot);
    const long long todos = antes_do_slot(cab.por_slot, MAX_PALAVRAS);
    c->restam = cab.por_slot[c->slot];
    c->proximo = c->bloco + TAM_CABECALHO + antes * static_cast<long long>(sizeof(std::uint64_t));
    c->bloco += TAM_CABECALHO + todos * static_cast<long long>(sizeof(std::uint64_t));
    if (c->restam > 0) return true;
  }
  return false;
}

// The cursor `c` at the start of the places of its slot in the part `l`.
void inicia_na_parte(const lugares_das_palavras& l, leitura_de_lugares* c) {
  c->parte = &l;
  if (l.fd >= 0) {
    c->bloco = 0;
    c->restam = 0;
    c->proximo = 0;
    return;
  }
  c->bloco = -1;
  c->restam = l.ultimo_bloco[c->slot];
  c->proximo = antes_do_slot(l.ultimo_bloco, c->slot);
}

// Whether the cursor has places of its slot left to read, once moved to
// the next block of its part's file, or to the next part, where it needs
// to. False at their end, or on a failed read (the errno in `*erro`).
bool ha_lugares(leitura_de_lugares* c, int* erro) {
  while (c->restam == 0) {
    if (proximo_bloco_no_arquivo(*c->parte, c, erro)) return true;
    if (*erro != 0 || c->parte->seguinte == nullptr) return false;
    c->linhas_antes += c->parte->linhas_antes_da_seguinte;
    inicia_na_parte(*c->parte->seguinte, c);
  }
  return true;
}

// The `n` places at `de` into `lin` and `col`, their lines counted on by `antes`.
void desempacota(const std::uint64_t* de, int n, long long antes, long long* lin, int* col) {
  for (int i = 0; i < n; ++i) {
    lin[i] = static_cast<long long>(de[i] >> 16) + antes;
    col[i] = static_cast<int>(de[i] >> 8 & 0xFFU);
  }
}

// Make room in the full table: all but its last LUGARES_DESFEITOS places go
// to the file (or, where places are only counted, are let go), and those
// move to its front.
void abre_espaco(lugares_das_palavras* l) {
  const int ficam = LUGARES_DESFEITOS;
  const int saem = l->na_memoria - ficam;
  if (l->guarda_lugares && l->erro == 0) {
    l->na_memoria = saem;
    despeja_tabela(l);
  }
  std::memmove(l->anotados, l->anotados + saem, ficam * sizeof l->anotados[0]);
  l->na_memoria = ficam;
}

// The places of a page of memory: the sorted table's pages are touched a
// page at a time as the table fills, so that the kernel gives them while
// the text is scanned rather than when the table is sorted after it.
constexpr int LUGARES_POR_PAGINA = 4096 / sizeof(std::uint64_t);

// The table has reached its limit: make room where it is full, and touch
// the sorted table's next page where it has reached it.
void passa_do_limite(lugares_das_palavras* l) {
  if (l->na_memoria == l->capacidade) abre_espaco(l);
  if (l->guarda_lugares && l->na_memoria == l->tocados && l->tocados < l->capacidade) {
    l->ordenados[l->tocados] = 0;
    l->tocados += LUGARES_POR_PAGINA;
  }
  l->limite = l->na_memoria < l->tocados ? std::min(l->tocados, l->capacidade) : l->capacidade;
}

// The sorting of a table in pieces at once, one per processor of a plan:
// each piece's places counted by slot, then each piece's put where its
// slot's run has room for it after the pieces before, so that each slot's
// places stay in the order met. For the table of one scan, after it.
constexpr int MAX_PEDACOS = MAX_AJUDANTES + 1;
struct ordenacao_em_pedacos {
  lugares_das_palavras* l;
  int pedacos;
  std::uint32_t onde[MAX_PEDACOS][MAX_PALAVRAS];  // each piece's count, then where its places go
  int numero[MAX_PEDACOS];                        // each piece's number, its task's argument
};
ordenacao_em_pedacos a_ordenacao;  // NOLINT: one sorting at a time

// A table of fewer places is sorted at once, on the caller.
constexpr int MENOR_EM_PEDACOS = 1 << 16;

// The places of piece `k`: from its first to its end.
int comeco_do_pedaco(int k) {
  return static_cast<int>(static_cast<long long>(a_ordenacao.l->na_memoria) * k /
                          a_ordenacao.pedacos);
}

void conta_o_pedaco(void* arg) {
  const int k = *static_cast<const int*>(arg);
  conta_os_slots(*a_ordenacao.l, comeco_do_pedaco(k), comeco_do_pedaco(k + 1), a_ordenacao.onde[k]);
}

void espalha_o_pedaco(void* arg) {
  const int k = *static_cast<const int*>(arg);
  espalha_pelos_slots(*a_ordenacao.l, comeco_do_pedaco(k), comeco_do_pedaco(k + 1),
                      a_ordenacao.onde[k]);
}

// `tarefa` for every piece: the first here, each other on a helper of
// `plano`, or here too where none takes it; then waited for.
void em_cada_pedaco(void (*tarefa)(void*), const plano_de_threads& plano) {
  bool ao_lado[MAX_PEDACOS] = {};
  for (int k = 1; k < a_ordenacao.pedacos; ++k)
    ao_lado[k] = entrega_ao_ajudante_numero(plano, k - 1, tarefa, &a_ordenacao.numero[k]);
  tarefa(&a_ordenacao.numero[0]);
  for (int k = 1; k < a_ordenacao.pedacos; ++k) {
    if (ao_lado[k]) {
      espera_o_ajudante_numero(plano, k - 1);
    } else {
      tarefa(&a_ordenacao.numero[k]);
    }
  }
}

// ordena_tabela, in pieces at once where `plano` has helpers and the table
// is large enough to be worth them.
void ordena_em_pedacos(lugares_das_palavras* l, const plano_de_threads& plano) {
  const int pedacos = std::min(plano.num_auxiliares + 1, MAX_PEDACOS);
  if (pedacos < 2 || l->na_memoria < MENOR_EM_PEDACOS) {
    ordena_tabela(l);
    return;
  }
  a_ordenacao.l = l;
  a_ordenacao.pedacos = pedacos;
  for (int k = 0; k < pedacos; ++k) a_ordenacao.numero[k] = k;
  em_cada_pedaco(conta_o_pedaco, plano);
  std::uint32_t soma = 0;
  for (int s = 0; s < MAX_PALAVRAS; ++s) {
    l->ultimo_bloco[s] = 0;
    for (int k = 0; k < pedacos; ++k) {
      const std::uint32_t n = a_ordenacao.onde[k][s];
      a_ordenacao.onde[k][s] = soma;
      soma += n;
      l->ultimo_bloco[s] += n;
    }
  }
  em_cada_pedaco(espalha_o_pedaco, plano);
}

}  // namespace

void inicia_lugares(lugares_das_palavras* l, bool guarda_lugares, int parte, int partes) {
  l->guarda_lugares = guarda_lugares;
  std::memset(l->total, 0, sizeof l->total);
  l->na_memoria = 0;
  const int da_parte = MAX_LUGARES_NA_MEMORIA / std::clamp(partes, 1, MAX_PARTES_DOS_LUGARES);
  // Only counted, the places need no more room than the last ones.
  l->capacidade = guarda_lugares ? std::min(capacidade_pedida, da_parte) : MENOR_PARTE;
  l->limite = 0;
  l->tocados = 0;
  l->fd = -1;
  l->tam_arquivo = 0;
  l->erro = 0;
  const std::size_t inicio = static_cast<std::size_t>(da_parte) *
                             static_cast<std::size_t>(std::clamp(parte, 0, partes - 1));
  l->anotados = anotados_de_todos + inicio;
  l->ordenados = ordenados_de_todos + inicio;
  l->terminados = false;
  l->seguinte = nullptr;
  l->linhas_antes_da_seguinte = 0;
}

void anota_lugar(lugares_das_palavras* l, int slot, long long lin, int col) {
  ++l->total[slot];
  if (l->na_memoria == l->limite) passa_do_limite(l);
  l->anotados[l->na_memoria] = empacota(lin, col, slot);
  ++l->na_memoria;
}

void desfaz_lugares_desde(lugares_das_palavras* l, long long lin) {
  const std::uint64_t desde = empacota(lin, 0, 0);
  while (l->na_memoria > 0 && l->anotados[l->na_memoria - 1] >= desde) {
    --l->na_memoria;
    --l->total[slot_de(l->anotados[l->na_memoria])];
  }
}

void junta_lugares(lugares_das_palavras* l, lugares_das_palavras* seguinte,
                   long long linhas_antes) {
  l->seguinte = seguinte;
  l->linhas_antes_da_seguinte = linhas_antes;
}

long long total_de_lugares(const lugares_das_palavras& l, int slot) {
  return l.total[slot] + (l.seguinte != nullptr ? total_de_lugares(*l.seguinte, slot) : 0);
}

resultado termina_lugares(lugares_das_palavras* l, const plano_de_threads& plano) {
  if (l->seguinte != nullptr) {
    const resultado r = termina_lugares(l->seguinte);
    if (eh_falha(r) && l->erro == 0) l->erro = r.erro;
  }
  if (l->guarda_lugares && l->erro == 0 && !l->terminados) {
    if (l->fd >= 0) {
      despeja_tabela(l);  // all in the file, in its order
    } else {
      ordena_em_pedacos(l, plano);  // all in the table
    }
  }
  l->terminados = true;
  return l->erro == 0 ? FEITO : resultado{ERRO_DE_ESCRITA, l->erro};
}

void libera_lugares(lugares_das_palavras* l) {
  if (l->seguinte != nullptr) libera_lugares(l->seguinte);
  if (l->fd >= 0) close(l->fd);
  l->fd = -1;
}

void inicia_leitura(const lugares_das_palavras& l, int slot, leitura_de_lugares* c) {
  c->slot = slot;
  c->linhas_antes = 0;
  inicia_na_parte(l, c);
}

int le_lugares(leitura_de_lugares* c, long long* lin, int* col, int max, int* erro) {
  *erro = 0;
  if (!ha_lugares(c, erro)) return *erro != 0 ? -1 : 0;
  int n = static_cast<int>(c->restam < max ? c->restam : max);
  const lugares_das_palavras& parte = *c->parte;
  if (c->bloco < 0) {  // in the table
    desempacota(parte.ordenados + c->proximo, n, c->linhas_antes, lin, col);
    c->proximo += n;
  } else {
    static std::uint64_t lidos[4096];  // a piece of a block of the file
    n = std::min(n, static_cast<int>(std::size(lidos)));
    *erro = le_do_temporario(parte.fd, lidos, static_cast<std::size_t>(n) * sizeof lidos[0],
                             c->proximo);
    if (*erro != 0) return -1;
    desempacota(lidos, n, c->linhas_antes, lin, col);
    c->proximo += n * static_cast<long long>(sizeof lidos[0]);
  }
  c->restam -= n;
  return n;
}

int partes_dos_lugares(const lugares_das_palavras& l) {
  int n = 1;
  for (const lugares_das_palavras* p = l.seguinte; p != nullptr; p = p->seguinte) ++n;
  return n;
}

bool lugares_na_memoria(const lugares_das_palavras& l) {
  for (const lugares_das_palavras* p = &l; p != nullptr; p = p->seguinte) {
    if (p->fd >= 0) return false;
  }
  return true;
}

long long lugares_da_parte(const lugares_das_palavras& l, int k, int slot) {
  const lugares_das_palavras* p = &l;
  for (int i = 0; i < k && p != nullptr; ++i) p = p->seguinte;
  return p != nullptr ? p->ultimo_bloco[slot] : 0;
}

void inicia_leitura_na_parte(const lugares_das_palavras& l, int k, int slot, long long desde,
                             leitura_de_lugares* c) {
  c->slot = slot;
  c->linhas_antes = 0;
  const lugares_das_palavras* p = &l;
  for (int i = 0; i < k; ++i) {
    c->linhas_antes += p->linhas_antes_da_seguinte;
    p = p->seguinte;
  }
  c->parte = p;
  c->bloco = -1;
  c->restam = p->ultimo_bloco[slot] - desde;
  c->proximo = antes_do_slot(p->ultimo_bloco, slot) + desde;
}

void limita_lugares_na_memoria(int n) {
  capacidade_pedida = std::clamp(n, MENOR_PARTE, MAX_LUGARES_NA_MEMORIA);
}

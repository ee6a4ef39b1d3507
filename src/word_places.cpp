// The places of the important words: each word's in blocks of its own in
// memory, and the temporary file they go to when the memory is full.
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

// A block of the memory: the line its places are counted from, how many
// it holds (for a word's last block, once the scan's keeping has ended or
// its places are counted: its ponta says where they end meanwhile), and
// the blocks of the same word before and after it.
struct bloco_de_lugares {
  long long base;
  int n;
  int seguinte;  // -1: the word's last
  int anterior;  // -1: the word's first
};

constexpr int NUM_BLOCOS = MAX_LUGARES_NA_MEMORIA / LUGARES_POR_BLOCO;

// The memory of places, in static storage, shared among the scans of one
// run, each taking a share of the blocks.
bloco_de_lugares blocos[NUM_BLOCOS];                              // NOLINT: the program's
std::uint32_t lugares_dos_blocos[NUM_BLOCOS][LUGARES_POR_BLOCO];  // NOLINT: the same

// The least share: the blocks of the places that stay in memory when the
// rest goes to the file, those of a line, each of another word at worst,
// and one more.
constexpr int MENOR_PARTE = LUGARES_DESFEITOS + 1;
static_assert(NUM_BLOCOS / MAX_PARTES_DOS_LUGARES >= MENOR_PARTE, "every scan gets its least");
int blocos_pedidos = NUM_BLOCOS;  // NOLINT: set only by the tests

static_assert(MAX_PALAVRAS <= 256, "a slot fits in a byte");

// A place put aside in memory when the rest goes to the file: its line
// above the low 16 bits, its column in the high 8 of them, its word's slot
// in the low 8.
std::uint64_t empacota(long long lin, int col, int slot) {
  return static_cast<std::uint64_t>(lin) << 16 |
         std::uint64_t{static_cast<std::uint8_t>(col)} << 8 | static_cast<std::uint8_t>(slot);
}

// A block of the file: how many places of each slot it holds, and the line
// each slot's are counted from (its first's), then the places, grouped by
// slot, each slot's in the order met, within MAX_DESLOCAMENTO lines of its
// base. Each slot's blocks follow one another in the order of the text.
struct cabecalho_de_bloco {
  std::uint32_t por_slot[MAX_PALAVRAS];
  std::int64_t base[MAX_PALAVRAS];
};
constexpr long long TAM_CABECALHO = sizeof(cabecalho_de_bloco);

// A place as a block of the file keeps it: as a block of the memory does,
// its line past its slot's base above the low 8 bits, its column in them.
using lugar_no_arquivo = std::uint32_t;
static_assert(sizeof(lugar_no_arquivo) == BYTES_POR_LUGAR_NO_ARQUIVO, "a place's bytes");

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

// The places of `slot` in memory.
int na_memoria(const lugares_das_palavras& l, int slot) {
  int n = 0;
  for (int b = l.primeiro_do_slot[slot]; b >= 0; b = blocos[b].seguinte) n += blocos[b].n;
  return n;
}

// The line and column of place `k` of block `b`.
long long linha_em(int b, int k) {
  return blocos[b].base + static_cast<long long>(lugares_dos_blocos[b][k] >> 8);
}

int coluna_em(int b, int k) {
  return static_cast<int>(lugares_dos_blocos[b][k] & 0xFFU);
}

// What a scan spills with: the places packed before they are written, and
// those that stay put aside. A share each: the parts of a text spill at once.
struct espaco_de_despejo {
  lugar_no_arquivo a_escrever[8192];
  std::uint64_t guardados[LUGARES_DESFEITOS];
};
espaco_de_despejo despejos[MAX_PARTES_DOS_LUGARES];  // NOLINT: one a scan

// Where the places of one slot in memory stand while they go to the file:
// the block and the place in it of the next, and how many are left to go.
struct cursor_de_despejo {
  int bloco;
  int k;
  std::uint32_t falta;
};

// Move `*c` past the blocks it has taken every place of. Returns whether
// it has a place left to go.
bool tem_lugar_a_despejar(cursor_de_despejo* c) {
  while (c->falta > 0 && c->bloco >= 0 && c->k == blocos[c->bloco].n) {
    c->bloco = blocos[c->bloco].seguinte;
    c->k = 0;
  }
  return c->falta > 0 && c->bloco >= 0;
}

// The places at `*c` within MAX_DESLOCAMENTO lines of `base`, a run of a
// block's at a time: `poe(de, n, acrescimo)` takes the `n` places at `de`,
// each as a block of the file keeps it once `acrescimo` is added to it
// (their block's base line past `base`, above the column's bits: the two
// keep a place alike), and `*c` moves past them. A block's places come in
// the order of their lines, so the first past reach ends the run. Returns
// how many.
template <typename POE>
std::uint32_t passa_o_bloco(cursor_de_despejo* c, long long base, POE poe) {
  std::uint32_t n = 0;
  while (tem_lugar_a_despejar(c)) {
    const int b = c->bloco;
    int ate =
        static_cast<int>(std::min<long long>(blocos[b].n, static_cast<long long>(c->k) + c->falta));
    const bool alem = linha_em(b, ate - 1) - base >= MAX_DESLOCAMENTO;
    if (alem) {
      ate = c->k;
      while (linha_em(b, ate) - base < MAX_DESLOCAMENTO) ++ate;
    }
    const int quantos = ate - c->k;
    const auto acrescimo =
        static_cast<lugar_no_arquivo>(static_cast<std::uint64_t>(blocos[b].base - base) << 8);
    if (quantos > 0) poe(&lugares_dos_blocos[b][c->k], quantos, acrescimo);
    c->k = ate;
    c->falta -= static_cast<std::uint32_t>(quantos);
    n += static_cast<std::uint32_t>(quantos);
    if (alem) break;
  }
  return n;
}

// One block of the file at its end, of the places at `cursores`, each
// slot's within MAX_DESLOCAMENTO lines of its first; the cursors moved
// past them, and how many into `*tomados`. Returns 0 or the errno.
int escreve_um_bloco(lugares_das_palavras* l, cursor_de_despejo* cursores, long long* tomados) {
  lugar_no_arquivo* const a_escrever = despejos[l->parte].a_escrever;
  constexpr int CABEM = static_cast<int>(std::size(espaco_de_despejo{}.a_escrever));
  cabecalho_de_bloco c = {};
  *tomados = 0;
  for (int s = 0; s < MAX_PALAVRAS; ++s) {
    cursor_de_despejo contado = cursores[s];  // counted, not moved
    if (!tem_lugar_a_despejar(&contado)) continue;
    c.base[s] = linha_em(contado.bloco, contado.k);
    c.por_slot[s] =
        passa_o_bloco(&contado, c.base[s], [](const lugar_no_arquivo*, int, lugar_no_arquivo) {});
    *tomados += c.por_slot[s];
  }
  int erro = escreve_no_temporario(l->fd, &c, sizeof c, l->tam_arquivo);
  long long onde = l->tam_arquivo + TAM_CABECALHO;
  int n = 0;
  for (int s = 0; s < MAX_PALAVRAS && erro == 0; ++s) {
    if (c.por_slot[s] == 0) continue;
    passa_o_bloco(&cursores[s], c.base[s],
                  [&](const lugar_no_arquivo* de, int quantos, lugar_no_arquivo acrescimo) {
                    while (quantos > 0 && erro == 0) {
                      const int cabem = std::min(quantos, CABEM - n);
                      for (int i = 0; i < cabem; ++i) a_escrever[n + i] = de[i] + acrescimo;
                      n += cabem;
                      de += cabem;
                      quantos -= cabem;
                      if (n < CABEM) return;
                      erro = escreve_no_temporario(l->fd, a_escrever, CABEM * sizeof a_escrever[0],
                                                   onde);
                      onde += CABEM * BYTES_POR_LUGAR_NO_ARQUIVO;
                      n = 0;
                    }
                  });
  }
  const std::size_t resto = static_cast<std::size_t>(n) * sizeof a_escrever[0];
  if (erro == 0) erro = escreve_no_temporario(l->fd, a_escrever, resto, onde);
  if (erro == 0) l->tam_arquivo = onde + static_cast<long long>(resto);
  return erro;
}

// The first `quantos[s]` places in memory of each slot s at the end of the
// file, in as many blocks as their lines need. Returns 0 or the errno.
int escreve_bloco(lugares_das_palavras* l, const std::uint32_t* quantos) {
  cursor_de_despejo cursores[MAX_PALAVRAS];
  long long restam = 0;
  for (int s = 0; s < MAX_PALAVRAS; ++s) {
    cursores[s] = {l->primeiro_do_slot[s], 0, quantos[s]};
    restam += quantos[s];
  }
  int erro = 0;
  long long tomados = 1;
  // None taken: more were asked than memory holds.
  while (restam > 0 && tomados > 0 && erro == 0) {
    erro = escreve_um_bloco(l, cursores, &tomados);
    restam -= tomados;
  }
  return erro;
}

// The memory of `l` empty: no block in use.
void esvazia(lugares_das_palavras* l) {
  l->livre = l->primeiro_bloco;
  std::fill(std::begin(l->primeiro_do_slot), std::end(l->primeiro_do_slot), -1);
  std::fill(std::begin(l->ultimo_do_slot), std::end(l->ultimo_do_slot), -1);
  std::fill(std::begin(l->ponta), std::end(l->ponta), ponta_de_lugares{nullptr, nullptr, 0});
}

// The places in the last block of `slot` (which has one), as its ponta
// says: the block's own count is told only when the block is closed.
int no_ultimo(const lugares_das_palavras& l, int slot) {
  return static_cast<int>(l.ponta[slot].proximo - lugares_dos_blocos[l.ultimo_do_slot[slot]]);
}

// Each word's last block told how many places it holds.
void conta_os_ultimos(lugares_das_palavras* l) {
  for (int s = 0; s < MAX_PALAVRAS; ++s) {
    if (l->ultimo_do_slot[s] >= 0) blocos[l->ultimo_do_slot[s]].n = no_ultimo(*l, s);
  }
}

// A place that stays in memory when the rest goes to the file, kept again.
void guarda_de_novo(lugares_das_palavras* l, std::uint64_t lugar);

// The line of the last place of `slot` in memory, or -1 where it has none.
long long ultima_linha(const lugares_das_palavras& l, int slot) {
  for (int b = l.ultimo_do_slot[slot]; b >= 0; b = blocos[b].anterior) {
    if (blocos[b].n > 0) return linha_em(b, blocos[b].n - 1);
  }
  return -1;
}

// How many of the last places of `slot` in memory are at line `lin` or after it.
std::uint32_t desde_a_linha(const lugares_das_palavras& l, int slot, long long lin) {
  std::uint32_t n = 0;
  for (int b = l.ultimo_do_slot[slot]; b >= 0; b = blocos[b].anterior) {
    int k = blocos[b].n;
    while (k > 0 && linha_em(b, k - 1) >= lin) --k;
    n += static_cast<std::uint32_t>(blocos[b].n - k);
    if (k > 0) break;
  }
  return n;
}

// How many places of each slot, of the last line noted, stay in memory
// when the rest goes to the file, into `ficam`.
void os_da_ultima_linha(const lugares_das_palavras& l, std::uint32_t* ficam) {
  long long ultima = -1;
  for (int s = 0; s < MAX_PALAVRAS; ++s) ultima = std::max(ultima, ultima_linha(l, s));
  std::uint32_t todos = 0;
  for (int s = 0; s < MAX_PALAVRAS && ultima >= 0; ++s) {
    ficam[s] = desde_a_linha(l, s, ultima);
    todos += ficam[s];
  }
  // A line holds fewer places than this; more would not be kept aside.
  if (todos > LUGARES_DESFEITOS) std::fill(ficam, ficam + MAX_PALAVRAS, 0U);
}

// The last `ficam[s]` places of each slot s, which follow the first
// `saem[s]`, put aside at `guardados`. Returns how many.
int poe_de_lado(const lugares_das_palavras& l, const std::uint32_t* saem,
                const std::uint32_t* ficam, std::uint64_t* guardados) {
  int n = 0;
  for (int s = 0; s < MAX_PALAVRAS; ++s) {
    std::uint32_t pula = saem[s];
    for (int b = l.primeiro_do_slot[s]; b >= 0 && ficam[s] > 0; b = blocos[b].seguinte) {
      const auto de =
          static_cast<int>(std::min<std::uint32_t>(pula, static_cast<std::uint32_t>(blocos[b].n)));
      pula -= static_cast<std::uint32_t>(de);
      for (int k = de; k < blocos[b].n; ++k)
        guardados[n++] = empacota(linha_em(b, k), coluna_em(b, k), s);
    }
  }
  return n;
}

// Every place in memory to the file, but, where `fica_a_ultima_linha`,
// those of the last line noted, which stay; the memory then holds those
// alone. On a failure, the first reason is kept, and the places are let go.
void despeja(lugares_das_palavras* l, bool fica_a_ultima_linha) {
  conta_os_ultimos(l);
  std::uint32_t ficam[MAX_PALAVRAS] = {};
  if (fica_a_ultima_linha) os_da_ultima_linha(*l, ficam);
  std::uint32_t saem[MAX_PALAVRAS];
  bool algum = false;
  for (int s = 0; s < MAX_PALAVRAS; ++s) {
    saem[s] = static_cast<std::uint32_t>(na_memoria(*l, s)) - ficam[s];
    algum = algum || saem[s] > 0;
  }
  if (algum && l->erro == 0 && l->fd < 0) l->fd = cria_temporario(&l->erro);
  if (algum && l->erro == 0) l->erro = escreve_bloco(l, saem);
  std::uint64_t* const guardados = despejos[l->parte].guardados;
  const int n = poe_de_lado(*l, saem, ficam, guardados);
  esvazia(l);
  for (int i = 0; i < n; ++i) guarda_de_novo(l, guardados[i]);
}

// The block for a place of `slot` at line `lin` where its last one has no
// room for it: that one again where the places taken back left it empty,
// or a new one after it, the memory first made room in where it is full.
// The slot's ponta then points into it.
[[gnu::noinline]] void bloco_para(lugares_das_palavras* l, int slot, long long lin) {
  ponta_de_lugares& p = l->ponta[slot];
  if (l->ultimo_do_slot[slot] >= 0 && no_ultimo(*l, slot) == 0) {
    blocos[l->ultimo_do_slot[slot]].base = p.base = lin;
    return;
  }
  if (l->livre == l->fim_dos_blocos) {
    despeja(l, true);  // what stays is kept again: it may have left room
    if (tem_lugar(p, lin)) return;
  }
  const int ultimo = l->ultimo_do_slot[slot];
  if (ultimo >= 0) blocos[ultimo].n = no_ultimo(*l, slot);  // closed
  const int novo = l->livre++;
  blocos[novo] = {lin, 0, -1, ultimo};
  if (ultimo >= 0) {
    blocos[ultimo].seguinte = novo;
  } else {
    l->primeiro_do_slot[slot] = novo;
  }
  l->ultimo_do_slot[slot] = novo;
  p = {lugares_dos_blocos[novo], lugares_dos_blocos[novo] + LUGARES_POR_BLOCO, lin};
}

void guarda_de_novo(lugares_das_palavras* l, std::uint64_t lugar) {
  guarda_lugar(l, static_cast<int>(lugar & 0xFFU), static_cast<long long>(lugar >> 16),
               static_cast<int>(lugar >> 8 & 0xFFU));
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
  if (c->bloco < 0) return false;
  trecho_no_arquivo t = {c->bloco, 0, 0, 0};
  *erro = proximo_trecho_no_arquivo(l, c->slot, &t);
  c->bloco = t.bloco;
  c->restam = t.quantos;
  c->proximo = t.onde;
  c->base = t.base;
  return *erro == 0 && c->restam > 0;
}

// The cursor `c` at the start of the places of its slot in the part `l`.
void inicia_na_parte(const lugares_das_palavras& l, leitura_de_lugares* c) {
  c->parte = &l;
  c->proximo = 0;
  if (l.fd >= 0) {
    c->bloco = 0;
    c->na_memoria = -1;
    c->restam = 0;
    return;
  }
  c->bloco = -1;
  c->na_memoria = l.primeiro_do_slot[c->slot];
  c->restam = c->na_memoria >= 0 ? blocos[c->na_memoria].n : 0;
}

// Move the cursor in memory to the next block of its slot that holds a
// place. False past the last.
bool proximo_bloco_na_memoria(leitura_de_lugares* c) {
  while (c->bloco < 0 && c->restam == 0 && c->na_memoria >= 0) {
    c->na_memoria = blocos[c->na_memoria].seguinte;
    c->proximo = 0;
    c->restam = c->na_memoria >= 0 ? blocos[c->na_memoria].n : 0;
  }
  return c->restam > 0;
}

// Whether the cursor has places of its slot left to read, once moved to
// the next block of its part, or to the next part, where it needs to.
// False at their end, or on a failed read (the errno in `*erro`).
bool ha_lugares(leitura_de_lugares* c, int* erro) {
  while (c->restam == 0) {
    if (proximo_bloco_na_memoria(c) || proximo_bloco_no_arquivo(*c->parte, c, erro)) return true;
    if (*erro != 0 || c->parte->seguinte == nullptr) return false;
    c->linhas_antes += c->parte->linhas_antes_da_seguinte;
    inicia_na_parte(*c->parte->seguinte, c);
  }
  return true;
}

// The next `n` places of the cursor's block in memory into `lin` and `col`.
void le_da_memoria(leitura_de_lugares* c, int n, long long* lin, int* col) {
  const int b = c->na_memoria;
  const long long antes = blocos[b].base + c->linhas_antes;
  const std::uint32_t* de = lugares_dos_blocos[b] + c->proximo;
  for (int i = 0; i < n; ++i) {
    lin[i] = static_cast<long long>(de[i] >> 8) + antes;
    col[i] = static_cast<int>(de[i] & 0xFFU);
  }
  c->proximo += n;
}

}  // namespace

void inicia_lugares(lugares_das_palavras* l, bool guarda_lugares, int parte, int partes) {
  l->guarda_lugares = guarda_lugares;
  std::memset(l->total, 0, sizeof l->total);
  const int da_parte = NUM_BLOCOS / std::clamp(partes, 1, MAX_PARTES_DOS_LUGARES);
  l->parte = std::clamp(parte, 0, std::clamp(partes, 1, MAX_PARTES_DOS_LUGARES) - 1);
  l->primeiro_bloco = da_parte * l->parte;
  // Only counted, the places take no block.
  l->fim_dos_blocos = l->primeiro_bloco + (guarda_lugares ? std::min(blocos_pedidos, da_parte) : 0);
  esvazia(l);
  l->linha_recente = -1;
  l->num_recentes = 0;
  l->fd = -1;
  l->tam_arquivo = 0;
  l->erro = 0;
  l->terminados = false;
  l->seguinte = nullptr;
  l->linhas_antes_da_seguinte = 0;
}

void guarda_em_bloco_novo(lugares_das_palavras* l, int slot, long long lin, int col) {
  bloco_para(l, slot, lin);
  ponta_de_lugares& p = l->ponta[slot];
  *p.proximo++ = lugar_no_bloco(p, lin, col);
}

void desfaz_lugares_desde(lugares_das_palavras* l, long long lin) {
  if (!l->guarda_lugares) {
    if (l->linha_recente < lin) return;
    for (int i = 0; i < l->num_recentes; ++i) --l->total[l->recentes[i]];
    l->linha_recente = -1;
    l->num_recentes = 0;
    return;
  }
  // Kept: each word's last places, from its last block back.
  conta_os_ultimos(l);
  for (int s = 0; s < MAX_PALAVRAS; ++s) {
    const int ultimo = l->ultimo_do_slot[s];
    for (int b = ultimo; b >= 0; b = blocos[b].anterior) {
      while (blocos[b].n > 0 && linha_em(b, blocos[b].n - 1) >= lin) {
        --blocos[b].n;
        --l->total[s];
      }
      if (blocos[b].n > 0) break;
    }
    if (ultimo >= 0) l->ponta[s].proximo = lugares_dos_blocos[ultimo] + blocos[ultimo].n;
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

resultado termina_lugares(lugares_das_palavras* l) {
  if (l->seguinte != nullptr) {
    const resultado r = termina_lugares(l->seguinte);
    if (eh_falha(r) && l->erro == 0) l->erro = r.erro;
  }
  // In memory, each word's places are in its blocks already; with a file,
  // the last of them follow the rest there.
  if (l->guarda_lugares && !l->terminados) {
    conta_os_ultimos(l);
    if (l->erro == 0 && l->fd >= 0) despeja(l, false);
  }
  l->terminados = true;
  return l->erro == 0 ? FEITO : resultado{ERRO_DE_ESCRITA, l->erro};
}

void libera_lugares(lugares_das_palavras* l) {
  if (l->seguinte != nullptr) libera_lugares(l->seguinte);
  libera_lugares_da_parte(l);
}

void libera_lugares_da_parte(lugares_das_palavras* l) {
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
  int n = 0;
  while (n < max && ha_lugares(c, erro)) {
    int k = static_cast<int>(std::min<long long>(c->restam, max - n));
    if (c->bloco < 0) {
      le_da_memoria(c, k, lin + n, col + n);
    } else {
      *erro = le_trecho_do_arquivo(*c->parte, c->proximo, k, c->linhas_antes + c->base, lin + n,
                                   col + n);
      if (*erro != 0) return -1;
      c->proximo += k * BYTES_POR_LUGAR_NO_ARQUIVO;
    }
    c->restam -= k;
    n += k;
  }
  return *erro != 0 ? -1 : n;
}

void inicia_leitura_na_parte(const lugares_das_palavras& parte, long long linhas_antes, int slot,
                             long long desde, leitura_de_lugares* c) {
  c->slot = slot;
  c->linhas_antes = linhas_antes;
  c->parte = &parte;
  c->bloco = -1;
  int b = parte.primeiro_do_slot[slot];
  while (b >= 0 && desde >= blocos[b].n) {
    desde -= blocos[b].n;
    b = blocos[b].seguinte;
  }
  c->na_memoria = b;
  c->proximo = b >= 0 ? desde : 0;
  c->restam = b >= 0 ? blocos[b].n - desde : 0;
}

// Each block's header read until one holds places of the slot.
int proximo_trecho_no_arquivo(const lugares_das_palavras& parte, int slot, trecho_no_arquivo* t) {
  t->quantos = 0;
  while (t->quantos == 0 && t->bloco >= 0 && t->bloco < parte.tam_arquivo) {
    cabecalho_de_bloco cab;
    const int erro = le_do_temporario(parte.fd, &cab, sizeof cab, t->bloco);
    if (erro != 0) return erro;
    const long long antes = antes_do_slot(cab.por_slot, slot);
    const long long todos = antes_do_slot(cab.por_slot, MAX_PALAVRAS);
    t->quantos = cab.por_slot[slot];
    t->base = cab.base[slot];
    t->onde = t->bloco + TAM_CABECALHO + antes * BYTES_POR_LUGAR_NO_ARQUIVO;
    t->bloco += TAM_CABECALHO + todos * BYTES_POR_LUGAR_NO_ARQUIVO;
  }
  return 0;
}

// Read into `lin` as the places are kept, and unpacked there in place,
// from the last: each is read from below where the ones after it go.
int le_trecho_do_arquivo(const lugares_das_palavras& parte, long long onde, int n, long long base,
                         long long* lin, int* col) {
  static_assert(sizeof(long long) >= sizeof(lugar_no_arquivo), "a place read in place");
  const int erro =
      le_do_temporario(parte.fd, lin, static_cast<std::size_t>(n) * sizeof(lugar_no_arquivo), onde);
  if (erro != 0) return erro;
  const char* const lidos = static_cast<const char*>(static_cast<const void*>(lin));
  for (int i = n - 1; i >= 0; --i) {
    lugar_no_arquivo lugar = 0;
    std::memcpy(&lugar, lidos + static_cast<std::size_t>(i) * sizeof lugar, sizeof lugar);
    lin[i] = static_cast<long long>(lugar >> 8) + base;
    col[i] = static_cast<int>(lugar & 0xFFU);
  }
  return 0;
}

void limita_lugares_na_memoria(int n) {
  const int em_blocos = (n + LUGARES_POR_BLOCO - 1) / LUGARES_POR_BLOCO;
  blocos_pedidos = std::clamp(em_blocos, MENOR_PARTE, NUM_BLOCOS);
}

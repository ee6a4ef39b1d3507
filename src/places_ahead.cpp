// The places of the listing as text, made ahead by the idle helpers.
#include "places_ahead.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "byte_copy.hpp"
#include "decimal_text.hpp"
#include "ring_wait.hpp"

namespace {

// " col:N" for every column a word can start at, 1 to 255, made at compile
// time, each in a block of 16 bytes written whole (the bytes past it are
// overwritten next).
struct tabela_de_colunas {
  char texto[TAM_TEXTO][16];
  unsigned char tam[TAM_TEXTO];
  constexpr tabela_de_colunas() : texto{}, tam{} {
    for (int v = 1; v < TAM_TEXTO; ++v) {
      char* p = texto[v];
      constexpr char PREFIXO[] = " col:";
      for (int k = 0; k < 5; ++k) *p++ = PREFIXO[k];
      if (v >= 100) *p++ = static_cast<char>('0' + v / 100);
      if (v >= 10) *p++ = static_cast<char>('0' + v / 10 % 10);
      *p++ = static_cast<char>('0' + v % 10);
      tam[v] = static_cast<unsigned char>(p - texto[v]);
    }
  }
};
constexpr tabela_de_colunas COLUNAS{};

// The places of a piece: at most so many, so that a piece is made in a few
// microseconds and the ring holds a few of them per helper.
constexpr int LUGARES_POR_PECA = 2048;
constexpr std::size_t TAM_DA_PECA = LUGARES_POR_PECA * MAX_TEXTO_DE_LUGAR + ALEM_DO_LUGAR;

// A piece: `quantos` places of the word of entry `entrada` (-1: no piece,
// the listing's end), slot `slot`, from part `parte` (`linhas_antes` lines
// of the text before it): in its memory from the slot's place `desde` on,
// running on into the parts after it in memory, or in its temporary file
// at offset `onde` (-1 in memory), their lines counted from `linhas_antes`
// and the run's base; `primeira` where it holds the entry's first place.
struct peca {
  int entrada;
  int slot;
  const lugares_das_palavras* parte;
  long long linhas_antes;
  long long desde;
  long long onde;
  int quantos;
  bool primeira;
};

// Where the cutting of the entries into pieces stands: entry `e`, in part
// `parte`; of a part in memory, the places of the slot already cut; of one
// in a file, the run of them being cut.
struct corte {
  const int* slots;
  int num_entradas;
  const lugares_das_palavras* lugares;
  int e;
  const lugares_das_palavras* parte;
  long long linhas_antes;
  long long cortados;
  trecho_no_arquivo trecho;
  bool primeira;
  int erro;  // a failed read of a file's block: the cutting ends
};

// The ring of buffers: piece i is made into buffer i % anel, as its slot
// says, once piece i - anel has been copied out of it, `anel` being two
// buffers for each helper that makes pieces, at most ANEL: the buffers the
// fewer helpers would not reach are not touched.
constexpr int ANEL = 2 * MAX_AJUDANTES;

// What each helper reads a piece's places into.
struct lidos_do_ajudante {
  long long lin[LUGARES_POR_PECA];
  int col[LUGARES_POR_PECA];
};

struct feitos_adiante {
  corte c;           // the listing's: cut as the pieces are let into the ring
  peca pecas[ANEL];  // the piece each buffer is made with next, or holds
  bool em_json;
  std::atomic<int> proxima;      // the next piece a helper takes
  std::atomic<int> pode[ANEL];   // the piece each buffer may be made into next
  std::atomic<int> feita[ANEL];  // the piece each buffer holds, made, or -1
  std::size_t tam[ANEL];         // its bytes
  int erro[ANEL];                // the errno of a failed read of its places, or 0
  std::atomic<bool> parar;       // the listing ended: the helpers stop
  int anel;                      // the buffers of the ring in use
  int ajudantes;                 // helpers started, from the second
  int a_copiar;                  // the next piece the listing copies
  std::size_t copiados;          // its bytes already copied
  lidos_do_ajudante lidos[MAX_AJUDANTES];
  char texto[ANEL][TAM_DA_PECA];
};

// At namespace scope: a static local with atomic members is made under a
// guard, which brings the C++ runtime library into the program.
constinit feitos_adiante adiante{};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Wait until `a` holds `v`; false where the listing ended first (with
// `paravel`).
bool espera_por(const std::atomic<int>& a, int v, bool paravel) {
  return espera_no_anel(a, v, paravel ? &adiante.parar : nullptr);
}

// Read piece `pc`'s places into `l`. Returns how many, or -1 with the
// errno in `*erro`.
int le_a_peca(const peca& pc, lidos_do_ajudante& l, int* erro) {
  if (pc.onde >= 0) {
    *erro = le_trecho_do_arquivo(*pc.parte, pc.onde, pc.quantos, pc.linhas_antes, l.lin, l.col);
    return *erro == 0 ? pc.quantos : -1;
  }
  leitura_de_lugares c;
  inicia_leitura_na_parte(*pc.parte, pc.linhas_antes, pc.slot, pc.desde, &c);
  return le_lugares(&c, l.lin, l.col, pc.quantos, erro);  // in memory: no read fails
}

// Make the piece of buffer `b` into it, with `l` to read its places into.
void faz_peca(int b, lidos_do_ajudante& l) {
  const peca& pc = adiante.pecas[b];
  int erro = 0;
  const int n = le_a_peca(pc, l, &erro);
  adiante.erro[b] = erro;
  char* const inicio = adiante.texto[b];
  const char* fim =
      escreve_lugares(inicio, l.lin, l.col, std::max(n, 0), adiante.em_json, pc.primeira);
  adiante.tam[b] = static_cast<std::size_t>(fim - inicio);
}

// A helper's task: the next piece not taken, each in its turn of the ring,
// until the pieces end or the listing does.
void faz_pecas(void* arg) {
  lidos_do_ajudante& l = *static_cast<lidos_do_ajudante*>(arg);
  for (;;) {
    const int i = adiante.proxima.fetch_add(1, std::memory_order_relaxed);
    const int b = i % adiante.anel;
    if (!espera_por(adiante.pode[b], i, true)) return;
    if (adiante.pecas[b].entrada < 0) return;  // past the last
    faz_peca(b, l);
    adiante.feita[b].store(i, std::memory_order_release);
  }
}

// The cut at the first part of entry `e`, or past the last entry.
void comeca_a_entrada(corte& c, int e) {
  c.e = e;
  c.parte = c.lugares;
  c.linhas_antes = 0;
  c.cortados = 0;
  c.trecho = {0, 0, 0, 0};
  c.primeira = true;
}

// The cut at the next part of its entry, or at the next entry past its last.
void passa_a_parte_seguinte(corte& c) {
  if (c.parte->seguinte == nullptr) {
    comeca_a_entrada(c, c.e + 1);
    return;
  }
  c.linhas_antes += c.parte->linhas_antes_da_seguinte;
  c.parte = c.parte->seguinte;
  c.cortados = 0;
  c.trecho = {0, 0, 0, 0};
}

// Cut the next piece of places in memory: from the cut's part on, into
// the parts that follow it while they are in memory too. Returns its
// places.
int corta_na_memoria(corte& c, int slot) {
  int n = 0;
  for (;;) {
    const auto k = static_cast<int>(
        std::min<long long>(LUGARES_POR_PECA - n, c.parte->total[slot] - c.cortados));
    n += k;
    c.cortados += k;
    if (n == LUGARES_POR_PECA || c.parte->seguinte == nullptr || c.parte->seguinte->fd >= 0)
      return n;
    passa_a_parte_seguinte(c);
  }
}

// Cut the next piece of the run of the cut's part's file. Returns its
// places, 0 past the last (or where a block could not be read).
int corta_no_arquivo(corte& c, int slot, peca* pc) {
  if (c.trecho.quantos == 0) c.erro = proximo_trecho_no_arquivo(*c.parte, slot, &c.trecho);
  if (c.erro != 0 || c.trecho.quantos == 0) return 0;
  const auto n = static_cast<int>(std::min<long long>(LUGARES_POR_PECA, c.trecho.quantos));
  pc->onde = c.trecho.onde;
  pc->linhas_antes = c.linhas_antes + c.trecho.base;  // the run's lines counted from its base
  c.trecho.onde += n * BYTES_POR_LUGAR_NO_ARQUIVO;
  c.trecho.quantos -= n;
  return n;
}

// The next piece of the cut's part, into `*pc`: in memory, it may run on
// into the parts after it; in a file, it is one run's. False where the
// part has no more (or a block of its file could not be read).
bool corta_na_parte(corte& c, int slot, peca* pc) {
  *pc = {c.e, slot, c.parte, c.linhas_antes, c.cortados, -1, 0, c.primeira};
  pc->quantos = c.parte->fd < 0 ? corta_na_memoria(c, slot) : corta_no_arquivo(c, slot, pc);
  if (pc->quantos == 0) return false;
  c.primeira = false;
  return true;
}

// The next piece of the listing, in its order: each entry's places in the
// order of the text, cut every LUGARES_POR_PECA across the parts in
// memory, and within each run of a part's file. An entry with no place
// (or no word) has none; past the last, or once a block could not be
// read, a piece of no entry.
peca proxima_peca(corte& c) {
  peca pc{};
  while (c.e < c.num_entradas && c.erro == 0) {
    const int slot = c.slots[c.e];
    if (slot >= 0 && corta_na_parte(c, slot, &pc)) return pc;
    if (slot < 0) {
      comeca_a_entrada(c, c.e + 1);
    } else {
      passa_a_parte_seguinte(c);
    }
  }
  pc.entrada = -1;
  return pc;
}

}  // namespace

char* escreve_lugar(char* p, long long lin, int col) {
  p = copia_bytes(p, " lin:");
  p = escreve_decimal(p, static_cast<unsigned long long>(lin));
  const auto c = static_cast<unsigned>(col) % TAM_TEXTO;  // a column within a line: 1 to 255
  std::memcpy(p, COLUNAS.texto[c], sizeof COLUNAS.texto[c]);
  return p + COLUNAS.tam[c];
}

// In loops over locals: the bytes they store could otherwise be a caller's
// state, which would be read again after each.
char* escreve_lugares(char* p, const long long* lin, const int* col, int n, bool em_json,
                      bool primeiro) {
  if (!em_json) {
    for (int i = 0; i < n; ++i) p = escreve_lugar(p, lin[i] + 1, col[i] + 1);
    return p;
  }
  for (int i = 0; i < n; ++i) {
    if (i > 0 || !primeiro) *p++ = ',';
    *p++ = '[';
    p = escreve_decimal(p, static_cast<unsigned long long>(lin[i] + 1));
    *p++ = ',';
    p = escreve_decimal(p, static_cast<unsigned long long>(col[i]) + 1);
    *p++ = ']';
  }
  return p;
}

bool comeca_lugares_adiante(const int* slots, int num_entradas, const lugares_das_palavras& lugares,
                            bool em_json, const plano_de_threads& plano) {
  if (plano.num_auxiliares < 2) return false;
  adiante.c = {slots, num_entradas, &lugares, 0, nullptr, 0, 0, {0, 0, 0, 0}, true, 0};
  comeca_a_entrada(adiante.c, 0);
  adiante.em_json = em_json;
  adiante.proxima.store(0, std::memory_order_relaxed);
  adiante.anel = std::min(2 * (plano.num_auxiliares - 1), ANEL);
  for (int b = 0; b < adiante.anel; ++b) {
    adiante.pecas[b] = proxima_peca(adiante.c);
    adiante.pode[b].store(b, std::memory_order_relaxed);
    adiante.feita[b].store(-1, std::memory_order_relaxed);
  }
  adiante.parar.store(false, std::memory_order_relaxed);
  adiante.a_copiar = 0;
  adiante.copiados = 0;
  adiante.ajudantes = 0;
  for (int k = 1; k < plano.num_auxiliares; ++k) {
    if (!entrega_ao_ajudante_numero(plano, k, faz_pecas, &adiante.lidos[k])) break;
    ++adiante.ajudantes;
  }
  return adiante.ajudantes > 0;
}

std::size_t copia_lugares_adiante(int entrada, char* p, std::size_t max, bool* acabou, int* erro) {
  std::size_t feito = 0;
  for (int b = adiante.a_copiar % adiante.anel; adiante.pecas[b].entrada == entrada;
       b = adiante.a_copiar % adiante.anel) {
    espera_por(adiante.feita[b], adiante.a_copiar, false);
    if (adiante.erro[b] != 0) {
      *erro = adiante.erro[b];
      *acabou = true;
      return feito;
    }
    const std::size_t n = std::min(max - feito, adiante.tam[b] - adiante.copiados);
    std::memcpy(p + feito, adiante.texto[b] + adiante.copiados, n);
    feito += n;
    adiante.copiados += n;
    if (adiante.copiados < adiante.tam[b]) {
      *acabou = false;  // no room left for the rest
      return feito;
    }
    // The buffer taken: the piece a ring later let into it.
    adiante.copiados = 0;
    adiante.pecas[b] = proxima_peca(adiante.c);
    adiante.pode[b].store(adiante.a_copiar + adiante.anel, std::memory_order_release);
    ++adiante.a_copiar;
  }
  // The pieces end where a block of a file could not be read.
  if (adiante.pecas[adiante.a_copiar % adiante.anel].entrada < 0) *erro = adiante.c.erro;
  *acabou = true;
  return feito;
}

void termina_lugares_adiante(const plano_de_threads& plano) {
  adiante.parar.store(true, std::memory_order_relaxed);
  for (int k = 1; k <= adiante.ajudantes; ++k) espera_o_ajudante_numero(plano, k);
}

namespace {

void libera_a_parte(void* parte) {
  libera_lugares_da_parte(static_cast<lugares_das_palavras*>(parte));
}

}  // namespace

void libera_lugares_ao_lado(lugares_das_palavras* lugares, const plano_de_threads& plano) {
  int entregues = 0;  // helpers 1 to this one took a part's file each
  lugares_das_palavras* p = lugares->seguinte;
  for (; p != nullptr && entregues + 1 < plano.num_auxiliares; p = p->seguinte) {
    if (p->fd < 0) continue;
    if (!entrega_ao_ajudante_numero(plano, entregues + 1, libera_a_parte, p)) break;
    ++entregues;
  }
  for (; p != nullptr; p = p->seguinte) libera_lugares_da_parte(p);  // the rest here
  libera_lugares_da_parte(lugares);
  for (int k = 1; k <= entregues; ++k) espera_o_ajudante_numero(plano, k);
}

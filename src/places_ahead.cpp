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

// A piece: places `desde` to `desde + quantos` of the word of entry
// `entrada`, slot `slot`, in part `parte`; `primeira` where it holds the
// entry's first place.
struct peca {
  int entrada;
  int parte;
  int slot;
  int desde;
  int quantos;
  bool primeira;
};

// Every word's places in memory in pieces, and each run of a word in a
// part at least one.
constexpr int MAX_PECAS =
    MAX_LUGARES_NA_MEMORIA / LUGARES_POR_PECA + MAX_PALAVRAS * MAX_PARTES_DOS_LUGARES;

// The ring of buffers: piece i is made into buffer i % anel once piece
// i - anel has been copied out of it, `anel` being two buffers for each
// helper that makes pieces, at most ANEL: the buffers the fewer helpers
// would not reach are not touched.
constexpr int ANEL = 2 * MAX_AJUDANTES;

// What each helper reads a piece's places into.
struct lidos_do_ajudante {
  long long lin[LUGARES_POR_PECA];
  int col[LUGARES_POR_PECA];
};

struct feitos_adiante {
  peca pecas[MAX_PECAS];
  int num_pecas;
  const lugares_das_palavras* lugares;
  bool em_json;
  std::atomic<int> proxima;      // the next piece a helper takes
  std::atomic<int> pode[ANEL];   // the piece each buffer may be made into next
  std::atomic<int> feita[ANEL];  // the piece each buffer holds, made, or -1
  std::size_t tam[ANEL];         // its bytes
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
feitos_adiante adiante;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// Wait until `a` holds `v`; false where the listing ended first (with
// `paravel`).
bool espera_por(const std::atomic<int>& a, int v, bool paravel) {
  return espera_no_anel(a, v, paravel ? &adiante.parar : nullptr);
}

// Make piece `i` into its buffer, with `l` to read its places into: read
// on from part to part until the piece has them all.
void faz_peca(int i, lidos_do_ajudante& l) {
  const peca& pc = adiante.pecas[i];
  leitura_de_lugares c;
  inicia_leitura_na_parte(*adiante.lugares, pc.parte, pc.slot, pc.desde, &c);
  int erro = 0;
  int n = 0;
  for (int lidos = 0; n < pc.quantos; n += lidos) {  // all in memory: no read fails
    lidos = le_lugares(&c, l.lin + n, l.col + n, pc.quantos - n, &erro);
    if (lidos <= 0) break;
  }
  const int b = i % adiante.anel;
  char* const inicio = adiante.texto[b];
  const char* fim = escreve_lugares(inicio, l.lin, l.col, n, adiante.em_json, pc.primeira);
  adiante.tam[b] = static_cast<std::size_t>(fim - inicio);
}

// A helper's task: the next piece not taken, each in its turn of the ring,
// until none is left or the listing ends.
void faz_pecas(void* arg) {
  lidos_do_ajudante& l = *static_cast<lidos_do_ajudante*>(arg);
  for (;;) {
    const int i = adiante.proxima.fetch_add(1, std::memory_order_relaxed);
    if (i >= adiante.num_pecas) return;
    const int b = i % adiante.anel;
    if (!espera_por(adiante.pode[b], i, true)) return;
    faz_peca(i, l);
    adiante.feita[b].store(i, std::memory_order_release);
  }
}

// The pieces of entry `e`, of the word of slot `slot`, from `n` on: its
// places in the order of the text, cut every LUGARES_POR_PECA whatever the
// parts, each piece beginning where its first place is. Returns the
// pieces' end, or -1 where they are more than the table holds.
int corta_a_entrada(int e, int slot, const lugares_das_palavras& lugares, int n) {
  const long long todos = total_de_lugares(lugares, slot);
  int k = 0;
  long long antes = 0;  // the places of the parts before part k
  for (long long g = 0; g < todos; g += LUGARES_POR_PECA) {
    while (g - antes >= lugares_da_parte(lugares, k, slot))
      antes += lugares_da_parte(lugares, k++, slot);
    if (n == MAX_PECAS) return -1;
    const auto quantos = static_cast<int>(std::min<long long>(LUGARES_POR_PECA, todos - g));
    adiante.pecas[n++] = {e, k, slot, static_cast<int>(g - antes), quantos, g == 0};
  }
  return n;
}

// Cut the places of each entry into pieces, in the listing's order.
// False where they are more than the pieces' table holds.
bool corta_em_pecas(const int* slots, int num_entradas, const lugares_das_palavras& lugares) {
  int n = 0;
  for (int e = 0; e < num_entradas && n >= 0; ++e) {
    if (slots[e] >= 0) n = corta_a_entrada(e, slots[e], lugares, n);
  }
  adiante.num_pecas = std::max(n, 0);
  return n >= 0;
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
  if (plano.num_auxiliares < 2 || !lugares_na_memoria(lugares)) return false;
  if (!corta_em_pecas(slots, num_entradas, lugares)) return false;
  adiante.lugares = &lugares;
  adiante.em_json = em_json;
  adiante.proxima.store(0, std::memory_order_relaxed);
  adiante.anel = std::min(2 * (plano.num_auxiliares - 1), ANEL);
  for (int b = 0; b < adiante.anel; ++b) {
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

std::size_t copia_lugares_adiante(int entrada, char* p, std::size_t max, bool* acabou) {
  std::size_t feito = 0;
  while (adiante.a_copiar < adiante.num_pecas &&
         adiante.pecas[adiante.a_copiar].entrada == entrada) {
    const int b = adiante.a_copiar % adiante.anel;
    espera_por(adiante.feita[b], adiante.a_copiar, false);
    const std::size_t n = std::min(max - feito, adiante.tam[b] - adiante.copiados);
    std::memcpy(p + feito, adiante.texto[b] + adiante.copiados, n);
    feito += n;
    adiante.copiados += n;
    if (adiante.copiados < adiante.tam[b]) {
      *acabou = false;  // no room left for the rest
      return feito;
    }
    adiante.copiados = 0;
    adiante.pode[b].store(adiante.a_copiar + adiante.anel, std::memory_order_release);
    ++adiante.a_copiar;
  }
  *acabou = true;
  return feito;
}

void termina_lugares_adiante(const plano_de_threads& plano) {
  adiante.parar.store(true, std::memory_order_relaxed);
  for (int k = 1; k <= adiante.ajudantes; ++k) espera_o_ajudante_numero(plano, k);
}

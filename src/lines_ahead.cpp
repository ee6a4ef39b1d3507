// The text's lines read and mapped ahead of the records of --json.
#include "lines_ahead.hpp"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "limits.hpp"
#include "ring_wait.hpp"

namespace {

// The lines of a batch at most, and the room for their text: the reader
// and the maker meet once a batch, not once a line.
constexpr int LINHAS_POR_LOTE = 256;
constexpr std::size_t TAM_DO_LOTE = std::size_t{32} * 1024;

// The room a line read into a batch may touch: le_linha_mapeada writes up
// to TAM_TEXTO bytes, and what reads a line reads up to FOLGA past them.
constexpr std::size_t LUGAR_DE_LINHA = TAM_TEXTO + FOLGA;

struct alignas(64) lote_de_linhas {
  int num;                      // its lines
  bool fim;                     // the text ends after them
  int inicio[LINHAS_POR_LOTE];  // where each line begins in `texto`
  mapa_linha mapa[LINHAS_POR_LOTE];
  char texto[TAM_DO_LOTE + LUGAR_DE_LINHA];
};

// The ring: batch i is filled into slot i % LOTES once batch i - LOTES
// has been emptied.
constexpr int LOTES = 4;

// Each thread's own fields on cache lines of their own, apart from the
// other's: the maker's count of lines, written for every line, would
// otherwise take the reader's line away from it every time.
struct linhas_adiante {
  alignas(64) leitor_linhas* leitor;  // the reader's
  std::atomic<bool> parar;            // the making ended: the reader stops
  bool anotando;                      // the lines are noted beside the making
  anotacao_das_linhas anotacao;
  alignas(64) std::atomic<int> pode[LOTES];          // the batch each slot may be filled with next
  alignas(64) std::atomic<int> pronto[LOTES];        // the batch each slot holds, filled, or -1
  alignas(64) std::atomic<int> pode_anotado[LOTES];  // the same, as far as the noting goes
  alignas(64) int lote;                              // the maker's: the batch being emptied
  int linha;                                         // its next line
  bool acabou;                                       // the text has ended
  alignas(64) lote_de_linhas lotes[LOTES];
};

// At namespace scope: a static local with atomic members is made under a
// guard, which brings the C++ runtime library into the program.
linhas_adiante adiante;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// The next lines into `l`, as many as it holds. Returns false where the
// text ended among them.
template <bool CARACTERES>
bool enche_lote(leitor_linhas* leitor, lote_de_linhas& l) {
  l.num = 0;
  l.fim = false;
  std::size_t usado = 0;
  while (l.num < LINHAS_POR_LOTE && usado <= TAM_DO_LOTE) {
    const int lido = le_linha_mapeada<CARACTERES>(leitor, l.texto + usado, &l.mapa[l.num]);
    if (lido <= 0) {
      l.fim = true;
      return false;
    }
    l.inicio[l.num++] = static_cast<int>(usado);
    usado += (static_cast<std::size_t>(lido) + FOLGA) & ~(FOLGA - 1);  // past its terminator
  }
  return true;
}

// The helper's task: every batch in its turn of the ring, until the text
// ends or the making does.
template <bool CARACTERES>
void le_adiante(void* /*arg*/) {
  leitor_linhas* const leitor = adiante.leitor;
  for (int i = 0;; ++i) {
    const int k = i % LOTES;
    if (!espera_no_anel(adiante.pode[k], i, &adiante.parar)) return;
    if (adiante.anotando && !espera_no_anel(adiante.pode_anotado[k], i, &adiante.parar)) return;
    const bool segue = enche_lote<CARACTERES>(leitor, adiante.lotes[k]);
    adiante.pronto[k].store(i, std::memory_order_release);
    if (!segue) return;
  }
}

// The noting helper's task: every line of every batch once it is read,
// until the text ends, or the making ends before the batch is.
void anota_adiante(void* /*arg*/) {
  const anotacao_das_linhas a = adiante.anotacao;
  long long lin = 0;
  for (int i = 0;; ++i) {
    const int k = i % LOTES;
    // Stopped, it still takes a batch read before the stop.
    if (!espera_no_anel(adiante.pronto[k], i, &adiante.parar) &&
        adiante.pronto[k].load(std::memory_order_acquire) != i)
      return;
    const lote_de_linhas& l = adiante.lotes[k];
    for (int j = 0; j < l.num; ++j, ++lin) {
      mapa_linha mapa = l.mapa[j];
      a.anota(a.contexto, l.texto + l.inicio[j], &mapa, lin);
    }
    if (l.fim) return;
    adiante.pode_anotado[k].store(i + LOTES, std::memory_order_release);
  }
}

}  // namespace

bool comeca_linhas_adiante(leitor_linhas* leitor, bool caracteres, const plano_de_threads& plano,
                           int ajudante, const anotacao_das_linhas* anotacao) {
  if (ajudante >= plano.num_auxiliares) return false;
  if (anotacao != nullptr &&
      (anotacao->ajudante >= plano.num_auxiliares || anotacao->ajudante == ajudante))
    return false;
  adiante.leitor = leitor;
  for (int k = 0; k < LOTES; ++k) {
    adiante.pode[k].store(k, std::memory_order_relaxed);
    adiante.pode_anotado[k].store(k, std::memory_order_relaxed);
    adiante.pronto[k].store(-1, std::memory_order_relaxed);
  }
  adiante.parar.store(false, std::memory_order_relaxed);
  adiante.lote = 0;
  adiante.linha = 0;
  adiante.acabou = false;
  adiante.anotando = false;
  if (anotacao != nullptr) {
    adiante.anotacao = *anotacao;
    if (!entrega_ao_ajudante_numero(plano, anotacao->ajudante, anota_adiante, nullptr))
      return false;
    adiante.anotando = true;
  }
  if (entrega_ao_ajudante_numero(plano, ajudante, caracteres ? le_adiante<true> : le_adiante<false>,
                                 nullptr))
    return true;
  if (adiante.anotando) {  // no reader: the noting is stopped before its first batch
    adiante.parar.store(true, std::memory_order_release);
    espera_o_ajudante_numero(plano, anotacao->ajudante);
  }
  return false;
}

bool copia_linha_adiante(char* linha, mapa_linha* mapa) {
  while (!adiante.acabou) {
    const int k = adiante.lote % LOTES;
    if (adiante.linha == 0) espera_no_anel(adiante.pronto[k], adiante.lote, nullptr);
    const lote_de_linhas& l = adiante.lotes[k];
    if (adiante.linha < l.num) {
      const int j = adiante.linha++;
      *mapa = l.mapa[j];
      // The text, and what a block reads past it, in blocks of a known
      // size: copied inline, not by a call for every line.
      const char* de = l.texto + l.inicio[j];
      for (int b = 0; b < mapa->tam; b += 2 * static_cast<int>(FOLGA))
        std::memcpy(linha + b, de + b, 2 * FOLGA);
      return true;
    }
    if (l.fim) {
      adiante.acabou = true;
    } else {  // the batch emptied: its slot is the reader's again
      adiante.pode[k].store(adiante.lote + LOTES, std::memory_order_release);
      ++adiante.lote;
      adiante.linha = 0;
    }
  }
  return false;
}

void termina_linhas_adiante(const plano_de_threads& plano, int ajudante) {
  // The noting takes every batch read before this, and stops at the first
  // that will not be.
  adiante.parar.store(true, std::memory_order_release);
  espera_o_ajudante_numero(plano, ajudante);
  if (adiante.anotando) espera_o_ajudante_numero(plano, adiante.anotacao.ajudante);
}

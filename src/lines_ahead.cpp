// The text's lines read and mapped ahead of the records of --json and of
// the report with every place, their noting, and the records made ahead.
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
  long long primeira;           // the text's line its first is, from 0
  int inicio[LINHAS_POR_LOTE];  // where each line begins in `texto`
  mapa_linha mapa[LINHAS_POR_LOTE];
  char texto[TAM_DO_LOTE + LUGAR_DE_LINHA];
};

// The ring: batch i is filled into slot i % LOTES once batch i - LOTES
// has been emptied.
constexpr int LOTES = 4;

// The room for a batch's records made ahead: those of its lines that fit,
// the maker making the rest.
constexpr std::size_t TAM_DOS_FEITOS = std::size_t{256} * 1024;

struct alignas(64) registros_do_lote {
  std::size_t tam;
  int linhas;
  char dados[TAM_DOS_FEITOS];
};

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
  bool tomados;                                      // the batch's records made ahead were taken
  alignas(64) std::atomic<int> feito[LOTES];  // the batch whose records each slot holds, or -1
  alignas(64) long long lidas;                // the reader's: lines read so far
  bool fazendo;                               // the records are made ahead
  int fazedores;                              // the helpers begun that make them
  int ordem[MAX_AJUDANTES];                   // each one's place among them, its task's argument
  feitura_das_linhas feitura;
  alignas(64) lote_de_linhas lotes[LOTES];
  registros_do_lote registros[LOTES];
};

// At namespace scope: a static local with atomic members is made under a
// guard, which brings the C++ runtime library into the program.
constinit linhas_adiante adiante{};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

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
    adiante.lotes[k].primeira = adiante.lidas;
    const bool segue = enche_lote<CARACTERES>(leitor, adiante.lotes[k]);
    adiante.lidas += adiante.lotes[k].num;
    adiante.pronto[k].store(i, std::memory_order_release);
    if (!segue) return;
  }
}

// Wait for batch `i` in slot `k` to be read; stopped, it still takes a
// batch read before the stop. False where it will not be read.
bool espera_o_lote(int k, int i) {
  return espera_no_anel(adiante.pronto[k], i, &adiante.parar) ||
         adiante.pronto[k].load(std::memory_order_acquire) == i;
}

// A making helper's task, the `*arg`th of them (an int): the records of
// every batch of its turn (one in `ajudantes`), until the text ends.
void faz_adiante(void* arg) {
  const feitura_das_linhas f = adiante.feitura;
  for (int i = *static_cast<const int*>(arg);; i += f.ajudantes) {
    const int k = i % LOTES;
    if (!espera_o_lote(k, i)) return;
    const lote_de_linhas& l = adiante.lotes[k];
    registros_do_lote& r = adiante.registros[k];
    const linhas_lidas linhas = {l.num, l.inicio, l.texto, l.mapa, l.primeira};
    r.tam = f.faz(f.contexto, linhas, r.dados, TAM_DOS_FEITOS, &r.linhas);
    const bool fim = l.fim;  // read before the batch is given on: then the slot may be read into
    adiante.feito[k].store(i, std::memory_order_release);
    if (fim) return;
  }
}

// The noting helper's task: every line of every batch once it is read,
// until the text ends, or the making ends before the batch is.
void anota_adiante(void* /*arg*/) {
  const anotacao_das_linhas a = adiante.anotacao;
  long long lin = 0;
  for (int i = 0;; ++i) {
    const int k = i % LOTES;
    if (!espera_o_lote(k, i)) return;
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

namespace {

// The ring as no batch has been read yet, nothing begun on it.
void prepara_o_anel(leitor_linhas* leitor) {
  adiante.leitor = leitor;
  for (int k = 0; k < LOTES; ++k) {
    adiante.pode[k].store(k, std::memory_order_relaxed);
    adiante.pode_anotado[k].store(k, std::memory_order_relaxed);
    adiante.pronto[k].store(-1, std::memory_order_relaxed);
    adiante.feito[k].store(-1, std::memory_order_relaxed);
  }
  adiante.parar.store(false, std::memory_order_relaxed);
  adiante.lote = 0;
  adiante.linha = 0;
  adiante.acabou = false;
  adiante.tomados = false;
  adiante.lidas = 0;
  adiante.anotando = false;
  adiante.fazendo = false;
  adiante.fazedores = 0;
}

// Whether helper `k` is one of `plano`'s, and none of the `n` from `primeiro`.
bool ajudante_livre(const plano_de_threads& plano, int k, int primeiro, int n) {
  return k >= 0 && k < plano.num_auxiliares && (k < primeiro || k >= primeiro + n);
}

// Begin on the ring prepared: the making of records (with `feitura`), the
// noting (with `anotacao`), then the reading, which alone takes lines of
// the text; where a helper is missing, those begun are stopped before any
// line is read, and false is returned.
bool comeca_no_anel(bool caracteres, const plano_de_threads& plano, int ajudante,
                    const anotacao_das_linhas* anotacao, const feitura_das_linhas* feitura) {
  bool comecou = true;
  if (feitura != nullptr) {
    adiante.feitura = *feitura;
    adiante.fazendo = true;
    for (int k = 0; k < MAX_AJUDANTES; ++k) adiante.ordem[k] = k;
    while (comecou && adiante.fazedores < feitura->ajudantes) {
      comecou = entrega_ao_ajudante_numero(plano, feitura->primeiro_ajudante + adiante.fazedores,
                                           faz_adiante, &adiante.ordem[adiante.fazedores]);
      if (comecou) ++adiante.fazedores;
    }
  }
  if (comecou && anotacao != nullptr) {
    adiante.anotacao = *anotacao;
    comecou = entrega_ao_ajudante_numero(plano, anotacao->ajudante, anota_adiante, nullptr);
    adiante.anotando = comecou;
  }
  if (comecou && entrega_ao_ajudante_numero(
                     plano, ajudante, caracteres ? le_adiante<true> : le_adiante<false>, nullptr))
    return true;
  // No reader: what was begun stops before its first batch.
  adiante.parar.store(true, std::memory_order_release);
  if (adiante.anotando) espera_o_ajudante_numero(plano, adiante.anotacao.ajudante);
  for (int k = 0; k < adiante.fazedores; ++k)
    espera_o_ajudante_numero(plano, adiante.feitura.primeiro_ajudante + k);
  adiante.anotando = false;
  adiante.fazendo = false;
  return false;
}

}  // namespace

bool comeca_linhas_adiante(leitor_linhas* leitor, bool caracteres, const plano_de_threads& plano,
                           int ajudante, const anotacao_das_linhas* anotacao) {
  if (!ajudante_livre(plano, ajudante, 0, 0)) return false;
  if (anotacao != nullptr && !ajudante_livre(plano, anotacao->ajudante, ajudante, 1)) return false;
  prepara_o_anel(leitor);
  return comeca_no_anel(caracteres, plano, ajudante, anotacao, nullptr);
}

bool comeca_linhas_feitas_adiante(leitor_linhas* leitor, bool caracteres,
                                  const plano_de_threads& plano, int ajudante,
                                  const anotacao_das_linhas& anotacao,
                                  const feitura_das_linhas& feitura) {
  const int primeiro = feitura.primeiro_ajudante;
  const int n = feitura.ajudantes;
  if (n < 1 || primeiro < 0 || primeiro + n > plano.num_auxiliares ||
      !ajudante_livre(plano, ajudante, primeiro, n) ||
      !ajudante_livre(plano, anotacao.ajudante, primeiro, n) || anotacao.ajudante == ajudante)
    return false;
  prepara_o_anel(leitor);
  return comeca_no_anel(caracteres, plano, ajudante, &anotacao, &feitura);
}

namespace {

// A line read ahead, its text at `de` and its map `m`, copied to `linha`
// as le_linha_mapeada would have read it there, its map into `mapa`: the
// text, and what a block reads past it, in blocks of a known size, copied
// inline, not by a call for every line.
[[gnu::always_inline]] inline void copia_em_blocos(const char* de, const mapa_linha& m, char* linha,
                                                   mapa_linha* mapa) {
  *mapa = m;
  for (int b = 0; b < m.tam; b += 2 * static_cast<int>(FOLGA))
    std::memcpy(linha + b, de + b, 2 * FOLGA);
}

// What a step of the maker through the batch it empties came to.
enum passo_no_lote { COPIOU_A_LINHA, PASSOU_AO_PROXIMO, ACABOU_O_TEXTO };

// The batch's next line copied to `linha`, and its map into `mapa`; or,
// past its last, the batch emptied and the next begun.
passo_no_lote copia_do_lote(char* linha, mapa_linha* mapa) {
  if (adiante.acabou) return ACABOU_O_TEXTO;
  const int k = adiante.lote % LOTES;
  if (adiante.linha == 0) espera_no_anel(adiante.pronto[k], adiante.lote, nullptr);
  const lote_de_linhas& l = adiante.lotes[k];
  if (adiante.linha < l.num) {
    const int j = adiante.linha++;
    copia_em_blocos(l.texto + l.inicio[j], l.mapa[j], linha, mapa);
    return COPIOU_A_LINHA;
  }
  if (l.fim) {
    adiante.acabou = true;
    return ACABOU_O_TEXTO;
  }
  // The batch emptied: its slot is the reader's again.
  adiante.pode[k].store(adiante.lote + LOTES, std::memory_order_release);
  ++adiante.lote;
  adiante.linha = 0;
  adiante.tomados = false;
  return PASSOU_AO_PROXIMO;
}

}  // namespace

proximo_adiante proximo_das_linhas_adiante(char* linha, mapa_linha* mapa, feitos_adiante* feitos) {
  for (;;) {
    if (!adiante.acabou && !adiante.tomados) {  // a batch begun: its records made, if any
      const int k = adiante.lote % LOTES;
      espera_no_anel(adiante.feito[k], adiante.lote, nullptr);
      const registros_do_lote& r = adiante.registros[k];
      adiante.tomados = true;
      if (r.linhas > 0) {
        *feitos = {r.dados, r.tam, r.linhas};
        adiante.linha = r.linhas;
        return REGISTROS_FEITOS;
      }
    }
    const passo_no_lote passo = copia_do_lote(linha, mapa);
    if (passo != PASSOU_AO_PROXIMO) return passo == COPIOU_A_LINHA ? UMA_LINHA : FIM_DAS_LINHAS;
  }
}

bool copia_linha_adiante(char* linha, mapa_linha* mapa) {
  passo_no_lote passo = PASSOU_AO_PROXIMO;
  while ((passo = copia_do_lote(linha, mapa)) == PASSOU_AO_PROXIMO) {
  }
  return passo == COPIOU_A_LINHA;
}

void copia_linha_lida(const linhas_lidas& linhas, int j, char* linha, mapa_linha* mapa) {
  copia_em_blocos(linhas.texto + linhas.inicio[j], linhas.mapa[j], linha, mapa);
}

void termina_linhas_adiante(const plano_de_threads& plano, int ajudante) {
  // The noting takes every batch read before this, and stops at the first
  // that will not be; so does the making of records.
  adiante.parar.store(true, std::memory_order_release);
  espera_o_ajudante_numero(plano, ajudante);
  if (adiante.anotando) espera_o_ajudante_numero(plano, adiante.anotacao.ajudante);
  if (adiante.fazendo) {
    for (int k = 0; k < adiante.fazedores; ++k)
      espera_o_ajudante_numero(plano, adiante.feitura.primeiro_ajudante + k);
  }
  adiante.fazendo = false;
}

// The scans' lookups by compared forms: the forms of the words that are
// not ASCII are made by the library, slowly, so each thread keeps what the
// forms of the words it met lately came to.
#include "compared_lookup.hpp"

#include <atomic>
#include <cstring>

#include "letter_words.hpp"

namespace {

formas_da_lista& formas_da_varredura() {
  static formas_da_lista f;
  return f;
}

// Which list of forms the scans look up: a thread's memory of forms made
// for another is forgotten. Written before the threads of a scan start.
std::atomic<unsigned> geracao_das_formas{0};  // NOLINT: one per run of scans

// What the forms of recent words came to: for each word, of TAM_LEMBRADA
// bytes at most, the slot of the list of forms that holds its form, or -1.
// Direct-mapped by the word's key: a word that comes back finds its answer
// in one compare, where its form would cost a pass of the library.
constexpr int TAM_LEMBRADA = 28;
struct lembrada {
  std::uint8_t tam;  ///< 0: nothing kept here
  std::int16_t slot;
  char palavra[TAM_LEMBRADA];
};
static_assert(sizeof(lembrada) == 32, "a word kept fills half a cache line");

struct memoria_de_formas {
  static constexpr int BITS = 10;  // 32 KB a thread
  unsigned geracao;
  lembrada guardadas[1U << BITS];
};

memoria_de_formas& memoria_da_thread() {
  thread_local memoria_de_formas m;
  const unsigned g = geracao_das_formas.load(std::memory_order_relaxed);
  if (m.geracao != g) {
    std::memset(m.guardadas, 0, sizeof m.guardadas);
    m.geracao = g;
  }
  return m;
}

// The slot of the list `v` looks up that holds the compared form of the
// `tam` bytes at `inicio`, or -1.
int slot_da_forma(const palavras_da_varredura& v, const char* inicio, int tam) {
  thread_local char forma[MAX_FORMA + FOLGA];
  const int n = forma_comparada(inicio, tam, comparacao_escolhida(), forma);
  if (n == 0) return -1;  // marks alone, without their marks: no word
  if (n <= TAM_MAX_PALAVRA) return slot_na_tabela_hash(v.nao_vistas.tabela, *v.palavras, forma, n);
  const char* nome = nome_da_forma_longa(formas_da_varredura(), forma, n);
  if (nome == nullptr) return -1;
  return slot_na_tabela_hash(v.nao_vistas.tabela, *v.palavras, nome,
                             static_cast<int>(std::strlen(nome)));
}

// slot_da_forma, from the thread's memory where the word is in it.
int slot_lembrado(const palavras_da_varredura& v, const char* inicio, int tam) {
  if (tam > TAM_LEMBRADA) return slot_da_forma(v, inicio, tam);
  memoria_de_formas& m = memoria_da_thread();
  lembrada& l = m.guardadas[chave_palavra(inicio, tam) >> (64 - memoria_de_formas::BITS)];
  if (l.tam == tam && std::memcmp(l.palavra, inicio, static_cast<std::size_t>(tam)) == 0)
    return l.slot;
  const int slot = slot_da_forma(v, inicio, tam);
  l.tam = static_cast<std::uint8_t>(tam);
  l.slot = static_cast<std::int16_t>(slot);
  std::memcpy(l.palavra, inicio, static_cast<std::size_t>(tam));
  return slot;
}

// Offer the word of the list at `slot`, as the list `v` looks up holds it.
void oferece_o_slot(palavras_da_varredura* v, int slot, long long lin, int col) {
  char palavra[TAM_TEXTO + FOLGA] = {};
  const char* p = v->palavras->palavras[slot];
  const std::size_t t = std::strlen(p);
  std::memcpy(palavra, p, t + 1);  // with its terminator
  const int tam = static_cast<int>(t);
  if (pode_ser_nao_vista(v->nao_vistas, palavra, tam))
    oferece_se_nao_vista(v, palavra, tam, lin, col);
}

}  // namespace

const lista_palavras& formas_para_comparar(const lista_palavras& palavras) {
  const modo_de_comparacao& m = comparacao_escolhida();
  if (!muda_a_comparacao(m)) return palavras;
  formas_da_lista& f = formas_da_varredura();
  monta_formas(palavras, m, &f);
  geracao_das_formas.fetch_add(1, std::memory_order_relaxed);
  return f.formas;
}

void inicia_varredura_comparando(palavras_da_varredura* v, const lista_palavras& palavras,
                                 lugares_das_palavras* lugares, marcas_do_grafico* grafico) {
  inicia_varredura(v, formas_para_comparar(palavras), lugares, grafico);
  v->grafias = &palavras;
}

void oferece_forma_curta(palavras_da_varredura* v, std::uint64_t forma, int tam, long long lin,
                         int col) {
  char palavra[sizeof forma + FOLGA] = {};
  std::memcpy(palavra, &forma, sizeof forma);
  oferece_se_nao_vista(v, palavra, tam, lin, col);
}

void oferece_comparada_por_inteiro(palavras_da_varredura* v, const char* inicio, int tam,
                                   long long lin, int col) {
  if (!compara_formas(comparacao_escolhida())) {  // -L alone: words compared by their bytes
    if (pode_ser_nao_vista(v->nao_vistas, inicio, tam))
      oferece_se_nao_vista(v, inicio, tam, lin, col);
    return;
  }
  thread_local char forma[MAX_FORMA + FOLGA];
  const int n = forma_pelas_tabelas(inicio, tam, comparacao_escolhida(), forma);
  if (n < 0) {  // the library's: what it came to is kept
    const int slot = slot_lembrado(*v, inicio, tam);
    if (slot >= 0) oferece_o_slot(v, slot, lin, col);
    return;
  }
  if (n == 0) return;
  if (n <= TAM_MAX_PALAVRA) {
    if (pode_ser_nao_vista(v->nao_vistas, forma, n)) oferece_se_nao_vista(v, forma, n, lin, col);
    return;
  }
  const char* nome = nome_da_forma_longa(formas_da_varredura(), forma, n);
  const int t = nome == nullptr ? 0 : static_cast<int>(std::strlen(nome));
  if (t > 0 && pode_ser_nao_vista(v->nao_vistas, nome, t))
    oferece_se_nao_vista(v, nome, t, lin, col);
}

void mapeia_como_escolhido(const char* linha, mapa_linha* mapa) {
  if (comparacao_escolhida().letras) mapeia_em_letras(linha, mapa);
}

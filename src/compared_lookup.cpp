// The scans' lookups by compared forms.
#include "compared_lookup.hpp"

#include <climits>
#include <cstring>

#include "letter_words.hpp"

namespace {

formas_da_lista& formas_da_varredura() {
  static formas_da_lista f;
  return f;
}

// The slot of the list `v` looks up that holds the compared form of the
// `tam` bytes at `inicio`, or -1.
int slot_da_forma(const palavras_da_varredura& v, const char* inicio, int tam) {
  thread_local char forma[MAX_FORMA + FOLGA];
  const int n = forma_comparada(inicio, tam, comparacao_escolhida(), forma);
  if (n == 0) return -1;  // marks alone, without their marks: no word
  if (n <= TAM_MAX_PALAVRA) {
    // Where a word met leaves the filter for good (no picture's columns
    // let it in again), a form the filter turns away is none still to be
    // offered, and may be kept as none.
    if (v.renova_em == LLONG_MAX && !pode_ser_nao_vista(v.nao_vistas, forma, n)) return -1;
    return slot_na_tabela_hash(v.nao_vistas.tabela, *v.palavras, forma, n);
  }
  const char* nome = nome_da_forma_longa(formas_da_varredura(), forma, n);
  if (nome == nullptr) return -1;
  return slot_na_tabela_hash(v.nao_vistas.tabela, *v.palavras, nome,
                             static_cast<int>(std::strlen(nome)));
}

}  // namespace

const lista_palavras& formas_para_comparar(const lista_palavras& palavras) {
  const modo_de_comparacao& m = comparacao_escolhida();
  if (!muda_a_comparacao(m)) return palavras;
  formas_da_lista& f = formas_da_varredura();
  monta_formas(palavras, m, &f);
  return f.formas;
}

void inicia_varredura_comparando(palavras_da_varredura* v, const lista_palavras& palavras,
                                 lugares_das_palavras* lugares, marcas_do_grafico* grafico) {
  inicia_varredura(v, formas_para_comparar(palavras), lugares, grafico);
  v->grafias = &palavras;
  esquece_as_lembradas(v);
}

void esquece_as_lembradas(palavras_da_varredura* v) {
  std::memset(v->lembradas, 0, sizeof v->lembradas);
}

void oferece_forma_curta(palavras_da_varredura* v, std::uint64_t forma, std::uint64_t resto,
                         int tam, long long lin, int col) {
  char palavra[2 * sizeof forma + FOLGA] = {};
  std::memcpy(palavra, &forma, sizeof forma);
  std::memcpy(palavra + sizeof forma, &resto, sizeof resto);
  oferece_se_nao_vista(v, palavra, tam, lin, col);
}

int lembra_o_slot(const palavras_da_varredura& v, const char* inicio, int tam, primeiros_16 p,
                  palavras_da_varredura::lembrada* l) {
  const int slot = slot_da_forma(v, inicio, tam);
  *l = {{p.x, p.y}, static_cast<std::int16_t>(slot), static_cast<std::uint8_t>(tam)};
  return slot;
}

void oferece_o_slot(palavras_da_varredura* v, int slot, long long lin, int col) {
  // Met already, where only the first place counts: nothing to do.
  if (v->lugares == nullptr && v->grafico == nullptr && !v->nao_vistas.nao_vista[slot]) return;
  char palavra[TAM_TEXTO + FOLGA] = {};
  const char* p = v->palavras->palavras[slot];
  const std::size_t t = std::strlen(p);
  std::memcpy(palavra, p, t + 1);  // with its terminator
  const int tam = static_cast<int>(t);
  if (pode_ser_nao_vista(v->nao_vistas, palavra, tam))
    oferece_se_nao_vista(v, palavra, tam, lin, col);
}

void oferece_comparada_por_inteiro(palavras_da_varredura* v, const char* inicio, int tam,
                                   long long lin, int col) {
  thread_local char forma[MAX_FORMA + FOLGA];
  // An ASCII word is its own form, made small with -I: cheaper made than
  // looked up.
  const int ascii = forma_ascii(inicio, tam, comparacao_escolhida(), forma);
  if (ascii > 0) {
    if (pode_ser_nao_vista(v->nao_vistas, forma, ascii))
      oferece_se_nao_vista(v, forma, ascii, lin, col);
    return;
  }
  const int slot = slot_da_forma(*v, inicio, tam);
  if (slot >= 0) oferece_o_slot(v, slot, lin, col);
}

void mapeia_como_escolhido(const char* linha, mapa_linha* mapa) {
  if (comparacao_escolhida().letras) mapeia_em_letras(linha, mapa);
}

// The scans' lookups by compared forms.
#include "compared_lookup.hpp"

#include <cstring>

#include "letter_words.hpp"

namespace {

formas_da_lista& formas_da_varredura() {
  static formas_da_lista f;
  return f;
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
}

void oferece_comparada(palavras_da_varredura* v, const char* inicio, int tam, long long lin,
                       int col) {
  const modo_de_comparacao& m = comparacao_escolhida();
  if (!compara_formas(m)) {
    if (pode_ser_nao_vista(v->nao_vistas, inicio, tam))
      oferece_se_nao_vista(v, inicio, tam, lin, col);
    return;
  }
  // The report may be made on the helper thread, a buffer at a time.
  thread_local char forma[MAX_FORMA + FOLGA];
  const int n = forma_comparada(inicio, tam, m, forma);
  if (n == 0) return;  // marks alone, without their marks: no word
  if (n <= TAM_MAX_PALAVRA) {
    if (pode_ser_nao_vista(v->nao_vistas, forma, n)) oferece_se_nao_vista(v, forma, n, lin, col);
    return;
  }
  const char* nome = nome_da_forma_longa(formas_da_varredura(), forma, n);
  if (nome == nullptr) return;
  const int t = static_cast<int>(std::strlen(nome));
  if (pode_ser_nao_vista(v->nao_vistas, nome, t)) oferece_se_nao_vista(v, nome, t, lin, col);
}

void mapeia_como_escolhido(const char* linha, mapa_linha* mapa) {
  if (comparacao_escolhida().letras) mapeia_em_letras(linha, mapa);
}

#include "text_processing.hpp"

#include <cstring>

namespace {

// The report goes out through a buffer of its own, one fwrite per buffer-full:
// a formatted print per output line would cost more than the scan itself.
constexpr std::size_t TAM_SAIDA = std::size_t{64} * 1024;
// Room for the longest piece written at once: a numbered line (11 digits, a
// space, 255 bytes) or a word line, each with a rule line after it.
constexpr std::size_t MAX_PEDACO = 512;

struct saida_buffer {
  std::FILE* f;
  std::size_t usado;
  char dados[TAM_SAIDA];
};

void despeja(saida_buffer& s) {
  std::fwrite(s.dados, 1, s.usado, s.f);
  s.usado = 0;
}

// Returns where the next piece of at most MAX_PEDACO bytes goes.
char* reserva(saida_buffer& s) {
  if (TAM_SAIDA - s.usado < MAX_PEDACO) despeja(s);
  return s.dados + s.usado;
}

void conclui(saida_buffer& s, const char* fim) {
  s.usado = static_cast<std::size_t>(fim - s.dados);
}

char* copia(char* p, const char* texto, std::size_t tam) {
  std::memcpy(p, texto, tam);
  return p + tam;
}

template <std::size_t N>
char* copia(char* p, const char (&literal)[N]) {
  return copia(p, literal, N - 1);
}

// Plain decimal of `v`, as "%d" prints a non-negative int.
char* escreve_numero(char* p, unsigned v) {
  char digitos[10];
  int n = 0;
  do {
    digitos[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) *p++ = digitos[--n];
  return p;
}

// `v` right-aligned in three places, as "%3d" prints a positive int.
char* escreve_numero_3(char* p, unsigned v) {
  if (v < 100) *p++ = ' ';
  if (v < 10) *p++ = ' ';
  return escreve_numero(p, v);
}

constexpr char REGUA[] =
    "    0000000000111111111222222222233333333334444444445555555555566666666667\n"
    "    1234567890123456789012345678901234567890123456789012345678901234567890\n";

// The ruler, the numbered line and the rules around it.
void escreve_cabecalho(saida_buffer& s, const char* linha, int lin) {
  char* p = reserva(s);
  p = copia(p, REGUA);
  p = copia(p, LINHA_REGRA);
  conclui(s, p);
  p = reserva(s);
  p = escreve_numero_3(p, static_cast<unsigned>(lin) + 1);
  *p++ = ' ';
  p = copia(p, linha, std::strlen(linha));
  p = copia(p, LINHA_REGRA);
  conclui(s, p);
}

void escreve_palavra(saida_buffer& s, const char* palavra, int tam, int lin, int col) {
  char* p = reserva(s);
  p = copia(p, "    ");
  p = copia(p, palavra, static_cast<std::size_t>(tam));
  p = copia(p, " lin:");
  p = escreve_numero(p, static_cast<unsigned>(lin) + 1);
  p = copia(p, " col:");
  p = escreve_numero(p, static_cast<unsigned>(col) + 1);
  *p++ = '\n';
  conclui(s, p);
}

void escreve_regra(saida_buffer& s) {
  conclui(s, copia(reserva(s), LINHA_REGRA));
}

}  // namespace

void criar_indice(const char* nome_arq, indice* indice_palavras, const lista_palavras& palavras,
                  std::FILE* saida) {
  std::FILE* f = std::fopen(nome_arq, "r");
  if (f == nullptr) return;

  tabela_busca importantes;
  monta_tabela_busca(palavras, &importantes);
  // An important word is offered to the index once: later occurrences
  // cannot change its first position.
  bool ja_oferecida[MAX_PALAVRAS] = {};

  saida_buffer s;
  s.f = saida;
  s.usado = 0;
  char linha[TAM_TEXTO];
  char palavra[TAM_TEXTO];
  for (int lin = 0; le_linha(f, linha, TAM_TEXTO) > 0; ++lin) {
    escreve_cabecalho(s, linha, lin);
    int pos = 0;
    int col = 0;
    int tam = 0;
    while ((tam = get_palavra(linha, palavra, &col, &pos)) > 0) {
      escreve_palavra(s, palavra, tam, lin, col);
      int slot = busca_tabela(importantes, palavras, palavra, tam, hash_palavra(palavra, tam));
      if (slot >= 0 && !ja_oferecida[slot]) {
        ja_oferecida[slot] = true;
        insere_indice_palavras(indice_palavras, palavra, lin, col);
      }
    }
    escreve_regra(s);
  }
  despeja(s);
  std::fclose(f);
}

void codificar(const indice& ind, const char* frase, char* frase_cod) {
  constexpr std::size_t TAM_MAX_RESULTADO = TAM_TEXTO - 1;
  std::size_t usado = std::strlen(frase_cod);
  char palavra[TAM_TEXTO];
  int pos = 0;
  int col = 0;
  while (get_palavra(frase, palavra, &col, &pos) > 0) {
    int pos_indice = buscar_pos_indice(ind, palavra);
    int lin_par = pos_indice == -1 ? 0 : ind.entrada[pos_indice].lin;
    int col_par = pos_indice == -1 ? 0 : ind.entrada[pos_indice].col;
    char par[32];
    int tam = std::snprintf(par, sizeof par, "%d %d ", lin_par, col_par);
    std::size_t tam_par = static_cast<std::size_t>(tam);
    if (usado + tam_par > TAM_MAX_RESULTADO) return;
    std::memcpy(frase_cod + usado, par, tam_par + 1);
    usado += tam_par;
  }
}

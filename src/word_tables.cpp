#include "word_tables.hpp"

#include <bit>
#include <cstring>

namespace {

constexpr int TAM_MAX_PALAVRA = TAM_TEXTO - 1;

// Drop the newline that ends the text in `slot`, if there is one.
void tira_fim_de_linha(char* slot) {
  std::size_t tam = std::strlen(slot);
  if (tam > 0 && slot[tam - 1] == '\n') slot[tam - 1] = '\0';
}

// Returns whether `f` still holds a line.
bool resta_linha(std::FILE* f) {
  char descarte[TAM_TEXTO];
  return le_linha(f, descarte, TAM_TEXTO) > 0;
}

// Copy at most TAM_MAX_PALAVRA bytes of `origem` into `destino`, terminated.
// Returns the length copied.
std::size_t copia_palavra(char* destino, const char* origem) {
  std::size_t tam = strnlen(origem, TAM_MAX_PALAVRA);
  std::memcpy(destino, origem, tam);
  destino[tam] = '\0';
  return tam;
}

// The eight bytes at `p` as one number, in memory order.
std::uint64_t oito_bytes(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Hash of the `tam` bytes at `palavra`, taken eight at a time: the last,
// partial group is masked, so the FOLGA_BUSCA bytes read past the word do
// not count.
std::uint32_t hash_palavra(const char* palavra, int tam) {
  constexpr std::uint64_t MULT = 0x9E3779B97F4A7C15U;
  std::uint64_t h = static_cast<std::uint64_t>(tam) * MULT;
  int i = 0;
  for (; i + 8 <= tam; i += 8) h = (h ^ oito_bytes(palavra + i)) * MULT;
  if (i < tam) {
    const auto resto = static_cast<unsigned>(tam - i);  // 1 to 7 bytes
    const std::uint64_t mascara = std::endian::native == std::endian::little
                                      ? ~std::uint64_t{0} >> (64 - 8 * resto)
                                      : ~std::uint64_t{0} << (64 - 8 * resto);
    h = (h ^ (oito_bytes(palavra + i) & mascara)) * MULT;
  }
  return static_cast<std::uint32_t>(h >> 32);
}

constexpr unsigned MASCARA_BALDES = tabela_busca::NUM_BALDES - 1;
static_assert((tabela_busca::NUM_BALDES & MASCARA_BALDES) == 0, "buckets must be a power of two");

// Returns the bucket holding the word, or the empty bucket where it belongs.
unsigned balde_de(const tabela_busca& tab, const lista_palavras& lst, const char* palavra, int tam,
                  std::uint32_t hash) {
  unsigned b = hash & MASCARA_BALDES;
  while (tab.slot[b] >= 0) {
    if (tab.hash[b] == hash && tab.tam[b] == tam &&
        std::memcmp(lst.palavras[tab.slot[b]], palavra, static_cast<std::size_t>(tam)) == 0) {
      return b;
    }
    b = (b + 1) & MASCARA_BALDES;
  }
  return b;
}

}  // namespace

void ler_arq_palavras(const char* nome_arq, lista_palavras* lst) {
  std::FILE* f = std::fopen(nome_arq, "r");
  if (f == nullptr) return;
  lst->num_elem = 0;
  while (lst->num_elem < MAX_PALAVRAS && le_linha(f, lst->palavras[lst->num_elem], TAM_TEXTO) > 0) {
    tira_fim_de_linha(lst->palavras[lst->num_elem]);
    ++lst->num_elem;
  }
  if (lst->num_elem == MAX_PALAVRAS && resta_linha(f)) {
    std::fprintf(stderr, "indexador: %s: as palavras alem da %da foram ignoradas\n", nome_arq,
                 MAX_PALAVRAS);
  }
  std::fclose(f);
}

int busca_palavra(const char* palavra, const lista_palavras& lst) {
  for (int i = 0; i < lst.num_elem; ++i) {
    if (std::strcmp(lst.palavras[i], palavra) == 0) return i;
  }
  return -1;
}

void monta_tabela_busca(const lista_palavras& lst, tabela_busca* tab) {
  for (std::int16_t& s : tab->slot) s = -1;
  char palavra[TAM_TEXTO + FOLGA_BUSCA] = {};  // room for the hash to read past the word
  for (int i = 0; i < lst.num_elem; ++i) {
    int tam = static_cast<int>(copia_palavra(palavra, lst.palavras[i]));
    std::uint32_t hash = hash_palavra(palavra, tam);
    unsigned b = balde_de(*tab, lst, palavra, tam, hash);
    if (tab->slot[b] >= 0) continue;  // a duplicate: the first slot answers
    tab->slot[b] = static_cast<std::int16_t>(i);
    tab->tam[b] = static_cast<std::uint8_t>(tam);
    tab->hash[b] = hash;
  }
}

int busca_tabela(const tabela_busca& tab, const lista_palavras& lst, const char* palavra, int tam) {
  if (tam > TAM_MAX_PALAVRA) return -1;
  return tab.slot[balde_de(tab, lst, palavra, tam, hash_palavra(palavra, tam))];
}

void insere_indice_palavras(indice* ind, const char* palavra, int lin, int col) {
  char chave[TAM_TEXTO];
  std::size_t tam = copia_palavra(chave, palavra);
  int i = 0;
  while (i < ind->num_elem && std::strcmp(ind->entrada[i].palavra, chave) < 0) ++i;
  if (i < ind->num_elem && std::strcmp(ind->entrada[i].palavra, chave) == 0) return;
  if (ind->num_elem >= MAX_PALAVRAS) return;
  for (int j = ind->num_elem; j > i; --j) ind->entrada[j] = ind->entrada[j - 1];
  palavra_indice& nova = ind->entrada[i];
  std::memcpy(nova.palavra, chave, tam + 1);
  nova.lin = lin + 1;
  nova.col = col + 1;
  ++ind->num_elem;
}

int buscar_pos_indice(const indice& ind, const char* palavra) {
  for (int i = 0; i < ind.num_elem; ++i) {
    if (std::strcmp(ind.entrada[i].palavra, palavra) == 0) return i;
  }
  return -1;
}

void imprimir_indice(const indice& indice_palavras, std::FILE* saida) {
  std::fputs(LINHA_REGRA, saida);
  std::fputs("Indice da primeira ocorrencia das palavras importantes:\n", saida);
  std::fputs(LINHA_REGRA, saida);
  for (int i = 0; i < indice_palavras.num_elem; ++i) {
    const palavra_indice& e = indice_palavras.entrada[i];
    std::fprintf(saida, "%s lin:%d col:%d\n", e.palavra, e.lin, e.col);
  }
  std::fputs(LINHA_REGRA, saida);
}

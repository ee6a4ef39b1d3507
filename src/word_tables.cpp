#include "word_tables.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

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

// The `resto` (1 to 8) first bytes of the eight at `p`; the others zero.
std::uint64_t primeiros(const char* p, unsigned resto) {
  const unsigned fora = 8 * (8 - resto);
  const std::uint64_t tudo = ~std::uint64_t{0};
  const std::uint64_t mascara =
      std::endian::native == std::endian::little ? tudo >> fora : tudo << fora;
  return oito_bytes(p) & mascara;
}

// What a lookup compares: a hash of the `tam` bytes at `palavra`, taken eight
// at a time (the last group masked, so the FOLGA_BUSCA bytes read past the
// word do not count), and the word's first group, which holds a word of up
// to eight bytes whole.
struct chave {
  std::uint32_t hash;
  std::uint64_t inicio;
};

inline chave chave_de(const char* palavra, int tam) {
  constexpr std::uint64_t MULT = 0x9E3779B97F4A7C15U;
  const auto t = static_cast<unsigned>(tam);
  const std::uint64_t inicio = t == 0 ? 0 : primeiros(palavra, std::min(8U, t));
  std::uint64_t h = (inicio + t) * MULT;
  unsigned i = 8;
  for (; i + 8 <= t; i += 8) h = (h ^ oito_bytes(palavra + i)) * MULT;
  if (i < t) h = (h ^ primeiros(palavra + i, t - i)) * MULT;
  return {static_cast<std::uint32_t>(h >> 32), inicio};  // the high bits mix every input bit
}

constexpr int BITS_BALDES = std::countr_zero(static_cast<unsigned>(tabela_busca::NUM_BALDES));
static_assert(tabela_busca::NUM_BALDES == 1 << BITS_BALDES, "buckets must be a power of two");
constexpr unsigned MASCARA_BALDES = tabela_busca::NUM_BALDES - 1;

// Returns the bucket holding the word, or the empty bucket where it belongs.
// Its first group and length decide a word of up to eight bytes; a longer
// one is compared past its first group with the list's copy.
inline unsigned balde_de(const tabela_busca& tab, const lista_palavras& lst, const char* palavra,
                         int tam, const chave& k) {
  unsigned b = k.hash >> (32 - BITS_BALDES);
  for (;; b = (b + 1) & MASCARA_BALDES) {
    const tabela_busca::balde& e = tab.baldes[b];
    if (e.slot < 0) return b;
    if (e.inicio == k.inicio && e.tam == tam &&
        (tam <= 8 || (e.hash == k.hash && std::memcmp(lst.palavras[e.slot] + 8, palavra + 8,
                                                      static_cast<std::size_t>(tam - 8)) == 0))) {
      return b;
    }
  }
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
  for (tabela_busca::balde& e : tab->baldes) e.slot = -1;
  char palavra[TAM_TEXTO + FOLGA_BUSCA] = {};  // room for the hash to read past the word
  for (int i = 0; i < lst.num_elem; ++i) {
    const int tam = static_cast<int>(copia_palavra(palavra, lst.palavras[i]));
    const chave k = chave_de(palavra, tam);
    tabela_busca::balde& e = tab->baldes[balde_de(*tab, lst, palavra, tam, k)];
    if (e.slot >= 0) continue;  // a duplicate: the first slot answers
    e = {k.inicio, k.hash, static_cast<std::int16_t>(i), static_cast<std::uint8_t>(tam)};
  }
}

int busca_tabela(const tabela_busca& tab, const lista_palavras& lst, const char* palavra, int tam) {
  if (tam > TAM_MAX_PALAVRA) return -1;
  return tab.baldes[balde_de(tab, lst, palavra, tam, chave_de(palavra, tam))].slot;
}

namespace {

// Set the filter's bits of the words still pending, and no other.
void monta_filtro(busca_pendentes* b) {
  std::memset(b->filtro, 0, sizeof b->filtro);
  for (int i = 0; i < MAX_PALAVRAS; ++i) {
    if (b->pendente[i]) b->filtro[b->bit[i] / 64] |= std::uint64_t{1} << (b->bit[i] % 64);
  }
}

}  // namespace

void monta_pendentes(const lista_palavras& lst, busca_pendentes* b) {
  monta_tabela_busca(lst, &b->tabela);
  // Room for the lookups to read past the word.
  char palavra[TAM_TEXTO + std::max(FOLGA_BUSCA, LEITURA_FILTRO)] = {};
  for (int i = 0; i < MAX_PALAVRAS; ++i) {
    b->pendente[i] = false;
    b->bit[i] = 0;
  }
  for (int i = 0; i < lst.num_elem; ++i) {
    const int tam = static_cast<int>(copia_palavra(palavra, lst.palavras[i]));
    b->pendente[i] = tam > 0 && busca_tabela(b->tabela, lst, palavra, tam) == i;
    b->bit[i] = static_cast<std::uint16_t>(detalhe::bit_filtro(palavra, tam));
  }
  monta_filtro(b);
}

int encontra_pendente(busca_pendentes* b, const lista_palavras& lst, const char* palavra, int tam) {
  const int slot = busca_tabela(b->tabela, lst, palavra, tam);
  if (slot < 0 || !b->pendente[slot]) return -1;
  b->pendente[slot] = false;
  monta_filtro(b);
  return slot;
}

void insere_indice_palavras(indice* ind, const char* palavra, int lin, int col) {
  char cortada[TAM_TEXTO];  // the word, cut to what an entry holds
  std::size_t tam = copia_palavra(cortada, palavra);
  int i = 0;
  while (i < ind->num_elem && std::strcmp(ind->entrada[i].palavra, cortada) < 0) ++i;
  if (i < ind->num_elem && std::strcmp(ind->entrada[i].palavra, cortada) == 0) return;
  if (ind->num_elem >= MAX_PALAVRAS) return;
  for (int j = ind->num_elem; j > i; --j) ind->entrada[j] = ind->entrada[j - 1];
  palavra_indice& nova = ind->entrada[i];
  std::memcpy(nova.palavra, cortada, tam + 1);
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

// The hash table of the important-word list, the filter of the words not
// met yet, and what a scan keeps of the important words.
#include "word_tables_lookup.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

constexpr int BITS_BALDES = std::countr_zero(static_cast<unsigned>(tabela_hash_lista::NUM_BALDES));
static_assert(tabela_hash_lista::NUM_BALDES == 1 << BITS_BALDES, "buckets must be a power of two");
constexpr unsigned MASCARA_BALDES = tabela_hash_lista::NUM_BALDES - 1;

// The hash of the whole word: its key, mixed with each further group of
// eight bytes (the last one cut to the word).
std::uint64_t hash_palavra(const char* palavra, int tam) {
  std::uint64_t h = chave_palavra(palavra, tam);
  int i = 8;
  for (; i + 8 <= tam; i += 8) h = (h ^ primeiros_bytes(palavra + i, 8)) * MULTIPLICADOR_HASH;
  if (i < tam) h = (h ^ primeiros_bytes(palavra + i, tam - i)) * MULTIPLICADOR_HASH;
  return h;
}

// Returns the bucket holding the word, or the empty bucket where it belongs.
// Its first group and length decide a word of up to eight bytes; a longer
// one is compared past its first group with the list's copy.
unsigned balde_de(const tabela_hash_lista& tab, const lista_palavras& lst, const char* palavra,
                  int tam, std::uint64_t inicio, std::uint32_t hash) {
  unsigned b = hash >> (32 - BITS_BALDES);  // the high bits mix every input bit
  for (;; b = (b + 1) & MASCARA_BALDES) {
    const tabela_hash_lista::balde& e = tab.baldes[b];
    if (e.slot < 0) return b;
    if (e.inicio == inicio && e.tam == tam &&
        (tam <= 8 || (e.hash == hash && std::memcmp(lst.palavras[e.slot] + 8, palavra + 8,
                                                    static_cast<std::size_t>(tam - 8)) == 0))) {
      return b;
    }
  }
}

std::uint32_t metade_alta(std::uint64_t h) {
  return static_cast<std::uint32_t>(h >> 32);
}

// Copy the word of list slot `i` into `palavra`, which has FOLGA bytes of
// room past the longest word, and return its length.
int copia_da_lista(const lista_palavras& lst, int i, char* palavra) {
  const std::size_t tam = strnlen(lst.palavras[i], TAM_MAX_PALAVRA);
  std::memcpy(palavra, lst.palavras[i], tam);
  return static_cast<int>(tam);
}

}  // namespace

void monta_tabela_hash(const lista_palavras& lst, tabela_hash_lista* tab) {
  std::memset(tab->baldes, 0xFF, sizeof tab->baldes);  // every bucket empty: slot -1
  static_assert(std::is_same_v<decltype(tabela_hash_lista::balde::slot), std::int16_t>);
  char palavra[TAM_TEXTO + FOLGA] = {};
  for (int i = 0; i < lst.num_elem; ++i) {
    const int tam = copia_da_lista(lst, i, palavra);
    const std::uint64_t inicio = primeiros_bytes(palavra, tam);
    const std::uint32_t hash = metade_alta(hash_palavra(palavra, tam));
    tabela_hash_lista::balde& e = tab->baldes[balde_de(*tab, lst, palavra, tam, inicio, hash)];
    if (e.slot >= 0) continue;  // a duplicate: the first slot answers
    e = {inicio, hash, static_cast<std::int16_t>(i), static_cast<std::uint8_t>(tam)};
  }
}

int slot_na_tabela_hash(const tabela_hash_lista& tab, const lista_palavras& lst,
                        const char* palavra, int tam) {
  if (tam > TAM_MAX_PALAVRA) return -1;
  const std::uint32_t hash = metade_alta(hash_palavra(palavra, tam));
  return tab.baldes[balde_de(tab, lst, palavra, tam, primeiros_bytes(palavra, tam), hash)].slot;
}

namespace {

bool no_filtro(const palavras_nao_vistas& v, unsigned bit) {
  return (v.filtro[bit / 64] >> (bit % 64) & 1U) != 0;
}

// Put slot `i` into the ring of the distinct words with its filter bit,
// after the first of them met before it, if any.
void poe_no_anel(palavras_nao_vistas* v, int i) {
  v->mesmo_bit[i] = static_cast<std::uint8_t>(i);
  if (!no_filtro(*v, v->bit[i])) return;  // the bit's first word
  for (int j = 0; j < i; ++j) {
    if (v->nao_vista[j] && v->bit[j] == v->bit[i]) {
      v->mesmo_bit[i] = v->mesmo_bit[j];
      v->mesmo_bit[j] = static_cast<std::uint8_t>(i);
      return;
    }
  }
}

}  // namespace

void monta_nao_vistas(const lista_palavras& lst, palavras_nao_vistas* v) {
  monta_tabela_hash(lst, &v->tabela);
  std::memset(v->filtro, 0, sizeof v->filtro);
  v->num_elem = lst.num_elem;
  char palavra[TAM_TEXTO + FOLGA] = {};
  for (int i = 0; i < lst.num_elem; ++i) {
    const int tam = copia_da_lista(lst, i, palavra);
    const unsigned bit = bit_do_filtro(palavra, tam);
    v->nao_vista[i] = tam > 0 && slot_na_tabela_hash(v->tabela, lst, palavra, tam) == i;
    v->bit[i] = static_cast<std::uint16_t>(bit);
    if (!v->nao_vista[i]) continue;
    poe_no_anel(v, i);
    v->filtro[bit / 64] |= std::uint64_t{1} << (bit % 64);
  }
}

void tira_do_filtro(palavras_nao_vistas* v, int slot) {
  v->nao_vista[slot] = false;
  bool outra_no_bit = false;
  for (int s = v->mesmo_bit[slot]; s != slot; s = v->mesmo_bit[s]) outra_no_bit |= v->nao_vista[s];
  const unsigned bit = v->bit[slot];
  if (!outra_no_bit) v->filtro[bit / 64] &= ~(std::uint64_t{1} << (bit % 64));
}

void volta_ao_filtro(palavras_nao_vistas* v, int slot) {
  v->nao_vista[slot] = true;
  v->filtro[v->bit[slot] / 64] |= std::uint64_t{1} << (v->bit[slot] % 64);
}

int retira_nao_vista(palavras_nao_vistas* v, const lista_palavras& lst, const char* palavra,
                     int tam) {
  const int slot = slot_na_tabela_hash(v->tabela, lst, palavra, tam);
  if (slot < 0 || !v->nao_vista[slot]) return -1;
  tira_do_filtro(v, slot);
  return slot;
}

namespace {

constexpr std::int16_t NENHUM_SLOT = -1;

// slot_do_bit's mark of a bit several words have: the ring of those words
// (mesmo_bit) from `slot`, its first, is searched.
constexpr std::int16_t varios_desde(int slot) {
  return static_cast<std::int16_t>(-2 - slot);
}
constexpr int primeiro_dos_varios(std::int16_t marca) {
  return -2 - marca;
}

// Fill `v->slot_do_bit` and the slots' first bytes and lengths from the
// words not met yet, the first slot of each distinct word.
void monta_slot_do_bit(palavras_da_varredura* v) {
  std::fill(std::begin(v->slot_do_bit), std::end(v->slot_do_bit), NENHUM_SLOT);
  char palavra[TAM_TEXTO + FOLGA] = {};
  for (int i = 0; i < v->nao_vistas.num_elem; ++i) {
    if (!v->nao_vistas.nao_vista[i]) continue;
    const int tam = copia_da_lista(*v->palavras, i, palavra);
    v->inicio_do_slot[i] = primeiros_bytes(palavra, tam);
    v->tam_do_slot[i] = static_cast<std::uint8_t>(tam);
    std::int16_t& s = v->slot_do_bit[v->nao_vistas.bit[i]];
    s = s == NENHUM_SLOT ? static_cast<std::int16_t>(i)
                         : varios_desde(s >= 0 ? s : primeiro_dos_varios(s));
  }
}

// Whether slot `s` holds the `tam` bytes at `inicio`, whose first ones are `primeiros`.
[[gnu::always_inline]] inline bool slot_tem(const palavras_da_varredura& v, int s,
                                            const char* inicio, int tam, std::uint64_t primeiros) {
  return v.tam_do_slot[s] == tam && v.inicio_do_slot[s] == primeiros &&
         (tam <= 8 || std::memcmp(v.palavras->palavras[s] + 8, inicio + 8,
                                  static_cast<std::size_t>(tam - 8)) == 0);
}

// The slot of the ring from `primeiro` that holds the word, or -1.
[[gnu::noinline]] int slot_no_anel(const palavras_da_varredura& v, int primeiro, const char* inicio,
                                   int tam, std::uint64_t primeiros) {
  int s = primeiro;
  do {
    if (slot_tem(v, s, inicio, tam, primeiros)) return s;
    s = v.nao_vistas.mesmo_bit[s];
  } while (s != primeiro);
  return -1;
}

// The first slot of the list that holds the `tam` bytes at `inicio`, or
// -1, by the filter bit: the one word that has it, or those that share it.
[[gnu::always_inline]] inline int slot_da_palavra(const palavras_da_varredura& v,
                                                  const char* inicio, int tam) {
  const std::uint64_t primeiros = primeiros_bytes(inicio, tam);
  const auto bit = static_cast<unsigned>(chave_dos_primeiros(primeiros, tam) >>
                                         (64 - palavras_nao_vistas::BITS_FILTRO));
  const std::int16_t s = v.slot_do_bit[bit];
  if (s >= 0) [[likely]]
    return slot_tem(v, s, inicio, tam, primeiros) ? s : -1;
  if (s == NENHUM_SLOT) return -1;
  return slot_no_anel(v, primeiro_dos_varios(s), inicio, tam, primeiros);
}

}  // namespace

void inicia_varredura(palavras_da_varredura* v, const lista_palavras& palavras,
                      lugares_das_palavras* lugares, marcas_do_grafico* grafico) {
  v->palavras = &palavras;
  v->grafias = &palavras;
  monta_nao_vistas(palavras, &v->nao_vistas);
  v->lugares = lugares;
  v->num_achadas = 0;
  v->grafico = grafico;
  if (lugares != nullptr || grafico != nullptr) monta_slot_do_bit(v);
  v->renova_em = grafico != nullptr && lugares == nullptr ? 0 : LLONG_MAX;
  v->num_na_coluna = 0;
  if (v->renova_em == 0)
    std::fill(std::begin(v->achada_no_texto), std::end(v->achada_no_texto), false);
}

void renova_coluna(palavras_da_varredura* v, long long lin) {
  palavras_nao_vistas& nv = v->nao_vistas;
  for (int k = 0; k < v->num_na_coluna; ++k) volta_ao_filtro(&nv, v->na_coluna[k]);
  v->num_na_coluna = 0;
  const long long coluna = alarga_colunas(v->grafico, lin);
  v->renova_em = (coluna + 1) << v->grafico->expoente;
}

namespace {

// oferece_se_nao_vista where every place counts: the word stays in the
// filter once met.
[[gnu::always_inline]] inline void anota_se_importante(palavras_da_varredura* v, const char* inicio,
                                                       int tam, long long lin, int col) {
  const int slot = slot_da_palavra(*v, inicio, tam);
  if (slot < 0) return;
  if (v->nao_vistas.nao_vista[slot]) {
    v->nao_vistas.nao_vista[slot] = false;
    v->achadas[v->num_achadas++] = {slot, col, lin};
  }
  anota_lugar(v->lugares, slot, lin, col);
  if (v->grafico != nullptr) marca_lugar(v->grafico, slot, lin);
}

// oferece_se_nao_vista where the picture's marks are made column by
// column: a word met leaves the filter until the next column, and is put
// into the index when met for the first time.
void marca_na_coluna(palavras_da_varredura* v, const char* inicio, int tam, long long lin,
                     int col) {
  palavras_nao_vistas& nv = v->nao_vistas;
  const int slot = slot_da_palavra(*v, inicio, tam);
  if (slot < 0 || !nv.nao_vista[slot]) return;
  tira_do_filtro(&nv, slot);
  v->na_coluna[v->num_na_coluna++] = static_cast<std::uint8_t>(slot);
  marca_lugar(v->grafico, slot, lin);
  if (!v->achada_no_texto[slot]) {
    v->achada_no_texto[slot] = true;
    v->achadas[v->num_achadas++] = {slot, col, lin};
  }
}

}  // namespace

// Out of line even where the whole program is optimized at once: the
// scans' loops stay small around a call they seldom make.
[[gnu::noinline]] void oferece_se_nao_vista(palavras_da_varredura* v, const char* inicio, int tam,
                                            long long lin, int col) {
  if (v->lugares != nullptr) {
    anota_se_importante(v, inicio, tam, lin, col);
    return;
  }
  if (v->grafico != nullptr) {
    marca_na_coluna(v, inicio, tam, lin, col);
    return;
  }
  const int slot = retira_nao_vista(&v->nao_vistas, *v->palavras, inicio, tam);
  if (slot >= 0) v->achadas[v->num_achadas++] = {slot, col, lin};
}

[[gnu::noinline]] void oferece_candidatos(palavras_da_varredura* v, const char* linha,
                                          const candidatos_da_linha& c, int n, long long lin) {
  for (int k = 0; k < n; ++k) anota_se_importante(v, linha + c.col[k], c.tam[k], lin, c.coluna[k]);
}

namespace {

// The first eight bytes of the zero-terminated `palavra` (TAM_TEXTO bytes
// readable), the terminator and every byte past it taken as zero, as a
// number that compares as the bytes do, unsigned, in their order.
std::uint64_t chave_de_ordem(const char* palavra) {
  std::uint64_t v = 0;
  std::memcpy(&v, palavra, sizeof v);
  if constexpr (std::endian::native == std::endian::big) {
    v = __builtin_bswap64(v);  // the first byte the lowest, as below
  }
  constexpr std::uint64_t UNS = 0x0101010101010101U;
  constexpr std::uint64_t ALTOS = 0x8080808080808080U;
  // The lowest byte flagged is the first zero byte: a false flag comes
  // only above a true one.
  const std::uint64_t zeros = (v - UNS) & ~v & ALTOS;
  if (zeros != 0) {
    const int bits = std::countr_zero(zeros) & ~7;  // the bits of the bytes before it
    v = bits == 0 ? 0 : v & (~std::uint64_t{0} >> (64 - bits));
  }
  return __builtin_bswap64(v);
}

}  // namespace

void poe_achadas_no_indice(palavras_da_varredura* v, indice* ind) {
  const lista_palavras& palavras = *v->grafias;
  const int n = v->num_achadas;
  // In byte order where all fit, by their first eight bytes, then by the
  // rest: the words themselves lie a slot apart, each in a line of cache
  // of its own; otherwise in the order met, the first met kept.
  struct na_ordem {
    std::uint64_t chave;
    int achada;
  };
  na_ordem ordem[MAX_PALAVRAS];
  for (int k = 0; k < n; ++k) ordem[k] = {chave_de_ordem(palavras.palavras[v->achadas[k].slot]), k};
  if (ind->num_elem + n <= MAX_PALAVRAS) {
    std::sort(ordem, ordem + n, [v, &palavras](const na_ordem& x, const na_ordem& y) {
      if (x.chave != y.chave) return x.chave < y.chave;
      return std::strcmp(palavras.palavras[v->achadas[x.achada].slot],
                         palavras.palavras[v->achadas[y.achada].slot]) < 0;
    });
  }
  for (int k = 0; k < n; ++k) {
    const palavras_da_varredura::achada& a = v->achadas[ordem[k].achada];
    insere_indice_palavras(ind, palavras.palavras[a.slot], a.lin, a.col);
  }
}

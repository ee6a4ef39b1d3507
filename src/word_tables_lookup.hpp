// Lookups over the important-word list for the text scan: a hash table that
// answers what busca_palavra answers without comparing a word with every
// slot, in front of it a filter of the words the scan has not met yet, and
// around the filter what a scan keeps of the important words.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "limits.hpp"
#include "word_places.hpp"
#include "word_plot.hpp"
#include "word_tables.hpp"

/// The first `n` (0 to 255) of the eight bytes at `p` in memory order, as one
/// number whose other bytes are zero: all eight from 8 up. The eight bytes
/// must be readable; those past the first `n` do not count.
inline std::uint64_t primeiros_bytes(const char* p, int n);

/// The key of the `tam` bytes at `palavra` (a word of at most 255 bytes, not
/// necessarily terminated, with FOLGA readable bytes past it): a hash of its
/// length and its first eight bytes, so that words sharing both share it.
/// The filter and the table both start from it.
inline std::uint64_t chave_palavra(const char* palavra, int tam);

/// A fixed-size open-addressing hash table of one word list, built once. It
/// answers exactly what busca_palavra answers for the list it was built
/// from, as long as that list does not change.
struct tabela_hash_lista {
  /// One bucket: all that a lookup needs to reject a word, in one place.
  struct balde {
    std::uint64_t inicio;  ///< the word's first bytes, up to eight, the rest zero
    std::uint32_t hash;    ///< high half of the hash of the whole word
    std::int16_t slot;     ///< first list slot holding the word, or -1 for an empty bucket
    std::uint8_t tam;      ///< length of the word
  };
  /// Buckets: a power of two, four times the list, so probe runs stay short.
  static constexpr int NUM_BALDES = 4 * MAX_PALAVRAS;
  balde baldes[NUM_BALDES];
};

/// Build `tab` over `lst`: each distinct word once, at its first slot.
void monta_tabela_hash(const lista_palavras& lst, tabela_hash_lista* tab);

/// Returns what busca_palavra returns for the `tam` bytes at `palavra`, for
/// the `lst` that `tab` was built from. The word need not be terminated; it
/// is read eight bytes at a time, so FOLGA bytes past it must be readable.
int slot_na_tabela_hash(const tabela_hash_lista& tab, const lista_palavras& lst,
                        const char* palavra, int tam);

/// The distinct nonempty words of a list that the scan has not met yet, and
/// a filter of them: a bitset indexed by the top bits of a word's key. A
/// word whose bit is clear is surely none of them, and nearly every word of
/// a text is told so by one bit test, a branch taken the same way nearly
/// every time: a word once met leaves the set, so the frequent ones leave it
/// first, and its bit leaves the filter unless a word still in the set
/// shares it.
struct palavras_nao_vistas {
  /// 4 KB: with all 256 words in it, about one other word in 128 passes.
  static constexpr int BITS_FILTRO = 15;
  std::uint64_t filtro[(1U << BITS_FILTRO) / 64];
  /// Slots of the list it was made from: those below are valid.
  int num_elem;
  /// Slot i is the first slot of a nonempty word not met yet.
  bool nao_vista[MAX_PALAVRAS];
  /// The filter's bit for the word at each slot.
  std::uint16_t bit[MAX_PALAVRAS];
  /// For the first slot of each distinct word, the next, in a ring, of
  /// those whose words have its filter bit: the slot itself where its word
  /// has the bit alone. A bit leaves the filter with the last word of its
  /// ring not met.
  std::uint8_t mesmo_bit[MAX_PALAVRAS];
  /// The list's words, for the exact answer once the filter lets one pass.
  tabela_hash_lista tabela;
};

/// Make `v` over `lst`: every distinct nonempty word of it, none met yet.
void monta_nao_vistas(const lista_palavras& lst, palavras_nao_vistas* v);

/// Returns false when the `tam` bytes at `palavra` (1 to 255 of them, FOLGA
/// readable past them) are surely no word of `v`; true when they may be one.
inline bool pode_ser_nao_vista(const palavras_nao_vistas& v, const char* palavra, int tam);

/// Take slot `slot`, not met yet, out of `v`: its bit leaves the filter
/// unless another word not met has it.
void tira_do_filtro(palavras_nao_vistas* v, int slot);

/// Put slot `slot`, taken out by tira_do_filtro, back into `v` and its filter.
void volta_ao_filtro(palavras_nao_vistas* v, int slot);

/// For the `tam` bytes at `palavra` (as pode_ser_nao_vista reads them): when
/// they are a word of `v`, takes it out of `v` and its filter and returns
/// its first slot in `lst`, the list `v` was made from; otherwise
/// returns -1.
int retira_nao_vista(palavras_nao_vistas* v, const lista_palavras& lst, const char* palavra,
                     int tam);

/// What a scan keeps of the important words: those not met yet, behind
/// their filter, and those met, with their first places, in the order met.
/// The met go into the index when the scan ends, in the index's own order,
/// so that each goes in at its end: put in as met, each would move the
/// entries after it, tens of kilobytes at a time.
struct palavras_da_varredura {
  struct achada {
    int slot;  ///< its first slot in the list
    int col;
    long long lin;
  };
  const lista_palavras* palavras;
  /// The words written into the index for the slots of `palavras`: the
  /// same list, but where the scan looks up compared forms.
  const lista_palavras* grafias;
  palavras_nao_vistas nao_vistas;
  /// Every place of the important words, or null: only their first ones.
  lugares_das_palavras* lugares;
  /// Only with `lugares`, where every word of the text that passes the
  /// filter is looked up: by filter bit, the one slot whose word has it, -1
  /// where none has it, or -2 - s where several do, s the first of them
  /// (their ring in `nao_vistas.mesmo_bit` answers).
  std::int16_t slot_do_bit[1U << palavras_nao_vistas::BITS_FILTRO];
  std::uint64_t
      inicio_do_slot[MAX_PALAVRAS];        ///< a slot's first bytes, as primeiros_bytes gives them
  std::uint8_t tam_do_slot[MAX_PALAVRAS];  ///< a slot's length
  int num_achadas;
  achada achadas[MAX_PALAVRAS];  ///< one for each distinct word of the list at most
  /// Where the places are marked as well, for the picture of -g, or null.
  marcas_do_grafico* grafico;
  /// The line at which the scan calls renova_coluna: the first of the next
  /// column of the picture, where its marks are made without `lugares`;
  /// never otherwise. Then `nao_vistas` holds the words not met in the
  /// column, and `achada_no_texto` those met anywhere before.
  long long renova_em;
  bool achada_no_texto[MAX_PALAVRAS];
  int num_na_coluna;
  std::uint8_t na_coluna[MAX_PALAVRAS];  ///< the slots met in the column, in the order met
  /// Where the scan looks up compared forms (-I, -A): for words of the
  /// text met lately, of at most 16 bytes, the slot of `palavras` that
  /// holds their form, or -1; direct-mapped by the word's key. A word that
  /// comes back, as most words of a text do, finds there in a few compares
  /// what its form would cost a pass over its characters to tell.
  struct lembrada {
    std::uint64_t palavra[2];  ///< its bytes, zero past them
    std::int16_t slot;
    std::uint8_t tam;  ///< 0: none kept here
  };
  static constexpr int BITS_LEMBRADAS = 10;
  lembrada lembradas[1U << BITS_LEMBRADAS];
};

/// Begin `v` over `palavras`: every distinct nonempty word not met yet.
/// With `lugares`, every place of every important word is noted there as
/// well, and the filter then keeps every word, met or not. With `grafico`,
/// every place is marked there: with `lugares` as it is noted; without, the
/// first of each word in each column of the picture, the filter made anew
/// for each column, which the scan must begin with renova_coluna.
void inicia_varredura(palavras_da_varredura* v, const lista_palavras& palavras,
                      lugares_das_palavras* lugares = nullptr,
                      marcas_do_grafico* grafico = nullptr);

/// The scan has reached line `lin` (from 0), v->renova_em or past it: the
/// words met in the column before are let into the filter again, and the
/// next line to call it at is the first of the next column.
void renova_coluna(palavras_da_varredura* v, long long lin);

/// When the `tam` bytes at `inicio` (FOLGA readable past them), at line
/// `lin` and column `col`, are an important word not met yet, take it out
/// of those not met and note where it was met; with `v->lugares`, note the
/// place of any important word there. For the words that
/// pode_ser_nao_vista lets through: rare, so kept out of the scans' loops.
void oferece_se_nao_vista(palavras_da_varredura* v, const char* inicio, int tam, long long lin,
                          int col);

/// The words of a line that pode_ser_nao_vista let through where every
/// place counts: their offsets in the line, lengths and columns as printed.
/// A line of 255 bytes holds at most 128 words.
struct candidatos_da_linha {
  int col[TAM_TEXTO / 2];
  int tam[TAM_TEXTO / 2];
  int coluna[TAM_TEXTO / 2];
};

/// oferece_se_nao_vista for the first `n` words of `c`, of the line at
/// `linha`, line `lin`, where `v->lugares` notes every place: a line's
/// words, noted by its scan with no branch, offered in one call.
void oferece_candidatos(palavras_da_varredura* v, const char* linha, const candidatos_da_linha& c,
                        int n, long long lin);

/// Put the words met into `ind`: in the index's order when they all fit in
/// it, so that each goes in at its end; in the order met otherwise, so that
/// a full index keeps the first met, as it would have kept them put in as
/// met.
void poe_achadas_no_indice(palavras_da_varredura* v, indice* ind);

// Inline below: the scan asks the filter once for every word of the text.

/// By length, 0 to 255: the mask of the first bytes of eight, at most eight.
struct mascaras_primeiros {
  std::uint64_t m[TAM_TEXTO];
  constexpr mascaras_primeiros() : m{} {
    for (unsigned n = 1; n < TAM_TEXTO; ++n) {
      const unsigned fora = n < 8 ? 8 * (8 - n) : 0;
      const std::uint64_t tudo = ~std::uint64_t{0};
      m[n] = std::endian::native == std::endian::little ? tudo >> fora : tudo << fora;
    }
  }
};
inline constexpr mascaras_primeiros MASCARAS_PRIMEIROS{};

/// The multiplier of every hash of a word: odd, with its bits well spread.
inline constexpr std::uint64_t MULTIPLICADOR_HASH = 0x9E3779B97F4A7C15U;

inline std::uint64_t primeiros_bytes(const char* p, int n) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v & MASCARAS_PRIMEIROS.m[static_cast<unsigned>(n) % TAM_TEXTO];
}

/// chave_palavra of a word of `tam` bytes whose first ones, as
/// primeiros_bytes gives them, are `primeiros`.
inline std::uint64_t chave_dos_primeiros(std::uint64_t primeiros, int tam) {
  const auto n = static_cast<unsigned>(tam);  // 0 to 255: no sign to carry into the key
  return (primeiros ^ std::uint64_t{n}) * MULTIPLICADOR_HASH;
}

inline std::uint64_t chave_palavra(const char* palavra, int tam) {
  return chave_dos_primeiros(primeiros_bytes(palavra, tam), tam);
}

/// The filter's bit for a word: the top bits of its key.
inline unsigned bit_do_filtro(const char* palavra, int tam) {
  return static_cast<unsigned>(chave_palavra(palavra, tam) >>
                               (64 - palavras_nao_vistas::BITS_FILTRO));
}

/// pode_ser_nao_vista for a word of `tam` bytes whose first ones are
/// `primeiros`, as primeiros_bytes gives them.
inline bool primeiros_podem_ser_nao_vista(const palavras_nao_vistas& v, std::uint64_t primeiros,
                                          int tam) {
  const auto bit = static_cast<unsigned>(chave_dos_primeiros(primeiros, tam) >>
                                         (64 - palavras_nao_vistas::BITS_FILTRO));
  return ((v.filtro[bit / 64] >> (bit % 64)) & 1U) != 0;
}

inline bool pode_ser_nao_vista(const palavras_nao_vistas& v, const char* palavra, int tam) {
  const unsigned bit = bit_do_filtro(palavra, tam);
  return ((v.filtro[bit / 64] >> (bit % 64)) & 1U) != 0;
}

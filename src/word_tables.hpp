// Word tables: the list of important words, a lookup structure over it, and
// the sorted index of the first occurrence of each important word.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text_input.hpp"

/// Slots of the important-word list; also the entries of the index, which
/// only ever holds distinct words of the list.
constexpr int MAX_PALAVRAS = 256;

/// The separator line of the listing and of the line report: 74 hyphens.
constexpr char LINHA_REGRA[] =
    "--------------------------------------------------------------------------\n";

/// The important words, in the order of the lines of their file.
struct lista_palavras {
  /// Slots in use, 0 to MAX_PALAVRAS.
  int num_elem;
  /// Zero-terminated words; duplicates and empty ones are kept.
  char palavras[MAX_PALAVRAS][TAM_TEXTO];
};

/// One entry of the index: a word and where it first occurs.
struct palavra_indice {
  char palavra[TAM_TEXTO];  ///< the word, zero-terminated, at most 255 bytes
  int lin;                  ///< line of the first occurrence, counted from 1
  int col;                  ///< byte offset of its first byte in that line, counted from 1
};

/// The first-occurrence index: entries in strictly ascending byte order
/// (bytes unsigned, a proper prefix first), no word twice.
struct indice {
  int num_elem;                          ///< entries in use, 0 to MAX_PALAVRAS
  palavra_indice entrada[MAX_PALAVRAS];  ///< entries 0 to num_elem - 1 are valid
};

/// Fill `lst` from the file `nome_arq`, one word per line without its newline;
/// nothing is trimmed. A line longer than 254 bytes is cut and its rest is
/// the next entry. If the file cannot be opened, returns with `lst` untouched.
/// Lines beyond the MAX_PALAVRAS-th are not stored; one line on standard
/// error says they were ignored.
void ler_arq_palavras(const char* nome_arq, lista_palavras* lst);

/// Returns the first slot of `lst` that holds exactly `palavra`, or -1.
int busca_palavra(const char* palavra, const lista_palavras& lst);

/// A fixed-size open-addressing hash set over one word list, built once, so
/// that the text scan answers "is this word important" without comparing it
/// with every slot. It answers exactly what busca_palavra answers for the
/// list it was built from, as long as that list does not change.
struct tabela_busca {
  /// One bucket: all that a lookup needs to reject a word, in one place.
  struct balde {
    std::uint64_t inicio;  ///< the word's first bytes, up to eight, the rest zero
    std::uint32_t hash;    ///< hash of the whole word
    std::int16_t slot;     ///< first list slot holding the word, or -1 for an empty bucket
    std::uint8_t tam;      ///< length of the word
  };
  /// Buckets: a power of two, four times the list, so probe runs stay short.
  static constexpr int NUM_BALDES = 4 * MAX_PALAVRAS;
  balde baldes[NUM_BALDES];
};

/// Build `tab` over `lst`: each distinct word once, at its first slot.
void monta_tabela_busca(const lista_palavras& lst, tabela_busca* tab);

/// Returns what busca_palavra returns for the `tam` bytes at `palavra`, for
/// the `lst` that `tab` was built from. The word need not be terminated, but
/// the hash reads it eight bytes at a time: the 7 bytes past its end must be
/// readable (they do not count).
int busca_tabela(const tabela_busca& tab, const lista_palavras& lst, const char* palavra, int tam);

/// How many bytes past a word busca_tabela may read.
constexpr int FOLGA_BUSCA = 7;

/// The distinct important words that the scan has not met yet, one bit each
/// in a bitset indexed by a hash of a word's length and first eight bytes.
/// A word whose bit is clear is surely none of them, and nearly every word of
/// a text is told so by one bit test, a branch taken the same way nearly
/// every time: a word once met leaves the set, so the frequent ones leave it
/// first. The set is made again each time one of its words is met, which
/// happens at most MAX_PALAVRAS times in a run.
struct busca_pendentes {
  /// 4 KB: with all 256 words in it, about one other word in 128 passes the test.
  static constexpr int BITS_FILTRO = 15;
  std::uint64_t filtro[(1U << BITS_FILTRO) / 64];
  /// Slot i is the first slot of a nonempty word not met yet.
  bool pendente[MAX_PALAVRAS];
  /// The bit of the word at each pending slot.
  std::uint16_t bit[MAX_PALAVRAS];
  /// The list's words, for the exact answer once the filter lets one pass.
  tabela_busca tabela;
};

/// Make `b` over `lst`: every distinct nonempty word of it not met yet.
void monta_pendentes(const lista_palavras& lst, busca_pendentes* b);

/// How many bytes at a word the filter reads: the word need not be
/// terminated, but these must be readable (those past its end do not count).
constexpr int LEITURA_FILTRO = 8;

namespace detalhe {

/// The first `n` (0 to 8) of eight bytes in memory order, as a mask.
constexpr std::uint64_t mascara_primeiros(unsigned n) {
  const std::uint64_t tudo = ~std::uint64_t{0};
  if (n == 0) return 0;
  const unsigned fora = 8 * (8 - n);
  return std::endian::native == std::endian::little ? tudo >> fora : tudo << fora;
}

/// By word length, 0 to 255: the mask of its first bytes, at most eight.
struct mascaras_primeiros {
  std::uint64_t m[TAM_TEXTO];
  constexpr mascaras_primeiros() : m{} {
    for (unsigned n = 0; n < TAM_TEXTO; ++n) m[n] = mascara_primeiros(n < 8 ? n : 8);
  }
};
inline constexpr mascaras_primeiros MASCARAS{};
static_assert(TAM_MAX_PALAVRA < TAM_TEXTO && TAM_TEXTO == 256, "a length indexes the masks");

/// The bit of the filter for the `tam` bytes at `palavra` (LEITURA_FILTRO of
/// them readable, `tam` at most TAM_MAX_PALAVRA), worked out with no branch
/// from the word's length and its first eight bytes; longer words that share
/// those and the length share it.
inline unsigned bit_filtro(const char* palavra, int tam) {
  const auto t = static_cast<unsigned>(tam);
  std::uint64_t a;
  std::memcpy(&a, palavra, sizeof a);
  a &= MASCARAS.m[t % TAM_TEXTO];
  const std::uint64_t h = (a ^ t) * 0x9E3779B97F4A7C15U;
  return static_cast<unsigned>(h >> (64 - busca_pendentes::BITS_FILTRO));
}

}  // namespace detalhe

/// Returns false when the `tam` bytes at `palavra` are surely no word of `b`
/// (LEITURA_FILTRO bytes at `palavra` must be readable).
inline bool talvez_pendente(const busca_pendentes& b, const char* palavra, int tam) {
  const unsigned bit = detalhe::bit_filtro(palavra, tam);
  return ((b.filtro[bit / 64] >> (bit % 64)) & 1U) != 0;
}

/// For a word that passed talvez_pendente: when it is a word of `b`, returns
/// its first slot in `lst`, takes it out of `b` and makes the filter again;
/// otherwise returns -1. Reads past the word as busca_tabela does.
int encontra_pendente(busca_pendentes* b, const lista_palavras& lst, const char* palavra, int tam);

/// Record that `palavra` first occurs at line `lin` and column `col`, both
/// counted from 0 (stored counted from 1), keeping the entries sorted. A word
/// already held keeps its earlier position. At most 255 bytes of `palavra`
/// are taken; a new word into a full index is ignored.
void insere_indice_palavras(indice* ind, const char* palavra, int lin, int col);

/// Returns the first slot of `ind` that holds exactly `palavra`, or -1.
int buscar_pos_indice(const indice& ind, const char* palavra);

/// Print the index listing to `saida`: a rule line, the heading, a rule line,
/// "WORD lin:L col:C" for each entry in order, and a closing rule line.
void imprimir_indice(const indice& indice_palavras, std::FILE* saida = stdout);

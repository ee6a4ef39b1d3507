// Words as a reader means them: the form in which two words are compared
// when case (-I) or accents (-A) do not count, and the important words in
// that form for the scans, the index and the phrases.
#pragma once

#include <cstdint>

#include "limits.hpp"
#include "word_tables.hpp"

/// How the words of a run are compared, chosen once at the top of the run.
struct modo_de_comparacao {
  bool ignora_caixa;    ///< -I: equal after Unicode full case folding
  bool ignora_acentos;  ///< -A: equal after canonical decomposition without combining marks
  bool letras;          ///< -L: a word is a run of letters, marks and digits
};

/// Whether words are compared by a form of their own (-I or -A), not by
/// their bytes.
constexpr bool compara_formas(const modo_de_comparacao& m) {
  return m.ignora_caixa || m.ignora_acentos;
}

/// Whether `m` changes anything of the run: some option of it is on.
constexpr bool muda_a_comparacao(const modo_de_comparacao& m) {
  return compara_formas(m) || m.letras;
}

/// Set the run's way of comparing words; every scan, index and phrase
/// after it follows it. Without a call, words are compared by their bytes.
void escolhe_comparacao(const modo_de_comparacao& m);

/// The run's way of comparing words, which escolhe_comparacao sets: read
/// for every word of a text, so inline. Not to be written but by it.
inline modo_de_comparacao comparacao_da_execucao = {false, false, false};  // NOLINT: set once

/// The run's way of comparing words.
inline const modo_de_comparacao& comparacao_escolhida() {
  return comparacao_da_execucao;
}

/// How much longer than a word its compared form can be: no character's
/// decomposition with its case folded takes more than three times its
/// bytes in UTF-8 (Hangul syllables and U+0390 reach it), and composing
/// never lengthens.
inline constexpr int FATOR_DA_FORMA = 3;

/// The longest compared form of a word of at most TAM_MAX_PALAVRA bytes.
inline constexpr int MAX_FORMA = FATOR_DA_FORMA * TAM_MAX_PALAVRA;

/// Code points a form takes while it is made: at most three for every two
/// bytes of the word (U+01D5 folds to three from two), and one for the
/// terminator the encoding writes, in whole code points.
inline constexpr int MAX_PONTOS_DA_FORMA = 3 * TAM_MAX_PALAVRA / 2 + 2;

/// Write to `forma` (MAX_FORMA + FOLGA bytes) the compared form of the
/// `tam` (0 to 255) bytes at `palavra` under `m`, and return its length.
/// A word of valid UTF-8 is taken, as Unicode's canonical caseless match
/// takes it, to its canonical decomposition; then its case is fully
/// folded with `m.ignora_caixa`, and its combining marks (categories Mn,
/// Mc, Me) dropped with `m.ignora_acentos`, before the folding and those
/// it makes (a mark that folds to a letter, U+0345, goes as without -I);
/// then it is decomposed again and composed: canonically equivalent
/// spellings get one form, normalization form C but for the few
/// characters utf8proc composes that Unicode excludes. Any other word,
/// and every word where neither is on, is its own form, byte for byte.
/// What `forma` holds past the form does not count. Thread-safe.
int forma_comparada(const char* palavra, int tam, const modo_de_comparacao& m, char* forma);

/// The eight bytes of `x` with the ASCII capitals among them made small.
inline std::uint64_t minusculas_de_8(std::uint64_t x) {
  constexpr std::uint64_t ALTOS = 0x8080808080808080U;
  constexpr std::uint64_t UNS = 0x0101010101010101U;
  const std::uint64_t sete = x & ~ALTOS;
  const std::uint64_t a_ou_mais = sete + UNS * (0x80 - 'A');      // high bit: 'A' or past it
  const std::uint64_t alem_de_z = sete + UNS * (0x80 - 'Z' - 1);  // high bit: past 'Z'
  const std::uint64_t capitais = a_ou_mais & ~alem_de_z & ~x & ALTOS;
  return x | (capitais >> 2);  // 0x80 >> 2 is the bit that makes a capital small
}

/// forma_comparada for an ASCII word, 8 bytes at a time: its length, or 0
/// (what `forma` holds then does not count) where a byte is past ASCII.
int forma_ascii(const char* palavra, int tam, const modo_de_comparacao& m, char* forma);

/// forma_comparada for the words whose characters are of one to three
/// bytes in UTF-8 (U+0000 to U+FFFF) and none a combining mark: the form
/// of such a word is the forms of its characters one after the other,
/// since none of them composes with the one before it, and these are kept
/// in tables, made by the library the first time each is met. Returns -1
/// (what `forma` holds then does not count) for any other word. `forma`
/// has MAX_FORMA + FOLGA bytes.
int forma_pelas_tabelas(const char* palavra, int tam, const modo_de_comparacao& m, char* forma);

/// forma_comparada that takes every word through the library, ASCII too:
/// the slow way, which the fast ways (ASCII, the tables) must agree with.
int forma_comparada_lenta(const char* palavra, int tam, const modo_de_comparacao& m, char* forma);

/// The word an important word's entry stands for under `m`: with
/// `m.letras`, the one word the entry holds by that rule (an entry of
/// none or of two or more matches none: `*tam` is 0); the whole entry
/// otherwise. Sets `*inicio` and `*tam` to it.
void palavra_da_entrada(const char* entrada, const modo_de_comparacao& m, const char** inicio,
                        int* tam);

/// The important words as the scans compare them, made from a list:
/// slot i holds the compared form of the word of entry i, or the empty
/// word where the entry can match no word of a text (it holds a space, or
/// by -L none or several words). A form longer than TAM_MAX_PALAVRA
/// bytes stands in the list as a short name that no text's word can have
/// (a space and a number), the form itself kept beside it.
struct formas_da_lista {
  lista_palavras formas;
  int num_longas;
  int slot_da_longa[MAX_PALAVRAS];  ///< the first slot of each distinct long form
  int tam_da_longa[MAX_PALAVRAS];
  char longa[MAX_PALAVRAS][MAX_FORMA];
};

/// Fill `f` from `palavras` under `m`.
void monta_formas(const lista_palavras& palavras, const modo_de_comparacao& m, formas_da_lista* f);

/// For a compared form of `tam` bytes at `forma`, longer than
/// TAM_MAX_PALAVRA: the short name that stands for it in `f` (a
/// zero-terminated text, FOLGA readable bytes past it), or null when it is
/// no important word's.
const char* nome_da_forma_longa(const formas_da_lista& f, const char* forma, int tam);

/// The next word of the zero-terminated `texto` (a phrase) from byte
/// `*pos` on, cut as the run chose: get_palavra's words, or by -L's rule.
/// Copies it, zero-terminated, to `palavra` (TAM_TEXTO bytes), moves
/// `*pos` past it, and returns its length; 0 at the end of the text.
int proxima_palavra_escolhida(const char* texto, char* palavra, int* pos);

/// The slot of `ind` whose word compares equal, under the run's way of
/// comparing, to the `tam` bytes at `palavra` (a word of a phrase), or -1:
/// buscar_pos_indice where words are compared by their bytes.
int busca_no_indice_comparando(const indice& ind, const char* palavra, int tam);

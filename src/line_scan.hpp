// The text scan's line reader: it reads the text into a buffer of its own
// and hands out each line together with the map of its words, both made in
// one pass over the line's bytes; and the cursor over that map.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_class.hpp"
#include "limits.hpp"
#include "line_rules.hpp"
#include "text_input.hpp"

/// Bytes classified at once, as one block, by the line reader.
inline constexpr std::size_t BLOCO_CLASSIFICADO = 16;
static_assert(BLOCO_CLASSIFICADO <= FOLGA, "a block read from the last byte stays in the padding");
static_assert(TAM_TEXTO % 64 == 0 && 64 % BLOCO_CLASSIFICADO == 0,
              "blocks lie within the map's groups");

/// How much of the text is asked of the system at once.
inline constexpr std::size_t TAM_LEITURA = std::size_t{64} * 1024;

/// The text being read from a file descriptor, and what of it has been read
/// but not handed out yet.
struct leitor_linhas {
  int fd;              ///< where the text comes from
  long long posicao;   ///< the next read's place in the file, or -1: the descriptor's
  long long restam;    ///< bytes that may still be read, or -1: all up to the end
  std::size_t inicio;  ///< the first byte of `dados` not handed out yet
  std::size_t fim;     ///< one past the last byte read into `dados`
  bool acabou;         ///< the end of the text, or a read error, was met
  int erro;            ///< the errno of the read error that ended the text, or 0
  bool no_inicio;      ///< nothing has been read yet
  /// The lines of the text cut so far, each counted once however many
  /// times it was cut, and whether the last line handed out was cut.
  long long linhas_cortadas;
  bool em_corte;
  /// The bytes read; FOLGA zero bytes follow the last of them. On a cache
  /// line of their own: left where the fields above end, a byte past one,
  /// where a build happened to lay the reader out moved a whole report's
  /// time by a tenth or more.
  alignas(64) char dados[TAM_LEITURA + FOLGA];
};

/// Where the words of one line's text are, as bitmaps of its bytes, and a
/// cursor over them that finds them 64 bytes at a time.
struct mapa_linha {
  static constexpr int NUM_GRUPOS = TAM_TEXTO / 64;
  std::uint64_t inicios[NUM_GRUPOS];  ///< bit i % 64 of group i / 64: a word starts at byte i
  std::uint64_t fins[NUM_GRUPOS];     ///< the same for the byte just past a word
  int tam;                            ///< length of the text mapped, 0 to 255
  int ultimo_grupo;                   ///< the last group holding a start, or 0
  int base_inicio, base_fim;  ///< the cursor: first offsets of the groups of the next start and end
  /// What those groups still hold: a copy of the group being walked, so that
  /// the cursor clears bits in it rather than in the arrays.
  std::uint64_t resto_inicio, resto_fim;
  /// Only in a map made with the characters counted: bit i % 64 of group
  /// i / 64 is set when byte i continues a UTF-8 character (0x80 to 0xBF),
  /// and how many such bytes the groups before each group hold.
  std::uint64_t continuacoes[NUM_GRUPOS];
  int continuacoes_antes[NUM_GRUPOS];
  bool ha_continuacao;  ///< whether any byte of the line continues a character
};

/// Start reading the open descriptor `fd`, from where it stands. The reader
/// never closes it.
void inicia_leitor(leitor_linhas* l, int fd);

/// Start reading the file open at `fd` from its byte `posicao` (pread(2):
/// the descriptor's offset is neither used nor moved) to its end, as a
/// text of its own but that a byte-order mark is no part of it there,
/// unless `comeco_do_texto`: then it is the text's start.
void inicia_leitor_em(leitor_linhas* l, int fd, long long posicao, bool comeco_do_texto = false);

/// Let `l` read no more than `tam` more bytes: its text ends there.
void limita_leitor(leitor_linhas* l, long long tam);

/// The offset in the file open at `fd` of the first byte after the first
/// newline among its `alcance` bytes from byte `posicao` on, found with
/// pread(2) through a buffer of the search's own, in static storage (one
/// search at a time); -1 when none is there or the file cannot be read.
long long depois_da_proxima_linha(int fd, long long posicao, long long alcance);

/// Read the next line of the text into `linha` (TAM_TEXTO bytes): the same
/// bytes and the same result as le_linha(f, linha, TAM_TEXTO) on a stream
/// of the same text, whatever pieces the system hands the text over in; a
/// UTF-8 byte-order mark (EF BB BF) that starts the text is skipped, as
/// le_primeira_linha skips it. An interrupted read is tried again. Any other
/// read error ends the text where it struck: the line it cut short is not
/// handed out, the result is 0, and `l->erro` holds the error. Maps the words of the line's text,
/// which ends at its first zero byte, into `mapa` (`mapa->tam` is then that text's length) and sets
/// the cursor to the first of them; at the end of the text, the map is of the
/// empty text. With CARACTERES, the map also tells which bytes start a
/// character, for coluna_em_caracteres.
template <bool CARACTERES = false>
inline int le_linha_mapeada(leitor_linhas* l, char* linha, mapa_linha* mapa);

/// Pass over the next line of the text, the same line that
/// le_linha_mapeada would hand out, without copying or mapping it: the cut,
/// the line end and the read error's rule are the same. Returns false, and
/// passes over nothing, at the end of the text.
inline bool pula_linha(leitor_linhas* l);

/// Pass over the next `n` lines, as `n` calls of pula_linha would, and
/// return how many were passed over: fewer than `n` only at the end of the
/// text. A line whose newline the buffer holds, before the cut, is passed
/// over by its newline alone, found 64 bytes at a time.
long long pula_linhas(leitor_linhas* l, long long n);

/// Move the unread rest of `l`'s bytes to the front and read until a whole
/// line of TAM_TEXTO bytes is there or the text ends; a short read (a pipe,
/// a terminal) is followed by another. At the start of the text, skips a
/// byte-order mark. The bytes past the last one read are set to zero, FOLGA
/// of them.
void recarrega_leitor(leitor_linhas* l);

/// For a line that ends at `fim` (its newline not counted) without a newline
/// or with a zero byte before it: clear the word bits of the 256 in
/// `palavra` from where its text ends, its first zero byte or `fim`, and
/// return that end when it is a zero byte, or `armazenados` when none is.
std::size_t apara_texto(const char* linha, std::size_t fim, std::size_t armazenados,
                        std::uint64_t* palavra);

/// Make `mapa` from the word bits of a text of `tam` bytes, the cursor at
/// its first word.
inline void monta_mapa(const std::uint64_t* palavra, std::size_t tam, mapa_linha* mapa);

/// The column of byte `pos` (0 to 255) of a line mapped with the characters
/// counted, in characters: how many of the bytes before it start one, that
/// is, are no UTF-8 continuation byte. Invalid UTF-8 counts by the same
/// rule: a stray continuation byte adds nothing, a lone lead byte one.
inline int coluna_em_caracteres(const mapa_linha& mapa, int pos);

/// The column, counted from 0, of byte `pos` of a line mapped by
/// le_linha_mapeada<CARACTERES>: `pos` itself, or with CARACTERES its
/// column in characters.
template <bool CARACTERES>
inline int coluna_no_mapa(const mapa_linha& mapa, int pos);

/// Move the cursor to the next word of the mapped text, from left to right:
/// the same words, with the same `*col` and `*pos`, that get_palavra finds
/// in that text called with the same `col` and `pos`. Returns the word's
/// length, or 0 when none is left (and then `*col` and `*pos` are the
/// text's length).
inline int proxima_palavra(mapa_linha* mapa, int* col, int* pos);

// Inline below: the scan calls these for every line and every word of the
// text, and a call from another unit would keep the map out of registers.
// Forced, since both scans (with and without a report) call them: left to
// weigh the two callers, the compiler calls some of them out of line.

[[gnu::always_inline]] inline int proxima_palavra(mapa_linha* mapa, int* col, int* pos) {
  if (mapa->resto_inicio == 0) {
    if (mapa->base_inicio >= mapa->ultimo_grupo * 64) {  // no start is left
      *col = *pos = mapa->tam;
      return 0;
    }
    // A later group holds a start: the last one does.
    do {
      mapa->base_inicio += 64;
      mapa->resto_inicio = mapa->inicios[mapa->base_inicio / 64];
    } while (mapa->resto_inicio == 0);
  }
  // Every start has its end after it, so this finds one before the last group ends.
  while (mapa->resto_fim == 0) {
    mapa->base_fim += 64;
    mapa->resto_fim = mapa->fins[mapa->base_fim / 64];
  }
  const int inicio = mapa->base_inicio + std::countr_zero(mapa->resto_inicio);
  const int fim = mapa->base_fim + std::countr_zero(mapa->resto_fim);
  mapa->resto_inicio &= mapa->resto_inicio - 1;
  mapa->resto_fim &= mapa->resto_fim - 1;
  *col = inicio;
  *pos = fim;
  return fim - inicio;
}

[[gnu::always_inline]] inline void monta_mapa(const std::uint64_t* palavra, std::size_t tam,
                                              mapa_linha* mapa) {
  // A word starts where a word byte follows a separator, and ends where a
  // separator (or the end) follows a word byte; the groups carry into each other.
  std::uint64_t anterior = 0;  // bit 0: the byte before this group was a word byte
  int ultimo = 0;
  for (int g = 0; g < mapa_linha::NUM_GRUPOS; ++g) {
    const std::uint64_t deslocado = (palavra[g] << 1) | anterior;
    mapa->inicios[g] = palavra[g] & ~deslocado;
    mapa->fins[g] = ~palavra[g] & deslocado;
    anterior = palavra[g] >> 63;
    ultimo = mapa->inicios[g] != 0 ? g : ultimo;
  }
  mapa->tam = static_cast<int>(tam);
  mapa->ultimo_grupo = ultimo;
  mapa->base_inicio = mapa->base_fim = 0;
  mapa->resto_inicio = mapa->inicios[0];
  mapa->resto_fim = mapa->fins[0];
}

/// At the end of the text: the empty line, the map of the empty text, and 0.
[[gnu::always_inline]] inline int fim_do_texto(char* linha, mapa_linha* mapa) {
  linha[0] = '\0';
  constexpr std::uint64_t nenhuma[mapa_linha::NUM_GRUPOS] = {};
  monta_mapa(nenhuma, 0, mapa);
  mapa->ha_continuacao = false;
  return 0;
}

/// Note that the line just handed out was `cortada` at the cut, its rest
/// the next line; a line cut more than once counts once.
[[gnu::always_inline]] inline void conta_corte(leitor_linhas* l, bool cortada) {
  if (cortada && !l->em_corte) ++l->linhas_cortadas;
  l->em_corte = cortada;
}

/// The number of bits set in `x`. Written out: without the popcnt
/// instruction, which the baseline x86-64 lacks, the compiler makes
/// std::popcount a call into its support library.
constexpr int conta_bits(std::uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555U;
  x = (x & 0x3333333333333333U) + ((x >> 2) & 0x3333333333333333U);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FU;
  return static_cast<int>((x * 0x0101010101010101U) >> 56);
}

[[gnu::always_inline]] inline int coluna_em_caracteres(const mapa_linha& mapa, int pos) {
  if (!mapa.ha_continuacao) return pos;
  const auto g = static_cast<unsigned>(pos) / 64 % mapa_linha::NUM_GRUPOS;
  const std::uint64_t antes = (std::uint64_t{1} << (pos % 64)) - 1;
  return pos - mapa.continuacoes_antes[g] - conta_bits(mapa.continuacoes[g] & antes);
}

template <bool CARACTERES>
[[gnu::always_inline]] inline int coluna_no_mapa(const mapa_linha& mapa, int pos) {
  if constexpr (CARACTERES) {
    return coluna_em_caracteres(mapa, pos);
  } else {
    return pos;  // the map of a line read in bytes holds no character counts
  }
}

/// What one pass over the bytes of a line finds: bit i of group i / 64 of
/// each map is byte i of the line.
struct bits_da_linha {
  std::uint64_t palavra[mapa_linha::NUM_GRUPOS];      ///< a word byte
  std::uint64_t continuacao[mapa_linha::NUM_GRUPOS];  ///< continues a character (CARACTERES only)
  unsigned zeros;   ///< nonzero when a zero byte came before the end
  std::size_t fim;  ///< the first newline's offset, or the bytes looked at when none was among them
};

/// Copy the `limite` (1 to CORTE) bytes at `origem` to `linha`, a block at
/// a time, up to the first newline, and classify them into `b`. The blocks
/// may reach past the text, into the padding; nothing there counts.
template <bool CARACTERES>
[[gnu::always_inline]] inline void copia_e_classifica(const char* origem, std::size_t limite,
                                                      char* linha, bits_da_linha* b) {
  for (std::size_t k = 0; k < limite; k += BLOCO_CLASSIFICADO) {
    std::memcpy(linha + k, origem + k, BLOCO_CLASSIFICADO);
    const classes_bloco c = classifica_16(origem + k);
    const unsigned antes =
        c.nova_linha != 0 ? (c.nova_linha & (0U - c.nova_linha)) - 1 : 0xFFFFU;  // below the first
    b->palavra[k / 64] |= std::uint64_t{c.de_palavra & antes} << (k % 64);
    if constexpr (CARACTERES)
      b->continuacao[k / 64] |= std::uint64_t{c.continuacao & antes} << (k % 64);
    b->zeros |= c.zero & antes;
    if (c.nova_linha != 0) {
      b->fim = std::min(limite, k + static_cast<std::size_t>(std::countr_zero(c.nova_linha)));
      return;
    }
  }
  b->fim = limite;
}

/// The counts of continuation bytes of a line, into `mapa`, for
/// coluna_em_caracteres. Bits past the line's text may be set in
/// `continuacao`: no word starts there to count them.
[[gnu::always_inline]] inline void conta_continuacoes(const std::uint64_t* continuacao,
                                                      mapa_linha* mapa) {
  std::uint64_t alguma = 0;
  for (int g = 0; g < mapa_linha::NUM_GRUPOS; ++g) alguma |= continuacao[g];
  mapa->ha_continuacao = alguma != 0;
  if (alguma == 0) return;  // ASCII lines, the most in many texts, need no counts
  int vistas = 0;
  for (int g = 0; g < mapa_linha::NUM_GRUPOS; ++g) {
    mapa->continuacoes[g] = continuacao[g];
    mapa->continuacoes_antes[g] = vistas;
    vistas += conta_bits(continuacao[g]);
  }
}

template <bool CARACTERES>
[[gnu::always_inline]] inline int le_linha_mapeada(leitor_linhas* l, char* linha,
                                                   mapa_linha* mapa) {
  if (l->fim - l->inicio < TAM_TEXTO && !l->acabou) recarrega_leitor(l);
  const std::size_t disponivel = l->fim - l->inicio;
  if (disponivel == 0) return fim_do_texto(linha, mapa);
  const char* origem = l->dados + l->inicio;
  const std::size_t limite = std::min(disponivel, CORTE);  // bytes a line holds

  bits_da_linha b = {};
  copia_e_classifica<CARACTERES>(origem, limite, linha, &b);
  // The newline that ends the line: the first among the bytes it holds, or
  // the one right after them, which ends it only after a carriage return.
  const bool ha_nova_linha = b.fim < limite || (disponivel > limite && origem[limite] == '\n');
  const bool nova_linha = ha_nova_linha && nova_linha_fecha(origem, b.fim);
  if (!nova_linha && l->erro != 0 && !corte_decidido(origem, disponivel)) [[unlikely]] {
    l->inicio = l->fim;  // a read error cut it short: it is no line, and nothing follows
    return fim_do_texto(linha, mapa);
  }
  l->inicio += b.fim + (nova_linha ? 1 : 0);
  if (nova_linha) [[likely]] {
    l->em_corte = false;
  } else {
    conta_corte(l, disponivel > limite);
  }
  const bool aparar = b.fim == limite || b.zeros != 0;  // bits past the text may be set
  std::size_t fim = b.fim;  // where the line's bytes end, its newline not counted
  if (nova_linha && retorno_antes_da_nova_linha(origem, fim)) {
    --fim;
    b.palavra[fim / 64] &= ~(std::uint64_t{1} << (fim % 64));
  }
  std::size_t armazenados = fim;
  if (nova_linha) linha[armazenados++] = '\n';
  linha[armazenados] = '\0';

  const std::size_t tam_texto =
      aparar ? apara_texto(linha, fim, armazenados, b.palavra) : armazenados;
  monta_mapa(b.palavra, tam_texto, mapa);
  if constexpr (CARACTERES) conta_continuacoes(b.continuacao, mapa);
  return static_cast<int>(armazenados);
}

[[gnu::always_inline]] inline bool pula_linha(leitor_linhas* l) {
  if (l->fim - l->inicio < TAM_TEXTO && !l->acabou) recarrega_leitor(l);
  const std::size_t disponivel = l->fim - l->inicio;
  if (disponivel == 0) return false;
  const char* origem = l->dados + l->inicio;
  const std::size_t limite = std::min(disponivel, CORTE);
  const void* achada = std::memchr(origem, '\n', limite);
  const std::size_t fim = achada != nullptr
                              ? static_cast<std::size_t>(static_cast<const char*>(achada) - origem)
                              : limite;
  const bool ha_nova_linha = fim < limite || (disponivel > limite && origem[limite] == '\n');
  const bool nova_linha = ha_nova_linha && nova_linha_fecha(origem, fim);
  if (!nova_linha && l->erro != 0 && !corte_decidido(origem, disponivel)) [[unlikely]] {
    l->inicio = l->fim;  // a read error cut it short: it is no line, and nothing follows
    return false;
  }
  l->inicio += fim + (nova_linha ? 1 : 0);
  if (nova_linha) [[likely]] {
    l->em_corte = false;
  } else {
    conta_corte(l, disponivel > limite);
  }
  return true;
}

// What the scans do where words are compared as the run chose (-I, -A,
// -L): the important words' compared forms behind the usual filter and
// table, and each word of the text offered by its own form.
#pragma once

#include <cstdint>

#include "line_scan.hpp"
#include "word_forms.hpp"
#include "word_tables_lookup.hpp"

/// The list a scan looks up for `palavras` under the run's way of
/// comparing: `palavras` itself where words are compared by their bytes;
/// otherwise their compared forms, made into a table of this module's own
/// (one scan at a time, made before its threads start), whose index is
/// then written with the words of `palavras` (the scan's `grafias`).
const lista_palavras& formas_para_comparar(const lista_palavras& palavras);

/// inicia_varredura under the run's way of comparing: over the list
/// formas_para_comparar gives, the index written with the words of
/// `palavras` as listed.
void inicia_varredura_comparando(palavras_da_varredura* v, const lista_palavras& palavras,
                                 lugares_das_palavras* lugares = nullptr,
                                 marcas_do_grafico* grafico = nullptr);

/// Empty `v->lembradas`, for a scan over a list of forms begun with
/// inicia_varredura: what words came to is of another list.
void esquece_as_lembradas(palavras_da_varredura* v);

/// The word of `tam` bytes at `inicio` (FOLGA readable bytes past it), at
/// line `lin` and column `col`, offered to `v`, begun by
/// inicia_varredura_comparando, by its compared form: what
/// oferece_se_nao_vista does with a word that pode_ser_nao_vista lets
/// through, for every word of the text. Thread-safe for scans of their
/// own (the parts of one text).
inline void oferece_comparada(palavras_da_varredura* v, const char* inicio, int tam, long long lin,
                              int col);

/// Map the words of the line at `linha`, mapped by le_linha_mapeada into
/// `mapa`, as the run chose to cut them: by -L's rule where it is on, the
/// map left as it is otherwise.
void mapeia_como_escolhido(const char* linha, mapa_linha* mapa);

// Inline below: the scans offer every word of the text.

/// oferece_comparada for the words the inline part does not take: those
/// of more than 16 bytes.
void oferece_comparada_por_inteiro(palavras_da_varredura* v, const char* inicio, int tam,
                                   long long lin, int col);

/// oferece_comparada for an ASCII word of `tam` (1 to 16) bytes whose form
/// is `forma` (its first eight bytes) and `resto` (the next eight, zero
/// past it), as primeiros_bytes gives them, and that the filter let through.
void oferece_forma_curta(palavras_da_varredura* v, std::uint64_t forma, std::uint64_t resto,
                         int tam, long long lin, int col);

/// The slot for the word of `tam` (1 to 16) bytes at `inicio`, kept as
/// `palavra`, that `v->lembradas` does not hold in `l`: found, and kept there.
int lembra_o_slot(palavras_da_varredura* v, const char* inicio, int tam,
                  const std::uint64_t* palavra, palavras_da_varredura::lembrada* l);

/// Offer the word of the list at `slot`, as the list `v` looks up holds it.
void oferece_o_slot(palavras_da_varredura* v, int slot, long long lin, int col);

/// Whether the word of `tam` bytes at `inicio` (FOLGA readable bytes past
/// it) may come to something in oferece_comparada for `v`: false where
/// the memory of forms holds it, of at most 16 bytes and past ASCII, as no
/// important word's; true otherwise.
[[gnu::always_inline]] inline bool pode_ser_comparada(const palavras_da_varredura& v,
                                                      const char* inicio, int tam) {
  if (tam > 16) return true;
  const std::uint64_t x = primeiros_bytes(inicio, tam < 8 ? tam : 8);
  const std::uint64_t y = tam > 8 ? primeiros_bytes(inicio + 8, tam - 8) : 0;
  const palavras_da_varredura::lembrada& l =
      v.lembradas[chave_dos_primeiros(x ^ (y * MULTIPLICADOR_HASH), tam) >>
                  (64 - palavras_da_varredura::BITS_LEMBRADAS)];
  return !(l.tam == tam && l.palavra[0] == x && l.palavra[1] == y && l.slot < 0);
}

[[gnu::always_inline]] inline void oferece_comparada(palavras_da_varredura* v, const char* inicio,
                                                     int tam, long long lin, int col) {
  constexpr std::uint64_t ALTOS = 0x8080808080808080U;
  const modo_de_comparacao& m = comparacao_escolhida();
  if (!compara_formas(m)) {  // -L alone: words compared by their bytes
    if (pode_ser_nao_vista(v->nao_vistas, inicio, tam)) [[unlikely]]
      oferece_se_nao_vista(v, inicio, tam, lin, col);
    return;
  }
  if (tam > 16) [[unlikely]] {
    oferece_comparada_por_inteiro(v, inicio, tam, lin, col);
    return;
  }
  const std::uint64_t x = primeiros_bytes(inicio, tam < 8 ? tam : 8);
  const std::uint64_t y = tam > 8 ? primeiros_bytes(inicio + 8, tam - 8) : 0;
  // Most words are ASCII: their form is their own bytes, made small with
  // -I, and the filter is asked of it at once.
  if (((x | y) & ALTOS) == 0) {
    const std::uint64_t forma = m.ignora_caixa ? minusculas_de_8(x) : x;
    if (primeiros_podem_ser_nao_vista(v->nao_vistas, forma, tam)) [[unlikely]]
      oferece_forma_curta(v, forma, m.ignora_caixa ? minusculas_de_8(y) : y, tam, lin, col);
    return;
  }
  // Any other: what its form came to the last time it was met.
  const std::uint64_t palavra[2] = {x, y};
  palavras_da_varredura::lembrada& l =
      v->lembradas[chave_dos_primeiros(x ^ (y * MULTIPLICADOR_HASH), tam) >>
                   (64 - palavras_da_varredura::BITS_LEMBRADAS)];
  const int slot = l.tam == tam && l.palavra[0] == x && l.palavra[1] == y
                       ? l.slot
                       : lembra_o_slot(v, inicio, tam, palavra, &l);
  if (slot >= 0) [[unlikely]]
    oferece_o_slot(v, slot, lin, col);
}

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

/// Offer the word of the list at `slot`, as the list `v` looks up holds it.
void oferece_o_slot(palavras_da_varredura* v, int slot, long long lin, int col);

/// The first eight bytes of a word of `tam` (1 to 16) bytes at `inicio`
/// and the next eight, as primeiros_bytes gives them (zero past the word).
struct primeiros_16 {
  std::uint64_t x, y;
};
[[gnu::always_inline]] inline primeiros_16 primeiros_16_de(const char* inicio, int tam) {
  return {primeiros_bytes(inicio, tam < 8 ? tam : 8),
          tam > 8 ? primeiros_bytes(inicio + 8, tam - 8) : 0};
}

/// Whether the word whose first bytes are `p` is ASCII.
[[gnu::always_inline]] inline bool eh_ascii(primeiros_16 p) {
  return ((p.x | p.y) & 0x8080808080808080U) == 0;
}

/// Whether the ASCII word of `tam` (1 to 8) bytes whose first bytes are
/// `x` may be one of `nao_vistas`, a filter of compared forms: its form is
/// its bytes, made small with -I.
[[gnu::always_inline]] inline bool ascii_pode_ser_nao_vista(const palavras_nao_vistas& nao_vistas,
                                                            std::uint64_t x, int tam) {
  const std::uint64_t forma = comparacao_escolhida().ignora_caixa ? minusculas_de_8(x) : x;
  return primeiros_podem_ser_nao_vista(nao_vistas, forma, tam);
}

/// Where in a scan's memory of forms the word whose first bytes are `p`,
/// of `tam` bytes, is kept, and whether the entry `l` there holds it.
[[gnu::always_inline]] inline std::size_t lugar_na_memoria(primeiros_16 p, int tam) {
  return chave_dos_primeiros(p.x ^ (p.y * MULTIPLICADOR_HASH), tam) >>
         (64 - palavras_da_varredura::BITS_LEMBRADAS);
}
[[gnu::always_inline]] inline bool guarda(const palavras_da_varredura::lembrada& l, primeiros_16 p,
                                          int tam) {
  return l.tam == tam && l.palavra[0] == p.x && l.palavra[1] == p.y;
}

/// The slot for the word of `tam` (1 to 16) bytes at `inicio`, whose first
/// bytes are `p`, that its entry `l` of `v->lembradas` does not hold:
/// found, and kept there.
int lembra_o_slot(const palavras_da_varredura& v, const char* inicio, int tam, primeiros_16 p,
                  palavras_da_varredura::lembrada* l);

/// The slot of the list `v` looks up that holds the form of the word of
/// `tam` (1 to 16) bytes at `inicio`, whose first bytes are `p`, or -1: as
/// the memory of forms keeps it, found and kept there where it does not.
[[gnu::always_inline]] inline int slot_pela_memoria(palavras_da_varredura* v, const char* inicio,
                                                    int tam, primeiros_16 p) {
  palavras_da_varredura::lembrada& l = v->lembradas[lugar_na_memoria(p, tam)];
  return guarda(l, p, tam) ? l.slot : lembra_o_slot(*v, inicio, tam, p, &l);
}

/// Whether the word of `tam` bytes at `inicio` (FOLGA readable bytes past
/// it) may come to something in oferece_comparada for `v`: a word of at
/// most 16 bytes and past ASCII is looked up in the memory of forms, and
/// where it is not there by its form, which is then kept there, so that
/// only a word whose form is an important word's goes on; any other word
/// may. An ASCII word is never in the memory, and is not looked for there.
[[gnu::always_inline]] inline bool pode_ser_comparada(palavras_da_varredura* v, const char* inicio,
                                                      int tam) {
  if (tam > 16) return true;
  const primeiros_16 p = primeiros_16_de(inicio, tam);
  if (eh_ascii(p)) return true;
  return slot_pela_memoria(v, inicio, tam, p) >= 0;
}

[[gnu::always_inline]] inline void oferece_comparada(palavras_da_varredura* v, const char* inicio,
                                                     int tam, long long lin, int col) {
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
  const primeiros_16 p = primeiros_16_de(inicio, tam);
  // Most words are ASCII: their form is their own bytes, made small with
  // -I, and the filter is asked of it at once.
  if (eh_ascii(p)) {
    if (ascii_pode_ser_nao_vista(v->nao_vistas, p.x, tam)) [[unlikely]] {
      oferece_forma_curta(v, m.ignora_caixa ? minusculas_de_8(p.x) : p.x,
                          m.ignora_caixa ? minusculas_de_8(p.y) : p.y, tam, lin, col);
    }
    return;
  }
  // Any other: what its form came to the last time it was met.
  const int slot = slot_pela_memoria(v, inicio, tam, p);
  if (slot >= 0) [[unlikely]]
    oferece_o_slot(v, slot, lin, col);
}

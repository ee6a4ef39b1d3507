// What the scans do where words are compared as the run chose (-I, -A,
// -L): the important words' compared forms behind the usual filter and
// table, and each word of the text offered by its own form.
#pragma once

#include "line_scan.hpp"
#include "word_forms.hpp"
#include "word_tables_lookup.hpp"

/// inicia_varredura under the run's way of comparing: where it is not by
/// bytes, over the compared forms of `palavras`, made into a table of this
/// module's own (one scan at a time), the index then written with the
/// words of `palavras` as listed.
void inicia_varredura_comparando(palavras_da_varredura* v, const lista_palavras& palavras,
                                 lugares_das_palavras* lugares = nullptr,
                                 marcas_do_grafico* grafico = nullptr);

/// The list a scan looks up for `palavras` under the run's way of
/// comparing: `palavras` itself where words are compared by their bytes;
/// otherwise their compared forms, made into a table of this module's own
/// (one scan at a time, made before its threads start), whose index is
/// then written with the words of `palavras` (the scan's `grafias`).
const lista_palavras& formas_para_comparar(const lista_palavras& palavras);

/// The word of `tam` bytes at `inicio` (FOLGA readable bytes past it), at
/// line `lin` and column `col`, offered to `v`, begun by
/// inicia_varredura_comparando, by its compared form: what
/// oferece_se_nao_vista does with a word that pode_ser_nao_vista lets
/// through, for every word of the text.
void oferece_comparada(palavras_da_varredura* v, const char* inicio, int tam, long long lin,
                       int col);

/// Map the words of the line at `linha`, mapped by le_linha_mapeada into
/// `mapa`, as the run chose to cut them: by -L's rule where it is on, the
/// map left as it is otherwise.
void mapeia_como_escolhido(const char* linha, mapa_linha* mapa);

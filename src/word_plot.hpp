// Where the important words fall across the text (-g), drawn as an SVG
// picture: one row per word of the index, the text's lines across, a mark
// in each column of lines where the word occurs. The marks are bits in a
// fixed table whatever the text's length: each column holds B lines, B a
// power of two; when a line falls past the last column, every pair of
// columns merges into one and B doubles, so a stream of unknown length is
// drawn in one pass.
#pragma once

#include <cstdint>

#include "limits.hpp"
#include "result.hpp"
#include "word_tables.hpp"

/// Columns of marks across the picture; each takes at least one pixel.
inline constexpr int COLUNAS_DO_GRAFICO = 1000;

/// The marks of every slot of the list.
struct marcas_do_grafico {
  static constexpr int BLOCOS = (COLUNAS_DO_GRAFICO + 63) / 64;
  int expoente;                              ///< a column holds 2^expoente lines
  long long linhas;                          ///< the text's lines, once termina_marcas has them
  std::uint64_t bits[MAX_PALAVRAS][BLOCOS];  ///< bit c % 64 of block c / 64: a mark in column c
};

/// Begin `g`: no mark, for a text known to hold at least `linhas_ao_menos`
/// lines: each column holds as many lines as that many would need in the
/// end, so that the scan makes fewer columns, and the picture is the same.
void inicia_marcas(marcas_do_grafico* g, long long linhas_ao_menos = 0);

/// Merge every pair of columns of `g` into one, its lines doubled, until
/// line `lin` (from 0) falls in a column of the table. Returns that column.
int alarga_colunas(marcas_do_grafico* g, long long lin);

/// Mark the column of line `lin` (from 0, below 2^62) in the row of list
/// slot `slot` (0 to MAX_PALAVRAS - 1). Marking a place twice changes nothing.
inline void marca_lugar(marcas_do_grafico* g, int slot, long long lin) {
  long long c = lin >> g->expoente;
  if (c >= COLUNAS_DO_GRAFICO) [[unlikely]]
    c = alarga_colunas(g, lin);
  g->bits[slot][c >> 6] |= std::uint64_t{1} << (c & 63);
}

/// Whether column `c` of slot `slot` holds a mark.
inline bool tem_marca(const marcas_do_grafico& g, int slot, int c) {
  return (g.bits[slot][c >> 6] >> (c & 63) & 1U) != 0;
}

/// The scan of the text has ended after `linhas` lines: `g` makes room for
/// them all, the last ones without a mark included.
void termina_marcas(marcas_do_grafico* g, long long linhas);

/// The columns the text takes (after termina_marcas): at least 1, at most
/// COLUNAS_DO_GRAFICO.
int colunas_do_texto(const marcas_do_grafico& g);

/// Write to `fd` the picture of `g` (after termina_marcas) for the text
/// named `nome`: one row per entry of `ind`, in its order, labelled with
/// the entry's word, its marks those of the word's slot in `lst`. Returns
/// FEITO, or ERRO_DE_ESCRITA with the reason.
resultado escreve_grafico(int fd, const marcas_do_grafico& g, const indice& ind,
                          const lista_palavras& lst, const char* nome);

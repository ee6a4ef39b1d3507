// What both scans of the text keep of the important words, and the scan
// that fills the index alone, with no report: the lines walked where they
// lie, and a large file read in two halves at once.
#pragma once

#include "line_scan.hpp"
#include "word_tables.hpp"
#include "word_tables_lookup.hpp"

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
  palavras_nao_vistas nao_vistas;
  int num_achadas;
  achada achadas[MAX_PALAVRAS];  ///< one for each distinct word of the list at most
};

/// Begin `v` over `palavras`: every distinct nonempty word not met yet.
void comeca(palavras_da_varredura* v, const lista_palavras& palavras);

/// When the `tam` bytes at `inicio` (FOLGA readable past them), at line
/// `lin` and column `col`, are an important word not met yet, take it out
/// of those not met and note where it was met. For the words that
/// pode_ser_nao_vista lets through: rare, so kept out of the scans' loops.
void oferece_se_nao_vista(palavras_da_varredura* v, const char* inicio, int tam, long long lin,
                          int col);

/// Put the words met into `ind`: in the index's order when they all fit in
/// it, so that each goes in at its end; in the order met otherwise, so that
/// a full index keeps the first met, as it would have kept them put in as
/// met.
void poe_no_indice(palavras_da_varredura* v, indice* ind);

/// Scan the text that `leitor` reads, just begun, to its end, and offer
/// every important word of `palavras` to `ind`, which keeps its first
/// place: the same lines, words, cuts and places as the scan with its
/// report, with no report, and with the columns in characters when
/// `em_caracteres`. A regular file of a megabyte or more is read in two
/// halves at once, the second on the helper thread, with pread(2) from the
/// first line after the middle; then a read error in either half is left
/// in `leitor->erro`, and ends the text where it struck. The buffers are in
/// static storage: one scan at a time.
void indexa_sem_relatorio(leitor_linhas& leitor, const lista_palavras& palavras, indice* ind,
                          bool em_caracteres);

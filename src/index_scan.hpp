// The scan that fills the index alone, with no report: the lines walked
// where they lie, and a large file read in two halves, or in as many
// parts as the run has helper threads, at once.
#pragma once

#include "helper_thread.hpp"
#include "line_scan.hpp"
#include "word_places.hpp"
#include "word_plot.hpp"
#include "word_tables.hpp"

/// Scan the text that `leitor` reads, just begun, to its end, and offer
/// every important word of `palavras` to `ind`, which keeps its first
/// place: the same lines, words, cuts and places as the scan with its
/// report, with no report, and with the columns in characters when
/// `em_caracteres`. A regular file of a megabyte or more is read in two
/// halves at once where `plano` has a helper thread, the second half on
/// it, with pread(2) from the first line after the middle; then a read
/// error in either half is left in `leitor->erro`, and ends the text where
/// it struck. Where `plano` has two helpers or more, nothing is marked,
/// and the file holds three parts of MINIMO_POR_PARTE or more, it is read
/// in as many parts as there are helpers and the caller, each part from
/// the first line after its share's start, the same way; where besides no
/// place but the first is kept and the file holds two such parts or more
/// for each thread, in pieces of MINIMO_POR_PARTE or more, up to eight for
/// each thread, that the threads take in turn, each as it ends one, cut
/// the same way. The buffers are in static storage: one scan at a time.
/// With `lugares`, every place of every important word is noted there too,
/// in the order of the text: where the text is read in parts, each part's
/// in a share of the program's memory of places of its own, following
/// those of the part before, and each part's keeping ended (termina_lugares)
/// by the thread that scanned it.
/// With `grafico`, every place is marked there, in one part, and the text's
/// lines counted into it at the end.
void indexa_sem_relatorio(leitor_linhas& leitor, const lista_palavras& palavras, indice* ind,
                          bool em_caracteres, const plano_de_threads& plano,
                          lugares_das_palavras* lugares, marcas_do_grafico* grafico = nullptr);

/// Begin the index alone of the regular file open at `fd`, whose text
/// begins at its byte `inicio` (a byte-order mark there skipped), as
/// indexa_sem_relatorio scans it, nothing marked, in parts on the helpers of
/// `plano` but the first, every part read with pread(2): the caller meanwhile
/// does another task with the first helper (the report), and reads the
/// text with the descriptor's offset. Returns false, having begun nothing,
/// where the plan has no helper for it; where fewer helpers than parts
/// could be had, the rest is scanned here before it returns.
bool comeca_indice_ao_lado(int fd, long long inicio, const lista_palavras& palavras,
                           bool em_caracteres, const plano_de_threads& plano,
                           lugares_das_palavras* lugares);

/// Wait for the index begun by comeca_indice_ao_lado. Where `usa` (the
/// caller read the same text to its end, with no error) and the file ended
/// at byte `fim` when it was cut, fill `ind` from what the parts met (the
/// places in `lugares` followed by each part's) and return the parts' read
/// error, or 0; otherwise let it go, `lugares` begun anew, and return -1.
int termina_indice_ao_lado(const lista_palavras& palavras, const plano_de_threads& plano,
                           long long fim, bool usa, indice* ind);

/// The least of a text each of its parts or pieces takes, where the index
/// alone of a large file is scanned in more parts than two.
inline constexpr long long MINIMO_POR_PARTE = 512LL << 10;

/// The helper threads the index alone of the text open at `fd` can use:
/// one part per helper besides the caller's, each of MINIMO_POR_PARTE or
/// more, where it is a regular file of three such parts or more; 1 (two
/// halves, where it is large enough) otherwise. For the top of the run,
/// which plans the threads.
int ajudantes_para_o_indice(int fd);

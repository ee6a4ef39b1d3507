// Text processing: the scan of the text that prints the line report and
// fills the index, and the phrase encoder.
#pragma once

#include <cstdio>

#include "word_tables.hpp"

/// Scan the text file `nome_arq` once, line by line. For each line, write to
/// `saida` its report: two column-ruler rows, a rule line, the line number in
/// at least three places, a space and the line as read (up to a zero byte),
/// a rule line, "    WORD lin:L col:C" for every word, and a rule line.
/// Every word that `palavras` holds is offered to `indice_palavras`, which
/// keeps its first position. A line longer than 255 bytes is cut, and its
/// rest is reported and counted as the next line. If the file cannot be
/// opened, nothing is written and the index is unchanged. The report goes
/// through one buffer in static storage, so only one scan may run at a time.
void criar_indice(const char* nome_arq, indice* indice_palavras, const lista_palavras& palavras,
                  std::FILE* saida = stdout);

/// criar_indice on the text read from the open descriptor `fd`, from where it
/// stands to its end; the descriptor is left open. An interrupted read is
/// tried again; any other read error counts as the end of the text.
void criar_indice_fd(int fd, indice* indice_palavras, const lista_palavras& palavras,
                     std::FILE* saida = stdout);

/// Append to `frase_cod` (a zero-terminated text in a 256-byte buffer) one
/// pair "LIN COL " per word of `frase`, in order: the word's first position in
/// `ind`, or "0 0 " when `ind` does not hold it. Words are cut as in the text.
/// Only whole pairs that fit with the terminator are appended; the first
/// pair that does not fit ends the encoding.
void codificar(const indice& ind, const char* frase, char* frase_cod);

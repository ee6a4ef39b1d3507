// Text processing: the scan of the text that prints the line report and
// fills the index, and the phrase encoder.
#pragma once

#include <cstdio>

#include "word_tables.hpp"

/// What criar_indice and criar_indice_fd return.
constexpr int VARREDURA_COMPLETA = 0;  ///< the text was scanned to its end, or could not be opened
constexpr int ERRO_DE_LEITURA = 1;     ///< a read error ended the text early; said on stderr
constexpr int ERRO_DE_ESCRITA = 2;     ///< a write to `saida` failed; errno says why
constexpr int ENTRADA_E_SAIDA = 3;     ///< the text is the file `saida` writes to; said on stderr

/// Scan the text file `nome_arq` once, line by line. For each line, write to
/// `saida` its report: two column-ruler rows, a rule line, the line number in
/// at least three places, a space and the line as read (up to a zero byte),
/// a rule line, "    WORD lin:L col:C" for every word, and a rule line.
/// Every word that `palavras` holds is offered to `indice_palavras`, which
/// keeps its first position. A line longer than 255 bytes is cut, and its
/// rest is reported and counted as the next line. A UTF-8 byte-order mark
/// that starts the text is no part of it. The report goes through buffers
/// in static storage, so only one scan may run at a time.
/// Returns VARREDURA_COMPLETA, also when the file cannot be opened: then
/// nothing is written and the index is unchanged. When the file is the
/// regular file that `saida` writes to, nothing is read or written, one line
/// on standard error says "indexador: NAME: o arquivo de entrada e tambem a
/// saida", and the result is ENTRADA_E_SAIDA. An interrupted read is tried
/// again; any other read error ends the text where it struck (the line it
/// cut short is not reported), one line on standard error says "indexador:
/// NAME: erro de leitura: REASON", and the result is ERRO_DE_LEITURA. When a
/// write to `saida` fails, nothing more is written, the scan stops, and the
/// result is ERRO_DE_ESCRITA with errno set to that write's reason.
/// Columns count bytes from 1; with `em_caracteres` they count characters of
/// UTF-8: a word's column is 1 plus the bytes before it in its line that are
/// no continuation byte (0x80 to 0xBF), for invalid UTF-8 too. Nothing else
/// changes with it: the same lines, words and cuts.
int criar_indice(const char* nome_arq, indice* indice_palavras, const lista_palavras& palavras,
                 std::FILE* saida = stdout, bool em_caracteres = false);

/// criar_indice on the text read from the open descriptor `fd`, from where it
/// stands to its end, with `nome` the name the messages give it; the
/// descriptor is left open.
/// With `saida` null no report is written: the index is filled just the same.
int criar_indice_fd(int fd, const char* nome, indice* indice_palavras,
                    const lista_palavras& palavras, std::FILE* saida = stdout,
                    bool em_caracteres = false);

/// Append to `frase_cod` (a zero-terminated text in a 256-byte buffer) one
/// pair "LIN COL " per word of `frase`, in order: the word's first position in
/// `ind`, or "0 0 " when `ind` does not hold it. Words are cut as in the text.
/// Only whole pairs that fit with the terminator are appended; the first
/// pair that does not fit ends the encoding.
void codificar(const indice& ind, const char* frase, char* frase_cod);

// Text processing: the scan of the text that prints the line report and
// fills the index, the phrase encoder, and the printing of the phrases.
#pragma once

#include <cstdio>

#include "helper_thread.hpp"
#include "phrase_codes.hpp"
#include "result.hpp"
#include "word_places.hpp"
#include "word_plot.hpp"
#include "word_tables.hpp"

/// Scan the text file `nome_arq` once, line by line. For each line, write to
/// `saida` its report: two column-ruler rows, a rule line, the line number in
/// at least three places, a space and the line as read (up to a zero byte),
/// a rule line, "    WORD lin:L col:C" for every word, and a rule line.
/// Every word that `palavras` holds is offered to `indice_palavras`, which
/// keeps its first position. A line longer than 255 bytes is cut, and its
/// rest is reported and counted as the next line; when the text has such
/// lines, one line on standard error after the scan says how many: "indexador:
/// NAME: N linhas com mais de 254 bytes foram divididas; a numeracao conta
/// as partes" (the result is not changed by it). A UTF-8 byte-order mark
/// that starts the text is no part of it. The report goes through buffers
/// in static storage, so only one scan may run at a time.
/// Returns FEITO, also when the file cannot be opened: then nothing is
/// written and the index is unchanged. When the file is the regular file
/// that `saida` writes to, nothing is read or written, one line on standard
/// error says "indexador: NAME: o arquivo de entrada e tambem a saida", and
/// the result is ENTRADA_E_SAIDA. An interrupted read is tried again; any
/// other read error ends the text where it struck (the line it cut short is
/// not reported), one line on standard error says "indexador: NAME: erro de
/// leitura: REASON", and the result is ERRO_DE_LEITURA with that reason.
/// When a write to `saida` fails, nothing more is written, the scan stops,
/// and the result is ERRO_DE_ESCRITA with that write's reason.
/// Columns count bytes from 1; with `em_caracteres` they count characters of
/// UTF-8: a word's column is 1 plus the bytes before it in its line that are
/// no continuation byte (0x80 to 0xBF), for invalid UTF-8 too. Nothing else
/// changes with it: the same lines, words and cuts.
resultado criar_indice(const char* nome_arq, indice* indice_palavras,
                       const lista_palavras& palavras, std::FILE* saida = stdout,
                       bool em_caracteres = false);

/// criar_indice on the text read from the open descriptor `fd`, from where it
/// stands to its end, with `nome` the name the messages give it; the
/// descriptor is left open.
/// With `saida` null no report is written: the index is filled just the
/// same, and since it goes to standard output after the scan, the text that
/// is standard output's own file is refused as above.
/// The scan splits its work over the processors of `plano` where it can:
/// the report made and written in turns with the helper thread, the index
/// alone of a large file read in parts. Words are cut and compared as the
/// run chose (escolhe_comparacao): where they are compared by forms (-I,
/// -A) and the text is a regular file, it is read twice, the report made
/// with no lookup and the index by the index's own scan of the same bytes:
/// beside the report's, in parts on the helpers of `plano` but the first,
/// where it has them, and after it otherwise (in parts, on the helpers);
/// where the file no longer ends where the report's read ended, or that
/// read failed, after it in one part, up to where it ended. With `lugares` (begun by
/// inicia_lugares), every place of every important word is noted there too,
/// in the order of the text. With `em_json`, each line's report is one JSON
/// object on a line of its own (--json): {"tipo":"linha","lin":N,
/// "texto":TEXT,"palavras":[{"palavra":WORD,"col":C},...]}, TEXT and WORD
/// as escreve_texto_json writes them. With `grafico` (begun by
/// inicia_marcas), every place is marked there, and the text's lines are
/// counted into it at the end (termina_marcas); the text is then read in
/// one part.
resultado criar_indice_fd(int fd, const char* nome, indice* indice_palavras,
                          const lista_palavras& palavras, std::FILE* saida = stdout,
                          bool em_caracteres = false,
                          const plano_de_threads& plano = UM_PROCESSADOR,
                          lugares_das_palavras* lugares = nullptr, bool em_json = false,
                          marcas_do_grafico* grafico = nullptr);

/// Append to `frase_cod` (a zero-terminated text in a 256-byte buffer) one
/// pair "LIN COL " per word of `frase`, in order: the word's first position in
/// `ind`, or "0 0 " when `ind` does not hold it. Words are cut as in the text.
/// Only whole pairs that fit with the terminator are appended; the first
/// pair that does not fit ends the encoding.
void codificar(const indice& ind, const char* frase, char* frase_cod);

/// Print, for each of the `num_frases` phrases at `frases` (or, when
/// `num_frases` is 0, for each of the two fixed phrases "I am a child of
/// the universe" and "you are a profound triumph"), a line to `saida`:
/// "frase codificada: " and the phrase's encoding, however long: codificar's
/// result holds 255 bytes, so a longer encoding goes out in pieces of that
/// size, one after the other on the line. Returns FEITO, or ERRO_DE_ESCRITA
/// with the reason of the first write that failed, after which nothing more
/// is written.
/// With `em_json`, each phrase is one JSON object on a line of its own:
/// {"tipo":"frase","frase":TEXT,"codigo":[[L,C],...]}, one pair per word,
/// [0,0] where the index does not hold it, TEXT as escreve_texto_json
/// writes it, both however long.
resultado imprime_frases(const indice& ind, const char* const* frases, int num_frases,
                         std::FILE* saida = stdout, bool em_json = false);

/// Read back the codes `c` (their pairs sorted by ordena_pares) in the text
/// read from the open descriptor `fd`, with `nome` the name the messages
/// give it: for each pair, the word of the text that begins at its line
/// and column (the line's words and columns as the report gives them,
/// columns in characters with `em_caracteres`) is noted in `c`, the words
/// noted by a pass before forgotten; a pair at which no word begins keeps
/// none. One pass over the text, which stops
/// past the last line a pair names. Returns FEITO; ENTRADA_E_SAIDA, said,
/// when the text is the regular file `saida` writes to (nothing is read);
/// or ERRO_DE_LEITURA with the reason, said, when a read error ended the
/// text early (the pairs past it keep no word).
resultado decodificar(int fd, const char* nome, codigos* c, bool em_caracteres,
                      std::FILE* saida = stdout);

/// Print, for each code of `c` in the order given, "frase decodificada: "
/// and, for each of its pairs, the word noted for it or "?", each followed
/// by a space, then a newline. Returns FEITO, or ERRO_DE_ESCRITA with the
/// reason of the first write that failed, after which nothing more is
/// written.
resultado imprime_frases_decodificadas(const codigos& c, std::FILE* saida = stdout);

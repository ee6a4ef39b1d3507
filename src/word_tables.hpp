// Word tables: the list of important words, and the sorted index of the
// first occurrence of each important word.
#pragma once

#include <cstdio>

#include "helper_thread.hpp"
#include "limits.hpp"
#include "result.hpp"
#include "text_input.hpp"
#include "word_places.hpp"

/// The separator line of the listing and of the line report: 74 hyphens.
constexpr char LINHA_REGRA[] =
    "--------------------------------------------------------------------------\n";

/// The important words, in the order of the lines of their file.
struct lista_palavras {
  /// Slots in use, 0 to MAX_PALAVRAS.
  int num_elem;
  /// Zero-terminated words; duplicates and empty ones are kept.
  char palavras[MAX_PALAVRAS][TAM_TEXTO];
};

/// One entry of the index: a word and where it first occurs.
struct palavra_indice {
  char palavra[TAM_TEXTO];  ///< the word, zero-terminated, at most 255 bytes
  long long lin;            ///< line of the first occurrence, counted from 1
  int col;                  ///< byte offset of its first byte in that line, counted from 1
};

/// The first-occurrence index: entries in strictly ascending byte order
/// (bytes unsigned, a proper prefix first), no word twice.
struct indice {
  int num_elem;                          ///< entries in use, 0 to MAX_PALAVRAS
  palavra_indice entrada[MAX_PALAVRAS];  ///< entries 0 to num_elem - 1 are valid
};

/// Fill `lst` from the file `nome_arq`, one word per line without its newline;
/// nothing is trimmed. A UTF-8 byte-order mark that starts the file is no
/// part of the first word. A line longer than 254 bytes is cut and its rest
/// is the next entry. Lines beyond the MAX_PALAVRAS-th are not stored; one
/// line on standard error says they were ignored.
/// Returns FEITO; also when the file cannot be opened, and then `lst` is
/// left untouched. Returns ERRO_DE_LEITURA with its reason when a read
/// error ended the reading: the entries before the one it struck in are
/// kept, and one line on standard error says "indexador: NAME: erro de
/// leitura: REASON".
resultado ler_arq_palavras(const char* nome_arq, lista_palavras* lst);

/// ler_arq_palavras on the open stream `f`, from where it stands, with
/// `nome_arq` the name the messages give it; `lst` is always filled, and
/// `f` is left open.
resultado le_palavras_de(std::FILE* f, const char* nome_arq, lista_palavras* lst);

/// le_palavras_de that adds the words of `f` after those `lst` holds: the
/// lists of several files add up, MAX_PALAVRAS counting them all, and the
/// warning names the file whose words were the first ignored.
resultado acrescenta_palavras_de(std::FILE* f, const char* nome_arq, lista_palavras* lst);

/// Returns the first slot of `lst` that holds exactly `palavra`, or -1.
int busca_palavra(const char* palavra, const lista_palavras& lst);

/// Record that `palavra` first occurs at line `lin` (0 up to 2^63 - 2) and
/// column `col`, both counted from 0 (stored counted from 1), keeping the entries sorted. A word
/// already held keeps its earlier position. At most 255 bytes of `palavra`
/// are taken; a new word into a full index is ignored.
void insere_indice_palavras(indice* ind, const char* palavra, long long lin, int col);

/// Returns the first slot of `ind` that holds exactly `palavra`, or -1.
int buscar_pos_indice(const indice& ind, const char* palavra);

/// Print the index listing to `saida`: a rule line, the heading, a rule line,
/// "WORD lin:L col:C" for each entry in order, and a closing rule line.
/// Returns FEITO, or ERRO_DE_ESCRITA with the reason of the write that
/// failed: nothing more is written then.
resultado imprimir_indice(const indice& indice_palavras, std::FILE* saida = stdout);

/// imprimir_indice with more on each entry's line: with `todas` (-t), every
/// place of the word in the order of the text, " lin:L col:C" each, in
/// place of the first alone; with `conta` (-n), " total:N" at the end, the
/// number of its places. `palavras` is the list the scan was given, and
/// `lugares` what it kept, ended by termina_lugares. Returns FEITO,
/// ERRO_DE_ESCRITA with the reason of the write that failed, or
/// ERRO_DE_LEITURA with the reason the temporary file could not be read
/// back; either way nothing more is written then. A long listing is made
/// and written in turns with the helper thread of `plano`, as the report is.
/// With `em_json`, no heading and no rules: each entry is one JSON object
/// on a line of its own, {"tipo":"indice","palavra":WORD,"lin":L,"col":C},
/// with "lugares":[[L,C],...] for `todas` and "total":N for `conta`;
/// `palavras` and `lugares` may be null where neither is asked for.
resultado imprime_indice_com_lugares(const indice& ind, const lista_palavras* palavras,
                                     const lugares_das_palavras* lugares, bool todas, bool conta,
                                     std::FILE* saida = stdout,
                                     const plano_de_threads& plano = UM_PROCESSADOR,
                                     bool em_json = false);

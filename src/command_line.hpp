// The command line: the options and the operand, read with getopt_long, and
// the usage text.
#pragma once

#include <cstdio>

#include "result.hpp"

/// The most -d options one command line takes.
constexpr int MAX_CODIGOS_NA_LINHA = 100000;

/// The most -p options one command line takes.
constexpr int MAX_ARQUIVOS_DE_PALAVRAS = 4096;

/// The most texts one command line names.
constexpr int MAX_TEXTOS = 1 << 16;

/// The most texts -j lets be made at once.
constexpr int MAX_TAREFAS = 1024;

/// What le_opcoes returns.
constexpr int OPCOES_LIDAS = 0;  ///< `op` says what to do
constexpr int ERRO_DE_USO = 2;   ///< the command line is wrong; said on stderr; the exit status

/// The name that stands for standard input, as the text or the word file.
constexpr char ENTRADA_PADRAO[] = "-";

/// Whether the file name `nome` stands for standard input.
inline bool eh_entrada_padrao(const char* nome) {
  return nome[0] == ENTRADA_PADRAO[0] && nome[1] == '\0';
}

/// What the command line asks for.
struct opcoes {
  const char* texto;  ///< the text's file: "texto.txt", the first operand, or ENTRADA_PADRAO
  int num_textos;     ///< how many operands were given, `texto` the first
  const char* const* textos;  ///< every operand, in the order given
  const char*
      palavras;      ///< the important words' first file: "palavras.txt", -p's, or ENTRADA_PADRAO
  int num_palavras;  ///< how many -p files were given, `palavras` the first
  /// Every -p file, in the order given: their lists add up.
  const char* const* arquivos_de_palavras;
  bool texto_nomeado;     ///< `texto` was named on the command line
  bool palavras_nomeado;  ///< `palavras` was named on the command line
  bool so_indice;         ///< -i: the index and the phrases only, no line report
  bool em_caracteres;     ///< -c: columns count UTF-8 characters, not bytes
  bool todas;             ///< -t: each index line lists every place of its word
  bool conta;             ///< -n: each index line ends with the count of its word's places
  bool ignora_caixa;      ///< -I: words compared after Unicode case folding
  bool ignora_acentos;    ///< -A: words compared without their combining marks
  bool letras;            ///< -L: a word is a run of letters, marks and digits
  bool em_json;           ///< --json: the output as JSON Lines
  const char* grafico;    ///< -g: the file of the picture of where the words fall, or null
  int tarefas;            ///< -j: the most texts made at once, 1 to MAX_TAREFAS; 0 if not given
  bool ajuda;             ///< -h: print the usage text, nothing else
  bool versao;            ///< -V: print the version, nothing else
  int num_frases;         ///< how many -f phrases were given; 0 keeps the fixed phrases
  int num_codigos;        ///< how many -d codes were given; with any, only they are printed
  /// The -d codes, in the order given; a null one stands for "-d -": one
  /// code per line of standard input.
  const char* const* codigos;
  const char* const* frases;  ///< the -f phrases, in the order given (in argv's own slots)
};

/// Read the command line `argc`, `argv` (argv[0] the program) into `op`, in
/// one pass. Options and the operand may come in any order, and "--" ends
/// the options. The -f phrases are kept, in order, in the slots of argv
/// already read, from argv[1] on, where `op->frases` points: argv's slots
/// are not the same afterwards. The -d codes are kept, in order, in a table
/// of the reader's own in static storage. -h and -V end the reading where
/// they stand. Returns OPCOES_LIDAS, or ERRO_DE_USO after two lines on
/// standard error, "indexador: MESSAGE" and a pointer to --help, for an
/// unknown option, a missing option argument, more than MAX_TEXTOS
/// operands, standard input named twice (as a text, the word file or the
/// codes of -d), a -j that is no number from 1 to MAX_TAREFAS,
/// more -d codes than MAX_CODIGOS_NA_LINHA, a picture (-g) on standard
/// output, or one asked of -d, which draws none.
int le_opcoes(int argc, char* argv[], opcoes* op);

/// Print the usage text to `saida`, in the user's language: the synopsis, one line per option and
/// the exit statuses. Returns FEITO, or ERRO_DE_ESCRITA with the reason.
resultado imprime_ajuda(std::FILE* saida);

/// Print "indexador VERSION", the copyright, the licence and that there is
/// no warranty, a line each, to `saida`. Returns FEITO, or ERRO_DE_ESCRITA
/// with the reason.
resultado imprime_versao(std::FILE* saida);

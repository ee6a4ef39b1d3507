// The program's messages on standard error, in one place, so that every one
// reads "indexador: ..." and names what it is about the same way.
#pragma once

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>

/// The reason an errno value gives, in the user's language. The user's
/// locale is loaded at the first message that needs it, not at every start:
/// nothing else the program prints hangs on it, and loading it opens a few
/// dozen files. Messages are said only while the program runs one thread.
inline const char* razao(int erro) {
  static bool locale_carregado = false;
  if (!locale_carregado) {
    std::setlocale(LC_ALL, "");
    locale_carregado = true;
  }
  return std::strerror(erro);
}

/// Say that the command line is wrong: "indexador: MESSAGE", the message
/// made from `formato` as printf makes it, and a pointer to --help. Returns
/// the exit status of a usage error, 2.
[[gnu::format(printf, 1, 2)]] inline int diz_erro_de_uso(const char* formato, ...) {
  std::fputs("indexador: ", stderr);
  std::va_list args;
  va_start(args, formato);
  std::vfprintf(stderr, formato, args);
  va_end(args);
  std::fputs("\nExperimente 'indexador --help' para mais informacoes.\n", stderr);
  return 2;
}

/// Say that the file `nome_arq`, named on the command line, cannot be
/// opened, and why: `erro` is an errno value.
inline void diz_erro_ao_abrir(const char* nome_arq, int erro) {
  std::fprintf(stderr, "indexador: %s: %s\n", nome_arq, razao(erro));
}

/// Say that reading the file `nome_arq` failed, and why: `erro` is an errno value.
inline void diz_erro_de_leitura(const char* nome_arq, int erro) {
  std::fprintf(stderr, "indexador: %s: erro de leitura: %s\n", nome_arq, razao(erro));
}

/// Say that standard output could not be written, and why: `erro` is an errno value.
inline void diz_erro_de_escrita(int erro) {
  std::fprintf(stderr, "indexador: erro de escrita: %s\n", razao(erro));
}

/// Say that the temporary file of the places (-t) could not be made, written
/// or read back, and why: `erro` is an errno value.
inline void diz_erro_do_temporario(int erro) {
  std::fprintf(stderr, "indexador: arquivo temporario: %s\n", razao(erro));
}

/// Say that `n` (1 or more) lines of the text `nome_arq` were longer than a
/// line holds and were cut, so that the line numbers count their pieces.
inline void diz_linhas_cortadas(const char* nome_arq, long long n) {
  if (n == 1) {
    std::fprintf(stderr,
                 "indexador: %s: 1 linha com mais de 254 bytes foi dividida; a numeracao conta "
                 "as partes\n",
                 nome_arq);
  } else {
    std::fprintf(stderr,
                 "indexador: %s: %lld linhas com mais de 254 bytes foram divididas; a numeracao "
                 "conta as partes\n",
                 nome_arq, n);
  }
}

/// Say that the picture of -g would go to the file standard output writes to.
inline void diz_grafico_na_saida(const char* nome_arq) {
  std::fprintf(stderr, "indexador: %s: o arquivo do grafico e tambem a saida padrao\n", nome_arq);
}

/// Say that the text `nome_arq` is the very file standard output writes to
/// (or the picture of -g is an input of the run).
inline void diz_entrada_e_saida(const char* nome_arq) {
  std::fprintf(stderr, "indexador: %s: o arquivo de entrada e tambem a saida\n", nome_arq);
}

// indexador: reports the words of "texto.txt" with their positions, indexes
// the first occurrence of the words listed in "palavras.txt", and encodes two
// fixed phrases by those positions. Everything goes to standard output.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "text_processing.hpp"
#include "word_tables.hpp"

namespace {

constexpr const char* FRASES[] = {"I am a child of the universe", "you are a profound triumph"};

// A print can succeed into the stream's buffer while the write behind it
// fails later, so standard output is checked once, after the last print.
// Returns the exit status: 0, or 1 with a message when output was lost.
int fecha_saida() {
  int erro = 0;
  if (std::fflush(stdout) != 0) {
    erro = errno;
  } else if (std::ferror(stdout)) {
    erro = EIO;  // an earlier write failed; its reason is gone
  }
  if (std::fclose(stdout) != 0 && erro == 0) erro = errno;
  if (erro == 0) return 0;
  std::fprintf(stderr, "indexador: erro de escrita: %s\n", std::strerror(erro));
  return 1;
}

}  // namespace

int main() {
  lista_palavras palavras;
  indice indice_palavras;
  char frase_cod[TAM_TEXTO];

  indice_palavras.num_elem = 0;
  palavras.num_elem = 0;
  ler_arq_palavras("palavras.txt", &palavras);
  criar_indice("texto.txt", &indice_palavras, palavras);
  imprimir_indice(indice_palavras);
  for (const char* frase : FRASES) {
    frase_cod[0] = '\0';
    codificar(indice_palavras, frase, frase_cod);
    std::printf("frase codificada: %s\n", frase_cod);
  }
  return fecha_saida();
}

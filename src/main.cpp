// indexador: reports the words of "texto.txt" with their positions, indexes
// the first occurrence of the words listed in "palavras.txt", and encodes two
// fixed phrases by those positions. Everything goes to standard output.
#include <cerrno>
#include <cstdio>

#include "messages.hpp"
#include "text_processing.hpp"
#include "word_tables.hpp"

namespace {

constexpr const char* FRASES[] = {"I am a child of the universe", "you are a profound triumph"};

// A print can succeed into the stream's buffer while the write behind it
// fails later, so standard output is checked once more after the last
// print. `erro` is the reason of a write already seen to fail, or 0.
// Returns the exit status: 0, or 1 with a message when output was lost.
int fecha_saida(int erro) {
  if (erro == 0 && std::fflush(stdout) != 0) erro = errno;
  if (erro == 0 && std::ferror(stdout)) erro = EIO;  // a failure whose reason no call gave
  if (std::fclose(stdout) != 0 && erro == 0) erro = errno;
  if (erro == 0) return 0;
  diz_erro_de_escrita(erro);
  return 1;
}

// Print the index listing and the encoded phrases; returns 0, or the errno
// of the first write that failed, after which nothing more is written.
int imprime_indice_e_frases(const indice& indice_palavras) {
  if (imprimir_indice(indice_palavras) != 0) return errno;
  char frase_cod[TAM_TEXTO];
  for (const char* frase : FRASES) {
    frase_cod[0] = '\0';
    codificar(indice_palavras, frase, frase_cod);
    if (std::printf("frase codificada: %s\n", frase_cod) < 0) return errno;
  }
  return 0;
}

}  // namespace

int main() {
  // The tables live as long as the run, in static storage: on the stack
  // they would ask more of it than small stacks hold.
  static lista_palavras palavras;
  static indice indice_palavras;

  indice_palavras.num_elem = 0;
  palavras.num_elem = 0;
  int status = 0;
  if (ler_arq_palavras("palavras.txt", &palavras) != 0) status = 1;
  switch (criar_indice("texto.txt", &indice_palavras, palavras)) {
    case ENTRADA_E_SAIDA:
      return 1;  // nothing may be written: it would land in the text
    case ERRO_DE_ESCRITA:
      return fecha_saida(errno);
    case ERRO_DE_LEITURA:
      status = 1;
      break;
    default:
      break;
  }
  const int erro = imprime_indice_e_frases(indice_palavras);
  return fecha_saida(erro) != 0 ? 1 : status;
}

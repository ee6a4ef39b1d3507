// indexador: reports the words of a text ("texto.txt") with their positions,
// indexes the first occurrence of the important words ("palavras.txt"), and
// encodes phrases by those positions. Everything goes to standard output.
// With no arguments it reads those two files; the command line can name
// others, standard input, and phrases of the user's own.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "command_line.hpp"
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

// The two inputs, open: null and -1 for a file left to its default name
// that cannot be opened, which then counts as empty.
struct entradas {
  std::FILE* palavras;
  int texto;
};

bool eh_entrada_padrao(const char* nome) {
  return std::strcmp(nome, ENTRADA_PADRAO) == 0;
}

// Open both inputs before anything is written, so that a wrong name costs
// no output. Returns false, each failure said, when a file named on the
// command line cannot be opened; then nothing is left open.
bool abre_entradas(const opcoes& op, entradas* e) {
  e->palavras = nullptr;
  e->texto = -1;
  // A closed standard input would be taken over by the first file opened.
  if ((eh_entrada_padrao(op.texto) || eh_entrada_padrao(op.palavras)) &&
      fcntl(STDIN_FILENO, F_GETFD) == -1) {
    diz_erro_ao_abrir(ENTRADA_PADRAO, errno);
    return false;
  }
  bool aberto = true;
  if (eh_entrada_padrao(op.palavras)) {
    e->palavras = stdin;
  } else if ((e->palavras = std::fopen(op.palavras, "r")) == nullptr && op.palavras_nomeado) {
    diz_erro_ao_abrir(op.palavras, errno);
    aberto = false;
  }
  if (eh_entrada_padrao(op.texto)) {
    e->texto = STDIN_FILENO;
  } else if ((e->texto = open(op.texto, O_RDONLY | O_CLOEXEC)) < 0 && op.texto_nomeado) {
    diz_erro_ao_abrir(op.texto, errno);
    aberto = false;
  }
  return aberto;
}

void fecha_entradas(const entradas& e, const opcoes& op) {
  if (e.palavras != nullptr && !eh_entrada_padrao(op.palavras)) std::fclose(e.palavras);
  if (e.texto >= 0 && !eh_entrada_padrao(op.texto)) close(e.texto);
}

// Print "frase codificada: " and a pair for every word of `frase`, however
// many: codificar's result holds 255 bytes, so a longer encoding goes out
// in pieces of that size, one after the other on the line. Returns 0, or
// the errno of the write that failed.
int imprime_frase(const indice& indice_palavras, const char* frase) {
  if (std::fputs("frase codificada: ", stdout) < 0) return errno;
  char frase_cod[TAM_TEXTO] = "";
  char palavra[TAM_TEXTO];
  int pos = 0;
  int col = 0;
  while (get_palavra(frase, palavra, &col, &pos) > 0) {
    const std::size_t antes = std::strlen(frase_cod);
    codificar(indice_palavras, palavra, frase_cod);
    if (std::strlen(frase_cod) > antes) continue;
    if (std::fputs(frase_cod, stdout) < 0) return errno;  // a full piece: out with it
    frase_cod[0] = '\0';
    codificar(indice_palavras, palavra, frase_cod);
  }
  if (std::printf("%s\n", frase_cod) < 0) return errno;
  return 0;
}

// Print the index listing and the encoded phrases: the fixed ones, or the
// ones given with -f. Returns 0, or the errno of the first write that
// failed, after which nothing more is written.
int imprime_indice_e_frases(const indice& indice_palavras, const opcoes& op, int argc,
                            char* argv[]) {
  if (imprimir_indice(indice_palavras) != 0) return errno;
  if (op.num_frases == 0) {
    for (const char* frase : FRASES) {
      if (const int erro = imprime_frase(indice_palavras, frase); erro != 0) return erro;
    }
    return 0;
  }
  while (const char* frase = proxima_frase(argc, argv)) {
    if (const int erro = imprime_frase(indice_palavras, frase); erro != 0) return erro;
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  opcoes op;
  if (le_opcoes(argc, argv, &op) != OPCOES_LIDAS) return ERRO_DE_USO;
  if (op.ajuda) return fecha_saida(imprime_ajuda(stdout) < 0 ? errno : 0);
  if (op.versao) return fecha_saida(imprime_versao(stdout) < 0 ? errno : 0);

  entradas e;
  if (!abre_entradas(op, &e)) {
    fecha_entradas(e, op);
    return 1;
  }
  // The tables live as long as the run, in static storage: on the stack
  // they would ask more of it than small stacks hold.
  static lista_palavras palavras;
  static indice indice_palavras;
  indice_palavras.num_elem = 0;
  palavras.num_elem = 0;
  int status = 0;
  if (e.palavras != nullptr && ler_palavras_de(e.palavras, op.palavras, &palavras) != 0) {
    status = 1;
  }
  int resultado = VARREDURA_COMPLETA;
  if (e.texto >= 0) {
    resultado = criar_indice_fd(e.texto, op.texto, &indice_palavras, palavras,
                                op.so_indice ? nullptr : stdout, op.em_caracteres);
  }
  const int erro_da_varredura = errno;
  fecha_entradas(e, op);
  switch (resultado) {
    case ENTRADA_E_SAIDA:
      return 1;  // nothing may be written: it would land in the text
    case ERRO_DE_ESCRITA:
      return fecha_saida(erro_da_varredura);
    case ERRO_DE_LEITURA:
      status = 1;
      break;
    default:
      break;
  }
  const int erro = imprime_indice_e_frases(indice_palavras, op, argc, argv);
  return fecha_saida(erro) != 0 ? 1 : status;
}

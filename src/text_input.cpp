// The line reader over a stream, and the word scanner of a text.
#include "text_input.hpp"

#include <cerrno>
#include <cstring>

#include "byte_class.hpp"
#include "line_rules.hpp"

namespace {

// The class of the byte at `linha[i]`, taken as unsigned so that 0x80 and
// up index the tables like any other value.
bool eh_separador(const char* linha, int i) {
  return CLASSES.separador[static_cast<unsigned char>(linha[i])] != 0;
}

bool eh_de_palavra(const char* linha, int i) {
  return CLASSES.de_palavra[static_cast<unsigned char>(linha[i])] != 0;
}

// The next byte of `f`, as getc gives it, an interrupted read tried again.
int le_byte(std::FILE* f) {
  for (;;) {
    const int c = std::getc(f);
    if (c != EOF || !std::ferror(f) || errno != EINTR) return c;
    std::clearerr(f);
  }
}

}  // namespace

int le_linha(std::FILE* f, char* linha, int n) {
  if (n < 1) return 0;
  int i = 0;
  bool fim_de_linha = false;
  while (i < n - 1) {
    const int c = le_byte(f);
    if (c == EOF) break;  // a read error counts as the end too
    if (c == '\n') {
      fim_de_linha = true;
      break;
    }
    linha[i++] = static_cast<char>(c);
  }
  const auto guardados = static_cast<std::size_t>(i);
  const auto corte = static_cast<std::size_t>(n - 1);
  if (!fim_de_linha && guardados == corte && nova_linha_fecha(linha, guardados, corte)) {
    // Cut right after a carriage return: a newline next ends the line here.
    const int seguinte = le_byte(f);
    if (seguinte == '\n') {
      fim_de_linha = true;
    } else if (seguinte != EOF) {
      std::ungetc(seguinte, f);
    }
  }
  if (fim_de_linha) {
    if (retorno_antes_da_nova_linha(linha, static_cast<std::size_t>(i))) --i;
    linha[i++] = '\n';
  }
  linha[i] = '\0';
  return i;
}

int le_primeira_linha(std::FILE* f, char* linha, int n) {
  constexpr int TAM = static_cast<int>(TAM_MARCA);
  int k = 0;  // bytes of the mark met so far; they are the line's if the rest is not
  while (k < TAM && k < n - 1) {
    const int c = le_byte(f);
    if (c != static_cast<unsigned char>(MARCA_DE_ORDEM[k])) {
      if (c != EOF) std::ungetc(c, f);
      break;
    }
    linha[k++] = static_cast<char>(c);
  }
  if (k == TAM) return le_linha(f, linha, n);  // the mark, skipped
  return k + le_linha(f, linha + k, n - k);
}

int eh_caracter_valido(char c) {
  return CLASSES.separador[static_cast<unsigned char>(c)] != 0 ? 0 : 1;
}

int get_palavra(const char* linha, char* palavra, int* col, int* pos) {
  int p = *pos;
  while (eh_separador(linha, p)) ++p;  // stops at the terminator too
  const int inicio = p;
  while (p - inicio < TAM_MAX_PALAVRA && eh_de_palavra(linha, p)) ++p;
  *col = inicio;
  *pos = p;
  const int tam = p - inicio;
  if (tam > 0) {
    std::memcpy(palavra, linha + inicio, static_cast<std::size_t>(tam));
    palavra[tam] = '\0';
  }
  return tam;
}

#include "text_input.hpp"

namespace {

// The nine separators; every other byte value is a word character.
constexpr char SEPARADORES[] = {' ', '.', ',', ';', ':', '?', '!', '-', '\n'};

// Byte class of every value: 0 for the nine separators, 1 for word characters.
struct classe_bytes {
  unsigned char valido[256];
  constexpr classe_bytes() : valido{} {
    for (unsigned char& v : valido) v = 1;
    for (char s : SEPARADORES) valido[static_cast<unsigned char>(s)] = 0;
  }
};
constexpr classe_bytes classe;

constexpr int TAM_MAX_PALAVRA = TAM_TEXTO - 1;

// The byte at `linha[i]`, taken as unsigned so that 0x80 and up index the
// class table like any other value.
unsigned char byte_em(const char* linha, int i) {
  return static_cast<unsigned char>(linha[i]);
}

}  // namespace

int le_linha(std::FILE* f, char* linha, int n) {
  if (n < 1) return 0;
  int i = 0;
  bool fim_de_linha = false;
  while (i < n - 1) {
    int c = getc_unlocked(f);
    if (c == EOF) break;
    if (c == '\r') {
      int seguinte = getc_unlocked(f);
      if (seguinte == '\n') {
        c = '\n';  // a line end written as carriage return and newline
      } else if (seguinte != EOF) {
        ungetc(seguinte, f);
      }
    }
    if (c == '\n') {
      fim_de_linha = true;
      break;
    }
    linha[i++] = static_cast<char>(c);
  }
  if (fim_de_linha) linha[i++] = '\n';
  linha[i] = '\0';
  return i;
}

int eh_caracter_valido(char c) {
  return classe.valido[static_cast<unsigned char>(c)];
}

int get_palavra(const char* linha, char* palavra, int* col, int* pos) {
  int p = *pos;
  while (byte_em(linha, p) != 0 && classe.valido[byte_em(linha, p)] == 0) ++p;
  *col = p;
  int i = 0;
  while (i < TAM_MAX_PALAVRA && byte_em(linha, p) != 0 && classe.valido[byte_em(linha, p)] != 0) {
    palavra[i++] = linha[p++];
  }
  if (i > 0) palavra[i] = '\0';
  *pos = p;
  return i;
}

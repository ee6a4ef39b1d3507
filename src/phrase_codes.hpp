// The codes that -d reads back into words: each a list of numbers taken in
// pairs, line then column, as "frase codificada: " prints them; read from
// the command line or standard input, checked, and held in fixed tables in
// static storage with the word each pair names once the text is scanned.
#pragma once

#include <cstdint>
#include <cstdio>

#include "limits.hpp"

/// The most pairs, and the most codes, that one run decodes.
inline constexpr int MAX_PARES = 100000;
inline constexpr int MAX_CODIGOS = 100000;

/// One pair of a code.
struct par_codificado {
  long long lin;  ///< the line, counted from 1; 0 names no line
  long long col;  ///< the column, counted from 1; 0 names no column
  int ordem;      ///< its place among all the pairs, in the order given
};

/// Every code of the run, and what its pairs name.
struct codigos {
  int num_codigos;
  int num_pares;
  int fim_do_codigo[MAX_CODIGOS];  ///< per code, in the order given: one past its last pair's
                                   ///< `ordem`
  par_codificado
      pares[MAX_PARES];  ///< in the order given; sorted by line and column by ordena_pares
  std::int16_t
      tam_da_palavra[MAX_PARES];  ///< by `ordem`: the word's length, or -1: none begins there
  std::uint32_t inicio_da_palavra[MAX_PARES];  ///< by `ordem`: where in `palavras` the word is
  char palavras[MAX_PARES * TAM_MAX_PALAVRA];  ///< the words met, copied as they were met
  std::uint32_t usado;                         ///< bytes of `palavras` in use
};

/// Empty `c`: no code.
void inicia_codigos(codigos* c);

/// Add the code `texto`, given with the `numero`-th -d (from 1): numbers
/// separated by spaces or tabs, in pairs, a leading "frase codificada:"
/// skipped. Returns false, after a usage error on standard error that
/// names the token and the -d, for a token that is no decimal number, one
/// that is negative, one past 2^63 - 1, an odd count of numbers, or a
/// code past MAX_CODIGOS or pairs past MAX_PARES.
bool acrescenta_codigo(codigos* c, const char* texto, int numero);

/// acrescenta_codigo for each line of `f` (a carriage return before its
/// newline dropped), to its end, given with the `numero`-th -d; a line may
/// be of any length. The usage error names the line too. A read error ends
/// the codes there, like the end of the input.
bool le_codigos_de(std::FILE* f, codigos* c, int numero);

/// Sort the pairs by line, then column, then the order given, for the one
/// scan of the text that finds their words.
void ordena_pares(codigos* c);

/// Forget the words noted for the pairs (anota_palavra): every pair with no
/// word, as each pass over a text begins.
void esquece_as_palavras(codigos* c);

/// Note that the word of `tam` bytes at `palavra` begins where the sorted
/// pair `k` names, and so where every pair right after it that names the
/// same place does; returns the first sorted pair past them.
int anota_palavra(codigos* c, int k, const char* palavra, int tam);

// The index scan's walk of whole lines: the lines that end in the reader's
// buffer are taken where they lie, 64 bytes at a time, with no line copied
// or mapped; only a word that the filter lets through is placed in its line
// and column. The walk is made once for each byte classification kernel
// (line_walk.cpp for the build's 16-byte one, line_walk_avx2.cpp for
// processors with AVX2, line_walk_avx512.cpp for those with AVX-512), and
// the one this processor runs is chosen once.
#pragma once

#include "line_scan.hpp"
#include "word_tables_lookup.hpp"

/// What the walk does with a word the filter lets through: `tam` bytes at
/// `inicio`, at line `lin` and column `col` (in bytes, from 0), and the
/// `contexto` the walk was given. The word is where it lies in the
/// reader's buffer, so the `col` bytes of its line before it are the ones
/// just before `inicio`.
using oferta_de_palavra = void (*)(void* contexto, const char* inicio, int tam, long long lin,
                                   int col);

/// Walk the lines at the front of `l`'s unread bytes that end in a newline
/// there, from `l->inicio`, the start of line number `*lin` (from 0). For
/// each of their words that pode_ser_nao_vista(nao_vistas, ...) lets
/// through, calls `oferece`: the same words with the same line and column
/// that le_linha_mapeada and proxima_palavra hand out over those lines, a
/// line longer than 255 bytes cut as they cut it. `oferece` may take words
/// out of `nao_vistas`. Moves `l->inicio` and `*lin` past the lines walked,
/// and returns true.
/// The walk does not take a line that holds a zero byte: it stops
/// at the start of a line at most 64 bytes before that one, sets
/// `l->inicio` and `*lin` to it, and returns false, so that le_linha_mapeada
/// reads on from there. The words of the line it stops at may have been
/// offered already, at the same places: offering them again must change
/// nothing. With `muitas`, where many words pass the filter and `oferece`
/// takes none out of it, the words it lets through are noted with no
/// branch and offered after each 64 bytes, in the same order. With
/// `por_forma` (and so `muitas`), words are compared by forms (-I, -A):
/// `contexto` is the palavras_da_varredura whose filter, of compared forms,
/// `nao_vistas` is; an ASCII word of up to 16 bytes is let through by its
/// form, any other where pode_ser_comparada says it may come to something
/// (keeping what its form came to in the scan's memory), for `oferece` to
/// look it up by its form.
bool percorre_linhas_inteiras(leitor_linhas* l, long long* lin,
                              const palavras_nao_vistas& nao_vistas, oferta_de_palavra oferece,
                              void* contexto, bool muitas = false, bool por_forma = false);

/// Walk the text that `l` reads, from `l->inicio`, the start of line number
/// `*lin`, as percorre_linhas_inteiras walks it, refilling `l` through its
/// own reader (recarrega_leitor) whenever the walk has taken every whole line of
/// its buffer, until it meets a line that the line reader must take:
/// the text's last line when it has no newline, a line cut with no newline
/// in the buffer, or one with a zero byte (then it returns false, as
/// percorre_linhas_inteiras does). Returns true when the text has ended or
/// the next line is one of the first two; le_linha_mapeada then reads it.
bool percorre_texto(leitor_linhas* l, long long* lin, const palavras_nao_vistas& nao_vistas,
                    oferta_de_palavra oferece, void* contexto, bool muitas = false,
                    bool por_forma = false);

/// percorre_linhas_inteiras with the build's 16-byte classification, for
/// any processor; the tests compare it with the other.
bool percorre_linhas_inteiras_base(leitor_linhas* l, long long* lin,
                                   const palavras_nao_vistas& nao_vistas, oferta_de_palavra oferece,
                                   void* contexto, bool muitas = false, bool por_forma = false);

#if INDEXADOR_AVX2
/// percorre_linhas_inteiras classifying 32 bytes at a time with AVX2. Only
/// a processor for which processador_tem_avx2() is true may run it.
bool percorre_linhas_inteiras_avx2(leitor_linhas* l, long long* lin,
                                   const palavras_nao_vistas& nao_vistas, oferta_de_palavra oferece,
                                   void* contexto, bool muitas = false, bool por_forma = false);
#endif

#if INDEXADOR_AVX512
/// percorre_linhas_inteiras classifying 64 bytes at a time with AVX-512,
/// and asking the filter of sixteen words at once where they are offered
/// one at a time or by forms. Only a processor for which
/// processador_tem_avx512() is true may run it.
bool percorre_linhas_inteiras_avx512(leitor_linhas* l, long long* lin,
                                     const palavras_nao_vistas& nao_vistas,
                                     oferta_de_palavra oferece, void* contexto, bool muitas = false,
                                     bool por_forma = false);
#endif

// Every place of the index listing (-t) as text, and that text made ahead
// of the listing by the helper threads its writing leaves idle: each
// word's places cut into pieces as the ring has room for them, each piece
// made by whichever helper takes it into a ring of buffers, and taken by
// the listing in order, which then only copies them. One listing at a
// time: the state is the program's own.
#pragma once

#include <cstddef>

#include "helper_thread.hpp"
#include "word_places.hpp"

/// The most bytes one place takes as the listing writes it (a line below
/// 2^47, of 15 digits at most, and a column below 256), and the most its
/// writing touches past the end of what it wrote.
inline constexpr std::size_t MAX_TEXTO_DE_LUGAR = 28;
inline constexpr std::size_t ALEM_DO_LUGAR = 16;

/// " lin:L col:C" at `p`, for line `lin` and column `col` (from 1); returns
/// its end, touching up to ALEM_DO_LUGAR bytes past it.
char* escreve_lugar(char* p, long long lin, int col);

/// The `n` places at `lin` and `col` (from 0) at `p`: " lin:L col:C" each,
/// or with `em_json` "[L,C]" each, after a comma but where `primeiro` for
/// the first. Returns their end, touching up to ALEM_DO_LUGAR bytes past it.
char* escreve_lugares(char* p, const long long* lin, const int* col, int n, bool em_json,
                      bool primeiro);

/// Begin making ahead the places of `num_entradas` entries of a listing,
/// in its order, as escreve_lugares writes them, the word of entry `e`
/// being slot `slots[e]` (-1: none) of the places `lugares` (ended by
/// termina_lugares), in memory or in temporary files, on the helpers of
/// `plano` but its first, which the listing's writing takes. Returns
/// false, having begun nothing, where the plan has no such helper.
bool comeca_lugares_adiante(const int* slots, int num_entradas, const lugares_das_palavras& lugares,
                            bool em_json, const plano_de_threads& plano);

/// Copy to `p`, at most `max` bytes, the next bytes made ahead of the
/// places of entry `entrada`, taken in order: every entry's after the one
/// before. Sets `*acabou` once its last byte is copied, or once a
/// temporary file could not be read: then `*erro` is its errno (left as
/// it is otherwise), and nothing more may be copied. Returns the bytes
/// copied.
std::size_t copia_lugares_adiante(int entrada, char* p, std::size_t max, bool* acabou, int* erro);

/// End what comeca_lugares_adiante began, wherever its helpers stand: they
/// stop, and are waited for.
void termina_lugares_adiante(const plano_de_threads& plano);

/// libera_lugares, each part's temporary file given back on a helper of
/// `plano` of its own where it has one: a file of many places takes about
/// as long to give back as it took to read, its pages freed one by one.
/// The helpers must be idle; they are waited for.
void libera_lugares_ao_lado(lugares_das_palavras* lugares, const plano_de_threads& plano);

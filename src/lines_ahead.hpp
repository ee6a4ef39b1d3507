// The lines of a text read and mapped ahead of the records of --json, by a
// helper thread, into a ring of batches in static storage: the making of
// the records then takes each line ready, on the threads that take turns
// writing them. One reading at a time: the state is the program's own.
#pragma once

#include "helper_thread.hpp"
#include "line_scan.hpp"

/// Begin reading the lines of `leitor` ahead, as le_linha_mapeada reads
/// them (with the characters counted where `caracteres`), on helper
/// `ajudante` of `plano`. Returns false, having begun nothing, where the
/// plan has no such helper; `leitor` is then the caller's to read.
/// Otherwise it is the helper's until termina_linhas_adiante.
bool comeca_linhas_adiante(leitor_linhas* leitor, bool caracteres, const plano_de_threads& plano,
                           int ajudante);

/// Copy the next line read ahead to `linha` (TAM_TEXTO bytes, and FOLGA
/// readable past them), as le_linha_mapeada would have read it there, and
/// its map into `mapa`. Returns false at the end of the text, where
/// le_linha_mapeada would have returned 0 or less.
bool copia_linha_adiante(char* linha, mapa_linha* mapa);

/// End the reading ahead, wherever it stands: the helper stops at its next
/// batch, and is waited for; the reader is then where it left it.
void termina_linhas_adiante(const plano_de_threads& plano, int ajudante);

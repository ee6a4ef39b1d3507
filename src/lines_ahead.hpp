// The lines of a text read and mapped ahead of the records of --json and
// of the report with every place, by a helper thread, into a ring of
// batches in static storage: the making of the records then takes each
// line ready, on the threads that take turns writing them, and another
// helper may note each line beside it. One reading at a time: the state
// is the program's own.
#pragma once

#include "helper_thread.hpp"
#include "line_scan.hpp"

/// What a helper of its own may do with every line read ahead, beside the
/// making that copies them: `anota(contexto, linha, mapa, lin)` for each
/// line in order, its text as copia_linha_adiante would copy it (FOLGA
/// readable past it), its map (the helper's to walk) and its number from 0.
struct anotacao_das_linhas {
  void (*anota)(void* contexto, const char* linha, mapa_linha* mapa, long long lin);
  void* contexto;
  int ajudante;
};

/// Begin reading the lines of `leitor` ahead, as le_linha_mapeada reads
/// them (with the characters counted where `caracteres`), on helper
/// `ajudante` of `plano`, and with `anotacao` its noting of them on its
/// helper. Returns false, having begun nothing, where the plan has no
/// such helper; `leitor` is then the caller's to read. Otherwise it is the
/// helper's until termina_linhas_adiante, and what the noting touches is
/// its helper's until then.
bool comeca_linhas_adiante(leitor_linhas* leitor, bool caracteres, const plano_de_threads& plano,
                           int ajudante, const anotacao_das_linhas* anotacao = nullptr);

/// Copy the next line read ahead to `linha` (TAM_TEXTO bytes, and FOLGA
/// readable past them), as le_linha_mapeada would have read it there, and
/// its map into `mapa`. Returns false at the end of the text, where
/// le_linha_mapeada would have returned 0 or less.
bool copia_linha_adiante(char* linha, mapa_linha* mapa);

/// End the reading ahead, wherever it stands: the helper stops at its next
/// batch, and is waited for; the reader is then where it left it. The
/// noting, if any, goes on to the last line read, and is waited for.
void termina_linhas_adiante(const plano_de_threads& plano, int ajudante);

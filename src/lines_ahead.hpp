// The lines of a text read and mapped ahead of the records of --json and
// of the report with every place, by a helper thread, into a ring of
// batches in static storage: the making of the records then takes each
// line ready, on the threads that take turns writing them; another
// helper may note each line beside it, and others make the records of
// whole batches ahead, for the making to copy. One reading at a time: the
// state is the program's own.
#pragma once

#include <cstddef>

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

/// The lines of a batch read ahead, as a maker of their records sees them:
/// line j's text at `texto + inicio[j]` (FOLGA readable past it) and its
/// map, the first of them the text's line `primeira` (from 0).
struct linhas_lidas {
  int num;
  const int* inicio;
  const char* texto;
  const mapa_linha* mapa;
  long long primeira;
};

/// Copy line `j` of `linhas` to `linha` and its map into `mapa`, as
/// copia_linha_adiante copies a line.
void copia_linha_lida(const linhas_lidas& linhas, int j, char* linha, mapa_linha* mapa);

/// Where the records of the lines are made ahead too, by helpers of their
/// own, each batch by one of them in turn: `faz(contexto, linhas, dados,
/// cabe, feitas)` writes the records of the first lines of `linhas` at
/// `dados`, at most `cabe` bytes of them, and returns their bytes, their
/// lines in `*feitas`. On helpers `primeiro_ajudante` on, `ajudantes` of them.
struct feitura_das_linhas {
  std::size_t (*faz)(void* contexto, const linhas_lidas& linhas, char* dados, std::size_t cabe,
                     int* feitas);
  void* contexto;
  int primeiro_ajudante;
  int ajudantes;
};

/// Records made ahead, for the maker to copy as they are: `tam` bytes at
/// `dados`, the records of the next `linhas` lines.
struct feitos_adiante {
  const char* dados;
  std::size_t tam;
  int linhas;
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

/// comeca_linhas_adiante, with the lines' records made ahead as `feitura`
/// says, on helpers that neither the reading nor the noting takes. Returns
/// false, having begun nothing, where the plan has not those helpers.
bool comeca_linhas_feitas_adiante(leitor_linhas* leitor, bool caracteres,
                                  const plano_de_threads& plano, int ajudante,
                                  const anotacao_das_linhas& anotacao,
                                  const feitura_das_linhas& feitura);

/// What comes next of the lines read ahead.
enum proximo_adiante { FIM_DAS_LINHAS, UMA_LINHA, REGISTROS_FEITOS };

/// Where the records are made ahead: the next lines' records, in
/// `*feitos` (REGISTROS_FEITOS; valid until the next call), or else the next
/// line, as copia_linha_adiante gives it (UMA_LINHA); FIM_DAS_LINHAS at
/// the end of the text.
proximo_adiante proximo_das_linhas_adiante(char* linha, mapa_linha* mapa, feitos_adiante* feitos);

/// Copy the next line read ahead to `linha` (TAM_TEXTO bytes, and FOLGA
/// readable past them), as le_linha_mapeada would have read it there, and
/// its map into `mapa`. Returns false at the end of the text, where
/// le_linha_mapeada would have returned 0 or less.
bool copia_linha_adiante(char* linha, mapa_linha* mapa);

/// End the reading ahead, wherever it stands: the helper stops at its next
/// batch, and is waited for; the reader is then where it left it. The
/// noting and the making of records, if any, go on to the last batch
/// read, and are waited for.
void termina_linhas_adiante(const plano_de_threads& plano, int ajudante);

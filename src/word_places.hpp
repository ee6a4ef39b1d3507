// Every place of the important words, for -t, and how many places each
// has, for -n: kept while the text is scanned, in the order of the text,
// in a fixed table in static storage and, once it fills, in a temporary
// file; read back a word at a time, in any order of the words, when the
// index is listed. Memory stays the same whatever the text: the file takes
// what the table cannot hold.
#pragma once

#include <cstdint>

#include "helper_thread.hpp"
#include "limits.hpp"
#include "result.hpp"

/// Places held in memory, by all the scans at once, before a scan's share
/// of them goes to the temporary file: 8 bytes each, twice (as met, and
/// sorted by word); 16 MB in all.
inline constexpr int MAX_LUGARES_NA_MEMORIA = 1 << 20;

/// The most scans that share that memory at once, each with its own share.
inline constexpr int MAX_PARTES_DOS_LUGARES = 16;

/// The last places noted that stay in memory when the table goes to the
/// file, so that desfaz_lugares_desde can take them back: more than the
/// words of one line.
inline constexpr int LUGARES_DESFEITOS = 256;

/// What a scan keeps of the places of the part of the text it scans.
struct lugares_das_palavras {
  bool guarda_lugares;                       ///< every place is kept (-t), not only counted
  long long total[MAX_PALAVRAS];             ///< places of each list slot, met so far
  int na_memoria;                            ///< places in the table, not yet in the file
  int capacidade;                            ///< places the table takes before it goes to the file
  int limite;                                ///< the places at which noting one steps aside
  int tocados;                               ///< the sorted table's places paged in
  int fd;                                    ///< the temporary file, or -1 while none was needed
  long long tam_arquivo;                     ///< bytes written to it
  int erro;                                  ///< the errno of the first failure of the file, or 0
  std::uint32_t ultimo_bloco[MAX_PALAVRAS];  ///< per slot, places of the table's last sorting
  std::uint64_t* anotados;                   ///< the places in memory, as met
  std::uint64_t* ordenados;                  ///< the same sorted by slot, when the table is sorted
  bool terminados;                           ///< termina_lugares has ended this part's keeping
  lugares_das_palavras* seguinte;            ///< the places of the rest of the text, or null
  long long linhas_antes_da_seguinte;        ///< the lines of the text before `seguinte`'s first
};

/// Begin `l` for a scan: no place met; with `guarda_lugares`, every place is
/// kept, otherwise only counted; in share `parte` (0 to `partes` - 1) of
/// the program's memory of places (`partes` at most
/// MAX_PARTES_DOS_LUGARES), which no other scan may use meanwhile.
/// The text's parts scanned at once take one share each, of as many.
void inicia_lugares(lugares_das_palavras* l, bool guarda_lugares, int parte = 0, int partes = 1);

/// Note that the word of list slot `slot` (0 to MAX_PALAVRAS - 1) occurs at
/// line `lin` (from 0, below 2^47) and column `col` (from 0, below 256). When
/// the table is full, it goes to the temporary file first; once the file
/// has failed, places are counted and no longer kept.
void anota_lugar(lugares_das_palavras* l, int slot, long long lin, int col);

/// Take back the places noted last at line `lin` or after it: the walk of
/// whole lines may offer the words of a line twice where it stops and
/// leaves that line to the line reader. At most LUGARES_DESFEITOS of them.
void desfaz_lugares_desde(lugares_das_palavras* l, long long lin);

/// Let `seguinte`, the places of the rest of the text (its lines counted
/// from its own first, which is the text's line `linhas_antes` from 0),
/// follow those of `l`: read after them, their lines counted on, their
/// counts added.
void junta_lugares(lugares_das_palavras* l, lugares_das_palavras* seguinte, long long linhas_antes);

/// How many places the word of list slot `slot` has in `l` and what follows it.
long long total_de_lugares(const lugares_das_palavras& l, int slot);

/// End the keeping, of `l` and of what follows it: the places are then
/// ready to be read; those of `l` in memory sorted in pieces at once, on
/// `plano`'s helpers (idle) and the caller, where it has helpers. A part's
/// keeping may be ended on its own, by the thread that scanned it, before
/// it follows another; it is not ended twice. Returns FEITO, or
/// ERRO_DE_ESCRITA with the reason when the temporary file could not be
/// made or written (then some places are lost, and none may be listed as
/// if all were there).
resultado termina_lugares(lugares_das_palavras* l, const plano_de_threads& plano = UM_PROCESSADOR);

/// Give back the temporary files, if any were made. Each was made already
/// unlinked, so nothing is left behind on any exit.
void libera_lugares(lugares_das_palavras* l);

/// A cursor over the places of one slot, in the order of the text.
struct leitura_de_lugares {
  const lugares_das_palavras* parte;  ///< the part being read: the first, or one that follows it
  long long linhas_antes;             ///< the lines of the text before that part's
  int slot;
  long long bloco;    ///< where the next block of the part's file begins, or -1 for its table
  long long restam;   ///< places of the slot not yet read from the block being read
  long long proximo;  ///< where in that block (file offset, or table index) the next one is
};

/// Begin reading the places of `slot` in `l` and what follows it, after
/// termina_lugares.
void inicia_leitura(const lugares_das_palavras& l, int slot, leitura_de_lugares* c);

/// Read the next places of the cursor's slot into `lin` and `col` (from 0),
/// at most `max` of them. Returns how many (0 when none is left), or -1 when
/// a temporary file cannot be read, its errno in `*erro`.
int le_lugares(leitura_de_lugares* c, long long* lin, int* col, int max, int* erro);

/// The parts of the places `l` begins: `l` and each that follows it.
int partes_dos_lugares(const lugares_das_palavras& l);

/// Whether every place of `l` and what follows it is in memory: no part
/// went to a temporary file.
bool lugares_na_memoria(const lugares_das_palavras& l);

/// How many places of slot `slot` part `k` (0: `l` itself) holds, all in
/// memory, after termina_lugares.
long long lugares_da_parte(const lugares_das_palavras& l, int k, int slot);

/// Begin reading, as inicia_leitura does, the places of `slot` in part `k`
/// of `l` (all in memory) from its place `desde` on: le_lugares then gives
/// up to the part's last, their lines counted from the text's first.
void inicia_leitura_na_parte(const lugares_das_palavras& l, int k, int slot, long long desde,
                             leitura_de_lugares* c);

/// For the tests: let each scan's share of the memory take at most `n` (2 *
/// LUGARES_DESFEITOS to MAX_LUGARES_NA_MEMORIA) places before it goes to the
/// temporary file, from the next inicia_lugares.
void limita_lugares_na_memoria(int n);

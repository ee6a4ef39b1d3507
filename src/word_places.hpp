// Every place of the important words, for -t, and how many places each
// has, for -n: kept while the text is scanned, each word's in the order
// of the text, in blocks of a fixed memory in static storage and, once it
// fills, in a temporary file; read back a word at a time, in any order of
// the words, when the index is listed. Memory stays the same whatever the
// text: the file takes what the memory cannot hold.
#pragma once

#include <cstdint>

#include "limits.hpp"
#include "result.hpp"

/// Places held in memory, by all the scans at once, before a scan's share
/// of them goes to the temporary file: 4 bytes each, in blocks of one
/// word's places; 4 MB in all, and a header of 24 bytes for each block.
inline constexpr int MAX_LUGARES_NA_MEMORIA = 1 << 20;

/// The places of a block: one word's, of one scan, in the order met. A
/// word's places in memory are its blocks, one after the other, so that
/// they need no sorting to be read a word at a time.
inline constexpr int LUGARES_POR_BLOCO = 64;

/// The most scans that share that memory at once, each with its own share.
inline constexpr int MAX_PARTES_DOS_LUGARES = 16;

/// The most places of one line, more than the words a line holds: those of
/// the last line noted stay in memory when the rest goes to the file, so
/// that desfaz_lugares_desde can take them back.
inline constexpr int LUGARES_DESFEITOS = 256;

/// Where a word's places go next in memory: its last block's next place,
/// that block's end, and the line its places are counted from.
struct ponta_de_lugares {
  std::uint32_t* proximo;  ///< null while the word has no block
  std::uint32_t* fim;
  long long base;
};

/// What a scan keeps of the places of the part of the text it scans.
struct lugares_das_palavras {
  bool guarda_lugares;                       ///< every place is kept (-t), not only counted
  long long total[MAX_PALAVRAS];             ///< places of each list slot, met so far
  ponta_de_lugares ponta[MAX_PALAVRAS];      ///< per slot, where its next place goes
  int parte;                                 ///< the scan's share of the memory
  int primeiro_bloco;                        ///< its blocks: from this one
  int fim_dos_blocos;                        ///< to this one, not included
  int livre;                                 ///< the share's next block not in use
  int primeiro_do_slot[MAX_PALAVRAS];        ///< per slot, its first block in memory, or -1
  int ultimo_do_slot[MAX_PALAVRAS];          ///< per slot, its last block in memory, or -1
  long long linha_recente;                   ///< only counted: the last line noted, or -1
  int num_recentes;                          ///< and how many places it has
  std::uint8_t recentes[LUGARES_DESFEITOS];  ///< their slots
  int fd;                                    ///< the temporary file, or -1 while none was needed
  long long tam_arquivo;                     ///< bytes written to it
  int erro;                                  ///< the errno of the first failure of the file, or 0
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
/// the memory is full, its places go to the temporary file first; once the
/// file has failed, places are counted and no longer kept.
void anota_lugar(lugares_das_palavras* l, int slot, long long lin, int col);

/// guarda_lugar where the word's last block has no room for the place:
/// out of line.
void guarda_em_bloco_novo(lugares_das_palavras* l, int slot, long long lin, int col);

/// Take back the places noted at line `lin` or after it, the last line
/// noted at most: the walk of whole lines may offer the words of a line
/// twice where it stops and leaves that line to the line reader.
void desfaz_lugares_desde(lugares_das_palavras* l, long long lin);

/// Let `seguinte`, the places of the rest of the text (its lines counted
/// from its own first, which is the text's line `linhas_antes` from 0),
/// follow those of `l`: read after them, their lines counted on, their
/// counts added.
void junta_lugares(lugares_das_palavras* l, lugares_das_palavras* seguinte, long long linhas_antes);

/// How many places the word of list slot `slot` has in `l` and what follows it.
long long total_de_lugares(const lugares_das_palavras& l, int slot);

/// End the keeping, of `l` and of what follows it: the places are then
/// ready to be read; where a part has a temporary file, those it still
/// has in memory go to the file too. A part's keeping may be ended on its
/// own, by the thread that scanned it, before it follows another; it is
/// not ended twice. Returns FEITO, or ERRO_DE_ESCRITA with the reason when
/// the temporary file could not be made or written (then some places are
/// lost, and none may be listed as if all were there).
resultado termina_lugares(lugares_das_palavras* l);

/// Give back the temporary files, if any were made. Each was made already
/// unlinked, so nothing is left behind on any exit.
void libera_lugares(lugares_das_palavras* l);

/// Give back the temporary file of the part `l` alone, if it has one; the
/// parts that follow it keep theirs.
void libera_lugares_da_parte(lugares_das_palavras* l);

/// A cursor over the places of one slot, in the order of the text.
struct leitura_de_lugares {
  const lugares_das_palavras* parte;  ///< the part being read: the first, or one that follows it
  long long linhas_antes;             ///< the lines of the text before that part's
  int slot;
  long long bloco;    ///< where the next block of the part's file begins, or -1 in memory
  int na_memoria;     ///< in memory, the block being read, or -1 past the last
  long long restam;   ///< places of the slot not yet read from the block being read
  long long proximo;  ///< where in that block (file offset, or place in memory) the next one is
  long long base;     ///< in a file, the line the block's places of the slot are counted from
};

/// Begin reading the places of `slot` in `l` and what follows it, after
/// termina_lugares.
void inicia_leitura(const lugares_das_palavras& l, int slot, leitura_de_lugares* c);

/// Read the next places of the cursor's slot into `lin` and `col` (from 0),
/// at most `max` of them. Returns how many (0 when none is left), or -1 when
/// a temporary file cannot be read, its errno in `*erro`.
int le_lugares(leitura_de_lugares* c, long long* lin, int* col, int max, int* erro);

/// Begin reading, as inicia_leitura does, the places of `slot` in the part
/// `parte` (all in memory), which has `linhas_antes` lines of the text
/// before it, from its place `desde` on: le_lugares then gives them on
/// into the parts that follow it, their lines counted from the text's first.
void inicia_leitura_na_parte(const lugares_das_palavras& parte, long long linhas_antes, int slot,
                             long long desde, leitura_de_lugares* c);

/// A run of one slot's places in the temporary file of a part: `quantos`
/// of them, 4 bytes each, from offset `onde`, their lines counted from
/// `base`; the next block to look in at `bloco` (0 for the file's first).
struct trecho_no_arquivo {
  long long bloco;
  long long onde;
  long long quantos;
  long long base;
};

/// The bytes a place takes in a temporary file.
inline constexpr long long BYTES_POR_LUGAR_NO_ARQUIVO = 4;

/// The next run of the places of `slot` in the temporary file of the part
/// `parte` (ended by termina_lugares), from block `t->bloco` on, into `*t`;
/// `quantos` 0 past the last. Returns 0, or the errno of a failed read.
int proximo_trecho_no_arquivo(const lugares_das_palavras& parte, int slot, trecho_no_arquivo* t);

/// The `n` places at offset `onde` of the temporary file of the part
/// `parte` into `lin` and `col` (from 0), their lines counted on from
/// `base` (a run's base and the lines of the text before the part). Any
/// thread may read at once. Returns 0, or the errno of a failed read.
int le_trecho_do_arquivo(const lugares_das_palavras& parte, long long onde, int n, long long base,
                         long long* lin, int* col);

/// For the tests: let each scan's share of the memory take at most `n`
/// places (the least share holds a block for each place of a line, and one
/// more; at most MAX_LUGARES_NA_MEMORIA) before it goes to the temporary
/// file, from the next inicia_lugares.
void limita_lugares_na_memoria(int n);

// Inline below: the scan notes every place of every important word.

/// A place in a block of memory: its line past the block's base above the
/// low 8 bits, its column in them. A place past this many lines from the
/// base takes a new block.
inline constexpr long long MAX_DESLOCAMENTO = 1LL << 24;

/// Whether the block `p` points into takes a place at line `lin`: it has
/// room, and the line is within reach of its base.
inline bool tem_lugar(const ponta_de_lugares& p, long long lin) {
  return p.proximo != p.fim && static_cast<unsigned long long>(lin - p.base) < MAX_DESLOCAMENTO;
}

/// The place at line `lin` and column `col` in the block `p` points into.
inline std::uint32_t lugar_no_bloco(const ponta_de_lugares& p, long long lin, int col) {
  return static_cast<std::uint32_t>(lin - p.base) << 8 | static_cast<std::uint8_t>(col);
}

/// Keep the place of `slot` at line `lin` and column `col` in memory, in
/// its word's last block, which nearly always has room for it; counted by
/// the caller, if at all (a place kept again after a part went to the
/// file was counted when it was met).
inline void guarda_lugar(lugares_das_palavras* l, int slot, long long lin, int col) {
  ponta_de_lugares& p = l->ponta[slot];
  if (tem_lugar(p, lin)) [[likely]] {
    *p.proximo++ = lugar_no_bloco(p, lin, col);
  } else {
    guarda_em_bloco_novo(l, slot, lin, col);
  }
}

inline void anota_lugar(lugares_das_palavras* l, int slot, long long lin, int col) {
  ++l->total[slot];
  if (l->guarda_lugares) {
    guarda_lugar(l, slot, lin, col);
    return;
  }
  // Only counted: the slots of the last line's places, to be taken back.
  if (lin != l->linha_recente) {
    l->linha_recente = lin;
    l->num_recentes = 0;
  }
  if (l->num_recentes < LUGARES_DESFEITOS)
    l->recentes[l->num_recentes++] = static_cast<std::uint8_t>(slot);
}

// The report's way out: buffers in static storage that the scan fills one
// after the other, and a thread that writes each full one while the scan
// fills the next, so that making the report and writing it overlap.
#pragma once

#include <cstddef>
#include <cstdio>

/// The size of each buffer the report goes out through.
inline constexpr std::size_t TAM_SAIDA = std::size_t{512} * 1024;

/// The buffer the scan fills: `usado` of the TAM_SAIDA bytes at `dados`.
struct saida_relatorio {
  std::FILE* f;       ///< where the report goes; null: it is dropped
  char* dados;        ///< the buffer being filled
  std::size_t usado;  ///< bytes of it filled
  int erro;           ///< the errno of the first write that failed, or 0
};

/// Begin a report to `f` (null: nothing is written), with an empty buffer.
/// One report at a time: the buffers and the thread are the program's own.
void abre_saida(saida_relatorio* s, std::FILE* f);

/// Hand the `usado` bytes of the buffer over to be written, after every
/// buffer handed over before, and go on with an empty one. The first
/// handover starts the writing thread (where the program may use more than
/// one processor); a report of one buffer or less is written by the caller
/// at fecha_saida, with no thread. Afterwards `erro`
/// holds the reason of the first write that failed so far, if any: from
/// then on nothing more is written.
void despeja(saida_relatorio* s);

/// Write what the buffer holds, and return when every byte handed over is
/// written, or a write failed (`erro`). The thread, if one was started, has
/// ended.
void fecha_saida(saida_relatorio* s);

// The report's way out: buffers in static storage, each filled with the
// next piece of the report and written, by the caller and, for a report of
// more than one buffer, a thread of its own, taking turns: while one writes
// the piece it made, the other makes the next.
#pragma once

#include <cstddef>
#include <cstdio>

/// The size of each buffer the report goes out through.
inline constexpr std::size_t TAM_SAIDA = std::size_t{768} * 1024;

/// What makes the report: fills `dados` (TAM_SAIDA bytes) with the report's
/// next bytes and returns how many, and sets `*acabou` when the report ends
/// with them. Called once at a time, each call after the last has returned,
/// but not always on the same thread: what it keeps between calls it keeps
/// in `contexto`.
using enche_saida = std::size_t (*)(void* contexto, char* dados, bool* acabou);

/// Make the report with `enche` and write it to `f`, every byte in the order
/// made. A report of one buffer or less is written by the caller, with no
/// thread; a larger one is made and written by the caller and one thread
/// (where the program may use more than one processor) taking turns, each
/// writing the buffers it made itself, so that the bytes go out from the
/// processor whose cache holds them. Each write but the report's last ends
/// on a 64 KiB boundary of the file, which the kernel takes in faster.
/// After a write fails, nothing more is written, and `enche` makes at most
/// the one buffer the other party may have begun. Returns the errno of the
/// first write that failed, or 0; the thread, if one was started, has
/// ended. One report at a time: the buffers and the thread are the
/// program's own.
int escreve_relatorio(std::FILE* f, enche_saida enche, void* contexto);

// The program's one way out to standard output: the line report, the
// index listing and the phrases all go through it. Buffers in static
// storage, each filled with the next piece of the output and written, by
// the caller and, for an output of more than one buffer, the helper
// thread, taking turns: while one writes the piece it made, the other
// makes the next. The rule for a failed write lives here alone.
#pragma once

#include <cstddef>
#include <cstdio>

#include "helper_thread.hpp"
#include "result.hpp"

/// The size of each buffer the output goes out through.
inline constexpr std::size_t TAM_SAIDA = std::size_t{768} * 1024;

/// What makes an output: fills `dados` (TAM_SAIDA bytes) with the output's
/// next bytes and returns how many, and sets `*acabou` when the output ends
/// with them. Called once at a time, each call after the last has returned,
/// but not always on the same thread: what it keeps between calls it keeps
/// in `contexto`.
using enche_saida = std::size_t (*)(void* contexto, char* dados, bool* acabou);

/// An enche_saida for an output made a step at a time, over the state
/// ESTADO that `contexto` points to: while RESTA(state) says a step is
/// left and MAX_PASSO bytes are free, PASSO(state, p) makes the next step
/// at `p` (at most MAX_PASSO bytes) and returns its end.
template <typename ESTADO, std::size_t MAX_PASSO, char* (*PASSO)(ESTADO&, char*),
          bool (*RESTA)(const ESTADO&)>
std::size_t enche_em_passos(void* contexto, char* dados, bool* acabou) {
  ESTADO& e = *static_cast<ESTADO*>(contexto);
  char* p = dados;
  while (RESTA(e) && TAM_SAIDA - static_cast<std::size_t>(p - dados) >= MAX_PASSO) p = PASSO(e, p);
  *acabou = !RESTA(e);
  return static_cast<std::size_t>(p - dados);
}

/// Make an output with `enche` and write it to `f`, every byte in the order
/// made. An output of one buffer or less is written by the caller, with no
/// thread; a larger one is made and written by the caller and the helper
/// thread of `plano` (where it has one) taking turns, each
/// writing the buffers it made itself, so that the bytes go out from the
/// processor whose cache holds them. Each write but the output's last ends
/// on a 64 KiB boundary of the file, which the kernel takes in faster.
/// Bytes still in `f`'s own buffer go out first. After a write fails,
/// nothing more is written, and `enche` makes at most the one buffer the
/// other party may have begun. Returns FEITO, or ERRO_DE_ESCRITA with the
/// errno of the first write that failed; the helper's task, if it had
/// one, has ended. One output at a time: the buffers are the program's own.
resultado escreve_saida(std::FILE* f, enche_saida enche, void* contexto,
                        const plano_de_threads& plano = UM_PROCESSADOR);

/// The buffers an output fills: those of an output of more than one buffer
/// all of them, for a run that knows its output will be long to have made
/// resident ahead (planeja_threads).
memoria_a_preparar buffers_da_saida();

/// Let this process's first write to standard output wait for text
/// `texto`'s turn (text_turns.hpp): once every output before it has been
/// written, the `num` texts at `antes` are written, in order, ahead of the
/// output. For a process that makes one of several texts, for each text;
/// with none of this, writes go out at once. With `avisa`, where the
/// output goes on past what was kept for the turn, the next text is told,
/// once the kept bytes are out, that its turn is near, and waits for it
/// from then on looking, not asleep: tell it only where a processor is
/// free for that.
void espera_a_vez_de_escrever(int texto, bool avisa, const char* const* antes, int num);

/// Wait for this process's turn to write where no write took it yet (at
/// once where one did, or where there is none to wait for): an output of
/// nothing still comes in its place.
void espera_a_vez_da_saida();

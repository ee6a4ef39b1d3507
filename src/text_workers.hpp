// Many texts at once: made by as many processes as may go at once, each
// making its texts one after another (the first text, then the one as many
// texts later, and so on), their outputs written in the order given. A
// process keeps the whole state of the text it makes (the program's tables
// are in static storage, one text's each), and begins it anew for each:
// texts share nothing but what was read before, and memory is that of one
// run times the processes. Each waits for its text's turn only to write: a
// text whose output comes at its end (-i) is made while the texts before it
// are written.
#pragma once

/// What a process makes of text `k` (from 0), writing its output to
/// standard output: returns the exit status of that text alone, 0 or 1, or
/// SAIDA_PERDIDA when its output could not be written.
using faz_um_texto = int (*)(int k, void* contexto);

/// The exit status a text's process gives when its output was lost.
inline constexpr int SAIDA_PERDIDA = 3;

/// The processors the program may use (its affinity), at least 1.
int processadores_do_programa();

/// How many texts may be going at once where the later one is long: the
/// one being written and the next.
inline constexpr int JUNTOS_COM_UM_LONGO = 2;

/// What the run of the texts is told of them: text k's heading, the
/// `num` pieces `antes(k, pedacos, contexto)` gives; whether its output
/// is long, `longo(k, contexto)`: one that goes on past what its process
/// may keep before its turn (no function: none is); and what its process
/// does once text k's turn has gone on to the next text, `depois(k,
/// contexto)` (no function: nothing), such as ending its helper threads,
/// whose end the next text's writing need not wait for.
struct sobre_os_textos {
  int (*antes)(int k, const char** pedacos, void* contexto);
  bool (*longo)(int k, void* contexto);
  void (*depois)(int k, void* contexto);
};

/// Make the `num` texts (1 or more), each by `faz(k, contexto)`, by at most
/// `juntos` processes at once (where every text is long, by at most
/// JUNTOS_COM_UM_LONGO + 1, each then reused soon); text k's first write
/// to standard output waits until every text before it has ended, and is
/// preceded by its heading (`sobre.antes`), written at its turn. A long text is begun only
/// once fewer than JUNTOS_COM_UM_LONGO texts before it are still going:
/// begun earlier, it would only wait with its first bytes made, and the
/// processes waiting so slowed the one writing down by a tenth and more.
/// A process that ends before its texts are done (killed) loses the text
/// it was making: the turn passes over it, and a new process makes the
/// texts it had still to make. Returns the exit status: 0 when every text
/// gave 0, 1 otherwise. Once a text's output is lost, no later text
/// writes, the processes still running are stopped, and 1 is returned; a
/// process ended by SIGPIPE ends this one the same way.
int faz_os_textos(int num, int juntos, faz_um_texto faz, void* contexto,
                  const sobre_os_textos& sobre);

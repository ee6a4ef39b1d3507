// How many processors the run uses, decided once at the top of the run,
// and the helper thread that runs the second one's tasks: the report's
// making and writing, or half of the index's scan. The parts of the run
// that can split their work are handed the plan; none decides for itself.
#pragma once

struct ajudante;

/// What the top of the run decided.
struct plano_de_threads {
  ajudante*
      auxiliar;  ///< the helper thread, idle between tasks; null: every task runs on the caller
  /// The processors the run may use for the parts of one text's index,
  /// each part scanned by a process of its own: 1 where it has one.
  int processadores;
};

/// The plan of a run on one processor: no helper thread.
inline constexpr plano_de_threads UM_PROCESSADOR = {nullptr, 1};

/// Decide how many processors the run uses: two where the program may use
/// two or more (its affinity), one otherwise or where no thread can be had;
/// and, for the parts of an index, every one it may use.
/// With two, starts the helper thread now, on a stack in static storage
/// (starting it takes no memory of the program's own), on every processor
/// the program may use but the caller's, and pins the caller to the one it
/// is on until encerra_threads: left to itself, the scheduler wakes a
/// waiting thread on the other's processor, and the two then run one after
/// the other instead of side by side. Called once, by the top of the run.
plano_de_threads planeja_threads();

/// End the helper thread of `plano`, if it has one (it must be idle), and
/// let the caller run again wherever it could before planeja_threads.
void encerra_threads(plano_de_threads plano);

/// In the `k`-th (from 0) of the processes forked from the run's to share
/// its work: run on the `k`-th of the processors the program may use but
/// the caller's (counting round them again past the last), not on the
/// caller's own, where planeja_threads pinned it and where the scheduler
/// would leave the new process for milliseconds.
void fixa_o_processo(const plano_de_threads& plano, int k);

/// Start `tarefa(argumento)` on the helper thread of `plano` and return at
/// once. Returns false, and starts nothing, when the plan has no helper:
/// the caller then does the task itself. One task at a time: the helper
/// must be idle (checked in debug builds).
bool entrega_ao_ajudante(const plano_de_threads& plano, void (*tarefa)(void*), void* argumento);

/// Wait until the task that entrega_ao_ajudante started has ended.
void espera_o_ajudante(const plano_de_threads& plano);

// How many processors the run uses, decided once at the top of the run,
// and the helper thread that runs the second one's tasks: the report's
// making and writing, or half of the index's scan. The parts of the run
// that can split their work are handed the plan; none decides for itself.
#pragma once

#include <cstddef>

struct ajudante;

/// What the top of the run decided.
/// The most helper threads a run starts: for the parts of one text's
/// index, each on a processor of its own.
inline constexpr int MAX_AJUDANTES = 15;

struct plano_de_threads {
  ajudante* auxiliar;  ///< the first helper thread, idle between tasks; null: every task runs on
                       ///< the caller
  int num_auxiliares;  ///< the helper threads started: 0, 1, or up to MAX_AJUDANTES
};

/// The plan of a run on one processor: no helper thread.
inline constexpr plano_de_threads UM_PROCESSADOR = {nullptr, 0};

/// Memory the run is about to fill: `tam` bytes from `inicio`.
struct memoria_a_preparar {
  void* inicio;
  std::size_t tam;
};

/// Decide how many processors the run uses: with `ajudantes` 1, two where
/// the program may use two or more (its affinity), one otherwise or where
/// no thread can be had; with more, up to that many helpers besides the
/// caller, as many as it may use processors but one (at most
/// MAX_AJUDANTES), each pinned to a processor of its own, for the parts of
/// one text's index.
/// The first `imediatos` helpers (the first at least) start before this
/// returns; where the first cannot, none does. Then the last, which starts
/// the others from its thread before its first task while the caller goes
/// on (the system starts threads one at a time, tens of microseconds each):
/// a task handed to one meanwhile waits for it.
/// With two, starts the helper thread now, on a stack in static storage
/// (starting it takes no memory of the program's own), on every processor
/// the program may use but the caller's, and pins the caller to the one it
/// is on until encerra_threads: left to itself, the scheduler wakes a
/// waiting thread on the other's processor, and the two then run one after
/// the other instead of side by side. Where `preparar` has bytes, the
/// first `preparadores` helpers make its pages resident while no task
/// waits for them (before their first, and between tasks until
/// usa_a_memoria_preparada), none of its bytes changed (where the system
/// can: otherwise the first touch does), each a share the smaller the
/// later it started, as it waits the less for its first task: a page never
/// touched costs the one who first touches it microseconds. Called once,
/// by the top of the run.
plano_de_threads planeja_threads(int ajudantes = 1, memoria_a_preparar preparar = {nullptr, 0},
                                 int preparadores = 1, int imediatos = 1);

/// End the helper thread of `plano`, if it has one (it must be idle), and
/// let the caller run again wherever it could before planeja_threads.
void encerra_threads(plano_de_threads plano);

/// Start `tarefa(argumento)` on the helper thread of `plano` and return at
/// once. Returns false, and starts nothing, when the plan has no helper:
/// the caller then does the task itself. One task at a time: the helper
/// must be idle (checked in debug builds).
bool entrega_ao_ajudante(const plano_de_threads& plano, void (*tarefa)(void*), void* argumento);

/// Wait until the task that entrega_ao_ajudante started has ended.
void espera_o_ajudante(const plano_de_threads& plano);

/// entrega_ao_ajudante and espera_o_ajudante for helper `k` (0 to
/// num_auxiliares - 1; 0 is the first). Where the helper's thread is still
/// being started, entrega waits until it has, and returns false where it
/// could not.
bool entrega_ao_ajudante_numero(const plano_de_threads& plano, int k, void (*tarefa)(void*),
                                void* argumento);
void espera_o_ajudante_numero(const plano_de_threads& plano, int k);

/// entrega_ao_ajudante_numero without waiting for the helper's thread to
/// have started: where it then fails to, espera_o_ajudante_numero does the
/// task on the caller. For a task that nobody but that wait waits on.
bool entrega_sem_esperar_o_inicio(const plano_de_threads& plano, int k, void (*tarefa)(void*),
                                  void* argumento);

/// espera_o_ajudante for a task about to end: looks whether it has ended
/// `voltas` times, pausing between looks, before it sleeps. For a wait
/// shorter than a sleeping thread's wake, which takes tens of
/// microseconds; a long wait spent looking keeps a processor busy.
void espera_o_ajudante_olhando(const plano_de_threads& plano, int voltas);

/// The memory planeja_threads was given to make resident is being filled
/// from now on: the helpers make no more of it resident between tasks
/// (before its first, each still does until a task waits). Without this
/// call, they do before every task.
void usa_a_memoria_preparada();

/// For the tests: of the threads started from now on, only the first `n`
/// start, the rest failing as where the system has no more; -1: all.
void limita_threads_iniciadas(int n);

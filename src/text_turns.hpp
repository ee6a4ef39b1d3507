// The turns of several texts' outputs, for the processes that make them:
// the text whose output goes out now, kept in memory the run's processes
// share, and a word per text being made that its process sleeps on, so
// that giving a turn wakes only the process it is for.
#pragma once

/// Make the turns' memory, before the processes that wait on it start, for
/// texts made at most `juntos` at once (1 to MAX_TAREFAS): the first text's
/// turn (0) is now. False, with errno, where it cannot be had.
bool prepara_as_vezes(int juntos);

/// Give the turns' memory back, once no process waits on it any more.
void esquece_as_vezes();

/// The text whose output goes out now: every output before it is out.
int vez_de_agora();

/// Wait until the turn has come to text `k` or past it. With `olhando`,
/// once told that the turn is near (avisa_que_esta_perto), the wait looks
/// for it again and again, giving the processor up between looks, rather
/// than asleep, and takes it the moment it comes, not a wake's time later.
void espera_a_vez_do_texto(int k, bool olhando);

/// Tell text `k`'s wait that its turn is near: the output before it has
/// begun to go out.
void avisa_que_esta_perto(int k);

/// Text `k`'s output, whose turn it is, is all out: the next text's turn,
/// and past every text from there on that gives none (sem_vez).
void passa_a_vez_do_texto(int k);

/// The texts from `desde` to `ate` one in every `juntos` (the texts of
/// one process, whose process ended before it gave their turns) give none:
/// each one's turn goes on to the next text as it comes, in its order.
/// Called by one process alone (the run's); texts given before for the
/// same place and not yet passed stay given.
void sem_vez(int desde, int ate);

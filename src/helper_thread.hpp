// The program's helper thread: one task at a time on a second processor,
// for the report's making and writing or for half of the index's scan.
#pragma once

/// Start `tarefa(argumento)` on the helper thread, which runs on a stack in
/// static storage (starting it takes no memory of the program's own) and
/// on every processor the program may use but the caller's; the caller
/// keeps the one it is on, until espera_ajudante. Returns false, and
/// starts nothing, where the program may use a single processor (there is
/// nothing to overlap) or no thread can be had: the caller then does the
/// task itself. One task at a time.
bool inicia_ajudante(void (*tarefa)(void*), void* argumento);

/// Wait until the task that inicia_ajudante started has ended; the caller
/// may again run wherever it could before.
void espera_ajudante();

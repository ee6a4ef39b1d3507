// How an operation that reads or writes ended: the one convention of every
// function of the program that can fail. The errno that made it fail is
// read right after the call that set it and carried from there in the
// result, never read again later.
#pragma once

/// How it ended.
enum desfecho {
  COMPLETO,         ///< done to its end
  ERRO_DE_LEITURA,  ///< a read error ended it early
  ERRO_DE_ESCRITA,  ///< a write failed; nothing more was written
  ENTRADA_E_SAIDA,  ///< the input is the very file the output writes to: nothing read or written
};

/// What a function that can fail returns.
struct resultado {
  desfecho estado;
  int erro;  ///< the errno of the read or write that failed; 0 for the other outcomes
};

/// Done to its end.
inline constexpr resultado FEITO = {COMPLETO, 0};

/// Whether `r` tells of anything but an operation done to its end.
constexpr bool eh_falha(const resultado& r) {
  return r.estado != COMPLETO;
}

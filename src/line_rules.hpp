// Where a line of the text ends, written once for every reader of lines:
// the stream reader, the text scan's reader and the walk of whole lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "limits.hpp"

/// The UTF-8 byte-order mark. At the very start of a file it is no part of
/// the text; anywhere else, its bytes are the text's own.
inline constexpr char MARCA_DE_ORDEM[] = {'\xEF', '\xBB', '\xBF'};
inline constexpr std::size_t TAM_MARCA = sizeof MARCA_DE_ORDEM;

/// Whether the `n` bytes at `p` begin with the byte-order mark.
constexpr bool comeca_com_marca(const char* p, std::size_t n) {
  if (n < TAM_MARCA) return false;
  for (std::size_t k = 0; k < TAM_MARCA; ++k) {
    if (p[k] != MARCA_DE_ORDEM[k]) return false;
  }
  return true;
}

/// The cut: a line holds at most this many bytes, its newline counted. A
/// longer line is cut after its first CORTE bytes, and its rest is the
/// next line.
inline constexpr std::size_t CORTE = TAM_TEXTO - 1;

/// Whether a newline `n` bytes after the start `linha` of a line ends that
/// line, for a line cut after `corte` bytes (CORTE but where a caller sizes
/// its own lines): below the cut it does; right at the cut it does only
/// after a carriage return (the two are one line end, and the line holds
/// the return's place); past the cut the line was cut before it.
constexpr bool nova_linha_fecha(const char* linha, std::size_t n, std::size_t corte = CORTE) {
  return n < corte || (n == corte && corte > 0 && linha[corte - 1] == '\r');
}

/// Whether the byte before a line's newline, at `linha[n - 1]` (`n` the
/// newline's offset), is a carriage return, which is then no part of the
/// line: a line end written as CR LF. A lone carriage return is a byte of
/// the line like any other.
constexpr bool retorno_antes_da_nova_linha(const char* linha, std::size_t n) {
  return n > 0 && linha[n - 1] == '\r';
}

/// The same rule for 64 bytes at once: of the carriage returns `retornos`,
/// those right before a newline, given the newlines one place down
/// (`novas_linhas_seguintes`: bit k set when byte k + 1 is a newline).
constexpr std::uint64_t retornos_de_fim_de_linha(std::uint64_t retornos,
                                                 std::uint64_t novas_linhas_seguintes) {
  return retornos & novas_linhas_seguintes;
}

/// Whether the `disponivel` bytes at the start `linha` of a line, with no
/// newline among the first CORTE, are enough to tell where the line is
/// cut: all of its bytes are there, and the one after them too when the
/// last is a carriage return (a newline there would end the line instead).
constexpr bool corte_decidido(const char* linha, std::size_t disponivel) {
  return disponivel > CORTE || (disponivel == CORTE && !nova_linha_fecha(linha, CORTE));
}

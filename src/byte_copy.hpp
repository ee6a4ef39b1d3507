// Bytes copied into an output buffer, for every maker of the program's
// output: the copy returns where the next bytes go.
#pragma once

#include <cstddef>
#include <cstring>

/// Copy the `tam` bytes at `texto` to `p`; returns the end of the copy.
inline char* copia_bytes(char* p, const char* texto, std::size_t tam) {
  std::memcpy(p, texto, tam);
  return p + tam;
}

/// Copy the literal `literal`, without its terminator, to `p`; returns the
/// end of the copy.
template <std::size_t N>
inline char* copia_bytes(char* p, const char (&literal)[N]) {
  return copia_bytes(p, literal, N - 1);
}

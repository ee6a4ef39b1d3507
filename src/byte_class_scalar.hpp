// The 16-byte classification in portable code, one byte at a time: every
// build has it, and the vector kernel is tested against it.
#pragma once

// Included by byte_class.hpp, after the classes it fills.

/// classifica_16 for any processor.
inline classes_16 classifica_16_escalar(const char* p) {
  classes_16 c = {0, 0, 0};
  for (unsigned k = 0; k < 16; ++k) {
    const auto b = static_cast<unsigned char>(p[k]);
    c.de_palavra |= unsigned{CLASSES.de_palavra[b]} << k;
    c.zero |= unsigned{b == 0} << k;
    c.nova_linha |= unsigned{b == '\n'} << k;
  }
  return c;
}

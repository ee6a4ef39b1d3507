// The choice of the byte classification kernel. The rule, for every kernel
// of the program: one for an instruction set that every processor of the
// build's target has (SSE2 on x86-64) is chosen when the build is
// configured; one for a set that only some of them have (AVX2, AVX-512)
// is chosen once, when the program starts, by asking the processor. The
// portable kernel is in every build, so that the others can be tested
// against it.
#pragma once

#include "byte_class_kernel.hpp"
#include "byte_class_scalar.hpp"
#if INDEXADOR_SSE2
#include "byte_class_sse2.hpp"
#endif

/// Classify the 16 bytes at `p`, which must all be readable, with the kernel
/// this build chose when it was configured: SSE2 where the processor has it
/// and the vector kernel is on, the portable one otherwise.
inline classes_bloco classifica_16(const char* p) {
#if INDEXADOR_SSE2
  return classifica_16_sse2(p);
#else
  return classifica_16_escalar(p);
#endif
}

#if INDEXADOR_AVX2
/// Whether this processor has AVX2, BMI1 and BMI2, which the 32-byte kernel
/// and the walk made with it need.
bool processador_tem_avx2();

/// Whether the program runs the AVX2 kernel: processador_tem_avx2(), asked
/// once, before main.
bool usa_kernel_avx2();
#endif

#if INDEXADOR_AVX512
/// Whether this processor has the AVX-512 sets that the walk made with
/// them needs (F, BW, DQ, VL, VBMI, VBMI2), with BMI1 and BMI2.
bool processador_tem_avx512();

/// Whether the program runs the AVX-512 walk: processador_tem_avx512(),
/// asked once, before main.
bool usa_kernel_avx512();
#endif

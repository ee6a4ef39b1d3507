// The kernel chosen when the program starts.
#include "byte_class.hpp"

// The C library asked the processor what it has as the program started;
// the compiler's own check would ask it again, some ten questions, each of
// which a virtual machine's processor answers by trapping to its host.
// The C library's header declares its functions with C's _Bool, which g++
// takes in C++ and clang does not: clang asks the processor.
#if INDEXADOR_GLIBC_X86_FEATURES && !defined(__clang__)
#define COMO_A_BIBLIOTECA_ACHOU 1
#include <sys/platform/x86.h>
#endif

#if INDEXADOR_AVX2
bool processador_tem_avx2() {
#if COMO_A_BIBLIOTECA_ACHOU
  return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2);
#else
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
         __builtin_cpu_supports("bmi2") != 0;
#endif
}

namespace {
const bool COM_AVX2 = processador_tem_avx2();
}  // namespace

bool usa_kernel_avx2() {
  return COM_AVX2;
}
#endif

#if INDEXADOR_AVX512
bool processador_tem_avx512() {
#if COMO_A_BIBLIOTECA_ACHOU
  return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) &&
         CPU_FEATURE_ACTIVE(AVX512DQ) && CPU_FEATURE_ACTIVE(AVX512VL) &&
         CPU_FEATURE_ACTIVE(AVX512_VBMI) && CPU_FEATURE_ACTIVE(AVX512_VBMI2) &&
         CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2);
#else
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
         __builtin_cpu_supports("avx512vbmi") != 0 && __builtin_cpu_supports("avx512vbmi2") != 0 &&
         __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0;
#endif
}

namespace {
const bool COM_AVX512 = processador_tem_avx512();
}  // namespace

bool usa_kernel_avx512() {
  return COM_AVX512;
}
#endif

// The kernel chosen when the program starts.
#include "byte_class.hpp"

#if INDEXADOR_AVX2
bool processador_tem_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
         __builtin_cpu_supports("bmi2") != 0;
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
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
         __builtin_cpu_supports("avx512dq") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
         __builtin_cpu_supports("avx512vbmi") != 0 && __builtin_cpu_supports("avx512vbmi2") != 0 &&
         __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0;
}

namespace {
const bool COM_AVX512 = processador_tem_avx512();
}  // namespace

bool usa_kernel_avx512() {
  return COM_AVX512;
}
#endif

// The walk of whole lines classifying 32 bytes at a time with AVX2.
// Everything made here for the walk is compiled for AVX2, BMI1 and BMI2,
// inside a namespace of its own, so that no function the rest of the
// program calls is.
#include <string.h>  // memrchr

#include <bit>
#include <cstddef>
#include <cstdint>

#include "byte_class.hpp"
#include "byte_class_avx2.hpp"
#include "compared_lookup.hpp"
#include "line_rules.hpp"
#include "line_walk.hpp"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif

namespace percurso_avx2 {

#include "line_walk_generic.hpp"

[[gnu::always_inline]] inline grupo_percorrido classifica_grupo(const char* p, std::size_t n) {
  if (n < 64) return classifica_blocos(p, n);
  const classes_bloco a = classifica_32_avx2(p);
  const classes_bloco b = classifica_32_avx2(p + 32);
  auto junta = [](unsigned baixo, unsigned alto) {
    return std::uint64_t{baixo} | std::uint64_t{alto} << 32;
  };
  return {junta(a.de_palavra, b.de_palavra), junta(a.nova_linha, b.nova_linha),
          junta(a.zero, b.zero), junta(a.retorno, b.retorno)};
}

}  // namespace percurso_avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool percorre_linhas_inteiras_avx2(leitor_linhas* l, long long* lin,
                                   const palavras_nao_vistas& nao_vistas, oferta_de_palavra oferece,
                                   void* contexto, bool muitas, bool por_forma) {
  using percurso_avx2::percorre_linhas;
  if (por_forma) return percorre_linhas<true, true>(l, lin, nao_vistas, oferece, contexto);
  return muitas ? percorre_linhas<true>(l, lin, nao_vistas, oferece, contexto)
                : percorre_linhas<false>(l, lin, nao_vistas, oferece, contexto);
}

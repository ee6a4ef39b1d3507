// The walk of whole lines with the build's 16-byte classification, and the
// choice, made once, of the walk this processor runs.
#include "line_walk.hpp"

#include <string.h>  // memrchr

#include <bit>
#include <cstddef>
#include <cstdint>

#include "byte_class.hpp"
#include "compared_lookup.hpp"
#include "line_rules.hpp"

namespace percurso_base {

#include "line_walk_generic.hpp"

[[gnu::always_inline]] inline grupo_percorrido classifica_grupo(const char* p, std::size_t n) {
  return n == 64 ? classifica_blocos(p, 64) : classifica_blocos(p, n);  // the first unrolled
}

}  // namespace percurso_base

bool percorre_linhas_inteiras_base(leitor_linhas* l, long long* lin,
                                   const palavras_nao_vistas& nao_vistas, oferta_de_palavra oferece,
                                   void* contexto, bool muitas, bool por_forma) {
  using percurso_base::percorre_linhas;
  if (por_forma) return percorre_linhas<true, true>(l, lin, nao_vistas, oferece, contexto);
  return muitas ? percorre_linhas<true>(l, lin, nao_vistas, oferece, contexto)
                : percorre_linhas<false>(l, lin, nao_vistas, oferece, contexto);
}

bool percorre_linhas_inteiras(leitor_linhas* l, long long* lin,
                              const palavras_nao_vistas& nao_vistas, oferta_de_palavra oferece,
                              void* contexto, bool muitas, bool por_forma) {
#if INDEXADOR_AVX512
  if (usa_kernel_avx512()) {
    return percorre_linhas_inteiras_avx512(l, lin, nao_vistas, oferece, contexto, muitas,
                                           por_forma);
  }
#endif
#if INDEXADOR_AVX2
  if (usa_kernel_avx2())
    return percorre_linhas_inteiras_avx2(l, lin, nao_vistas, oferece, contexto, muitas, por_forma);
#endif
  return percorre_linhas_inteiras_base(l, lin, nao_vistas, oferece, contexto, muitas, por_forma);
}

bool percorre_texto(leitor_linhas* l, long long* lin, const palavras_nao_vistas& nao_vistas,
                    oferta_de_palavra oferece, void* contexto, bool muitas, bool por_forma) {
  for (;;) {
    if (!percorre_linhas_inteiras(l, lin, nao_vistas, oferece, contexto, muitas, por_forma))
      return false;
    // What is left holds no newline: the start of a line that the next
    // read completes, unless the text has ended or the line is cut there.
    if (l->acabou || l->fim - l->inicio >= TAM_TEXTO) return true;
    recarrega_leitor(l);  // reads at least one byte, or ends the text
  }
}

// The walk of whole lines with AVX-512: a group's 64 bytes classified in
// one register and, where words are offered one at a time, the filter
// asked of eight words at once, with no branch for each word. Everything
// made here is compiled for AVX-512 (F, BW, DQ, VL, VBMI, VBMI2), BMI1 and
// BMI2, inside a namespace of its own, so that no function the rest of the
// program calls is.
#include <immintrin.h>
#include <string.h>  // memrchr

#include <bit>
#include <cstddef>
#include <cstdint>

#include "byte_class.hpp"
#include "compared_lookup.hpp"
#include "line_rules.hpp"
#include "line_walk.hpp"

#if defined(__clang__)
#pragma clang attribute push(                                                                      \
    __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2"))), \
    apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2")
#endif

namespace percurso_avx512 {

#include "line_walk_generic.hpp"

/// Where the bytes of `x` equal `c`.
[[gnu::always_inline]] inline __mmask64 iguais(__m512i x, char c) {
  return _mm512_cmpeq_epi8_mask(x, _mm512_set1_epi8(c));
}

[[gnu::always_inline]] inline grupo_percorrido classifica_grupo(const char* p, std::size_t n) {
  if (n < 64) return classifica_blocos(p, n);
  const __m512i v = _mm512_loadu_si512(p);
  // Six of the separators in pairs that differ only in bit 0, as the other
  // kernels find them: space and '!', ',' and '-', ':' and ';'.
  const __m512i par = _mm512_or_si512(v, _mm512_set1_epi8(1));
  const __mmask64 zero = iguais(v, '\0');
  const __mmask64 nova_linha = iguais(v, '\n');
  const __mmask64 fora = zero | nova_linha | iguais(v, '.') | iguais(v, '?') | iguais(par, '!') |
                         iguais(par, '-') | iguais(par, ';');
  return {~fora, nova_linha, zero, iguais(v, '\r')};
}

/// The words that begin and end in a group, in order: byte j of `inicio`
/// is where word j begins (from the group's first byte), byte j of `tam`
/// its length.
struct palavras_do_grupo {
  __m512i inicio;
  __m512i tam;
};

/// Of the words `p` of a group whose 64 bytes are `a` and whose next eight
/// are `b`, the eight from the `k`th (a multiple of 8, at most 40): bit j
/// where the filter of `nao_vistas` lets word k + j through, as
/// pode_ser_nao_vista answers it. Past the group's last word, the bits say
/// nothing.
[[gnu::always_inline]] inline unsigned filtra_oito(const palavras_do_grupo& p, __m512i a, __m512i b,
                                                   int k, const palavras_nao_vistas& nao_vistas) {
  // In each register of eight words, byte i is byte i % 8 of word i / 8.
  const __m512i byte_da_palavra = _mm512_set1_epi64(0x0706050403020100);
  const __m512i palavra_do_byte =
      _mm512_add_epi8(_mm512_set_epi64(0x0707070707070707, 0x0606060606060606, 0x0505050505050505,
                                       0x0404040404040404, 0x0303030303030303, 0x0202020202020202,
                                       0x0101010101010101, 0),
                      _mm512_set1_epi8(static_cast<char>(k)));
  const __m512i inicio = _mm512_permutexvar_epi8(palavra_do_byte, p.inicio);
  const __m512i tam = _mm512_permutexvar_epi8(palavra_do_byte, p.tam);
  // Each word's first eight bytes, zero past its end, as primeiros_bytes
  // gives them; then its key and its bit, as chave_dos_primeiros and
  // bit_do_filtro make them.
  const __m512i primeiros = _mm512_maskz_permutex2var_epi8(
      _mm512_cmplt_epu8_mask(byte_da_palavra, tam), a, _mm512_add_epi8(inicio, byte_da_palavra), b);
  const __m512i chave = _mm512_mullo_epi64(
      _mm512_xor_si512(primeiros, _mm512_and_si512(tam, _mm512_set1_epi64(0xFF))),
      _mm512_set1_epi64(static_cast<long long>(MULTIPLICADOR_HASH)));
  const __m512i bit = _mm512_srli_epi64(chave, 64 - palavras_nao_vistas::BITS_FILTRO);
  const __m512i do_filtro = _mm512_i64gather_epi64(_mm512_srli_epi64(bit, 6), nao_vistas.filtro, 8);
  return _mm512_test_epi64_mask(
      _mm512_srlv_epi64(do_filtro, _mm512_and_si512(bit, _mm512_set1_epi64(63))),
      _mm512_set1_epi64(1));
}

/// Offer, of the words `p` of the group at `g`, those of `quais` (bit j:
/// word k + j) that the filter still lets through: an offer before may have
/// taken one out, as it would have in the walk of one word at a time.
/// Rare: only where the filter let a word through.
[[gnu::always_inline]] inline void oferece_as_filtradas(
    const estado_do_percurso& e, const grupo_percorrido& c, const marcas_do_grupo& m, std::size_t g,
    const palavras_do_grupo& p, int k, unsigned quais, const palavras_nao_vistas& nao_vistas,
    oferta_de_palavra oferece, void* contexto) {
  alignas(64) unsigned char inicio[64];
  alignas(64) unsigned char tam[64];
  _mm512_store_si512(inicio, p.inicio);
  _mm512_store_si512(tam, p.tam);
  for (; quais != 0; quais &= quais - 1) {
    const auto j = static_cast<std::size_t>(k) + bit_mais_baixo(quais);
    const std::size_t i = g + inicio[j];
    if (pode_ser_nao_vista(nao_vistas, e.dados + i, tam[j]))
      oferece_no_lugar(e, c, m, g, i, tam[j], oferece, contexto);
  }
}

/// oferece_palavras for a whole group at `g`, which the lines that end at
/// `fim` hold: the word begun in an earlier group asked alone, those begun
/// here sixteen at a time. The last group of the lines, shorter, and the
/// walk by forms go one word at a time.
template <bool POR_FORMA>
[[gnu::always_inline]] inline void oferece_palavras_do_grupo(
    estado_do_percurso* e, const grupo_percorrido& c, const marcas_do_grupo& m, std::size_t g,
    std::size_t fim, const palavras_nao_vistas& nao_vistas, oferta_de_palavra oferece,
    void* contexto) {
  if (POR_FORMA || g + 64 > fim) {
    oferece_palavras<POR_FORMA>(e, c, m, g, nao_vistas, oferece, contexto);
    return;
  }
  // Starts and ends alternate: the first end closes a word begun before
  // the group, if one is open; a start left with no end is open after it.
  std::uint64_t fins = m.fins;
  if (e->ha_pendente && fins != 0) {
    const std::size_t f = g + bit_mais_baixo(fins);
    fins &= fins - 1;
    e->ha_pendente = false;
    const int tam = static_cast<int>(f - e->pendente);
    if (pode_ser_nao_vista(nao_vistas, e->dados + e->pendente, tam)) [[unlikely]]
      oferece_no_lugar(*e, c, m, g, e->pendente, tam, oferece, contexto);
  }
  const int n = std::popcount(fins);
  if (std::popcount(m.inicios) > n) {
    e->pendente = g + 63 - static_cast<std::size_t>(std::countl_zero(m.inicios));
    e->ha_pendente = true;
  }
  if (n == 0) return;
  const __m512i posicoes = _mm512_set_epi8(
      63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
      40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
      17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  palavras_do_grupo p;
  p.inicio = _mm512_maskz_compress_epi8(m.inicios, posicoes);
  p.tam = _mm512_sub_epi8(_mm512_maskz_compress_epi8(fins, posicoes), p.inicio);
  // A word's first eight bytes may reach seven past the group: within the
  // FOLGA bytes that may be read past the lines.
  const __m512i a = _mm512_loadu_si512(e->dados + g);
  const __m512i b = _mm512_maskz_loadu_epi8(0xFF, e->dados + g + 64);
  // Sixteen at a time: a group holds about ten words, and a count of eight
  // would be a branch mispredicted in one group of two.
  for (int k = 0; k < n; k += 16) {
    unsigned quais = filtra_oito(p, a, b, k, nao_vistas) | filtra_oito(p, a, b, k + 8, nao_vistas)
                                                               << 8;
    if (n - k < 16) quais &= (1U << (n - k)) - 1;
    if (quais != 0) [[unlikely]]
      oferece_as_filtradas(*e, c, m, g, p, k, quais, nao_vistas, oferece, contexto);
  }
}

}  // namespace percurso_avx512

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool percorre_linhas_inteiras_avx512(leitor_linhas* l, long long* lin,
                                     const palavras_nao_vistas& nao_vistas,
                                     oferta_de_palavra oferece, void* contexto, bool muitas,
                                     bool por_forma) {
  using percurso_avx512::percorre_linhas;
  if (por_forma) return percorre_linhas<true, true>(l, lin, nao_vistas, oferece, contexto);
  return muitas ? percorre_linhas<true>(l, lin, nao_vistas, oferece, contexto)
                : percorre_linhas<false>(l, lin, nao_vistas, oferece, contexto);
}

// The walk of whole lines with AVX-512: a group's 64 bytes classified in
// one register and, where words are offered one at a time or compared by
// forms, the filter asked of sixteen words at once, with no branch for
// each word. Everything
// made here is compiled for AVX-512 (F, BW, DQ, VL, VBMI, VBMI2), BMI1 and
// BMI2, inside a namespace of its own, so that no function the rest of the
// program calls is.
#include <immintrin.h>
#include <string.h>  // memrchr

#include <bit>
#include <cstddef>  // offsetof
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

#define PERCURSO_COM_OFERTA_PROPRIA
#include "line_walk_generic.hpp"
#undef PERCURSO_COM_OFERTA_PROPRIA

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

/// Eight words of a group: in each 64-bit lane a word's first eight bytes,
/// the next eight and its length, the bytes zero past it, as primeiros_16_de
/// gives them.
struct oito_palavras {
  __m512i x;
  __m512i y;
  __m512i tam;
};

/// Of the words `p` of a group whose 64 bytes are `a` and whose next
/// sixteen are `b`, the eight from the `k`th (a multiple of 8, at most 40);
/// with COM_Y their second eight bytes too (zero otherwise). Past the
/// group's last word, the lanes say nothing.
template <bool COM_Y>
[[gnu::always_inline]] inline oito_palavras oito_de(const palavras_do_grupo& p, __m512i a,
                                                    __m512i b, int k) {
  // In each register of eight words, byte i is byte i % 8 of word i / 8.
  const __m512i byte_da_palavra = _mm512_set1_epi64(0x0706050403020100);
  const __m512i palavra_do_byte =
      _mm512_add_epi8(_mm512_set_epi64(0x0707070707070707, 0x0606060606060606, 0x0505050505050505,
                                       0x0404040404040404, 0x0303030303030303, 0x0202020202020202,
                                       0x0101010101010101, 0),
                      _mm512_set1_epi8(static_cast<char>(k)));
  const __m512i inicio =
      _mm512_add_epi8(_mm512_permutexvar_epi8(palavra_do_byte, p.inicio), byte_da_palavra);
  const __m512i tam = _mm512_permutexvar_epi8(palavra_do_byte, p.tam);
  oito_palavras o;
  o.x = _mm512_maskz_permutex2var_epi8(_mm512_cmplt_epu8_mask(byte_da_palavra, tam), a, inicio, b);
  o.y = _mm512_setzero_si512();
  if constexpr (COM_Y) {
    const __m512i oito = _mm512_set1_epi8(8);
    o.y = _mm512_maskz_permutex2var_epi8(
        _mm512_cmplt_epu8_mask(_mm512_add_epi8(byte_da_palavra, oito), tam), a,
        _mm512_add_epi8(inicio, oito), b);
  }
  o.tam = _mm512_and_si512(tam, _mm512_set1_epi64(0xFF));
  return o;
}

/// chave_dos_primeiros of eight words, whose first bytes are `x`.
[[gnu::always_inline]] inline __m512i chaves(__m512i x, __m512i tam) {
  return _mm512_mullo_epi64(_mm512_xor_si512(x, tam),
                            _mm512_set1_epi64(static_cast<long long>(MULTIPLICADOR_HASH)));
}

/// Lane j where the filter of `nao_vistas` lets through the word whose
/// first bytes are lane j of `x`, as primeiros_podem_ser_nao_vista answers.
[[gnu::always_inline]] inline __mmask8 no_filtro(__m512i x, __m512i tam,
                                                 const palavras_nao_vistas& nao_vistas) {
  const __m512i bit = _mm512_srli_epi64(chaves(x, tam), 64 - palavras_nao_vistas::BITS_FILTRO);
  const __m512i do_filtro = _mm512_i64gather_epi64(_mm512_srli_epi64(bit, 6), nao_vistas.filtro, 8);
  return _mm512_test_epi64_mask(
      _mm512_srlv_epi64(do_filtro, _mm512_and_si512(bit, _mm512_set1_epi64(63))),
      _mm512_set1_epi64(1));
}

/// minusculas_de_8 of each lane.
[[gnu::always_inline]] inline __m512i minusculas(__m512i x) {
  const __mmask64 capitais =
      _mm512_cmplt_epu8_mask(_mm512_sub_epi8(x, _mm512_set1_epi8('A')), _mm512_set1_epi8(26));
  return _mm512_mask_add_epi8(x, capitais, x, _mm512_set1_epi8('a' - 'A'));
}

static_assert(sizeof(palavras_da_varredura::lembrada) == 24 &&
                  offsetof(palavras_da_varredura::lembrada, slot) == 16 &&
                  offsetof(palavras_da_varredura::lembrada, tam) == 18,
              "the memory of forms is read as three 64-bit words an entry");

/// Of eight words, those of `quais` past ASCII and of up to 16 bytes: lane
/// j where the memory of forms of `v` holds word j with no slot (its form
/// is no important word's), to which pode_ser_comparada would say no.
[[gnu::always_inline]] inline __mmask8 lembradas_sem_slot(const oito_palavras& o, __mmask8 quais,
                                                          const palavras_da_varredura& v) {
  const __m512i lugar = _mm512_srli_epi64(
      chaves(_mm512_xor_si512(o.x, _mm512_mullo_epi64(o.y, _mm512_set1_epi64(static_cast<long long>(
                                                               MULTIPLICADOR_HASH)))),
             o.tam),
      64 - palavras_da_varredura::BITS_LEMBRADAS);
  const __m512i palavra = _mm512_add_epi64(lugar, _mm512_slli_epi64(lugar, 1));  // 3 per entry
  const void* base = v.lembradas;
  const __m512i zero = _mm512_setzero_si512();
  const __m512i x = _mm512_mask_i64gather_epi64(zero, quais, palavra, base, 8);
  const __m512i y = _mm512_mask_i64gather_epi64(
      zero, quais, _mm512_add_epi64(palavra, _mm512_set1_epi64(1)), base, 8);
  const __m512i resto = _mm512_mask_i64gather_epi64(
      zero, quais, _mm512_add_epi64(palavra, _mm512_set1_epi64(2)), base, 8);
  const __mmask8 guardada =
      _mm512_cmpeq_epi64_mask(x, o.x) & _mm512_cmpeq_epi64_mask(y, o.y) &
      _mm512_cmpeq_epi64_mask(
          _mm512_and_si512(_mm512_srli_epi64(resto, 16), _mm512_set1_epi64(0xFF)), o.tam);
  return quais & guardada & _mm512_test_epi64_mask(resto, _mm512_set1_epi64(0x8000));
}

/// Of the words `p` of a group whose 64 bytes are `a` and whose next
/// sixteen are `b`, the eight from the `k`th: lane j where word k + j may
/// pass, as the walk one word at a time would let it through its filter
/// (pode_passar), and by forms (POR_FORMA) where pode_ser_comparada may
/// then say yes to it.
template <bool POR_FORMA>
[[gnu::always_inline]] inline unsigned filtra_oito(const palavras_do_grupo& p, __m512i a, __m512i b,
                                                   int k, const palavras_nao_vistas& nao_vistas,
                                                   const void* contexto) {
  const oito_palavras o = oito_de<POR_FORMA>(p, a, b, k);
  if constexpr (!POR_FORMA) {
    return no_filtro(o.x, o.tam, nao_vistas);
  } else {
    const __mmask8 longas = _mm512_cmpgt_epu64_mask(o.tam, _mm512_set1_epi64(16));
    const __mmask8 ascii = _mm512_testn_epi64_mask(
        _mm512_or_si512(o.x, o.y), _mm512_set1_epi64(static_cast<long long>(0x8080808080808080)));
    const __m512i forma = comparacao_escolhida().ignora_caixa ? minusculas(o.x) : o.x;
    __mmask8 passam = longas | (ascii & no_filtro(forma, o.tam, nao_vistas));
    const auto outras = static_cast<__mmask8>(~longas & ~ascii);
    if (outras != 0) {
      const __mmask8 sem_slot =
          lembradas_sem_slot(o, outras, *static_cast<const palavras_da_varredura*>(contexto));
      passam |= static_cast<__mmask8>(outras & ~sem_slot);
    }
    return passam;
  }
}

/// Whether the word of `tam` bytes at `inicio`, let through with others,
/// is offered, asked alone: one at a time, as the filter still lets it
/// through (an offer before may have taken it out); by forms, as
/// pode_ser_comparada says.
template <bool POR_FORMA>
[[gnu::always_inline]] inline bool passa_sozinha(const palavras_nao_vistas& nao_vistas,
                                                 void* contexto, const char* inicio, int tam) {
  if constexpr (POR_FORMA) {
    return pode_ser_comparada(static_cast<palavras_da_varredura*>(contexto), inicio, tam);
  } else {
    return pode_ser_nao_vista(nao_vistas, inicio, tam);
  }
}

/// Offer, of the words `p` of the group at `g`, those of `quais` (bit j:
/// word k + j) that pass alone. Rare where words go one at a time: only
/// where the filter let one through.
template <bool POR_FORMA>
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
    if (passa_sozinha<POR_FORMA>(nao_vistas, contexto, e.dados + i, tam[j]))
      oferece_no_lugar(e, c, m, g, i, tam[j], oferece, contexto);
  }
}

/// oferece_as_palavras for a whole group at `g`, which the lines that end
/// at `fim` hold, one word at a time or by forms: the word begun in an
/// earlier group asked alone, those begun here sixteen at a time. The last
/// group of the lines, shorter, and every group where every place counts,
/// go as the other kernels take them.
template <bool MUITAS, bool POR_FORMA>
[[gnu::always_inline]] inline void oferece_do_grupo(estado_do_percurso* e,
                                                    const grupo_percorrido& c,
                                                    const marcas_do_grupo& m, std::size_t g,
                                                    std::size_t fim,
                                                    const palavras_nao_vistas& nao_vistas,
                                                    oferta_de_palavra oferece, void* contexto) {
  // Where every place counts, a quarter of the words pass or more: noted
  // with no branch one at a time, they are offered sooner than asked
  // sixteen at once and then found in the mask.
  if (g + 64 > fim || (MUITAS && !POR_FORMA)) {
    oferece_as_palavras<MUITAS, POR_FORMA>(e, c, m, g, nao_vistas, oferece, contexto);
    return;
  }
  // Starts and ends alternate: the first end closes a word begun before
  // the group, if one is open; a start left with no end is open after it.
  std::uint64_t fins = m.fins;
  fecha_a_pendente(e, &fins, g, [&](std::size_t i, int tam) {
    const char* inicio = e->dados + i;
    if (pode_passar<POR_FORMA>(nao_vistas, inicio, tam) &&
        (!POR_FORMA || passa_sozinha<POR_FORMA>(nao_vistas, contexto, inicio, tam)))
      oferece_no_lugar(*e, c, m, g, i, tam, oferece, contexto);
  });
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
  // A word's first sixteen bytes may reach fifteen past the group: within
  // the FOLGA bytes that may be read past the lines.
  const __m512i a = _mm512_loadu_si512(e->dados + g);
  const __m512i b = _mm512_maskz_loadu_epi8(0xFFFF, e->dados + g + 64);
  // Sixteen at a time: a group holds about ten words, and a count of eight
  // would be a branch mispredicted in one group of two.
  for (int k = 0; k < n; k += 16) {
    unsigned quais = filtra_oito<POR_FORMA>(p, a, b, k, nao_vistas, contexto) |
                     filtra_oito<POR_FORMA>(p, a, b, k + 8, nao_vistas, contexto) << 8;
    if (n - k < 16) quais &= (1U << (n - k)) - 1;
    if (quais != 0) [[unlikely]] {
      oferece_as_filtradas<POR_FORMA>(*e, c, m, g, p, k, quais, nao_vistas, oferece, contexto);
    }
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

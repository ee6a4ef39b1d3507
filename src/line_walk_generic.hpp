// The walk of whole lines, written once and made once for each byte
// classification kernel: each file that makes one includes this inside a
// namespace of its own and defines there classifica_grupo with its
// kernel; a kernel with a way of its own to ask the filter defines
// PERCURSO_COM_OFERTA_PROPRIA before it and oferece_do_grupo after it.
// Hence no include guard and no includes: what it uses comes
// before it (<bit>, <cstddef>, <cstdint>, <string.h>, byte_class.hpp,
// line_rules.hpp, line_walk.hpp, compared_lookup.hpp).

/// What the walk knows at a 64-byte group of the buffer: bit k of each mask
/// is byte k of the group.
struct grupo_percorrido {
  std::uint64_t palavra;     ///< a word byte
  std::uint64_t nova_linha;  ///< a newline
  std::uint64_t zero;        ///< a zero byte, whose line the walk leaves to the reader
  std::uint64_t retorno;     ///< a carriage return
};

/// Classify the `n` (1 to 64) bytes at `p`, with the kernel of the file
/// that includes this one; the blocks read may reach FOLGA bytes past them,
/// and nothing there counts.
[[gnu::always_inline]] inline grupo_percorrido classifica_grupo(const char* p, std::size_t n);

/// Classify the `n` (1 to 64) bytes at `p` 16 at a time, with the build's
/// 16-byte kernel: the kernels' way for the last group of a run, whose
/// blocks then reach no more than FOLGA bytes past it.
[[gnu::always_inline]] inline grupo_percorrido classifica_blocos(const char* p, std::size_t n) {
  grupo_percorrido g = {};
  for (std::size_t k = 0; k < n; k += BLOCO_CLASSIFICADO) {
    const classes_bloco c = classifica_16(p + k);
    g.palavra |= std::uint64_t{c.de_palavra} << k;
    g.nova_linha |= std::uint64_t{c.nova_linha} << k;
    g.zero |= std::uint64_t{c.zero} << k;
    g.retorno |= std::uint64_t{c.retorno} << k;
  }
  if (n < 64) {
    const std::uint64_t dentro = (std::uint64_t{1} << n) - 1;
    g.palavra &= dentro;
    g.nova_linha &= dentro;
    g.zero &= dentro;
    g.retorno &= dentro;
  }
  return g;
}

/// Where the line after the last newline of the group at `g` starts, of
/// the newlines `bits`, which hold one.
[[gnu::always_inline]] inline std::size_t depois_da_ultima(std::size_t g, std::uint64_t bits) {
  return g + 64 - static_cast<std::size_t>(std::countl_zero(bits));
}

/// The place of the lowest bit set in `bits`, which has one.
[[gnu::always_inline]] inline unsigned bit_mais_baixo(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits));
}

/// Where the walk stands at the start of a group: the line open there and
/// a word that began in an earlier group and has not ended yet.
struct estado_do_percurso {
  const char* dados;          ///< the reader's buffer
  std::size_t linha_inicio;   ///< where the open line began
  long long linha;            ///< its number
  std::uint64_t vem_palavra;  ///< bit 0: the byte before the group is a word byte
  std::size_t pendente;       ///< the start of the word still open, if `ha_pendente`
  bool ha_pendente;
  long long linhas_cortadas;  ///< as the reader counts them
  bool em_corte;              ///< the open line is the rest of a cut one
};

/// The words of one group: bit k of `inicios` where one starts at byte k,
/// of `fins` where one ends; and where the open line is cut, if it is.
struct marcas_do_grupo {
  std::uint64_t inicios;
  std::uint64_t fins;
  std::size_t corte;  ///< where the open line reaches the cut
  bool cortou;        ///< it is cut there, inside this group
};

/// Drop from the word bytes of the group at `g` each carriage return right
/// before a newline, the next group's first byte included: the line end
/// written as CR LF. `fim` is where the lines walked end.
[[gnu::always_inline]] inline void tira_retornos_de_fim(grupo_percorrido* c, const char* dados,
                                                        std::size_t g, std::size_t fim) {
  std::uint64_t novas_linhas_seguintes = c->nova_linha >> 1;
  if (g + 64 < fim && dados[g + 64] == '\n') novas_linhas_seguintes |= std::uint64_t{1} << 63;
  c->palavra &= ~retornos_de_fim_de_linha(c->retorno, novas_linhas_seguintes);
}

/// The starts and ends of the words of the group at `g`, the open line cut
/// where it reaches the cut with no newline that ends it: its rest is the
/// next line, and a word across the cut is two.
[[gnu::always_inline]] inline marcas_do_grupo marca_palavras(const estado_do_percurso& e,
                                                             const grupo_percorrido& c,
                                                             std::size_t g, std::size_t fim) {
  const std::uint64_t depois_de_palavra = (c.palavra << 1) | e.vem_palavra;
  marcas_do_grupo m = {c.palavra & ~depois_de_palavra, ~c.palavra & depois_de_palavra,
                       e.linha_inicio + CORTE, false};
  if (m.corte < g + 64) [[unlikely]] {
    const std::size_t primeira =
        c.nova_linha != 0 ? g + bit_mais_baixo(c.nova_linha) : fim;  // none here: past the cut
    m.cortou = !nova_linha_fecha(e.dados + e.linha_inicio, primeira - e.linha_inicio);
    if (m.cortou) {
      const std::uint64_t bit = std::uint64_t{1} << (m.corte - g);
      m.inicios |= c.palavra & bit;
      m.fins |= depois_de_palavra & bit;
    }
  }
  return m;
}

/// Offer the word at `inicio` of `tam` bytes, read in the group at `g`, at
/// its line and column: those of the line open at the group's start, or of
/// one that starts in the group before the word. Rare: only a word that
/// the filter lets through comes here.
[[gnu::always_inline]] inline void oferece_no_lugar(const estado_do_percurso& e,
                                                    const grupo_percorrido& c,
                                                    const marcas_do_grupo& m, std::size_t g,
                                                    std::size_t inicio, int tam,
                                                    oferta_de_palavra oferece, void* contexto) {
  long long n = e.linha;
  std::size_t comeco = e.linha_inicio;
  if (inicio >= g) {
    const std::uint64_t antes = c.nova_linha & ((std::uint64_t{1} << (inicio - g)) - 1);
    if (m.cortou && m.corte <= inicio) ++n, comeco = m.corte;
    if (antes != 0) {
      n += conta_bits(antes);
      comeco = depois_da_ultima(g, antes);
    }
  }
  oferece(contexto, e.dados + inicio, tam, n, static_cast<int>(inicio - comeco));
}

/// Where `e` keeps a word begun in an earlier group and the group at `g`
/// has an end among `*fins`, the first of them ends that word: hand it to
/// `nota(inicio, tam)`, and take that end out of `*fins`.
template <typename NOTA>
[[gnu::always_inline]] inline void fecha_a_pendente(estado_do_percurso* e, std::uint64_t* fins,
                                                    std::size_t g, NOTA nota) {
  if (!e->ha_pendente || *fins == 0) return;
  const std::size_t f = g + bit_mais_baixo(*fins);
  *fins &= *fins - 1;
  e->ha_pendente = false;
  nota(e->pendente, static_cast<int>(f - e->pendente));
}

/// Hand each word that ends in the group at `g` to `nota(inicio, tam)`,
/// from the starts and ends of `m`. Starts and ends alternate: a word that
/// began in an earlier group ends at this group's first end, and the last
/// start may have its end in a later group, which `e` then keeps.
template <typename NOTA>
[[gnu::always_inline]] inline void pareia_palavras(estado_do_percurso* e, marcas_do_grupo m,
                                                   std::size_t g, NOTA nota) {
  fecha_a_pendente(e, &m.fins, g, nota);
  while (m.inicios != 0) {
    const std::size_t i = g + bit_mais_baixo(m.inicios);
    m.inicios &= m.inicios - 1;
    if (m.fins == 0) {
      e->pendente = i;
      e->ha_pendente = true;
      return;
    }
    const std::size_t f = g + bit_mais_baixo(m.fins);
    m.fins &= m.fins - 1;
    nota(i, static_cast<int>(f - i));
  }
}

/// Whether the word of `tam` bytes at `p` may be one of `nao_vistas`: by
/// its bytes; with POR_FORMA by its compared form where that is known at
/// once (an ASCII word of up to 16 bytes, made small with -I, as
/// oferece_comparada asks the filter of it), and always otherwise, for the
/// walk's caller to look it up by its form.
template <bool POR_FORMA>
[[gnu::always_inline]] inline bool pode_passar(const palavras_nao_vistas& nao_vistas, const char* p,
                                               int tam) {
  if constexpr (POR_FORMA) {
    if (tam > 16) return true;
    const primeiros_16 b = primeiros_16_de(p, tam);
    return !eh_ascii(b) || ascii_pode_ser_nao_vista(nao_vistas, b.x, tam);
  } else {
    return pode_ser_nao_vista(nao_vistas, p, tam);
  }
}

/// The words of a group that the filter let through, noted with no branch:
/// a group holds at most 32 starts, one more at a cut, and a word begun in
/// an earlier group.
struct candidatos_do_grupo {
  std::size_t inicio[40];
  int tam[40];
};

/// oferece_palavras where many words pass the filter (every place of the
/// important words counts): those it lets through are noted with no branch
/// and offered after the group, since a branch on each would be
/// mispredicted as often as a quarter of the words pass.
template <bool POR_FORMA>
[[gnu::always_inline]] inline void oferece_muitas_palavras(
    estado_do_percurso* e, const grupo_percorrido& c, const marcas_do_grupo& m, std::size_t g,
    const palavras_nao_vistas& nao_vistas, oferta_de_palavra oferece, void* contexto) {
  candidatos_do_grupo cand;
  int n = 0;
  pareia_palavras(e, m, g, [&](std::size_t inicio, int tam) {
    cand.inicio[n] = inicio;
    cand.tam[n] = tam;
    n += pode_passar<POR_FORMA>(nao_vistas, e->dados + inicio, tam) ? 1 : 0;
  });
  for (int k = 0; k < n; ++k) {
    // By forms, a word whose form comes to nothing (as the scan's memory
    // knows, or its form tells now) is not placed in its line, nor offered.
    if constexpr (POR_FORMA) {
      if (!pode_ser_comparada(static_cast<palavras_da_varredura*>(contexto),
                              e->dados + cand.inicio[k], cand.tam[k]))
        continue;
    }
    oferece_no_lugar(*e, c, m, g, cand.inicio[k], cand.tam[k], oferece, contexto);
  }
}

/// Offer, of the words that end in the group at `g`, those the filter lets
/// through, one at a time.
template <bool POR_FORMA>
[[gnu::always_inline]] inline void oferece_palavras(estado_do_percurso* e,
                                                    const grupo_percorrido& c,
                                                    const marcas_do_grupo& m, std::size_t g,
                                                    const palavras_nao_vistas& nao_vistas,
                                                    oferta_de_palavra oferece, void* contexto) {
  pareia_palavras(e, m, g, [&](std::size_t inicio, int tam) {
    if (pode_passar<POR_FORMA>(nao_vistas, e->dados + inicio, tam)) [[unlikely]]
      oferece_no_lugar(*e, c, m, g, inicio, tam, oferece, contexto);
  });
}

/// The words of the group at `g` offered one at a time, or with MUITAS
/// noted and offered after it.
template <bool MUITAS, bool POR_FORMA>
[[gnu::always_inline]] inline void oferece_as_palavras(estado_do_percurso* e,
                                                       const grupo_percorrido& c,
                                                       const marcas_do_grupo& m, std::size_t g,
                                                       const palavras_nao_vistas& nao_vistas,
                                                       oferta_de_palavra oferece, void* contexto) {
  if constexpr (MUITAS) {
    oferece_muitas_palavras<POR_FORMA>(e, c, m, g, nao_vistas, oferece, contexto);
  } else {
    oferece_palavras<POR_FORMA>(e, c, m, g, nao_vistas, oferece, contexto);
  }
}

#ifdef PERCURSO_COM_OFERTA_PROPRIA
/// oferece_as_palavras, as the file that includes this one makes it, for
/// the group at `g` of the lines that end at `fim`.
template <bool MUITAS, bool POR_FORMA>
[[gnu::always_inline]] inline void oferece_do_grupo(estado_do_percurso* e,
                                                    const grupo_percorrido& c,
                                                    const marcas_do_grupo& m, std::size_t g,
                                                    std::size_t fim,
                                                    const palavras_nao_vistas& nao_vistas,
                                                    oferta_de_palavra oferece, void* contexto);
#else
/// oferece_as_palavras, for the group at `g` of the lines that end at `fim`.
template <bool MUITAS, bool POR_FORMA>
[[gnu::always_inline]] inline void oferece_do_grupo(estado_do_percurso* e,
                                                    const grupo_percorrido& c,
                                                    const marcas_do_grupo& m, std::size_t g,
                                                    std::size_t /*fim*/,
                                                    const palavras_nao_vistas& nao_vistas,
                                                    oferta_de_palavra oferece, void* contexto) {
  oferece_as_palavras<MUITAS, POR_FORMA>(e, c, m, g, nao_vistas, oferece, contexto);
}
#endif

/// Move the open line past the group at `g`: past its cut, and past its
/// last newline.
[[gnu::always_inline]] inline void passa_o_grupo(estado_do_percurso* e, const grupo_percorrido& c,
                                                 const marcas_do_grupo& m, std::size_t g) {
  if (m.cortou) [[unlikely]] {
    ++e->linha;
    e->linha_inicio = m.corte;
    e->linhas_cortadas += e->em_corte ? 0 : 1;
    e->em_corte = true;
  }
  if (c.nova_linha != 0) {
    e->linha += conta_bits(c.nova_linha);
    e->linha_inicio = depois_da_ultima(g, c.nova_linha);
    e->em_corte = false;  // a cut line's rest ends at the first newline
  }
  e->vem_palavra = c.palavra >> 63;
}

/// percorre_linhas_inteiras with this kernel; MUITAS where many words pass
/// the filter, POR_FORMA where it is of compared forms.
template <bool MUITAS, bool POR_FORMA = false>
bool percorre_linhas(leitor_linhas* l, long long* lin, const palavras_nao_vistas& nao_vistas,
                     oferta_de_palavra oferece, void* contexto) {
  const char* const dados = l->dados;
  const void* ultima = memrchr(dados + l->inicio, '\n', l->fim - l->inicio);
  if (ultima == nullptr) return true;  // no whole line
  const auto fim = static_cast<std::size_t>(static_cast<const char*>(ultima) - dados) + 1;
  estado_do_percurso e = {dados, l->inicio, *lin, 0, 0, false, l->linhas_cortadas, l->em_corte};
  for (std::size_t g = l->inicio; g < fim; g += 64) {
    grupo_percorrido c = classifica_grupo(dados + g, fim - g < 64 ? fim - g : 64);
    if (c.zero != 0) [[unlikely]] {
      l->inicio = e.linha_inicio;
      *lin = e.linha;
      l->linhas_cortadas = e.linhas_cortadas;
      l->em_corte = e.em_corte;
      return false;
    }
    if (c.retorno != 0) [[unlikely]]
      tira_retornos_de_fim(&c, dados, g, fim);
    const marcas_do_grupo m = marca_palavras(e, c, g, fim);
    oferece_do_grupo<MUITAS, POR_FORMA>(&e, c, m, g, fim, nao_vistas, oferece, contexto);
    passa_o_grupo(&e, c, m, g);
  }
  l->inicio = fim;
  *lin = e.linha;
  l->linhas_cortadas = e.linhas_cortadas;
  l->em_corte = e.em_corte;
  return true;
}

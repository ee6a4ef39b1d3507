// The walk of whole lines, written once and made once for each byte
// classification kernel: each file that makes one includes this inside a
// namespace of its own and defines classifica_grupo there with its
// kernel. Hence no include guard and no includes: what it uses comes
// before it (<bit>, <cstddef>, <cstdint>, <string.h>, byte_class.hpp,
// line_walk.hpp).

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
    const classes_16 c = classifica_16(p + k);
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
[[gnu::always_inline]] inline unsigned posicao(std::uint64_t bits) {
  return static_cast<unsigned>(std::countr_zero(bits));
}

/// percorre_linhas_inteiras with this kernel.
bool percorre(leitor_linhas* l, long long* lin, const palavras_nao_vistas& nao_vistas,
              oferta_de_palavra oferece, void* contexto) {
  const char* const dados = l->dados;
  const void* ultima = memrchr(dados + l->inicio, '\n', l->fim - l->inicio);
  if (ultima == nullptr) return true;  // no whole line
  const auto fim = static_cast<std::size_t>(static_cast<const char*>(ultima) - dados) + 1;

  // The line open where the group starts: where it began, and its number.
  std::size_t linha_inicio = l->inicio;
  long long linha = *lin;
  std::uint64_t vem_palavra = 0;  // bit 0: the byte before the group is a word byte
  std::size_t pendente = 0;       // the start of a word that began in an earlier group
  bool ha_pendente = false;

  // Offer the word at `inicio` of `tam` bytes, read in the group at `g`, at
  // its line and column: those of the line open at the group's start, or of
  // one that starts in the group before the word. Rare: only a word that
  // the filter lets through comes here.
  auto oferece_no_lugar = [&](std::size_t g, const grupo_percorrido& c, std::size_t corte,
                              bool cortou, std::size_t inicio, int tam) {
    long long n = linha;
    std::size_t comeco = linha_inicio;
    if (inicio >= g) {
      const std::uint64_t antes = c.nova_linha & ((std::uint64_t{1} << (inicio - g)) - 1);
      if (cortou && corte <= inicio) ++n, comeco = corte;
      if (antes != 0) {
        n += conta_bits(antes);
        comeco = depois_da_ultima(g, antes);
      }
    }
    oferece(contexto, dados + inicio, tam, n, static_cast<int>(inicio - comeco));
  };

  for (std::size_t g = l->inicio; g < fim; g += 64) {
    const std::size_t n = fim - g < 64 ? fim - g : 64;
    grupo_percorrido c = classifica_grupo(dados + g, n);
    if (c.zero != 0) [[unlikely]] {
      l->inicio = linha_inicio;
      *lin = linha;
      return false;
    }
    if (c.retorno != 0) [[unlikely]] {
      // A carriage return right before a newline is no part of its line.
      std::uint64_t antes_de_nova_linha = c.nova_linha >> 1;
      if (g + 64 < fim && dados[g + 64] == '\n') antes_de_nova_linha |= std::uint64_t{1} << 63;
      c.palavra &= ~(c.retorno & antes_de_nova_linha);
    }
    const std::uint64_t depois_de_palavra = (c.palavra << 1) | vem_palavra;
    std::uint64_t inicios = c.palavra & ~depois_de_palavra;
    std::uint64_t fins = ~c.palavra & depois_de_palavra;

    // A line that reaches 255 bytes with no newline among them is cut there:
    // its rest is the next line, and a word across the cut is two. A newline
    // right at the cut after a carriage return ends the line instead.
    const std::size_t corte = linha_inicio + (TAM_TEXTO - 1);
    bool cortou = false;
    if (corte < g + 64) [[unlikely]] {
      const std::size_t primeira =
          c.nova_linha != 0 ? g + static_cast<std::size_t>(std::countr_zero(c.nova_linha)) : fim;
      cortou = primeira > corte || (primeira == corte && dados[corte - 1] != '\r');
      if (cortou) {
        const std::uint64_t bit = std::uint64_t{1} << (corte - g);
        inicios |= c.palavra & bit;
        fins |= depois_de_palavra & bit;
      }
    }

    // Starts and ends alternate. A word that began in an earlier group ends
    // at this group's first end; the last start may have its end in a
    // later group.
    if (ha_pendente && fins != 0) {
      const std::size_t f = g + posicao(fins);
      fins &= fins - 1;
      ha_pendente = false;
      const auto tam = static_cast<int>(f - pendente);
      if (pode_ser_nao_vista(nao_vistas, dados + pendente, tam))
        oferece_no_lugar(g, c, corte, cortou, pendente, tam);
    }
    while (inicios != 0) {
      const std::size_t i = g + posicao(inicios);
      inicios &= inicios - 1;
      if (fins == 0) {
        pendente = i;
        ha_pendente = true;
        break;
      }
      const std::size_t f = g + posicao(fins);
      fins &= fins - 1;
      const auto tam = static_cast<int>(f - i);
      if (pode_ser_nao_vista(nao_vistas, dados + i, tam)) [[unlikely]]
        oferece_no_lugar(g, c, corte, cortou, i, tam);
    }

    if (cortou) ++linha, linha_inicio = corte;
    if (c.nova_linha != 0) {
      linha += conta_bits(c.nova_linha);
      linha_inicio = depois_da_ultima(g, c.nova_linha);
    }
    vem_palavra = c.palavra >> 63;
  }
  l->inicio = fim;
  *lin = linha;
  return true;
}

// The text scan's line reader: its refills, and the trimming of a line's
// word bits where its text ends short of its newline.
#include "line_scan.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Keep the bits below `n` of the line's 256, clear the others.
void corta_bits(std::uint64_t* bits, std::size_t n) {
  for (std::size_t g = 0; g < mapa_linha::NUM_GRUPOS; ++g) {
    const std::size_t base = 64 * g;
    if (n <= base) {
      bits[g] = 0;
    } else if (n < base + 64) {
      bits[g] &= (std::uint64_t{1} << (n - base)) - 1;
    }
  }
}

// One read of at most `tam` bytes into `destino`: at the descriptor's
// offset, or at the reader's place in the file.
ssize_t le_pedaco(leitor_linhas* l, char* destino, std::size_t tam) {
  if (l->posicao < 0) return read(l->fd, destino, tam);
  return pread(l->fd, destino, tam, l->posicao);
}

// Read until TAM_TEXTO bytes are there unread, or the text has ended.
void le_uma_linha_ao_menos(leitor_linhas* l) {
  while (l->fim - l->inicio < TAM_TEXTO && !l->acabou) {
    std::size_t cabe = TAM_LEITURA - l->fim;
    if (l->restam >= 0 && static_cast<unsigned long long>(l->restam) < cabe)
      cabe = static_cast<std::size_t>(l->restam);
    const ssize_t lidos = cabe == 0 ? 0 : le_pedaco(l, l->dados + l->fim, cabe);
    if (lidos > 0) {
      l->fim += static_cast<std::size_t>(lidos);
      if (l->posicao >= 0) l->posicao += lidos;
      if (l->restam >= 0) l->restam -= lidos;
    } else if (lidos == 0) {
      l->acabou = true;
    } else if (errno != EINTR) {
      l->acabou = true;
      l->erro = errno;
    }
  }
}

}  // namespace

void inicia_leitor(leitor_linhas* l, int fd) {
  l->fd = fd;
  l->posicao = -1;
  l->restam = -1;
  l->inicio = l->fim = 0;
  l->acabou = false;
  l->erro = 0;
  l->no_inicio = true;
  l->linhas_cortadas = 0;
  l->em_corte = false;
  std::memset(l->dados, 0, FOLGA);
}

void inicia_leitor_em(leitor_linhas* l, int fd, long long posicao, bool comeco_do_texto) {
  inicia_leitor(l, fd);
  l->posicao = posicao;
  l->no_inicio = comeco_do_texto;
}

void limita_leitor(leitor_linhas* l, long long tam) {
  l->restam = tam;
}

long long depois_da_proxima_linha(int fd, long long posicao, long long alcance) {
  static char busca[TAM_LEITURA];  // the search's own: no reader's bytes are touched
  // A line is seldom long: a few lines' bytes first, then more each time,
  // so that a search neither copies nor touches much more than it needs.
  std::size_t bloco = 4096;
  while (alcance > 0) {
    const auto quer = static_cast<std::size_t>(std::min(alcance, static_cast<long long>(bloco)));
    bloco = std::min(2 * bloco, TAM_LEITURA);
    const ssize_t lidos = pread(fd, busca, quer, posicao);
    if (lidos < 0 && errno == EINTR) continue;
    if (lidos <= 0) return -1;
    const auto tam = static_cast<std::size_t>(lidos);
    if (const void* nl = std::memchr(busca, '\n', tam)) {
      return posicao + (static_cast<const char*>(nl) - busca) + 1;
    }
    posicao += lidos;
    alcance -= lidos;
  }
  return -1;
}

namespace {

// The newlines of the blocks that cover the `n` (1 to 64) bytes at `p`,
// bit k for byte k, bits past `n` included.
[[gnu::always_inline]] inline std::uint64_t novas_linhas_dos_blocos(const char* p, std::size_t n) {
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < n; k += BLOCO_CLASSIFICADO)
    bits |= std::uint64_t{classifica_16(p + k).nova_linha} << k;
  return bits;
}

// The newlines among the `n` (1 to 64) bytes at `p`, bit k for byte k; the
// blocks read reach no more than FOLGA bytes past them.
std::uint64_t novas_linhas_em(const char* p, std::size_t n) {
  // A whole group with a count the compiler knows, so that it unrolls the loop.
  if (n == 64) return novas_linhas_dos_blocos(p, 64);
  return novas_linhas_dos_blocos(p, n) & ((std::uint64_t{1} << n) - 1);
}

// Pass over, of at most `n` lines at the front of `l`'s unread bytes, those
// whose newline the buffer holds before the cut: such a line ends at its
// newline whatever follows it, and the reader passes over it so. Stops at
// the first line that is not one (cut, or not read to its end yet).
// Returns how many were passed over. A group's newlines are taken at once
// where all of them are to be passed over: only its first can end a line
// that reaches the cut, the others being less than 64 bytes apart.
long long pula_linhas_inteiras(leitor_linhas* l, long long n) {
  std::size_t inicio = l->inicio;
  long long feitas = 0;
  for (std::size_t g = inicio; feitas < n && g < l->fim; g += 64) {
    std::uint64_t novas = novas_linhas_em(l->dados + g, std::min<std::size_t>(64, l->fim - g));
    if (novas == 0) {
      // The open line reaches the cut: pula_linha's to take, before the
      // rest of a long line is looked at here, again for each of its pieces.
      if (g + 64 - inicio >= CORTE) break;
      continue;
    }
    if (g + static_cast<std::size_t>(std::countr_zero(novas)) - inicio >= CORTE) break;
    const int no_grupo = conta_bits(novas);
    if (feitas + no_grupo <= n) {
      feitas += no_grupo;
      inicio = g + 64 - static_cast<std::size_t>(std::countl_zero(novas));
      continue;
    }
    for (; feitas < n; ++feitas) {  // the last of them within the group
      inicio = g + static_cast<std::size_t>(std::countr_zero(novas)) + 1;
      novas &= novas - 1;
    }
  }
  l->inicio = inicio;
  if (feitas > 0) l->em_corte = false;
  return feitas;
}

}  // namespace

long long pula_linhas(leitor_linhas* l, long long n) {
  long long feitas = 0;
  while (feitas < n) {
    feitas += pula_linhas_inteiras(l, n - feitas);
    if (feitas == n || !pula_linha(l)) break;
    ++feitas;
  }
  return feitas;
}

void recarrega_leitor(leitor_linhas* l) {
  const std::size_t resto = l->fim - l->inicio;
  std::memmove(l->dados, l->dados + l->inicio, resto);
  l->inicio = 0;
  l->fim = resto;
  le_uma_linha_ao_menos(l);
  if (l->no_inicio) {
    l->no_inicio = false;
    if (comeca_com_marca(l->dados, l->fim)) {
      l->inicio = TAM_MARCA;
      le_uma_linha_ao_menos(l);
    }
  }
  std::memset(l->dados + l->fim, 0, FOLGA);
}

std::size_t apara_texto(const char* linha, std::size_t fim, std::size_t armazenados,
                        std::uint64_t* palavra) {
  const void* zero = std::memchr(linha, '\0', fim);
  if (zero == nullptr) {
    corta_bits(palavra, fim);
    return armazenados;
  }
  const auto tam = static_cast<std::size_t>(static_cast<const char*>(zero) - linha);
  corta_bits(palavra, tam);
  return tam;
}

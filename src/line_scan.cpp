// The text scan's line reader: its refills, and the trimming of a line's
// word bits where its text ends short of its newline.
#include "line_scan.hpp"

#include <unistd.h>

#include <cerrno>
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
  while (alcance > 0) {
    const auto quer = static_cast<std::size_t>(std::min<long long>(alcance, TAM_LEITURA));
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

// The text scan's line reader: its buffer, its refills, and the one pass
// that moves a line out of the buffer and maps its words.
#include "line_scan.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "byte_class.hpp"

namespace {

constexpr std::size_t BLOCO = 16;  // bytes classified at once
static_assert(BLOCO <= FOLGA, "a block read from the last byte stays within the padding");
static_assert(TAM_TEXTO % 64 == 0 && 64 % BLOCO == 0, "blocks lie within the map's groups");

// Move what is left to the front and read until a whole line of TAM_TEXTO
// bytes is there or the text ends. A short read (a pipe, a terminal) is
// followed by another.
void recarrega(leitor_linhas* l) {
  const std::size_t resto = l->fim - l->inicio;
  std::memmove(l->dados, l->dados + l->inicio, resto);
  l->inicio = 0;
  l->fim = resto;
  while (l->fim < TAM_TEXTO && !l->acabou) {
    const ssize_t lidos = read(l->fd, l->dados + l->fim, TAM_LEITURA - l->fim);
    if (lidos > 0) {
      l->fim += static_cast<std::size_t>(lidos);
    } else if (lidos == 0 || errno != EINTR) {
      l->acabou = true;  // the end, or a read error, which counts as one
    }
  }
  std::memset(l->dados + l->fim, 0, FOLGA);
}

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

// Make `mapa` from the word bytes of a text of `tam` bytes.
void monta_mapa(const std::uint64_t* palavra, std::size_t tam, mapa_linha* mapa) {
  // A word starts where a word byte follows a separator, and ends where a
  // separator (or the end) follows a word byte; the groups carry into each other.
  std::uint64_t anterior = 0;  // bit 0: the byte before this group was a word byte
  int ultimo = 0;
  for (int g = 0; g < mapa_linha::NUM_GRUPOS; ++g) {
    const std::uint64_t deslocado = (palavra[g] << 1) | anterior;
    mapa->inicios[g] = palavra[g] & ~deslocado;
    mapa->fins[g] = ~palavra[g] & deslocado;
    anterior = palavra[g] >> 63;
    ultimo = mapa->inicios[g] != 0 ? g : ultimo;
  }
  mapa->tam = static_cast<int>(tam);
  mapa->ultimo_grupo = ultimo;
  mapa->base_inicio = mapa->base_fim = 0;
  mapa->resto_inicio = mapa->inicios[0];
  mapa->resto_fim = mapa->fins[0];
}

}  // namespace

void inicia_leitor(leitor_linhas* l, int fd) {
  l->fd = fd;
  l->inicio = l->fim = 0;
  l->acabou = false;
  std::memset(l->dados, 0, FOLGA);
}

int le_linha_mapeada(leitor_linhas* l, char* linha, mapa_linha* mapa) {
  if (l->fim - l->inicio < TAM_TEXTO && !l->acabou) recarrega(l);
  const std::size_t disponivel = l->fim - l->inicio;
  if (disponivel == 0) {
    linha[0] = '\0';
    return 0;
  }
  const char* origem = l->dados + l->inicio;
  const std::size_t limite =
      std::min<std::size_t>(disponivel, TAM_TEXTO - 1);  // bytes a line holds

  // One pass, a block at a time: move the bytes to `linha`, and note which
  // are word bytes and whether a zero byte comes before the newline. The
  // blocks may reach past the text, into the padding; nothing there counts.
  std::uint64_t palavra[mapa_linha::NUM_GRUPOS] = {};  // bit i: byte i is a word byte
  unsigned zeros = 0;
  std::size_t fim = limite;  // where the line's bytes end, its newline not counted
  for (std::size_t k = 0; k < limite; k += BLOCO) {
    std::memcpy(linha + k, origem + k, BLOCO);
    const classes_16 c = classifica_16(origem + k);
    if (c.nova_linha != 0) {
      const unsigned antes = (c.nova_linha & (0U - c.nova_linha)) - 1;  // below the first newline
      palavra[k / 64] |= std::uint64_t{c.de_palavra & antes} << (k % 64);
      zeros |= c.zero & antes;
      fim = std::min(limite, k + static_cast<std::size_t>(std::countr_zero(c.nova_linha)));
      break;
    }
    palavra[k / 64] |= std::uint64_t{c.de_palavra} << (k % 64);
    zeros |= c.zero;
  }

  bool nova_linha = fim < limite;  // a newline past the bytes a line holds is the next line's
  std::size_t consumidos = fim + (nova_linha ? 1 : 0);
  const bool aparar = !nova_linha || zeros != 0;  // bits past the text may be set
  if (!nova_linha && disponivel > limite && origem[limite - 1] == '\r' && origem[limite] == '\n') {
    nova_linha = true;  // cut right after a carriage return, and the newline comes next
    consumidos = limite + 1;
  }
  if (nova_linha && fim > 0 && origem[fim - 1] == '\r') {
    --fim;  // a line end written as CR LF
    palavra[fim / 64] &= ~(std::uint64_t{1} << (fim % 64));
  }
  std::size_t armazenados = fim;
  if (nova_linha) linha[armazenados++] = '\n';
  linha[armazenados] = '\0';
  l->inicio += consumidos;

  std::size_t tam_texto = armazenados;
  if (aparar) [[unlikely]] {
    // The text ends at its first zero byte, if the line holds one.
    const void* zero = std::memchr(linha, '\0', fim);
    const std::size_t fim_palavras =
        zero == nullptr ? fim : static_cast<std::size_t>(static_cast<const char*>(zero) - linha);
    corta_bits(palavra, fim_palavras);
    if (zero != nullptr) tam_texto = fim_palavras;
  }
  monta_mapa(palavra, tam_texto, mapa);
  return static_cast<int>(armazenados);
}

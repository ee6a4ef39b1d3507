#include "text_input.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__) && !defined(INDEXADOR_PORTAVEL)
#include <emmintrin.h>
#endif

namespace {

// The nine separators; every other byte value is a word character.
constexpr char SEPARADORES[] = {' ', '.', ',', ';', ':', '?', '!', '-', '\n'};

// Byte classes, one lookup per byte in the scanner's loops:
// `valido` is 0 for the nine separators and 1 for every other value, the
// terminator included (it is not a separator); `em_palavra` is 1 only for the
// bytes a word is made of, so it is 0 for separators and the terminator alike.
struct classe_bytes {
  unsigned char valido[256];
  unsigned char em_palavra[256];
  constexpr classe_bytes() : valido{}, em_palavra{} {
    for (unsigned char& v : valido) v = 1;
    for (char s : SEPARADORES) valido[static_cast<unsigned char>(s)] = 0;
    for (int b = 0; b < 256; ++b) em_palavra[b] = b == 0 ? 0 : valido[b];
  }
};
constexpr classe_bytes classe;

// The byte at `linha[i]`, taken as unsigned so that 0x80 and up index the
// class table like any other value.
unsigned char byte_em(const char* linha, int i) {
  return static_cast<unsigned char>(linha[i]);
}

// The next word of `linha` at or after `*pos`, left in place: sets `*col` to
// its start and `*pos` past it, and returns its length (0 when none is left).
int acha_palavra(const char* linha, int* col, int* pos) {
  int p = *pos;
  while (classe.valido[byte_em(linha, p)] == 0) ++p;  // stops at the terminator too
  const int inicio = p;
  while (p - inicio < TAM_MAX_PALAVRA && classe.em_palavra[byte_em(linha, p)] != 0) ++p;
  *col = inicio;
  *pos = p;
  return p - inicio;
}

// Finish a line of `i` bytes read into `linha`, which holds at most `limite`
// of them, `fim_de_linha` when its newline was met (and not stored): a
// carriage return right before that newline is dropped; a line cut right
// after a carriage return ends there if a newline follows. Stores the
// newline and the terminator, and returns the bytes stored.
int termina_linha(std::FILE* f, char* linha, std::size_t i, std::size_t limite, bool fim_de_linha) {
  if (fim_de_linha && i > 0 && linha[i - 1] == '\r') {
    --i;  // a line end written as carriage return and newline
  } else if (!fim_de_linha && i == limite && i > 0 && linha[i - 1] == '\r') {
    const int seguinte = getc_unlocked(f);
    if (seguinte == '\n') {
      --i;
      fim_de_linha = true;
    } else if (seguinte != EOF) {
      std::ungetc(seguinte, f);
    }
  }
  if (fim_de_linha) linha[i++] = '\n';
  linha[i] = '\0';
  return static_cast<int>(i);
}

}  // namespace

#if defined(__GLIBC__) && !defined(INDEXADOR_PORTAVEL)

namespace {

// The part of the stream's buffer not yet read: glibc keeps it between these
// two pointers, as its own inline getc_unlocked shows.
std::size_t disponivel(const std::FILE* f) {
  return static_cast<std::size_t>(f->_IO_read_end - f->_IO_read_ptr);
}

}  // namespace

// The bytes are taken from the stream's buffer a run at a time: memchr finds
// the newline and memcpy moves the line, with no call per byte.
int le_linha(std::FILE* f, char* linha, int n) {
  if (n < 1) return 0;
  const auto limite = static_cast<std::size_t>(n - 1);
  std::size_t i = 0;
  bool fim_de_linha = false;
  while (i < limite) {
    if (disponivel(f) == 0) {
      const int c = getc_unlocked(f);  // refills the buffer, or meets the end
      if (c == EOF) break;             // a read error counts as the end too
      if (c == '\n') {
        fim_de_linha = true;
        break;
      }
      linha[i++] = static_cast<char>(c);
      continue;
    }
    const char* inicio = f->_IO_read_ptr;
    const std::size_t quer = std::min(disponivel(f), limite - i);
    const void* nl = std::memchr(inicio, '\n', quer);
    const std::size_t k =
        nl == nullptr ? quer : static_cast<std::size_t>(static_cast<const char*>(nl) - inicio);
    std::memcpy(linha + i, inicio, k);
    i += k;
    f->_IO_read_ptr += k;
    if (nl != nullptr) {
      ++f->_IO_read_ptr;
      fim_de_linha = true;
      break;
    }
  }
  return termina_linha(f, linha, i, limite, fim_de_linha);
}

#else

// fgets stops after a newline or after n - 1 bytes, as a line must, and
// copies a whole line at once. A zero byte in the line makes strlen stop
// short of its end, so the buffer is first filled with a nonzero byte: the
// last zero in it is then the terminator that fgets wrote.
int le_linha(std::FILE* f, char* linha, int n) {
  if (n < 1) return 0;
  const auto limite = static_cast<std::size_t>(n - 1);
  std::memset(linha, '\n', limite + 1);
  if (std::fgets(linha, n, f) == nullptr) {
    linha[0] = '\0';  // end of input, or a read error, which counts as one
    return 0;
  }
  std::size_t i = std::strlen(linha);
  if (i < limite && (i == 0 || linha[i - 1] != '\n')) {
    // Neither full nor ended by a newline: the last line of the text, or a
    // line holding a zero byte. Only the last zero is sure to end it.
    const char* fim = linha + limite;
    while (*fim != '\0') --fim;
    i = static_cast<std::size_t>(fim - linha);
  }
  const bool fim_de_linha = i > 0 && linha[i - 1] == '\n';
  return termina_linha(f, linha, fim_de_linha ? i - 1 : i, limite, fim_de_linha);
}

#endif

int eh_caracter_valido(char c) {
  return classe.valido[static_cast<unsigned char>(c)];
}

int get_palavra(const char* linha, char* palavra, int* col, int* pos) {
  const int tam = acha_palavra(linha, col, pos);
  if (tam > 0) {
    std::memcpy(palavra, linha + *col, static_cast<std::size_t>(tam));
    palavra[tam] = '\0';
  }
  return tam;
}

namespace {

// Of 16 bytes: bit k set when byte k is a word character, and when it is zero.
struct marcas_16 {
  unsigned palavra;
  unsigned zero;
};

#if defined(__SSE2__) && !defined(INDEXADOR_PORTAVEL)
marcas_16 marca_vetor(__m128i v) {
  // The terminator and the nine separators, each compared with all 16 bytes
  // (written out, so that the compiler keeps the ten constants in registers).
  static_assert(sizeof SEPARADORES == 9);
  auto igual = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  auto sep = [&igual](int i) { return igual(SEPARADORES[i]); };
  const __m128i zero = igual('\0');
  const __m128i fora = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(zero, sep(0)), _mm_or_si128(sep(1), sep(2))),
      _mm_or_si128(_mm_or_si128(_mm_or_si128(sep(3), sep(4)), _mm_or_si128(sep(5), sep(6))),
                   _mm_or_si128(sep(7), sep(8))));
  return {~static_cast<unsigned>(_mm_movemask_epi8(fora)) & 0xFFFFU,
          static_cast<unsigned>(_mm_movemask_epi8(zero))};
}

marcas_16 marca_16(const char* p) {
  __m128i v;
  std::memcpy(&v, p, sizeof v);  // an unaligned load
  return marca_vetor(v);
}
#else
marcas_16 marca_16(const char* p) {
  marcas_16 m = {0, 0};
  for (unsigned k = 0; k < 16; ++k) {
    const auto b = static_cast<unsigned char>(p[k]);
    m.palavra |= unsigned{classe.em_palavra[b]} << k;
    m.zero |= unsigned{b == 0} << k;
  }
  return m;
}
#endif

}  // namespace

namespace {

// Set in `palavra` the bits of the word bytes of the text of `linha`, 16 at
// a time, and return the text's length (see marca_palavras).
int marca_bytes(const char* linha, std::uint64_t* palavra) {
  // The text ends at the first zero byte; the chunk holding it is the last
  // one read, and nothing past that byte counts.
  for (int i = 0; i < TAM_TEXTO; i += 16) {
    const marcas_16 m = marca_16(linha + i);
    if (m.zero != 0) {
      const int z = std::countr_zero(m.zero);
      palavra[i / 64] |= std::uint64_t{m.palavra & ((1U << z) - 1)} << (i % 64);
      return i + z;
    }
    palavra[i / 64] |= std::uint64_t{m.palavra} << (i % 64);
  }
  // With no zero byte at all, the last byte is taken as the end, so that
  // every word still ends within the map.
  palavra[mapa_palavras::NUM_GRUPOS - 1] &= ~(std::uint64_t{1} << 63);
  return TAM_TEXTO - 1;
}

// Make `mapa` from the word bytes of a text of `tam` bytes.
void monta_mapa(const std::uint64_t* palavra, int tam, mapa_palavras* mapa) {
  // A word starts where a word byte follows a separator, and ends where a
  // separator (or the end) follows a word byte; the groups carry into each other.
  std::uint64_t anterior = 0;  // bit 0: the byte before this group was a word byte
  int ultimo = 0;
  for (int g = 0; g < mapa_palavras::NUM_GRUPOS; ++g) {
    const std::uint64_t deslocado = (palavra[g] << 1) | anterior;
    mapa->inicios[g] = palavra[g] & ~deslocado;
    mapa->fins[g] = ~palavra[g] & deslocado;
    anterior = palavra[g] >> 63;
    ultimo = mapa->inicios[g] != 0 ? g : ultimo;
  }
  mapa->tam = tam;
  mapa->ultimo_grupo = ultimo;
  mapa->base_inicio = mapa->base_fim = 0;
  mapa->resto_inicio = mapa->inicios[0];
  mapa->resto_fim = mapa->fins[0];
}

#if defined(__GLIBC__) && defined(__SSE2__) && !defined(INDEXADOR_PORTAVEL)
// The common line, read and mapped in one pass over the stream's buffer: one
// that lies whole in it within 240 bytes, with no zero byte and no carriage
// return before its newline. Moves it to `linha` in 16-byte blocks, sets the
// bits of its word bytes in `palavra` and returns its length, newline
// included; for any other line returns 0 and consumes nothing, so that the
// caller reads it the long way. Reading and mapping apart would take two
// passes, each with a branch per line that is hard to foresee.
int linha_comum(std::FILE* f, char* linha, std::uint64_t* palavra) {
  if (disponivel(f) < static_cast<std::size_t>(TAM_TEXTO)) return 0;
  const char* inicio = f->_IO_read_ptr;
  const __m128i nova_linha = _mm_set1_epi8('\n');
  for (int k = 0; k + 16 < TAM_TEXTO; k += 16) {
    __m128i v;
    std::memcpy(&v, inicio + k, sizeof v);  // unaligned, both
    std::memcpy(linha + k, &v, sizeof v);
    const marcas_16 m = marca_vetor(v);
    const auto nl = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, nova_linha)));
    if (nl != 0) {
      const int fim = k + std::countr_zero(nl);
      const unsigned antes = (1U << (fim - k)) - 1;  // the bytes before the newline
      if ((m.zero & antes) != 0 || (fim > 0 && inicio[fim - 1] == '\r')) return 0;
      palavra[k / 64] |= std::uint64_t{m.palavra & antes} << (k % 64);
      linha[fim + 1] = '\0';
      f->_IO_read_ptr += fim + 1;
      return fim + 1;
    }
    if (m.zero != 0) return 0;
    palavra[k / 64] |= std::uint64_t{m.palavra} << (k % 64);
  }
  return 0;
}
#else
int linha_comum(std::FILE* /*f*/, char* /*linha*/, std::uint64_t* /*palavra*/) {
  return 0;
}
#endif

}  // namespace

int marca_palavras(const char* linha, mapa_palavras* mapa) {
  std::uint64_t palavra[mapa_palavras::NUM_GRUPOS] = {};  // bit i: byte i is a word character
  const int tam = marca_bytes(linha, palavra);
  monta_mapa(palavra, tam, mapa);
  return tam;
}

int le_linha_mapeada(std::FILE* f, char* linha, mapa_palavras* mapa) {
  std::uint64_t palavra[mapa_palavras::NUM_GRUPOS] = {};
  const int n = linha_comum(f, linha, palavra);
  if (n > 0) {
    monta_mapa(palavra, n, mapa);
    return n;
  }
  const int lidos = le_linha(f, linha, TAM_TEXTO);
  if (lidos > 0) marca_palavras(linha, mapa);
  return lidos;
}

int proxima_palavra(mapa_palavras* mapa, int* col, int* pos) {
  if (mapa->resto_inicio == 0) {
    if (mapa->base_inicio >= mapa->ultimo_grupo * 64) {  // no start is left
      *col = *pos = mapa->tam;
      return 0;
    }
    // A later group holds a start: the last one does.
    do {
      mapa->base_inicio += 64;
      mapa->resto_inicio = mapa->inicios[mapa->base_inicio / 64];
    } while (mapa->resto_inicio == 0);
  }
  // Every start has its end after it, so this finds one before the last group ends.
  while (mapa->resto_fim == 0) {
    mapa->base_fim += 64;
    mapa->resto_fim = mapa->fins[mapa->base_fim / 64];
  }
  const int inicio = mapa->base_inicio + std::countr_zero(mapa->resto_inicio);
  const int fim = mapa->base_fim + std::countr_zero(mapa->resto_fim);
  mapa->resto_inicio &= mapa->resto_inicio - 1;
  mapa->resto_fim &= mapa->resto_fim - 1;
  *col = inicio;
  *pos = fim;
  return fim - inicio;
}

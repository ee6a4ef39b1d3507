// The marks of the important words, and their picture in SVG.
#include "word_plot.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "byte_copy.hpp"
#include "json_text.hpp"

namespace {

// The 32 bits of `x` that stand for its pairs of bits, each set where
// either bit of its pair is: pair i in bit i.
std::uint64_t junta_pares_da_palavra(std::uint64_t x) {
  x = (x | x >> 1) & 0x5555555555555555ULL;
  x = (x | x >> 1) & 0x3333333333333333ULL;
  x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0FULL;
  x = (x | x >> 4) & 0x00FF00FF00FF00FFULL;
  x = (x | x >> 8) & 0x0000FFFF0000FFFFULL;
  return (x | x >> 16) & 0x00000000FFFFFFFFULL;
}

// Merge every pair of columns of one row: column j takes 2j and 2j + 1.
void junta_pares(std::uint64_t* bits) {
  constexpr std::size_t BLOCOS = marcas_do_grafico::BLOCOS;
  for (std::size_t j = 0; j < BLOCOS; ++j) {
    const std::uint64_t baixo = 2 * j < BLOCOS ? junta_pares_da_palavra(bits[2 * j]) : 0;
    const std::uint64_t alto = 2 * j + 1 < BLOCOS ? junta_pares_da_palavra(bits[2 * j + 1]) : 0;
    bits[j] = baixo | alto << 32;
  }
}

// Every row's columns merged two by two.
void junta_todas(marcas_do_grafico* g) {
  for (auto& linha : g->bits) junta_pares(linha);
  ++g->expoente;
}

// --- The picture ---

// The picture is made into this buffer and written whenever less than a
// piece is left; a piece is the most any one element takes (a label of 255
// bytes, each escaped into at most 6).
constexpr std::size_t TAM_BUFFER = std::size_t{64} * 1024;
constexpr std::size_t MAX_PECA = std::size_t{4} * 1024;

struct desenho {
  int fd;
  int erro;  // the errno of the first write that failed, or 0
  char* p;
  char buffer[TAM_BUFFER];
};

// Write what the buffer holds. After a failure nothing more is written.
void descarrega(desenho& d) {
  const char* de = d.buffer;
  while (d.erro == 0 && de < d.p) {
    const ssize_t n = write(d.fd, de, static_cast<std::size_t>(d.p - de));
    if (n >= 0) {
      de += n;
    } else if (errno != EINTR) {
      d.erro = errno;
    }
  }
  d.p = d.buffer;
}

// Room for the next piece.
void abre_espaco(desenho& d) {
  if (static_cast<std::size_t>(d.buffer + TAM_BUFFER - d.p) < MAX_PECA) descarrega(d);
}

// Geometry, in pixels; x and widths of marks in hundredths of a pixel.
constexpr int TOPO = 36;  // the rows begin below the title
constexpr int ALTURA_DA_FILA = 16;
constexpr int MARGEM_DIREITA = 24;  // room for the last number of the axis
constexpr int LARGURA_DO_CARACTERE = 7;
constexpr int MAX_CARACTERES_DO_ROTULO = 40;  // a longer label is cut off at its row's left
constexpr int LARGURA_DA_MARCA = 200;         // hundredths: 2 pixels

// The hundredths `v` as a decimal number: "12", "12.5" or "12.05".
char* escreve_centesimos(char* p, long long v) {
  p = escreve_decimal(p, static_cast<unsigned long long>(v / 100));
  const auto resto = static_cast<int>(v % 100);
  if (resto == 0) return p;
  *p++ = '.';
  *p++ = static_cast<char>('0' + resto / 10);
  if (resto % 10 != 0) *p++ = static_cast<char>('0' + resto % 10);
  return p;
}

char* escreve_inteiro(char* p, long long v) {
  return escreve_decimal(p, static_cast<unsigned long long>(v));
}

// What stands for a byte or a character XML does not take, or one that is
// not UTF-8: U+FFFD.
constexpr char SUBSTITUTO[] = "\xEF\xBF\xBD";

// The XML text of one ASCII byte, or null where it stands for itself.
const char* entidade(unsigned char b) {
  switch (b) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&apos;";
    default:
      return b < 0x20 && b != '\t' && b != '\n' && b != '\r' ? SUBSTITUTO : nullptr;
  }
}

// Whether the valid character of `tam` bytes at `s` is one XML does not
// take: U+FFFE and U+FFFF.
bool fora_do_xml(const char* s, std::size_t tam) {
  return tam == 3 && std::memcmp(s, "\xEF\xBF", 2) == 0 && static_cast<unsigned char>(s[2]) >= 0xBE;
}

// The `n` bytes at `s` as XML text: escaped, every byte that is not part
// of a valid UTF-8 character replaced by U+FFFD. At most 6 bytes each.
char* escreve_texto_xml(char* p, const char* s, std::size_t n) {
  std::size_t i = 0;
  while (i < n) {
    const std::size_t tam = caractere_em(s, i, n);
    if (tam == 0 || fora_do_xml(s + i, tam)) {
      p = copia_bytes(p, SUBSTITUTO);
      i += tam == 0 ? 1 : tam;
    } else if (const char* e = tam == 1 ? entidade(static_cast<unsigned char>(s[i])) : nullptr) {
      p = copia_bytes(p, e, std::strlen(e));
      ++i;
    } else {
      std::memcpy(p, s + i, tam);
      p += tam;
      i += tam;
    }
  }
  return p;
}

// The characters `s` shows: a byte that is not UTF-8 is one, as its U+FFFD.
int caracteres_de(const char* s) {
  const std::size_t n = std::strlen(s);
  int total = 0;
  for (std::size_t i = 0; i < n; ++total) {
    const std::size_t tam = caractere_em(s, i, n);
    i += tam == 0 ? 1 : tam;
  }
  return total;
}

// How the picture is laid out for its text and rows.
struct medidas {
  int margem;        // the labels' width: the marks begin here
  int colunas;       // columns the text takes
  int expoente;      // each holds 2^expoente lines
  long long linhas;  // the text's
  int filas;
  int largura;
  int altura;
  int eixo;  // the axis' y
};

medidas mede(const marcas_do_grafico& g, const indice& ind) {
  medidas m = {};
  int maior = 4;
  for (int i = 0; i < ind.num_elem; ++i)
    maior = std::max(maior, caracteres_de(ind.entrada[i].palavra));
  m.margem = 16 + LARGURA_DO_CARACTERE * std::min(maior, MAX_CARACTERES_DO_ROTULO);
  m.colunas = colunas_do_texto(g);
  m.expoente = g.expoente;
  m.linhas = g.linhas;
  m.filas = ind.num_elem;
  m.largura = m.margem + COLUNAS_DO_GRAFICO + MARGEM_DIREITA;
  m.eixo = TOPO + m.filas * ALTURA_DA_FILA + 6;
  m.altura = m.eixo + 28;
  return m;
}

// Where column `c` begins, in hundredths of a pixel from the picture's left.
long long x_da_coluna(const medidas& m, long long c) {
  return 100LL * m.margem + c * 100LL * COLUNAS_DO_GRAFICO / m.colunas;
}

// Where the middle of line `lin` (from 1) falls, in hundredths of a pixel.
long long x_da_linha(const medidas& m, long long lin) {
  const long double linhas_por_coluna = static_cast<long double>(1ULL << m.expoente);
  const long double colunas = (static_cast<long double>(lin) - 0.5L) / linhas_por_coluna;
  return 100LL * m.margem +
         static_cast<long long>(colunas * 100.0L * COLUNAS_DO_GRAFICO / m.colunas + 0.5L);
}

char* abre_svg(char* p, const medidas& m, const char* nome) {
  p = copia_bytes(p,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
  p = escreve_inteiro(p, m.largura);
  p = copia_bytes(p, "\" height=\"");
  p = escreve_inteiro(p, m.altura);
  p = copia_bytes(p, "\" viewBox=\"0 0 ");
  p = escreve_inteiro(p, m.largura);
  *p++ = ' ';
  p = escreve_inteiro(p, m.altura);
  p = copia_bytes(p, "\" font-family=\"sans-serif\" font-size=\"12\">\n");
  // The title, "NAME: N linhas", as the document's and over the rows.
  char titulo[MAX_PECA / 2];
  char* t = escreve_texto_xml(titulo, nome, std::min<std::size_t>(std::strlen(nome), TAM_TEXTO));
  t = copia_bytes(t, ": ");
  t = escreve_inteiro(t, m.linhas);
  t = m.linhas == 1 ? copia_bytes(t, " linha") : copia_bytes(t, " linhas");
  const auto tam = static_cast<std::size_t>(t - titulo);
  p = copia_bytes(p, "<title>");
  p = copia_bytes(p, titulo, tam);
  p = copia_bytes(p,
                  "</title>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
                  "<text class=\"titulo\" x=\"8\" y=\"22\" font-size=\"14\">");
  p = copia_bytes(p, titulo, tam);
  p = copia_bytes(p, "</text>\n<clipPath id=\"rotulos\"><rect x=\"0\" y=\"0\" width=\"");
  p = escreve_inteiro(p, m.margem - 6);
  p = copia_bytes(p, "\" height=\"");
  p = escreve_inteiro(p, m.altura);
  return copia_bytes(p, "\"/></clipPath>\n");
}

// A row's opening: its band, shaded every other row, and its label.
char* abre_fila(char* p, const medidas& m, int fila, const char* palavra) {
  const int y = TOPO + fila * ALTURA_DA_FILA;
  p = copia_bytes(p, "<g class=\"palavra\">\n<rect x=\"0\" y=\"");
  p = escreve_inteiro(p, y);
  p = copia_bytes(p, "\" width=\"");
  p = escreve_inteiro(p, m.largura);
  p = copia_bytes(p, "\" height=\"16\" fill=\"");
  p = fila % 2 == 0 ? copia_bytes(p, "#f0f0f0") : copia_bytes(p, "#ffffff");
  p = copia_bytes(p, "\"/>\n<text class=\"rotulo\" x=\"8\" y=\"");
  p = escreve_inteiro(p, y + 12);
  p = copia_bytes(p, "\" clip-path=\"url(#rotulos)\">");
  p = escreve_texto_xml(p, palavra, std::strlen(palavra));
  return copia_bytes(p, "</text>\n<g class=\"marcas\" fill=\"#1f4e9a\">\n");
}

// The first column from `c` on, below `fim`, of slot `slot` that holds a
// mark; `fim` where none does.
int proxima_marca(const marcas_do_grafico& g, int slot, int c, int fim) {
  while (c < fim) {
    const std::uint64_t resto = g.bits[slot][c >> 6] >> (c & 63);
    if (resto != 0) return std::min(fim, c + std::countr_zero(resto));
    c = (c | 63) + 1;
  }
  return fim;
}

// One mark: a rectangle from `x` over `largura`, both in hundredths.
char* escreve_marca(char* p, int fila, long long x, long long largura) {
  p = copia_bytes(p, "<rect x=\"");
  p = escreve_centesimos(p, x);
  p = copia_bytes(p, "\" y=\"");
  p = escreve_inteiro(p, TOPO + fila * ALTURA_DA_FILA + 2);
  p = copia_bytes(p, "\" width=\"");
  p = escreve_centesimos(p, largura);
  return copia_bytes(p, "\" height=\"12\"/>\n");
}

// The marks of one row. Where a column is two pixels wide or less, a run
// of marked columns is one rectangle over them all; wider, each mark is two
// pixels wide in the middle of its column.
void escreve_marcas(desenho& d, const marcas_do_grafico& g, const medidas& m, int fila, int slot) {
  const bool juntas = m.colunas * 2 >= COLUNAS_DO_GRAFICO;
  for (int c = proxima_marca(g, slot, 0, m.colunas); c < m.colunas;) {
    int fim = c + 1;
    if (juntas) {
      while (fim < m.colunas && tem_marca(g, slot, fim)) ++fim;
    }
    const long long x = x_da_coluna(m, c);
    const long long largura = x_da_coluna(m, fim) - x;
    abre_espaco(d);
    if (juntas) {
      d.p = escreve_marca(d.p, fila, x, largura);
    } else {
      d.p = escreve_marca(d.p, fila, x + (largura - LARGURA_DA_MARCA) / 2, LARGURA_DA_MARCA);
    }
    c = proxima_marca(g, slot, fim, m.colunas);
  }
}

// The step between the numbers of the axis: 1, 2 or 5 times a power of
// ten, the least that gives at most eight of them.
long long passo_do_eixo(long long linhas) {
  long long potencia = 1;
  for (;;) {
    for (const long long f : {1LL, 2LL, 5LL}) {
      if (linhas / (f * potencia) <= 8) return f * potencia;
    }
    potencia *= 10;
  }
}

// One number of the axis: its tick and its line number.
char* escreve_marco(char* p, const medidas& m, long long lin) {
  const long long x = x_da_linha(m, lin);
  p = copia_bytes(p, "<line x1=\"");
  p = escreve_centesimos(p, x);
  p = copia_bytes(p, "\" y1=\"");
  p = escreve_inteiro(p, m.eixo);
  p = copia_bytes(p, "\" x2=\"");
  p = escreve_centesimos(p, x);
  p = copia_bytes(p, "\" y2=\"");
  p = escreve_inteiro(p, m.eixo + 5);
  p = copia_bytes(p, "\"/>\n<text x=\"");
  p = escreve_centesimos(p, x);
  p = copia_bytes(p, "\" y=\"");
  p = escreve_inteiro(p, m.eixo + 18);
  p = copia_bytes(p, "\" text-anchor=\"middle\" stroke=\"none\">");
  p = escreve_inteiro(p, lin);
  return copia_bytes(p, "</text>\n");
}

// The axis under the rows: the text's width, line 1 and round line numbers.
void escreve_eixo(desenho& d, const medidas& m) {
  abre_espaco(d);
  d.p = copia_bytes(d.p, "<g class=\"eixo\" stroke=\"#000000\" fill=\"#000000\">\n<line x1=\"");
  d.p = escreve_inteiro(d.p, m.margem);
  d.p = copia_bytes(d.p, "\" y1=\"");
  d.p = escreve_inteiro(d.p, m.eixo);
  d.p = copia_bytes(d.p, "\" x2=\"");
  d.p = escreve_inteiro(d.p, m.margem + COLUNAS_DO_GRAFICO);
  d.p = copia_bytes(d.p, "\" y2=\"");
  d.p = escreve_inteiro(d.p, m.eixo);
  d.p = copia_bytes(d.p, "\"/>\n");
  if (m.linhas > 0) {
    d.p = escreve_marco(d.p, m, 1);
    const long long passo = passo_do_eixo(m.linhas);
    for (long long lin = passo; lin <= m.linhas; lin += passo) {
      abre_espaco(d);
      if (lin > 1) d.p = escreve_marco(d.p, m, lin);
    }
  }
  d.p = copia_bytes(d.p, "</g>\n");
}

}  // namespace

void inicia_marcas(marcas_do_grafico* g, long long linhas_ao_menos) {
  g->expoente = 0;
  g->linhas = 0;
  std::memset(g->bits, 0, sizeof g->bits);
  if (linhas_ao_menos > 0) alarga_colunas(g, linhas_ao_menos - 1);
}

int alarga_colunas(marcas_do_grafico* g, long long lin) {
  while ((lin >> g->expoente) >= COLUNAS_DO_GRAFICO) junta_todas(g);
  return static_cast<int>(lin >> g->expoente);
}

int colunas_do_texto(const marcas_do_grafico& g) {
  const long long linhas_por_coluna = 1LL << g.expoente;
  const long long colunas = (g.linhas + linhas_por_coluna - 1) / linhas_por_coluna;
  return static_cast<int>(std::clamp<long long>(colunas, 1, COLUNAS_DO_GRAFICO));
}

void termina_marcas(marcas_do_grafico* g, long long linhas) {
  g->linhas = linhas;
  if (linhas > 0) alarga_colunas(g, linhas - 1);
}

resultado escreve_grafico(int fd, const marcas_do_grafico& g, const indice& ind,
                          const lista_palavras& lst, const char* nome) {
  static desenho d;
  d.fd = fd;
  d.erro = 0;
  d.p = d.buffer;
  const medidas m = mede(g, ind);
  d.p = abre_svg(d.p, m, nome);
  for (int fila = 0; fila < ind.num_elem; ++fila) {
    abre_espaco(d);
    const palavra_indice& e = ind.entrada[fila];
    d.p = abre_fila(d.p, m, fila, e.palavra);
    const int slot = busca_palavra(e.palavra, lst);
    if (slot >= 0) escreve_marcas(d, g, m, fila, slot);
    abre_espaco(d);
    d.p = copia_bytes(d.p, "</g>\n</g>\n");
  }
  escreve_eixo(d, m);
  d.p = copia_bytes(d.p, "</svg>\n");
  descarrega(d);
  if (d.erro != 0) return {ERRO_DE_ESCRITA, d.erro};
  return FEITO;
}

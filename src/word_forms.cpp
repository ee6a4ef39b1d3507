// The compared forms of words: ASCII words folded here, a byte at a time
// by a table, every other word by utf8proc's decomposition and
// composition, into buffers of the caller's.
#include "word_forms.hpp"

#include <utf8proc.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "letter_words.hpp"
#include "text_input.hpp"

namespace {

// ASCII letters to small ones: the whole of full case folding for ASCII.
struct minusculas_ascii {
  char c[128];
  constexpr minusculas_ascii() : c{} {
    for (int b = 0; b < 128; ++b) c[b] = static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
  }
};
constexpr minusculas_ascii MINUSCULAS{};

utf8proc_option_t opcoes_da_dobra(const modo_de_comparacao& m) {
  int o = UTF8PROC_DECOMPOSE;
  if (m.ignora_caixa) o |= UTF8PROC_CASEFOLD;
  if (m.ignora_acentos) o |= UTF8PROC_STRIPMARK;
  return static_cast<utf8proc_option_t>(o);
}

const utf8proc_uint8_t* como_bytes(const char* p) {
  return reinterpret_cast<const utf8proc_uint8_t*>(p);  // NOLINT: the library reads bytes
}

// The canonical decomposition of the `tam` bytes at `p`, canonically
// ordered, into `pontos` (MAX_PONTOS_DA_FORMA): its length, or -1 where
// they are no UTF-8 or take more room.
int decompoe(const char* p, int tam, utf8proc_int32_t* pontos) {
  const utf8proc_ssize_t n =
      utf8proc_decompose(como_bytes(p), tam, pontos, MAX_PONTOS_DA_FORMA - 1, UTF8PROC_DECOMPOSE);
  return n < 0 || n > MAX_PONTOS_DA_FORMA - 1 ? -1 : static_cast<int>(n);
}

// Each of the `n` code points at `de` folded and stripped as `m` asks,
// decomposed, into `para` (MAX_PONTOS_DA_FORMA): its length, or -1 where
// it takes more room.
int dobra(const utf8proc_int32_t* de, int n, const modo_de_comparacao& m, utf8proc_int32_t* para) {
  int feitos = 0;
  for (int k = 0; k < n; ++k) {
    const utf8proc_ssize_t r = utf8proc_decompose_char(
        de[k], para + feitos, MAX_PONTOS_DA_FORMA - 1 - feitos, opcoes_da_dobra(m), nullptr);
    if (r < 0 || r > MAX_PONTOS_DA_FORMA - 1 - feitos) return -1;
    feitos += static_cast<int>(r);
  }
  return feitos;
}

// The `n` code points at `pontos` in UTF-8 at `bytes` (MAX_FORMA): its
// length, or -1 where it takes more room.
int codifica(const utf8proc_int32_t* pontos, int n, char* bytes) {
  int feitos = 0;
  for (int k = 0; k < n; ++k) {
    utf8proc_uint8_t c[4];
    const auto t = static_cast<int>(utf8proc_encode_char(pontos[k], c));
    if (feitos + t > MAX_FORMA) return -1;
    std::memcpy(bytes + feitos, c, static_cast<std::size_t>(t));
    feitos += t;
  }
  return feitos;
}

// The word itself as its form.
int copia_como_forma(const char* palavra, int tam, char* forma) {
  std::memcpy(forma, palavra, static_cast<std::size_t>(tam));
  return tam;
}

}  // namespace

void escolhe_comparacao(const modo_de_comparacao& m) {
  comparacao_da_execucao = m;
}

int forma_comparada_lenta(const char* palavra, int tam, const modo_de_comparacao& m, char* forma) {
  if (!compara_formas(m) || tam <= 0) return copia_como_forma(palavra, tam, forma);
  // Unicode's canonical caseless match: decomposed, folded, decomposed
  // again (folding may leave marks out of their canonical order), then
  // composed. Folding code points that are not decomposed first would
  // tell apart spellings that are canonically equivalent (a mark that
  // folds to a letter, U+0345, before or after another mark).
  static thread_local utf8proc_int32_t decomposta[MAX_PONTOS_DA_FORMA];
  static thread_local utf8proc_int32_t dobrada[MAX_PONTOS_DA_FORMA];
  static thread_local char intermedia[MAX_FORMA];
  const int n = decompoe(palavra, tam, decomposta);
  if (n < 0) return copia_como_forma(palavra, tam, forma);  // no UTF-8: compared by its bytes
  // The room below is never short (the bounds are tested for every code
  // point); were it, the word's own bytes would still be a sound form.
  const int d = dobra(decomposta, n, m, dobrada);
  const int b = d < 0 ? -1 : codifica(dobrada, d, intermedia);
  const int r = b < 0 ? -1 : decompoe(intermedia, b, decomposta);
  if (r < 0) return copia_como_forma(palavra, tam, forma);
  const utf8proc_ssize_t bytes = utf8proc_reencode(decomposta, r, UTF8PROC_COMPOSE);
  if (bytes < 0 || bytes > MAX_FORMA) return copia_como_forma(palavra, tam, forma);
  std::memcpy(forma, decomposta, static_cast<std::size_t>(bytes));
  return static_cast<int>(bytes);
}

namespace {

// The forms of the characters of two and three bytes in UTF-8 (U+0080
// to U+FFFF), by way of comparing (-I, -A, both), made by the library the
// first time one is met: 0 where not made yet; else the form's length plus
// one in the low byte and the form in the next six, or FORA where the
// character needs the whole word (a mark, which may compose with the
// character before it, or a form of more than six bytes). Any thread may
// make one; all make the same. 512 KB a way, of which only the pages of
// the characters met are ever touched.
constexpr std::uint64_t FORA = 0xFF;
constexpr int PRIMEIRO_ALTO = 0x80;
constexpr int NUM_ALTOS = 0x10000 - PRIMEIRO_ALTO;
std::atomic<std::uint64_t> formas_dos_caracteres[3][NUM_ALTOS];  // NOLINT: filled as met

int indice_do_modo(const modo_de_comparacao& m) {
  return m.ignora_caixa && m.ignora_acentos ? 2 : m.ignora_caixa ? 0 : 1;
}

// The blocks whose letters may compose with the letter before them
// (Hangul's vowels and final consonants; vowel signs of Indic scripts,
// Myanmar and Balinese that are no marks): left to the library whole.
bool compoe_com_o_anterior(utf8proc_int32_t cp) {
  return (cp >= 0x0900 && cp <= 0x0DFF) || (cp >= 0x1000 && cp <= 0x109F) ||
         (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0x1B00 && cp <= 0x1B7F);
}

std::uint64_t faz_forma_do_caractere(utf8proc_int32_t cp, const modo_de_comparacao& m) {
  const utf8proc_property_t* p = utf8proc_get_property(cp);
  const bool marca = p->category == UTF8PROC_CATEGORY_MN || p->category == UTF8PROC_CATEGORY_MC ||
                     p->category == UTF8PROC_CATEGORY_ME;
  if (marca || p->combining_class != 0 || compoe_com_o_anterior(cp)) return FORA;
  utf8proc_uint8_t c[4];
  const auto n = static_cast<int>(utf8proc_encode_char(cp, c));
  char forma[MAX_FORMA + FOLGA];
  const int t = forma_comparada_lenta(reinterpret_cast<const char*>(c), n, m,  // NOLINT: bytes
                                      forma);
  if (t > 6) return FORA;
  std::uint64_t v = static_cast<std::uint64_t>(t) + 1;
  for (int k = 0; k < t; ++k)
    v |= std::uint64_t{static_cast<unsigned char>(forma[k])} << (8 * (k + 1));
  return v;
}

// The code point of the character of two or three bytes at `p` (of the
// `resta` left of its word), and its bytes in `*n`; -1 where it is no such
// character of valid UTF-8 (a surrogate, an overlong form).
int ponto_de_2_ou_3(const unsigned char* p, int resta, int* n) {
  const unsigned a = p[0];
  if (a >= 0xC2 && a <= 0xDF && resta >= 2 && (p[1] & 0xC0U) == 0x80U) {
    *n = 2;
    return static_cast<int>(((a & 0x1FU) << 6) | (p[1] & 0x3FU));
  }
  if (a < 0xE0 || a > 0xEF || resta < 3 || (p[1] & 0xC0U) != 0x80U || (p[2] & 0xC0U) != 0x80U)
    return -1;
  const unsigned cp = ((a & 0x0FU) << 12) | ((p[1] & 0x3FU) << 6) | (p[2] & 0x3FU);
  if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  *n = 3;
  return static_cast<int>(cp);
}

// The run of ASCII at `p`, of the `resta` bytes left of a word, as forms
// are made of it (made small with `caixa`), into `forma`: eight bytes at a
// time where the word has them, the bytes written past the run to be
// overwritten next. Returns the bytes of the run taken, 1 to 8.
int corrida_ascii(const char* p, int resta, bool caixa, char* forma) {
  if (resta < 8) {  // the word's last bytes: one at a time, all of the run
    int k = 0;
    for (; k < resta && static_cast<unsigned char>(p[k]) < 0x80; ++k) {
      const auto a = static_cast<unsigned char>(p[k]);
      forma[k] = caixa ? MINUSCULAS.c[a] : static_cast<char>(a);
    }
    return k;
  }
  std::uint64_t x;
  std::memcpy(&x, p, sizeof x);
  const std::uint64_t altos = x & 0x8080808080808080U;
  const int antes_do_alto = std::endian::native == std::endian::little ? std::countr_zero(altos)
                                                                       : std::countl_zero(altos);
  const std::uint64_t f = caixa ? minusculas_de_8(x) : x;
  std::memcpy(forma, &f, sizeof f);
  return altos == 0 ? 8 : antes_do_alto / 8;
}

}  // namespace

int forma_ascii(const char* palavra, int tam, const modo_de_comparacao& m, char* forma) {
  for (int k = 0; k < tam;) {
    if (static_cast<unsigned char>(palavra[k]) >= 0x80) return 0;
    k += corrida_ascii(palavra + k, tam - k, m.ignora_caixa, forma + k);
  }
  return tam;
}

namespace {

// The form of the character `cp` (U+0080 to U+FFFF) under `m`, from the
// table `tabela` of `m`, made there the first time.
std::uint64_t forma_na_tabela(std::atomic<std::uint64_t>* tabela, int cp,
                              const modo_de_comparacao& m) {
  std::atomic<std::uint64_t>& e = tabela[cp - PRIMEIRO_ALTO];
  std::uint64_t v = e.load(std::memory_order_relaxed);
  if (v == 0) [[unlikely]] {
    v = faz_forma_do_caractere(cp, m);
    e.store(v, std::memory_order_relaxed);
  }
  return v;
}

}  // namespace

int forma_pelas_tabelas(const char* palavra, int tam, const modo_de_comparacao& m, char* forma) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(palavra);  // NOLINT: bytes
  std::atomic<std::uint64_t>* const tabela = formas_dos_caracteres[indice_do_modo(m)];
  int n = 0;
  for (int k = 0; k < tam;) {
    if (bytes[k] < 0x80) {
      const int ascii = corrida_ascii(palavra + k, tam - k, m.ignora_caixa, forma + n);
      n += ascii;
      k += ascii;
      continue;
    }
    int t = 0;
    const int cp = ponto_de_2_ou_3(bytes + k, tam - k, &t);
    if (cp < 0) return -1;  // four bytes, or no UTF-8: the library
    const std::uint64_t v = forma_na_tabela(tabela, cp, m);
    if (v == FORA) return -1;
    const std::uint64_t f = v >> 8;        // the form, its first byte lowest
    std::memcpy(forma + n, &f, sizeof f);  // at once: `forma` has room past the form
    n += static_cast<int>((v & 0xFFU) - 1);
    k += t;
  }
  return n;
}

int forma_comparada(const char* palavra, int tam, const modo_de_comparacao& m, char* forma) {
  if (!compara_formas(m)) return copia_como_forma(palavra, tam, forma);
  const int n = forma_pelas_tabelas(palavra, tam, m, forma);
  return n >= 0 ? n : forma_comparada_lenta(palavra, tam, m, forma);
}

void palavra_da_entrada(const char* entrada, const modo_de_comparacao& m, const char** inicio,
                        int* tam) {
  const int t = static_cast<int>(std::strlen(entrada));
  *inicio = entrada;
  *tam = t;
  if (!m.letras) return;
  int pos = 0;
  int comeco = 0;
  *tam = proxima_palavra_de_letras(entrada, t, &comeco, &pos);
  *inicio = entrada + comeco;
  int outro = 0;
  if (*tam > 0 && proxima_palavra_de_letras(entrada, t, &outro, &pos) > 0) *tam = 0;  // two words
}

namespace {

// The slot of the long form at `forma` among those `f` holds, or -1.
int busca_longa(const formas_da_lista& f, const char* forma, int tam) {
  for (int k = 0; k < f.num_longas; ++k) {
    if (f.tam_da_longa[k] == tam &&
        std::memcmp(f.longa[k], forma, static_cast<std::size_t>(tam)) == 0) {
      return k;
    }
  }
  return -1;
}

// The short name of long form k: a space, which no word of a text holds,
// and its number.
void nomeia_longa(int k, char* nome) {
  std::snprintf(nome, TAM_TEXTO, " %d", k);
}

// The form of entry `i` of `palavras` into slot `i` of `f`.
void poe_forma(const lista_palavras& palavras, const modo_de_comparacao& m, int i,
               formas_da_lista* f) {
  const char* inicio = nullptr;
  int tam = 0;
  palavra_da_entrada(palavras.palavras[i], m, &inicio, &tam);
  static char forma[MAX_FORMA + FOLGA];
  const int n = forma_comparada(inicio, tam, m, forma);
  char* destino = f->formas.palavras[i];
  if (std::memchr(forma, ' ', static_cast<std::size_t>(n)) != nullptr) {
    destino[0] = '\0';  // no word of a text holds a space: it matches none
  } else if (n <= TAM_MAX_PALAVRA) {
    std::memcpy(destino, forma, static_cast<std::size_t>(n));
    destino[n] = '\0';
  } else {
    int k = busca_longa(*f, forma, n);
    if (k < 0) {
      k = f->num_longas++;
      f->slot_da_longa[k] = i;
      f->tam_da_longa[k] = n;
      std::memcpy(f->longa[k], forma, static_cast<std::size_t>(n));
    }
    nomeia_longa(k, destino);
  }
}

}  // namespace

void monta_formas(const lista_palavras& palavras, const modo_de_comparacao& m, formas_da_lista* f) {
  f->num_longas = 0;
  f->formas.num_elem = palavras.num_elem;
  for (int i = 0; i < palavras.num_elem; ++i) poe_forma(palavras, m, i, f);
}

const char* nome_da_forma_longa(const formas_da_lista& f, const char* forma, int tam) {
  const int k = busca_longa(f, forma, tam);
  return k < 0 ? nullptr : f.formas.palavras[f.slot_da_longa[k]];
}

int proxima_palavra_escolhida(const char* texto, char* palavra, int* pos) {
  if (!comparacao_escolhida().letras) {
    int col = 0;
    return get_palavra(texto, palavra, &col, pos);
  }
  // The text is looked at a window at a time, so that a long one is not
  // measured again for every word. A word is taken where it ends well
  // inside the window (its last character, and the one after it, whole);
  // one that does not is looked for again from where it starts.
  constexpr int JANELA = 8 * TAM_TEXTO;
  constexpr int MARGEM = 8;
  for (;;) {
    const char* resto = texto + *pos;
    const int n = static_cast<int>(strnlen(resto, JANELA));
    int inicio = 0;
    int fim = 0;
    const int tam = proxima_palavra_de_letras(resto, n, &inicio, &fim);
    if (tam == 0) {
      *pos += n;
      if (n < JANELA) return 0;
    } else if (n < JANELA || fim + MARGEM <= n) {
      std::memcpy(palavra, resto + inicio, static_cast<std::size_t>(tam));
      palavra[tam] = '\0';
      *pos += fim;
      return tam;
    } else {
      *pos += inicio;
    }
  }
}

int busca_no_indice_comparando(const indice& ind, const char* palavra, int tam) {
  const modo_de_comparacao& m = comparacao_escolhida();
  if (!muda_a_comparacao(m)) {
    static char procurada[TAM_TEXTO];
    std::memcpy(procurada, palavra, static_cast<std::size_t>(tam));
    procurada[tam] = '\0';
    return buscar_pos_indice(ind, procurada);
  }
  static char forma[MAX_FORMA + FOLGA];
  static char da_entrada[MAX_FORMA + FOLGA];
  const int n = forma_comparada(palavra, tam, m, forma);
  for (int i = 0; i < ind.num_elem; ++i) {
    const char* inicio = nullptr;
    int t = 0;
    palavra_da_entrada(ind.entrada[i].palavra, m, &inicio, &t);
    if (forma_comparada(inicio, t, m, da_entrada) == n &&
        std::memcmp(forma, da_entrada, static_cast<std::size_t>(n)) == 0) {
      return i;
    }
  }
  return -1;
}

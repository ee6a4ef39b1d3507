// The codes of -d: their numbers read and checked, their pairs sorted, and
// the words their pairs name.
#include "phrase_codes.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "messages.hpp"

namespace {

// A token as it is read, with room for the widest number and a little more
// for the message that names a longer one.
constexpr std::size_t TAM_TOKEN = 40;

struct token {
  char texto[TAM_TOKEN + 4];  // ends in "..." where the token was longer
  std::size_t tam;
  bool cortado;
};

// Where a code is being read: which -d, which line of standard input (0
// for the command line), and how far it has got.
struct leitura_de_codigo {
  int numero;
  long long linha;
  int numeros;    // numbers read in this code
  bool prefixo;   // the tokens read so far are "frase" "codificada:"
  long long lin;  // the first number of a pair, waiting for its second
};

bool eh_espaco(int c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Say that the token `t` of the code being read is refused, and why;
// returns false.
bool recusa_token(const leitura_de_codigo& r, const token& t, const char* motivo) {
  if (r.linha > 0) {
    diz_erro_de_uso("-d %d, line %lld: '%s' %s", r.numero, r.linha, t.texto, traduz(motivo));
  } else {
    diz_erro_de_uso("-d %d: '%s' %s", r.numero, t.texto, traduz(motivo));
  }
  return false;
}

// Say that the code being read is refused, and why; returns false.
bool recusa_codigo(const leitura_de_codigo& r, const char* motivo) {
  if (r.linha > 0) {
    diz_erro_de_uso("-d %d, line %lld: %s", r.numero, r.linha, traduz(motivo));
  } else {
    diz_erro_de_uso("-d %d: %s", r.numero, traduz(motivo));
  }
  return false;
}

// The value of the decimal number `t`, into `*v`. Returns false, said,
// for a token that is no such number, or one that is negative or too large.
bool valor_do_token(const leitura_de_codigo& r, const token& t, long long* v) {
  const char* p = t.texto;
  const bool negativo = *p == '-';
  if (negativo) ++p;
  const std::size_t digitos = t.tam - (negativo ? 1 : 0);
  if (digitos == 0 || std::strspn(p, "0123456789") < digitos)
    return recusa_token(r, t, "is not a decimal number");
  if (negativo) return recusa_token(r, t, "is negative");
  constexpr unsigned long long MAXIMO = 9223372036854775807ULL;
  unsigned long long x = 0;
  for (std::size_t k = 0; k < digitos; ++k) {
    const auto d = static_cast<unsigned>(p[k] - '0');
    if (t.cortado || x > (MAXIMO - d) / 10) return recusa_token(r, t, "is past 2^63 - 1");
    x = x * 10 + d;
  }
  *v = static_cast<long long>(x);
  return true;
}

// Take the token `t` into the code being read.
bool toma_token(codigos* c, leitura_de_codigo* r, const token& t) {
  if (r->prefixo && r->numeros == 0) {
    if (std::strcmp(t.texto, "frase") == 0) return true;
    if (std::strcmp(t.texto, "codificada:") == 0) {
      r->prefixo = false;
      return true;
    }
  }
  r->prefixo = false;
  long long v = 0;
  if (!valor_do_token(*r, t, &v)) return false;
  if (++r->numeros % 2 == 1) {
    r->lin = v;
    return true;
  }
  if (c->num_pares == MAX_PARES) return recusa_codigo(*r, "more than 100000 pairs");
  par_codificado& p = c->pares[c->num_pares];
  p = {r->lin, v, c->num_pares};
  ++c->num_pares;
  return true;
}

// Begin a code; false, said, past MAX_CODIGOS.
bool comeca_codigo(const codigos& c, leitura_de_codigo* r) {
  r->numeros = 0;
  r->prefixo = true;
  if (c.num_codigos == MAX_CODIGOS) return recusa_codigo(*r, "more than 100000 codes");
  return true;
}

// End the code being read; false, said, where a number has no pair.
bool termina_codigo(codigos* c, const leitura_de_codigo& r) {
  if (r.numeros % 2 != 0)
    return recusa_codigo(r, "a number without its pair: the numbers come in pairs");
  c->fim_do_codigo[c->num_codigos++] = c->num_pares;
  return true;
}

// Add byte `b` to the token being read.
void poe_no_token(token* t, char b) {
  if (t->tam < TAM_TOKEN) {
    t->texto[t->tam++] = b;
  } else if (!t->cortado) {
    t->cortado = true;
    std::memcpy(t->texto + TAM_TOKEN, "...", 4);
  }
  if (!t->cortado) t->texto[t->tam] = '\0';
}

}  // namespace

void inicia_codigos(codigos* c) {
  c->num_codigos = 0;
  c->num_pares = 0;
  c->usado = 0;
}

bool acrescenta_codigo(codigos* c, const char* texto, int numero) {
  leitura_de_codigo r = {numero, 0, 0, true, 0};
  if (!comeca_codigo(*c, &r)) return false;
  token t = {{}, 0, false};
  for (const char* p = texto;; ++p) {
    if (*p != '\0' && !eh_espaco(static_cast<unsigned char>(*p))) {
      poe_no_token(&t, *p);
      continue;
    }
    if (t.tam > 0 && !toma_token(c, &r, t)) return false;
    t = {{}, 0, false};
    if (*p == '\0') break;
  }
  return termina_codigo(c, r);
}

bool le_codigos_de(std::FILE* f, codigos* c, int numero) {
  leitura_de_codigo r = {numero, 1, 0, true, 0};
  token t = {{}, 0, false};
  bool no_meio = false;  // a line has begun
  for (;;) {
    const int b = std::getc(f);
    if (b == EOF && std::ferror(f) && errno == EINTR) {
      std::clearerr(f);
      continue;
    }
    if (!no_meio && b != EOF) {
      if (!comeca_codigo(*c, &r)) return false;
      no_meio = true;
    }
    if (b != EOF && b != '\n' && !eh_espaco(b)) {
      poe_no_token(&t, static_cast<char>(b));
      continue;
    }
    if (t.tam > 0 && !toma_token(c, &r, t)) return false;
    t = {{}, 0, false};
    if (b == EOF) return !no_meio || termina_codigo(c, r);
    if (b == '\n') {
      if (!termina_codigo(c, r)) return false;
      no_meio = false;
      ++r.linha;
    }
  }
}

void ordena_pares(codigos* c) {
  std::sort(c->pares, c->pares + c->num_pares,
            [](const par_codificado& a, const par_codificado& b) {
              if (a.lin != b.lin) return a.lin < b.lin;
              if (a.col != b.col) return a.col < b.col;
              return a.ordem < b.ordem;
            });
}

void esquece_as_palavras(codigos* c) {
  std::fill(c->tam_da_palavra, c->tam_da_palavra + c->num_pares, std::int16_t{-1});
  c->usado = 0;
}

int anota_palavra(codigos* c, int k, const char* palavra, int tam) {
  const std::uint32_t inicio = c->usado;
  std::memcpy(c->palavras + inicio, palavra, static_cast<std::size_t>(tam));
  c->usado += static_cast<std::uint32_t>(tam);
  const par_codificado lugar = c->pares[k];
  for (; k < c->num_pares && c->pares[k].lin == lugar.lin && c->pares[k].col == lugar.col; ++k) {
    c->tam_da_palavra[c->pares[k].ordem] = static_cast<std::int16_t>(tam);
    c->inicio_da_palavra[c->pares[k].ordem] = inicio;
  }
  return k;
}

// The messages, and the user's language they are said in.
#include "messages.hpp"

#include <libintl.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Whether the locale named `nome` is C or POSIX, in any encoding (null for
// none named): its messages are the program's own, in English.
bool eh_o_locale_c(const char* nome) {
  return nome == nullptr || std::strcmp(nome, "POSIX") == 0 ||
         (nome[0] == 'C' && (nome[1] == '\0' || nome[1] == '.'));
}

// The locale the environment names for messages, as setlocale reads it:
// LC_ALL, then LC_MESSAGES, then LANG, the first that is set and not
// empty; null for none.
const char* locale_das_mensagens() {
  constexpr const char* VARIAVEIS[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* nome : VARIAVEIS) {
    const char* valor = std::getenv(nome);
    if (valor != nullptr && *valor != '\0') return valor;
  }
  return nullptr;
}

// The user's locale, loaded once, and whether its messages are looked up
// in the program's catalogue. Under C or POSIX the messages, and the C
// library's reasons, are the English ones already there: nothing is
// loaded, neither the locale's files nor a catalogue.
bool carrega_a_lingua() {
  static bool carregada = false;
  static bool traduz_mensagens = false;
  if (carregada) return traduz_mensagens;
  carregada = true;
  if (eh_o_locale_c(locale_das_mensagens())) return false;
  std::setlocale(LC_ALL, "");
  traduz_mensagens = !eh_o_locale_c(std::setlocale(LC_MESSAGES, nullptr));
  if (traduz_mensagens) {
    const char* pasta = std::getenv("TEXTDOMAINDIR");
    bindtextdomain(DOMINIO_DE_TEXTO,
                   pasta != nullptr && *pasta != '\0' ? pasta : INDEXADOR_LOCALEDIR);
  }
  return traduz_mensagens;
}

}  // namespace

const char* traduz(const char* mensagem) {
  return carrega_a_lingua() ? dgettext(DOMINIO_DE_TEXTO, mensagem) : mensagem;
}

const char* traduz_plural(const char* um, const char* varios, unsigned long n) {
  if (!carrega_a_lingua()) return n == 1 ? um : varios;
  return dngettext(DOMINIO_DE_TEXTO, um, varios, n);
}

const char* razao(int erro) {
  carrega_a_lingua();
  return std::strerror(erro);
}

namespace {

// The messages kept until their turn (guarda_as_mensagens), or none.
struct mensagens_guardadas {
  static constexpr std::size_t TAM = std::size_t{16} * 1024;  // a text's few lines, and room
  char texto[TAM];
  std::size_t tam;
  bool guardando;
};
mensagens_guardadas as_guardadas;  // NOLINT: the process's, said by one thread at a time

// Say a message made from `formato` as printf makes it: on standard error
// at once, or kept after those kept before; one that does not fit goes out
// after them, at once.
[[gnu::format(printf, 1, 2)]] void diz(const char* formato, ...) {
  mensagens_guardadas& g = as_guardadas;
  std::va_list args;
  va_start(args, formato);
  if (g.guardando) {
    const std::size_t livre = mensagens_guardadas::TAM - g.tam;
    const int n = std::vsnprintf(g.texto + g.tam, livre, formato, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < livre) {
      g.tam += static_cast<std::size_t>(n);
      return;
    }
    diz_as_guardadas();
    va_start(args, formato);
  }
  std::vfprintf(stderr, formato, args);
  va_end(args);
}

}  // namespace

void guarda_as_mensagens() {
  as_guardadas.tam = 0;
  as_guardadas.guardando = true;
}

void diz_as_guardadas() {
  mensagens_guardadas& g = as_guardadas;
  if (g.tam > 0) std::fwrite(g.texto, 1, g.tam, stderr);
  g.tam = 0;
}

int diz_erro_de_uso(const char* formato, ...) {
  std::fputs("indexador: ", stderr);
  std::va_list args;
  va_start(args, formato);
  std::vfprintf(stderr, traduz(formato), args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fputs(traduz("Try 'indexador --help' for more information.\n"), stderr);
  return 2;
}

void diz_erro_ao_abrir(const char* nome_arq, int erro) {
  diz("indexador: %s: %s\n", nome_arq, razao(erro));
}

void diz_erro_de_leitura(const char* nome_arq, int erro) {
  const char* motivo = razao(erro);
  diz(traduz("indexador: %s: read error: %s\n"), nome_arq, motivo);
}

void diz_erro_de_escrita(int erro) {
  const char* motivo = razao(erro);
  diz(traduz("indexador: write error: %s\n"), motivo);
}

void diz_erro_do_temporario(int erro) {
  const char* motivo = razao(erro);
  diz(traduz("indexador: temporary file: %s\n"), motivo);
}

void diz_linhas_cortadas(const char* nome_arq, long long n) {
  diz(traduz_plural("indexador: %s: %lld line longer than 254 bytes was split; the line "
                    "numbers count the pieces\n",
                    "indexador: %s: %lld lines longer than 254 bytes were split; the line "
                    "numbers count the pieces\n",
                    static_cast<unsigned long>(n)),
      nome_arq, n);
}

void diz_palavras_ignoradas(const char* nome_arq, int maximo) {
  diz(traduz("indexador: %s: the words past the %dth were ignored\n"), nome_arq, maximo);
}

void diz_grafico_na_saida(const char* nome_arq) {
  diz(traduz("indexador: %s: the picture's file is also standard output\n"), nome_arq);
}

void diz_entrada_e_saida(const char* nome_arq) {
  diz(traduz("indexador: %s: input file is also the output\n"), nome_arq);
}

void diz_erro_de_processo(int erro) {
  const char* motivo = razao(erro);
  diz(traduz("indexador: cannot make a process: %s\n"), motivo);
}

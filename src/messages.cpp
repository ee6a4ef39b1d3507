// The messages, and the user's language they are said in.
#include "messages.hpp"

#include <libintl.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The user's locale and the program's catalogue, loaded once.
void carrega_a_lingua() {
  static bool carregada = false;
  if (carregada) return;
  carregada = true;
  std::setlocale(LC_ALL, "");
  const char* pasta = std::getenv("TEXTDOMAINDIR");
  bindtextdomain(DOMINIO_DE_TEXTO,
                 pasta != nullptr && *pasta != '\0' ? pasta : INDEXADOR_LOCALEDIR);
  bind_textdomain_codeset(DOMINIO_DE_TEXTO, nullptr);  // the locale's own
}

}  // namespace

const char* traduz(const char* mensagem) {
  carrega_a_lingua();
  return dgettext(DOMINIO_DE_TEXTO, mensagem);
}

const char* traduz_plural(const char* um, const char* varios, unsigned long n) {
  carrega_a_lingua();
  return dngettext(DOMINIO_DE_TEXTO, um, varios, n);
}

const char* razao(int erro) {
  carrega_a_lingua();
  return std::strerror(erro);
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
  std::fprintf(stderr, "indexador: %s: %s\n", nome_arq, razao(erro));
}

void diz_erro_de_leitura(const char* nome_arq, int erro) {
  const char* motivo = razao(erro);
  std::fprintf(stderr, traduz("indexador: %s: read error: %s\n"), nome_arq, motivo);
}

void diz_erro_de_escrita(int erro) {
  const char* motivo = razao(erro);
  std::fprintf(stderr, traduz("indexador: write error: %s\n"), motivo);
}

void diz_erro_do_temporario(int erro) {
  const char* motivo = razao(erro);
  std::fprintf(stderr, traduz("indexador: temporary file: %s\n"), motivo);
}

void diz_linhas_cortadas(const char* nome_arq, long long n) {
  std::fprintf(stderr,
               traduz_plural("indexador: %s: %lld line longer than 254 bytes was split; the line "
                             "numbers count the pieces\n",
                             "indexador: %s: %lld lines longer than 254 bytes were split; the line "
                             "numbers count the pieces\n",
                             static_cast<unsigned long>(n)),
               nome_arq, n);
}

void diz_palavras_ignoradas(const char* nome_arq, int maximo) {
  std::fprintf(stderr, traduz("indexador: %s: the words past the %dth were ignored\n"), nome_arq,
               maximo);
}

void diz_grafico_na_saida(const char* nome_arq) {
  std::fprintf(stderr, traduz("indexador: %s: the picture's file is also standard output\n"),
               nome_arq);
}

void diz_entrada_e_saida(const char* nome_arq) {
  std::fprintf(stderr, traduz("indexador: %s: input file is also the output\n"), nome_arq);
}

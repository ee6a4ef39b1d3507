// The text scan with its line report, and the phrase encoder.
#include "text_processing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "index_scan.hpp"
#include "line_scan.hpp"
#include "messages.hpp"
#include "padding.hpp"
#include "report_writer.hpp"
#include "word_tables_lookup.hpp"

namespace {

// Room for the report of one line, reserved before it is written: see the
// bound worked out below, next to the pieces it counts.
constexpr std::size_t MAX_PEDACO = std::size_t{8} * 1024;

leitor_linhas& leitor_do_texto() {
  static leitor_linhas l;
  return l;
}

// Whether the text open at `fd` is the very regular file that `saida` writes
// to. The text open on the output's own descriptor is not: standard output
// was closed, and the text took its number.
bool eh_a_propria_saida(int fd, std::FILE* saida) {
  const int fd_saida = fileno(saida);
  struct stat texto = {};
  struct stat destino = {};
  return fd_saida >= 0 && fd_saida != fd && fstat(fd, &texto) == 0 &&
         fstat(fd_saida, &destino) == 0 && S_ISREG(destino.st_mode) &&
         texto.st_dev == destino.st_dev && texto.st_ino == destino.st_ino;
}

char* copia(char* p, const char* texto, std::size_t tam) {
  std::memcpy(p, texto, tam);
  return p + tam;
}

template <std::size_t N>
char* copia(char* p, const char (&literal)[N]) {
  return copia(p, literal, N - 1);
}

// The number of the current line in decimal, counted from 1, kept as text
// and moved on by one digit carry per line: no division per line. The digits
// end at FIM, a space follows them and spaces come before them, so that the
// number is copied as one fixed-size block, padded or not.
struct numero_linha {
  static constexpr int FIM = 20;  // room for every line number up to 2^63 - 1
  static constexpr std::size_t BLOCO = 16;
  char texto[FIM + 1 + BLOCO];  // the digits start at texto + inicio
  int inicio;
};

void primeira_linha(numero_linha& n) {
  std::memset(n.texto, ' ', sizeof n.texto);
  n.texto[numero_linha::FIM - 1] = '1';
  n.inicio = numero_linha::FIM - 1;
}

[[gnu::always_inline]] inline void proxima_linha(numero_linha& n) {
  int i = numero_linha::FIM - 1;
  while (i >= n.inicio && n.texto[i] == '9') n.texto[i--] = '0';
  if (i < n.inicio) {
    n.inicio = i;  // one digit more: 99 becomes 100
    n.texto[i] = '1';
  } else {
    ++n.texto[i];
  }
}

// Copy the number from `inicio` on, and the space after it, as one block
// (one of BLOCO bytes, but for numbers of more than 15 digits); returns the
// end of the number and its space.
[[gnu::always_inline]] inline char* copia_numero(char* p, const numero_linha& n, int inicio) {
  const auto tam = static_cast<std::size_t>(numero_linha::FIM + 1 - inicio);
  if (tam <= numero_linha::BLOCO) [[likely]] {
    std::memcpy(p, n.texto + inicio, numero_linha::BLOCO);  // one fixed-size move
  } else {
    std::memcpy(p, n.texto + inicio, tam);
  }
  return p + tam;
}

constexpr char REGUA[] =
    "    0000000000111111111222222222233333333334444444445555555555566666666667\n"
    "    1234567890123456789012345678901234567890123456789012345678901234567890\n";

// The ruler, a rule, and the line number right-aligned in three places and a
// space: what comes before the line itself.
char* escreve_cabecalho(char* p, const numero_linha& n) {
  p = copia(p, REGUA);
  p = copia(p, LINHA_REGRA);
  return copia_numero(p, n, std::min(n.inicio, numero_linha::FIM - 3));  // three places at least
}

// What follows every word of a line: " lin:N col:", made once per line and
// written as one fixed-size block (the bytes past it are overwritten next).
struct sufixo_linha {
  char texto[32];
  std::size_t tam;
};
static_assert(sizeof " lin:" - 1 + numero_linha::FIM + 1 + sizeof " col:" - 1 <= 32 &&
                  sizeof " lin:" - 1 + numero_linha::BLOCO <= 32,
              "the widest number and the number's block fit in the suffix");

[[gnu::always_inline]] inline void monta_sufixo(sufixo_linha& sl, const numero_linha& n) {
  char* p = copia(sl.texto, " lin:");
  p = copia_numero(p, n, n.inicio) - 1;  // no space of its own
  p = copia(p, " col:");
  sl.tam = static_cast<std::size_t>(p - sl.texto);
}

// "N\n" for every column a word can start at, 1 to 255, made at compile time.
struct tabela_colunas {
  char texto[TAM_TEXTO][4];
  std::uint8_t tam[TAM_TEXTO];
  constexpr tabela_colunas() : texto{}, tam{} {
    for (unsigned v = 1; v < TAM_TEXTO; ++v) {
      char* p = texto[v];
      if (v >= 100) *p++ = static_cast<char>('0' + v / 100);
      if (v >= 10) *p++ = static_cast<char>('0' + v / 10 % 10);
      *p++ = static_cast<char>('0' + v % 10);
      *p++ = '\n';
      tam[v] = static_cast<std::uint8_t>(p - texto[v]);
    }
  }
};
constexpr tabela_colunas colunas;

// A line report: the header, the line (read in place, at most 255 bytes,
// with FOLGA bytes past it for the reads of its words), a rule, at most 128
// word lines (a line of 255 bytes holds no more words) whose words add up to
// at most 255 bytes, and a rule; each fixed-size block may reach past the
// end of what it writes by its own size.
constexpr std::size_t MAX_CABECALHO =
    sizeof REGUA + sizeof LINHA_REGRA + numero_linha::FIM + 1 + numero_linha::BLOCO;
constexpr std::size_t MAX_LINHA_PALAVRA = 4 + sizeof(sufixo_linha::texto) + 4 + FOLGA;
constexpr std::size_t MAX_RELATORIO = MAX_CABECALHO + TAM_TEXTO + FOLGA + sizeof LINHA_REGRA +
                                      128 * MAX_LINHA_PALAVRA + TAM_TEXTO + sizeof LINHA_REGRA;
static_assert(MAX_RELATORIO <= MAX_PEDACO, "a line report fits in a reserved piece");

// "    WORD lin:N col:C\n". A word of up to FOLGA bytes is copied from its
// line as one block of that size; the bytes copied past it are overwritten next.
[[gnu::always_inline]] inline char* escreve_palavra(char* p, const char* palavra, int tam,
                                                    const sufixo_linha& sl, int col) {
  p = copia(p, "    ");
  const auto t = static_cast<std::size_t>(tam);
  if (t <= FOLGA) {
    std::memcpy(p, palavra, FOLGA);
  } else {
    std::memcpy(p, palavra, t);
  }
  p += t;
  std::memcpy(p, sl.texto, sizeof sl.texto);
  p += sl.tam;
  const auto c = static_cast<std::size_t>(col) + 1;  // a column within a line: 1 to 255
  std::memcpy(p, colunas.texto[c], sizeof colunas.texto[c]);
  return p + colunas.tam[c];
}

// The scan with its report, made a buffer at a time: where it stands
// between buffers, which may be made on different threads.
struct relatorio_em_curso {
  leitor_linhas* leitor;
  palavras_da_varredura importantes;
  numero_linha n;  // the next line's number, as text
  long long lin;   // the same, counted from 0
};

// The next lines' reports, as many as surely fit in TAM_SAIDA bytes at
// `dados`; sets `*acabou` at the end of the text. Made twice (bytes and
// characters); its per-line and per-word helpers are forced inline, since
// with two callers the compiler would call some of them. A formatted print
// per output line would cost more than the scan itself, and the system
// takes large writes for less per byte than small ones. Each line is read
// straight into its place in the report, so it is not copied again. What
// a read past a line's text sees there is always defined: the buffers are
// in static storage, zero until written.
template <bool CARACTERES>
[[gnu::noinline]] std::size_t enche_relatorio(void* contexto, char* dados, bool* acabou) {
  relatorio_em_curso& r = *static_cast<relatorio_em_curso*>(contexto);
  leitor_linhas* const leitor = r.leitor;
  palavras_da_varredura& importantes = r.importantes;
  numero_linha n = r.n;  // kept where the loop can hold it, and stored back at the end
  long long lin = r.lin;
  sufixo_linha sl = {};
  mapa_linha mapa;
  std::size_t usado = 0;
  for (; TAM_SAIDA - usado >= MAX_PEDACO; ++lin, proxima_linha(n)) {
    char* const linha = escreve_cabecalho(dados + usado, n);
    if (le_linha_mapeada<CARACTERES>(leitor, linha, &mapa) <= 0) {  // the header is not kept
      *acabou = true;
      break;
    }
    const int tam_texto = mapa.tam;  // the line's text ends at its first zero byte
    char* p = copia(linha + tam_texto, LINHA_REGRA);
    monta_sufixo(sl, n);
    int pos = 0;
    int col = 0;
    int tam = 0;
    // Words are taken in place; only one to be indexed is copied out.
    while ((tam = proxima_palavra(&mapa, &col, &pos)) > 0) {
      const char* inicio = linha + col;
      const int c = coluna_no_mapa<CARACTERES>(mapa, col);
      p = escreve_palavra(p, inicio, tam, sl, c);
      if (pode_ser_nao_vista(importantes.nao_vistas, inicio, tam)) [[unlikely]] {
        oferece_se_nao_vista(&importantes, inicio, tam, lin, c);
      }
    }
    usado = static_cast<std::size_t>(copia(p, LINHA_REGRA) - dados);
  }
  r.n = n;
  r.lin = lin;
  return usado;
}

// The scan with its report, written to `saida`. Returns the errno of the
// first write that failed, or 0.
template <bool CARACTERES>
int relata_e_indexa(leitor_linhas& leitor, const lista_palavras& palavras, indice* indice_palavras,
                    std::FILE* saida) {
  relatorio_em_curso r;
  r.leitor = &leitor;
  comeca(&r.importantes, palavras);
  primeira_linha(r.n);
  r.lin = 0;
  const int erro = escreve_relatorio(saida, enche_relatorio<CARACTERES>, &r);
  poe_no_indice(&r.importantes, indice_palavras);
  return erro;
}

}  // namespace

int criar_indice(const char* nome_arq, indice* indice_palavras, const lista_palavras& palavras,
                 std::FILE* saida, bool em_caracteres) {
  const int fd = open(nome_arq, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return VARREDURA_COMPLETA;
  const int resultado =
      criar_indice_fd(fd, nome_arq, indice_palavras, palavras, saida, em_caracteres);
  const int erro = errno;  // the reason of a failed write, for the caller
  close(fd);
  errno = erro;
  return resultado;
}

int criar_indice_fd(int fd, const char* nome, indice* indice_palavras,
                    const lista_palavras& palavras, std::FILE* saida, bool em_caracteres) {
  if (saida != nullptr && eh_a_propria_saida(fd, saida)) {
    diz_entrada_e_saida(nome);
    return ENTRADA_E_SAIDA;
  }
  leitor_linhas& leitor = leitor_do_texto();
  inicia_leitor(&leitor, fd);

  // An important word is offered to the index once, when first met: later
  // occurrences cannot change its first position. Each of the two scans is
  // a function of its own, so that neither shapes the other's code, and
  // each is made twice, so that counting characters costs nothing when the
  // columns are counted in bytes.
  int erro_de_escrita = 0;
  if (saida == nullptr) {
    indexa_sem_relatorio(leitor, palavras, indice_palavras, em_caracteres);
  } else if (em_caracteres) {
    erro_de_escrita = relata_e_indexa<true>(leitor, palavras, indice_palavras, saida);
  } else {
    erro_de_escrita = relata_e_indexa<false>(leitor, palavras, indice_palavras, saida);
  }
  if (leitor.erro != 0) diz_erro_de_leitura(nome, leitor.erro);
  if (erro_de_escrita != 0) {
    errno = erro_de_escrita;
    return ERRO_DE_ESCRITA;
  }
  return leitor.erro != 0 ? ERRO_DE_LEITURA : VARREDURA_COMPLETA;
}

void codificar(const indice& ind, const char* frase, char* frase_cod) {
  constexpr std::size_t TAM_MAX_RESULTADO = TAM_TEXTO - 1;
  std::size_t usado = std::strlen(frase_cod);
  char palavra[TAM_TEXTO];
  int pos = 0;
  int col = 0;
  while (get_palavra(frase, palavra, &col, &pos) > 0) {
    int pos_indice = buscar_pos_indice(ind, palavra);
    long long lin_par = pos_indice == -1 ? 0 : ind.entrada[pos_indice].lin;
    int col_par = pos_indice == -1 ? 0 : ind.entrada[pos_indice].col;
    char par[32];
    int tam = std::snprintf(par, sizeof par, "%lld %d ", lin_par, col_par);
    std::size_t tam_par = static_cast<std::size_t>(tam);
    if (usado + tam_par > TAM_MAX_RESULTADO) return;
    std::memcpy(frase_cod + usado, par, tam_par + 1);
    usado += tam_par;
  }
}

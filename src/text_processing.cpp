// The text scan with its line report, the phrase encoder, and the phrases'
// lines, all made into the output's buffers.
#include "text_processing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "byte_copy.hpp"
#include "compared_lookup.hpp"
#include "decimal_text.hpp"
#include "index_scan.hpp"
#include "json_text.hpp"
#include "letter_words.hpp"
#include "limits.hpp"
#include "line_scan.hpp"
#include "lines_ahead.hpp"
#include "messages.hpp"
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

void poe_na_primeira_linha(numero_linha& n) {
  std::memset(n.texto, ' ', sizeof n.texto);
  n.texto[numero_linha::FIM - 1] = '1';
  n.inicio = numero_linha::FIM - 1;
}

[[gnu::always_inline]] inline void passa_a_proxima_linha(numero_linha& n) {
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
  p = copia_bytes(p, REGUA);
  p = copia_bytes(p, LINHA_REGRA);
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
  char* p = copia_bytes(sl.texto, " lin:");
  p = copia_numero(p, n, n.inicio) - 1;  // no space of its own
  p = copia_bytes(p, " col:");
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

// Copy the word of `t` bytes at `palavra` (FOLGA readable bytes past it) to
// `p`: one of up to FOLGA bytes as one block of that size, the bytes copied
// past it to be overwritten next. Returns the end of the word.
[[gnu::always_inline]] inline char* copia_palavra_em_bloco(char* p, const char* palavra,
                                                           std::size_t t) {
  if (t <= FOLGA) {
    std::memcpy(p, palavra, FOLGA);
  } else {
    std::memcpy(p, palavra, t);
  }
  return p + t;
}

// "    WORD lin:N col:C\n", the word copied in a block.
[[gnu::always_inline]] inline char* escreve_palavra(char* p, const char* palavra, int tam,
                                                    const sufixo_linha& sl, int col) {
  p = copia_palavra_em_bloco(copia_bytes(p, "    "), palavra, static_cast<std::size_t>(tam));
  std::memcpy(p, sl.texto, sizeof sl.texto);
  p += sl.tam;
  const auto c = static_cast<std::size_t>(col) + 1;  // a column within a line: 1 to 255
  std::memcpy(p, colunas.texto[c], sizeof colunas.texto[c]);
  return p + colunas.tam[c];
}

// How a scan with its report looks up its words: by their bytes; by their
// compared forms (-I, -A, -L), cut as the run chose; not at all, the words
// cut as the run chose, where the index is made by a scan of its own; or
// by their bytes on a helper of their own, beside the making of the report
// from the lines read ahead (AO_LADO), which then only writes them.
enum busca_das_palavras { POR_BYTES, COMPARANDO, SO_AS_LINHAS, AO_LADO };

// Whether a scan of that kind makes its report alone, looking up nothing.
constexpr bool so_escreve(busca_das_palavras busca) {
  return busca == SO_AS_LINHAS || busca == AO_LADO;
}

// Where every place counts, a quarter of the words may pass the filter,
// and a branch on each would be mispredicted as often: the word at `col`
// of the line at `linha`, `tam` bytes, printed at column `coluna`, is
// noted into `cand` with no branch, to be offered after the line. Returns
// the candidates noted, `n` or one more.
[[gnu::always_inline]] inline int nota_se_pode_ser(candidatos_da_linha& cand, int n,
                                                   const palavras_nao_vistas& nao_vistas,
                                                   const char* linha, int col, int tam,
                                                   int coluna) {
  cand.col[n] = col;
  cand.tam[n] = tam;
  cand.coluna[n] = coluna;
  return n + (pode_ser_nao_vista(nao_vistas, linha + col, tam) ? 1 : 0);
}

// Offer the word of `tam` bytes at `col` of the line at `linha`, printed
// at column `c` of line `lin`, as a scan of kind BUSCA looks its words
// up: not at all; by its compared form; where every place counts (TODAS),
// noted into `cand` to be offered after the line; otherwise through the
// filter of the words not seen yet. Returns the candidates noted, `n` or
// one more.
template <busca_das_palavras BUSCA, bool TODAS>
[[gnu::always_inline]] inline int oferece_a_palavra(palavras_da_varredura* importantes,
                                                    candidatos_da_linha& cand, int n,
                                                    const char* linha, int col, int tam, int c,
                                                    long long lin) {
  const char* const inicio = linha + col;
  if constexpr (BUSCA == COMPARANDO) {
    oferece_comparada(importantes, inicio, tam, lin, c);
  } else if constexpr (TODAS && !so_escreve(BUSCA)) {
    return nota_se_pode_ser(cand, n, importantes->nao_vistas, linha, col, tam, c);
  } else if constexpr (!so_escreve(BUSCA)) {
    if (pode_ser_nao_vista(importantes->nao_vistas, inicio, tam)) [[unlikely]]
      oferece_se_nao_vista(importantes, inicio, tam, lin, c);
  }
  return n;
}

// The scan with its report, made a buffer at a time: where it stands
// between buffers, which may be made on different threads.
struct relatorio_em_curso {
  leitor_linhas* leitor;
  palavras_da_varredura importantes;
  numero_linha n;         // the next line's number, as text
  long long lin;          // the same, counted from 0
  feitos_adiante feitos;  // where records are made ahead, those not yet copied
};

// Before a line's words are taken, at line `lin` (from 0): its words cut
// as the run chose (where the scan does not look them up by their bytes),
// and the picture's column begun anew where one begins.
template <busca_das_palavras BUSCA>
[[gnu::always_inline]] inline void prepara_a_linha(const char* linha, mapa_linha* mapa,
                                                   palavras_da_varredura* importantes,
                                                   long long lin) {
  if constexpr (BUSCA == COMPARANDO || BUSCA == SO_AS_LINHAS) mapeia_como_escolhido(linha, mapa);
  if constexpr (BUSCA != AO_LADO) {
    if (lin >= importantes->renova_em) [[unlikely]]
      renova_coluna(importantes, lin);
  }
}

// The next line of the report's scan at `linha`, mapped into `mapa`: read
// there by `leitor`, or (ADIANTE) copied from the lines read ahead. False
// at the end of the text.
template <bool CARACTERES, bool ADIANTE>
[[gnu::always_inline]] inline bool le_a_linha(leitor_linhas* leitor, char* linha,
                                              mapa_linha* mapa) {
  if constexpr (ADIANTE) {
    return copia_linha_adiante(linha, mapa);
  } else {
    return le_linha_mapeada<CARACTERES>(leitor, linha, mapa) > 0;
  }
}

template <bool CARACTERES, bool TODAS, busca_das_palavras BUSCA = POR_BYTES, bool ADIANTE = false>
[[gnu::noinline]] std::size_t enche_relatorio(void* contexto, char* dados, bool* acabou) {
  relatorio_em_curso& r = *static_cast<relatorio_em_curso*>(contexto);
  leitor_linhas* const leitor = r.leitor;
  palavras_da_varredura& importantes = r.importantes;
  numero_linha n = r.n;  // kept where the loop can hold it, and stored back at the end
  long long lin = r.lin;
  sufixo_linha sl = {};
  mapa_linha mapa;
  std::size_t usado = 0;
  for (; TAM_SAIDA - usado >= MAX_PEDACO; ++lin, passa_a_proxima_linha(n)) {
    char* const linha = escreve_cabecalho(dados + usado, n);
    if (!le_a_linha<CARACTERES, ADIANTE>(leitor, linha, &mapa)) {  // the header is not kept
      *acabou = true;
      break;
    }
    prepara_a_linha<BUSCA>(linha, &mapa, &importantes, lin);
    const int tam_texto = mapa.tam;  // the line's text ends at its first zero byte
    char* p = copia_bytes(linha + tam_texto, LINHA_REGRA);
    monta_sufixo(sl, n);
    int pos = 0;
    int col = 0;
    int tam = 0;
    // Words are taken in place; only one to be indexed is copied out.
    candidatos_da_linha cand;
    int num_candidatos = 0;
    while ((tam = proxima_palavra(&mapa, &col, &pos)) > 0) {
      const int c = coluna_no_mapa<CARACTERES>(mapa, col);
      p = escreve_palavra(p, linha + col, tam, sl, c);
      num_candidatos = oferece_a_palavra<BUSCA, TODAS>(&importantes, cand, num_candidatos, linha,
                                                       col, tam, c, lin);
    }
    if (num_candidatos > 0) oferece_candidatos(&importantes, linha, cand, num_candidatos, lin);
    usado = static_cast<std::size_t>(copia_bytes(p, LINHA_REGRA) - dados);
  }
  r.n = n;
  r.lin = lin;
  return usado;
}

// The room a line's record of --json may take: its fields, its text with
// every byte escaped, at most 128 words whose bytes add up to 255, each
// with its fields and every byte escaped, and the name of its text.
constexpr std::size_t MAX_REGISTRO_DE_LINHA = 64 + max_texto_json(TAM_TEXTO) +
                                              std::size_t{6} * TAM_TEXTO +
                                              128 * (40 + max_texto_json(0)) + MAX_CAMPO_DO_ARQUIVO;
static_assert(MAX_REGISTRO_DE_LINHA <= TAM_SAIDA / 16, "many line records fit in a buffer");

// What ends a word's object in --json for every column, 1 to 255:
// "\",\"col\":C}", made at compile time, copied as one block (the bytes
// past it are overwritten next).
struct fechos_json {
  char texto[TAM_TEXTO][16];
  std::uint8_t tam[TAM_TEXTO];
  constexpr fechos_json() : texto{}, tam{} {
    constexpr char ANTES[] = "\",\"col\":";
    for (unsigned v = 1; v < TAM_TEXTO; ++v) {
      char* p = texto[v];
      for (std::size_t k = 0; k + 1 < sizeof ANTES; ++k) *p++ = ANTES[k];
      for (std::size_t k = 0; k + 1 < colunas.tam[v]; ++k) *p++ = colunas.texto[v][k];
      *p++ = '}';
      tam[v] = static_cast<std::uint8_t>(p - texto[v]);
    }
  }
};
constexpr fechos_json FECHOS_JSON{};

// A word's object in a line's record of --json, at `p`, after a comma:
// ,{"palavra":WORD,"col":C}, its column `col` from 0. A word of a
// `simples` line goes in as it is, copied as one block of FOLGA bytes
// where it is no longer (its line has FOLGA readable bytes past it, and
// the bytes copied past it are overwritten next); so does a plain word of
// another line. The line may lie in the same buffer, before `p` by more
// than FOLGA bytes: the block then never reaches `p`.
[[gnu::always_inline]] inline char* escreve_palavra_json(char* p, const char* palavra, int tam,
                                                         int col, bool simples) {
  const auto t = static_cast<std::size_t>(tam);
  const auto c = static_cast<std::size_t>(col) + 1;  // a column within a line: 1 to 255
  const char* fecho = FECHOS_JSON.texto[c];          // the closing quote, ,"col":C and }
  std::size_t tam_fecho = FECHOS_JSON.tam[c];
  if (simples || eh_simples_json(palavra, t)) {
    p = copia_palavra_em_bloco(copia_bytes(p, ",{\"palavra\":\""), palavra, t);
  } else {
    p = escreve_texto_json(copia_bytes(p, ",{\"palavra\":"), palavra, t);  // with its own quotes
    ++fecho;
    --tam_fecho;
  }
  std::memcpy(p, fecho, sizeof FECHOS_JSON.texto[c] - 1);  // as one block
  return p + tam_fecho;
}

// A line's record of --json up to its text, at `p`:
// {"tipo":"linha","lin":N,"texto":" (with its text's name where each
// record names it). Returns where the line's text goes.
[[gnu::always_inline]] inline char* abre_registro_de_linha(char* p, const numero_linha& n,
                                                           bool com_arquivo) {
  if (com_arquivo) {
    p = copia_bytes(p, "{\"tipo\":\"linha\"");
    p = copia_bytes(escreve_campo_do_arquivo(p), ",\"lin\":");
  } else {
    p = copia_bytes(p, "{\"tipo\":\"linha\",\"lin\":");
  }
  p = copia_numero(p, n, n.inicio) - 1;  // no space of its own
  return copia_bytes(p, ",\"texto\":\"");
}

// The rest of a line's record, its line (mapped into `mapa`, line `lin`
// from 0) read into its place at `no_lugar`: its text escaped where it
// must be (from `copia`, TAM_TEXTO + 2 * FOLGA bytes of the caller's),
// ,"palavras":[...]}, and the newline; its words offered to `importantes`
// as `busca` says (none looked up, and it may be null, with AO_LADO).
// Returns the record's end.
template <bool CARACTERES, busca_das_palavras BUSCA>
[[gnu::always_inline]] inline char* fecha_registro_de_linha(char* no_lugar, mapa_linha& mapa,
                                                            palavras_da_varredura* importantes,
                                                            long long lin, char* copia) {
  prepara_a_linha<BUSCA>(no_lugar, &mapa, importantes, lin);
  auto tam_texto = static_cast<std::size_t>(mapa.tam);
  if (tam_texto > 0 && no_lugar[tam_texto - 1] == '\n') --tam_texto;  // the newline is no text
  // Most lines are plain ASCII: the line is then in place already, and
  // each of its words goes in as it is. Any other is escaped from a copy
  // over where it was read.
  const bool simples = eh_simples_json(no_lugar, tam_texto);
  const char* linha = no_lugar;
  char* p = nullptr;
  if (simples) {
    p = no_lugar + tam_texto;
    *p++ = '"';
  } else {
    std::memcpy(copia, no_lugar, tam_texto);
    linha = copia;
    p = escreve_texto_json(no_lugar - 1, copia, tam_texto);
  }
  p = copia_bytes(p, ",\"palavras\":");
  char* const abre = p;  // the first word's comma becomes the array's bracket
  *p = '[';
  int pos = 0;
  int col = 0;
  int tam = 0;
  candidatos_da_linha nenhum;  // every word offered as met
  while ((tam = proxima_palavra(&mapa, &col, &pos)) > 0) {
    const int c = coluna_no_mapa<CARACTERES>(mapa, col);
    p = escreve_palavra_json(p, linha + col, tam, c, simples);
    oferece_a_palavra<BUSCA, false>(importantes, nenhum, 0, linha, col, tam, c, lin);
  }
  if (p == abre) ++p;  // no word: the bracket alone
  *abre = '[';
  return copia_bytes(p, "]}\n");
}

// The next lines' records of --json, as many as surely fit in TAM_SAIDA
// bytes at `dados`: {"tipo":"linha","lin":N,"texto":...,"palavras":[...]},
// the line's text and words as the report prints them; sets `*acabou` at
// the end of the text.
template <bool CARACTERES, busca_das_palavras BUSCA = POR_BYTES, bool ADIANTE = false>
[[gnu::noinline]] std::size_t enche_linhas_json(void* contexto, char* dados, bool* acabou) {
  relatorio_em_curso& r = *static_cast<relatorio_em_curso*>(contexto);
  static char copia_da_linha[TAM_TEXTO + 2 * FOLGA];
  const bool com_arquivo = ha_campo_do_arquivo();  // each record names its text
  numero_linha n = r.n;  // kept where the loop can hold it, and stored back at the end
  mapa_linha mapa;
  char* p = dados;
  for (; TAM_SAIDA - static_cast<std::size_t>(p - dados) >= MAX_REGISTRO_DE_LINHA;
       ++r.lin, passa_a_proxima_linha(n)) {
    // The line is read straight into its place in the record, as the
    // report reads it into its own.
    char* const no_lugar = abre_registro_de_linha(p, n, com_arquivo);
    if (!le_a_linha<CARACTERES, ADIANTE>(r.leitor, no_lugar, &mapa)) {
      *acabou = true;  // no line: no record
      break;
    }
    p = fecha_registro_de_linha<CARACTERES, BUSCA>(no_lugar, mapa, &r.importantes, r.lin,
                                                   copia_da_linha);
  }
  r.n = n;
  return static_cast<std::size_t>(p - dados);
}

// The number of line `lin` (from 0) in `n`, made anew: once a batch of
// lines made ahead, not once a line.
void poe_na_linha(numero_linha& n, long long lin) {
  char digitos[24];  // escreve_decimal may write 8 bytes past a short number's
  const auto tam = static_cast<int>(
      escreve_decimal(digitos, static_cast<unsigned long long>(lin) + 1) - digitos);
  std::memset(n.texto, ' ', sizeof n.texto);
  n.inicio = numero_linha::FIM - tam;
  std::memcpy(n.texto + n.inicio, digitos, static_cast<std::size_t>(tam));
}

// The records of --json of the first lines of a batch read ahead, made
// ahead on a helper of their own, as many as surely fit in `cabe` bytes
// at `dados`; their words are looked up beside them (AO_LADO). Returns
// their bytes, their lines in `*feitas`.
template <bool CARACTERES>
std::size_t faz_registros_adiante(void* /*contexto*/, const linhas_lidas& linhas, char* dados,
                                  std::size_t cabe, int* feitas) {
  char copia_da_linha[TAM_TEXTO + 2 * FOLGA];
  const bool com_arquivo = ha_campo_do_arquivo();
  numero_linha n;
  poe_na_linha(n, linhas.primeira);
  char* p = dados;
  int j = 0;
  for (; j < linhas.num && cabe - static_cast<std::size_t>(p - dados) >= MAX_REGISTRO_DE_LINHA;
       ++j, passa_a_proxima_linha(n)) {
    char* const no_lugar = abre_registro_de_linha(p, n, com_arquivo);
    mapa_linha mapa;
    copia_linha_lida(linhas, j, no_lugar, &mapa);
    p = fecha_registro_de_linha<CARACTERES, AO_LADO>(no_lugar, mapa, nullptr, linhas.primeira + j,
                                                     copia_da_linha);
  }
  *feitas = j;
  return static_cast<std::size_t>(p - dados);
}

// enche_linhas_json where the records are made ahead: the records made
// are copied as they are, as many bytes as the buffer takes, and the lines
// not made are made here, as enche_linhas_json makes them.
template <bool CARACTERES>
[[gnu::noinline]] std::size_t enche_linhas_json_feitas(void* contexto, char* dados, bool* acabou) {
  relatorio_em_curso& r = *static_cast<relatorio_em_curso*>(contexto);
  static char copia_da_linha[TAM_TEXTO + 2 * FOLGA];
  const bool com_arquivo = ha_campo_do_arquivo();
  mapa_linha mapa;
  char* p = dados;
  for (;;) {
    const std::size_t cabe = TAM_SAIDA - static_cast<std::size_t>(p - dados);
    if (r.feitos.tam > 0) {  // what is left of the records made
      const std::size_t k = std::min(cabe, r.feitos.tam);
      std::memcpy(p, r.feitos.dados, k);
      p += k;
      r.feitos.dados += k;
      r.feitos.tam -= k;
      if (r.feitos.tam > 0) break;  // the buffer is full
      continue;
    }
    if (cabe < MAX_REGISTRO_DE_LINHA) break;
    char* const no_lugar = abre_registro_de_linha(p, r.n, com_arquivo);
    const proximo_adiante proximo = proximo_das_linhas_adiante(no_lugar, &mapa, &r.feitos);
    if (proximo == FIM_DAS_LINHAS) {
      *acabou = true;
      break;
    }
    if (proximo == REGISTROS_FEITOS) {  // their lines' numbers counted on
      r.lin += r.feitos.linhas;
      poe_na_linha(r.n, r.lin);
      continue;
    }
    p = fecha_registro_de_linha<CARACTERES, AO_LADO>(no_lugar, mapa, nullptr, r.lin,
                                                     copia_da_linha);
    ++r.lin;
    passa_a_proxima_linha(r.n);
  }
  return static_cast<std::size_t>(p - dados);
}

// The maker of the report (or, `em_json`, of the records of --json), with
// every place (`todas`) or the first ones, its words looked up as `busca`
// says.
template <bool CARACTERES, busca_das_palavras BUSCA, bool ADIANTE = false>
enche_saida maker_da_busca(bool em_json, bool todas) {
  return em_json ? enche_linhas_json<CARACTERES, BUSCA, ADIANTE>
         : todas ? enche_relatorio<CARACTERES, true, BUSCA, ADIANTE>
                 : enche_relatorio<CARACTERES, false, BUSCA, ADIANTE>;
}

// The same, the lines read ahead (`adiante`, by their bytes alone).
template <bool CARACTERES>
enche_saida escolhe_o_relatorio(bool em_json, bool todas, busca_das_palavras busca, bool adiante) {
  switch (busca) {
    case COMPARANDO:
      return maker_da_busca<CARACTERES, COMPARANDO>(em_json, todas);
    case SO_AS_LINHAS:
      return maker_da_busca<CARACTERES, SO_AS_LINHAS>(em_json, false);
    case AO_LADO:
      return maker_da_busca<CARACTERES, AO_LADO, true>(em_json, false);
    case POR_BYTES:
      break;
  }
  return adiante ? maker_da_busca<CARACTERES, POR_BYTES, true>(em_json, todas)
                 : maker_da_busca<CARACTERES, POR_BYTES>(em_json, todas);
}

// The words of a line read ahead, looked up beside the making of the
// report (AO_LADO): those the filter lets through are offered as the
// report's scan would have offered them, every place where every place
// counts (TODAS).
template <bool CARACTERES, bool TODAS>
void anota_a_linha(void* contexto, const char* linha, mapa_linha* mapa, long long lin) {
  palavras_da_varredura& importantes = *static_cast<palavras_da_varredura*>(contexto);
  candidatos_da_linha cand;
  int num_candidatos = 0;
  int pos = 0;
  int col = 0;
  int tam = 0;
  // The column is counted only for a word that may be offered: nothing
  // is printed here.
  while ((tam = proxima_palavra(mapa, &col, &pos)) > 0) {
    if constexpr (TODAS) {
      num_candidatos = nota_se_pode_ser(cand, num_candidatos, importantes.nao_vistas, linha, col,
                                        tam, coluna_no_mapa<CARACTERES>(*mapa, col));
    } else if (pode_ser_nao_vista(importantes.nao_vistas, linha + col, tam)) [[unlikely]] {
      oferece_se_nao_vista(&importantes, linha + col, tam, lin,
                           coluna_no_mapa<CARACTERES>(*mapa, col));
    }
  }
  if (num_candidatos > 0) oferece_candidatos(&importantes, linha, cand, num_candidatos, lin);
}

// The helpers of the lines read ahead of the records of --json and of the
// report with every place: one reads them (the first takes the writing's
// turns), and where the plan has one more, it looks up their words.
constexpr int AJUDANTE_DAS_LINHAS = 1;
constexpr int AJUDANTE_DAS_BUSCAS = 2;

// The helpers that make the records of --json ahead, after those above.
constexpr int PRIMEIRO_AJUDANTE_DOS_REGISTROS = 3;
constexpr int AJUDANTES_DOS_REGISTROS = 2;

// The lookups of the words of the lines read ahead, on a helper of their
// own, into the scan `r`: every place where `todas`.
template <bool CARACTERES>
anotacao_das_linhas buscas_ao_lado(relatorio_em_curso* r, bool todas) {
  return {todas ? anota_a_linha<CARACTERES, true> : anota_a_linha<CARACTERES, false>,
          &r->importantes, AJUDANTE_DAS_BUSCAS};
}

// Begin reading the lines of `leitor` ahead of the records of --json of
// the scan `r`, their records made ahead and their words looked up beside
// them, each on helpers of their own. False, having begun nothing, where
// the plan has not all of those helpers.
template <bool CARACTERES>
bool comeca_registros_adiante(leitor_linhas* leitor, relatorio_em_curso* r,
                              const plano_de_threads& plano, bool todas) {
  const anotacao_das_linhas buscas = buscas_ao_lado<CARACTERES>(r, todas);
  const feitura_das_linhas feitura = {faz_registros_adiante<CARACTERES>, nullptr,
                                      PRIMEIRO_AJUDANTE_DOS_REGISTROS, AJUDANTES_DOS_REGISTROS};
  r->feitos = {nullptr, 0, 0};
  return comeca_linhas_feitas_adiante(leitor, CARACTERES, plano, AJUDANTE_DAS_LINHAS, buscas,
                                      feitura);
}

// Begin reading the lines of `leitor` ahead of the report's scan `r`
// (`lugares` its places, if any): with the lookups of its words on a
// helper of their own (then returns AO_LADO) where the plan has one,
// otherwise in the making (POR_BYTES). Returns SO_AS_LINHAS, having
// begun nothing, where the plan has no helper to read them.
template <bool CARACTERES>
busca_das_palavras comeca_adiante(leitor_linhas* leitor, relatorio_em_curso* r,
                                  const plano_de_threads& plano, bool todas) {
  const anotacao_das_linhas buscas = buscas_ao_lado<CARACTERES>(r, todas);
  if (comeca_linhas_adiante(leitor, CARACTERES, plano, AJUDANTE_DAS_LINHAS, &buscas))
    return AO_LADO;
  if (comeca_linhas_adiante(leitor, CARACTERES, plano, AJUDANTE_DAS_LINHAS)) return POR_BYTES;
  return SO_AS_LINHAS;
}

// The scan with its report (or, `em_json`, its records of --json), written
// to `saida`, its words offered to the index unless `busca` is
// SO_AS_LINHAS. Returns what the writing returned.
template <bool CARACTERES>
resultado relata_e_indexa(leitor_linhas& leitor, const lista_palavras& palavras,
                          indice* indice_palavras, std::FILE* saida, const plano_de_threads& plano,
                          lugares_das_palavras* lugares, bool em_json, marcas_do_grafico* grafico,
                          busca_das_palavras busca) {
  static relatorio_em_curso r;  // one scan at a time; too large for small stacks
  r.leitor = &leitor;
  const bool indexa = busca != SO_AS_LINHAS;
  if (indexa) {
    inicia_varredura_comparando(&r.importantes, palavras, lugares, grafico);
  } else {
    inicia_varredura(&r.importantes, palavras);  // nothing is looked up: no forms are made
  }
  poe_na_primeira_linha(r.n);
  r.lin = 0;
  // The records of --json, and a report with every place noted, cost more
  // to make than the report alone: the lines are read ahead on a helper of
  // their own, and the report made from them, their words looked up on
  // another where the plan has it.
  bool adiante = false;
  bool feitos = false;  // the records of --json made ahead too
  if ((em_json || lugares != nullptr) && busca == POR_BYTES && grafico == nullptr) {
    feitos =
        em_json && comeca_registros_adiante<CARACTERES>(&leitor, &r, plano, lugares != nullptr);
    const busca_das_palavras como =
        feitos ? AO_LADO : comeca_adiante<CARACTERES>(&leitor, &r, plano, lugares != nullptr);
    adiante = como != SO_AS_LINHAS;
    if (adiante) busca = como;
  }
  const enche_saida enche =
      feitos ? enche_linhas_json_feitas<CARACTERES>
             : escolhe_o_relatorio<CARACTERES>(em_json, lugares != nullptr, busca, adiante);
  const resultado escrita = escreve_saida(saida, enche, &r, plano);
  if (adiante) termina_linhas_adiante(plano, AJUDANTE_DAS_LINHAS);
  if (!indexa) return escrita;
  if (grafico != nullptr) termina_marcas(grafico, r.lin);
  poe_achadas_no_indice(&r.importantes, indice_palavras);
  return escrita;
}

// Where the text open at `fd` begins, when it is a regular file that can
// be read again from there; -1 otherwise.
long long inicio_para_reler(int fd) {
  struct stat st = {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return lseek(fd, 0, SEEK_CUR);
}

// The index of the text that `leitor` read from byte `inicio` of the
// regular file open at `fd`, by the index's own scan over the same bytes:
// the one begun beside the report (`ao_lado`), or one now, in parts on the
// helpers of `plano`, where the file still ends where the report's scan
// ended; else in one part, up to there. The read error and the cut lines
// the first scan met are kept.
void indexa_de_novo(leitor_linhas& leitor, long long inicio, const lista_palavras& palavras,
                    indice* ind, bool em_caracteres, const plano_de_threads& plano,
                    lugares_das_palavras* lugares, marcas_do_grafico* grafico, bool ao_lado) {
  const int fd = leitor.fd;
  const int erro = leitor.erro;
  const long long cortadas = leitor.linhas_cortadas;
  const long long fim = lseek(fd, 0, SEEK_CUR);
  struct stat st = {};
  const bool inteiro = erro == 0 && fstat(fd, &st) == 0 && st.st_size == fim;
  if (ao_lado) {
    const int erro_das_partes = termina_indice_ao_lado(palavras, plano, fim, inteiro, ind);
    if (erro_das_partes >= 0) {
      leitor.erro = erro_das_partes;
      return;
    }
  }
  lseek(fd, inicio, SEEK_SET);
  inicia_leitor(&leitor, fd);
  if (!inteiro) limita_leitor(&leitor, fim - inicio);
  indexa_sem_relatorio(leitor, palavras, ind, em_caracteres, inteiro ? plano : UM_PROCESSADOR,
                       lugares, grafico);
  lseek(fd, fim, SEEK_SET);  // where the one scan left it
  leitor.erro = erro != 0 ? erro : leitor.erro;
  leitor.linhas_cortadas = cortadas;
}

}  // namespace

resultado criar_indice(const char* nome_arq, indice* indice_palavras,
                       const lista_palavras& palavras, std::FILE* saida, bool em_caracteres) {
  const int fd = open(nome_arq, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FEITO;
  const resultado r =
      criar_indice_fd(fd, nome_arq, indice_palavras, palavras, saida, em_caracteres);
  close(fd);
  return r;
}

resultado criar_indice_fd(int fd, const char* nome, indice* indice_palavras,
                          const lista_palavras& palavras, std::FILE* saida, bool em_caracteres,
                          const plano_de_threads& plano, lugares_das_palavras* lugares,
                          bool em_json, marcas_do_grafico* grafico) {
  // With no report the index still goes to standard output, after the scan.
  if (eh_a_propria_saida(fd, saida != nullptr ? saida : stdout)) {
    diz_entrada_e_saida(nome);
    return {ENTRADA_E_SAIDA, 0};
  }
  leitor_linhas& leitor = leitor_do_texto();
  inicia_leitor(&leitor, fd);

  // An important word is offered to the index once, when first met: later
  // occurrences cannot change its first position. Each of the two scans is
  // a function of its own, so that neither shapes the other's code, and
  // each is made twice, so that counting characters costs nothing when the
  // columns are counted in bytes.
  // Where words are compared by forms and the text can be read again, the
  // report is made without a lookup, and the index by its own scan, in
  // parts, beside the report's where the plan has helpers for both: the
  // forms cost less there than in the report's one pass.
  resultado escrita = FEITO;
  const bool com_relatorio = saida != nullptr;
  const long long reler =
      com_relatorio && compara_formas(comparacao_escolhida()) ? inicio_para_reler(fd) : -1;
  const busca_das_palavras busca = reler >= 0                                  ? SO_AS_LINHAS
                                   : muda_a_comparacao(comparacao_escolhida()) ? COMPARANDO
                                                                               : POR_BYTES;
  const bool ao_lado = busca == SO_AS_LINHAS && grafico == nullptr &&
                       comeca_indice_ao_lado(fd, reler, palavras, em_caracteres, plano, lugares);
  if (!com_relatorio) {
    indexa_sem_relatorio(leitor, palavras, indice_palavras, em_caracteres, plano, lugares, grafico);
  } else if (em_caracteres) {
    escrita = relata_e_indexa<true>(leitor, palavras, indice_palavras, saida, plano, lugares,
                                    em_json, grafico, busca);
  } else {
    escrita = relata_e_indexa<false>(leitor, palavras, indice_palavras, saida, plano, lugares,
                                     em_json, grafico, busca);
  }
  if (busca == SO_AS_LINHAS && !eh_falha(escrita)) {
    indexa_de_novo(leitor, reler, palavras, indice_palavras, em_caracteres, plano, lugares, grafico,
                   ao_lado);
  } else if (ao_lado) {
    termina_indice_ao_lado(palavras, plano, 0, false, indice_palavras);  // its helpers done
  }
  if (leitor.erro != 0) diz_erro_de_leitura(nome, leitor.erro);
  if (leitor.linhas_cortadas > 0 && !eh_falha(escrita))
    diz_linhas_cortadas(nome, leitor.linhas_cortadas);
  if (eh_falha(escrita)) return escrita;
  return leitor.erro != 0 ? resultado{ERRO_DE_LEITURA, leitor.erro} : FEITO;
}

void codificar(const indice& ind, const char* frase, char* frase_cod) {
  constexpr std::size_t TAM_MAX_RESULTADO = TAM_TEXTO - 1;
  std::size_t usado = std::strlen(frase_cod);
  char palavra[TAM_TEXTO];
  int pos = 0;
  int tam_palavra = 0;
  while ((tam_palavra = proxima_palavra_escolhida(frase, palavra, &pos)) > 0) {
    int pos_indice = busca_no_indice_comparando(ind, palavra, tam_palavra);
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

namespace {

constexpr const char* FRASES_FIXAS[] = {"I am a child of the universe",
                                        "you are a profound triumph"};
constexpr char PREFIXO_DA_FRASE[] = "frase codificada: ";

// The phrases' lines, made into the output's buffers: where they stand
// between buffers.
struct frases_em_curso {
  const indice* ind;
  const char* const* frases;
  int num_frases;
  int atual;      // the phrase being encoded
  int pos;        // where its next word is looked for
  bool comecada;  // its prefix is out
};

// Room for one step of the making: the prefix, or one pair, or the newline.
constexpr std::size_t MAX_PASSO_DA_FRASE = 64;
static_assert(sizeof PREFIXO_DA_FRASE < MAX_PASSO_DA_FRASE, "the prefix fits in a step");

// Where the next word's pair of the phrase at `f.atual` goes, at `p`:
// returns the end of what was made, and leaves `f` past it.
char* escreve_passo_da_frase(frases_em_curso& f, char* p) {
  const char* frase = f.frases[f.atual];
  if (!f.comecada) {
    f.comecada = true;
    f.pos = 0;
    return copia_bytes(p, PREFIXO_DA_FRASE);
  }
  char palavra[TAM_TEXTO];
  if (proxima_palavra_escolhida(frase, palavra, &f.pos) == 0) {  // the phrase has ended
    ++f.atual;
    f.comecada = false;
    *p = '\n';
    return p + 1;
  }
  char par[TAM_TEXTO] = "";
  codificar(*f.ind, palavra, par);  // one word: one pair
  return copia_bytes(p, par, std::strlen(par));
}

bool resta_frase(const frases_em_curso& f) {
  return f.atual < f.num_frases;
}

constexpr enche_saida enche_frases =
    enche_em_passos<frases_em_curso, MAX_PASSO_DA_FRASE, escreve_passo_da_frase, resta_frase>;

}  // namespace

namespace {

// The phrases' records of --json, made into the output's buffers: where
// they stand between them. A phrase may be longer than a buffer: its text
// and its pairs go out in pieces.
struct frases_json_em_curso {
  const indice* ind;
  const char* const* frases;
  int num_frases;
  int atual;  // the phrase being written
  enum { ABRE, TEXTO, PARES, FECHA } fase;
  bool utf8;          // its text is valid UTF-8: a string, else base64
  std::size_t tam;    // its length
  std::size_t feito;  // of its text, the bytes out; of its pairs, where the next word is looked for
  bool algum_par;     // a pair of it is out
};

// Bytes of a phrase's text written at once: a multiple of 3, for base64.
constexpr std::size_t PEDACO_DE_TEXTO = std::size_t{3} * 1024;
constexpr std::size_t MAX_PASSO_JSON = 6 * PEDACO_DE_TEXTO + TAM_TEXTO + 64 + MAX_CAMPO_DO_ARQUIVO;

// The next piece of the phrase's text, at `p`; returns its end.
char* escreve_pedaco_da_frase(frases_json_em_curso& f, char* p) {
  const char* frase = f.frases[f.atual];
  const std::size_t n = std::min(PEDACO_DE_TEXTO, f.tam - f.feito);
  p = f.utf8 ? escreve_escapado_json(p, frase + f.feito, n) : escreve_base64(p, frase + f.feito, n);
  f.feito += n;
  if (f.feito < f.tam) return p;
  p = f.utf8 ? copia_bytes(p, "\"") : copia_bytes(p, "\"}");
  f.fase = frases_json_em_curso::PARES;
  f.feito = 0;
  f.algum_par = false;
  return copia_bytes(p, ",\"codigo\":[");
}

// The pair of the phrase's next word, at `p`; returns its end.
char* escreve_par_da_frase(frases_json_em_curso& f, char* p) {
  char palavra[TAM_TEXTO];
  int pos = static_cast<int>(f.feito);
  const int tam = proxima_palavra_escolhida(f.frases[f.atual], palavra, &pos);
  if (tam == 0) {
    f.fase = frases_json_em_curso::FECHA;
    return p;
  }
  f.feito = static_cast<std::size_t>(pos);
  const int i = busca_no_indice_comparando(*f.ind, palavra, tam);
  if (f.algum_par) *p++ = ',';
  f.algum_par = true;
  *p++ = '[';
  p = escreve_decimal(p, i < 0 ? 0ULL : static_cast<unsigned long long>(f.ind->entrada[i].lin));
  *p++ = ',';
  p = escreve_decimal(p, i < 0 ? 0ULL : static_cast<unsigned long long>(f.ind->entrada[i].col));
  *p++ = ']';
  return p;
}

// One step of the phrase being written. Returns the end of what was made.
char* escreve_passo_json_da_frase(frases_json_em_curso& f, char* p) {
  switch (f.fase) {
    case frases_json_em_curso::ABRE: {
      const char* frase = f.frases[f.atual];
      f.tam = std::strlen(frase);
      f.utf8 = eh_utf8_valido(frase, f.tam);
      f.feito = 0;
      f.fase = frases_json_em_curso::TEXTO;
      p = copia_bytes(p, "{\"tipo\":\"frase\"");
      p = escreve_campo_do_arquivo(p);
      p = copia_bytes(p, ",\"frase\":");
      return f.utf8 ? copia_bytes(p, "\"") : copia_bytes(p, "{\"bytes\":\"");
    }
    case frases_json_em_curso::TEXTO:
      return escreve_pedaco_da_frase(f, p);
    case frases_json_em_curso::PARES:
      return escreve_par_da_frase(f, p);
    case frases_json_em_curso::FECHA:
      break;
  }
  f.fase = frases_json_em_curso::ABRE;
  ++f.atual;
  return copia_bytes(p, "]}\n");
}

bool resta_frase_json(const frases_json_em_curso& f) {
  return f.atual < f.num_frases;
}

constexpr enche_saida enche_frases_json =
    enche_em_passos<frases_json_em_curso, MAX_PASSO_JSON, escreve_passo_json_da_frase,
                    resta_frase_json>;

}  // namespace

resultado imprime_frases(const indice& ind, const char* const* frases, int num_frases,
                         std::FILE* saida, bool em_json) {
  if (num_frases == 0) {
    frases = FRASES_FIXAS;
    num_frases = static_cast<int>(std::size(FRASES_FIXAS));
  }
  if (em_json) {
    frases_json_em_curso f = {&ind,  frases, num_frases, 0,    frases_json_em_curso::ABRE,
                              false, 0,      0,          false};
    return escreve_saida(saida, enche_frases_json, &f);
  }
  frases_em_curso f = {&ind, frases, num_frases, 0, 0, false};
  return escreve_saida(saida, enche_frases, &f);
}

namespace {

// The word of the line mapped in `mapa` (its text at `linha`) that begins
// at column `col` (from 1; in characters with CARACTERES): noted for the
// sorted pairs of `c` from `k` on that name line `lin` (from 1), in the
// order of their columns. Returns the first sorted pair past that line.
template <bool CARACTERES>
int anota_palavras_da_linha(codigos* c, int k, long long lin, const char* linha, mapa_linha* mapa) {
  int pos = 0;
  int col = 0;
  int tam = proxima_palavra(mapa, &col, &pos);
  while (k < c->num_pares && c->pares[k].lin == lin) {
    const long long quer = c->pares[k].col;
    while (tam > 0 && coluna_no_mapa<CARACTERES>(*mapa, col) + 1 < quer)
      tam = proxima_palavra(mapa, &col, &pos);
    if (tam > 0 && coluna_no_mapa<CARACTERES>(*mapa, col) + 1 == quer) {
      k = anota_palavra(c, k, linha + col, tam);
    } else {
      ++k;  // no word begins there
    }
  }
  return k;
}

// The one pass of decodificar: the lines no pair names are passed over
// unread, each other one read with the map of its words.
template <bool CARACTERES>
void decodifica_no_texto(leitor_linhas& leitor, codigos* c) {
  static char linha[TAM_TEXTO + 2 * FOLGA];
  mapa_linha mapa;
  int k = 0;
  while (k < c->num_pares && c->pares[k].lin == 0) ++k;  // line 0 names none
  long long lin = 1;                                     // the next line's number
  while (k < c->num_pares) {
    const long long alvo = c->pares[k].lin;
    lin += pula_linhas(&leitor, alvo - lin);
    if (lin < alvo || le_linha_mapeada<CARACTERES>(&leitor, linha, &mapa) <= 0) return;
    mapeia_como_escolhido(linha, &mapa);
    k = anota_palavras_da_linha<CARACTERES>(c, k, lin, linha, &mapa);
    ++lin;
  }
}

// The decoded phrases, made into the output's buffers: where they stand
// between them.
struct decodificadas_em_curso {
  const codigos* c;
  int codigo;  // the code being printed
  int par;     // its next pair, by `ordem`
  bool comecada;
};

constexpr char PREFIXO_DECODIFICADA[] = "frase decodificada: ";
constexpr std::size_t MAX_PASSO_DECODIFICADA = TAM_TEXTO + sizeof PREFIXO_DECODIFICADA;

// One step of the code being printed, at `p`: its prefix, one pair's word
// and space, or its newline. Returns the end of what was made.
char* escreve_passo_decodificado(decodificadas_em_curso& d, char* p) {
  const codigos& c = *d.c;
  if (!d.comecada) {
    d.comecada = true;
    return copia_bytes(p, PREFIXO_DECODIFICADA);
  }
  if (d.par == c.fim_do_codigo[d.codigo]) {
    *p++ = '\n';
    ++d.codigo;
    d.comecada = false;
    return p;
  }
  const int tam = c.tam_da_palavra[d.par];
  if (tam < 0) {
    p = copia_bytes(p, "?");
  } else {
    p = copia_bytes(p, c.palavras + c.inicio_da_palavra[d.par], static_cast<std::size_t>(tam));
  }
  *p++ = ' ';
  ++d.par;
  return p;
}

bool resta_codigo(const decodificadas_em_curso& d) {
  return d.codigo < d.c->num_codigos;
}

constexpr enche_saida enche_decodificadas =
    enche_em_passos<decodificadas_em_curso, MAX_PASSO_DECODIFICADA, escreve_passo_decodificado,
                    resta_codigo>;

}  // namespace

resultado decodificar(int fd, const char* nome, codigos* c, bool em_caracteres, std::FILE* saida) {
  esquece_as_palavras(c);  // a pass over an earlier text noted its own
  if (saida != nullptr && eh_a_propria_saida(fd, saida)) {
    diz_entrada_e_saida(nome);
    return {ENTRADA_E_SAIDA, 0};
  }
  leitor_linhas& leitor = leitor_do_texto();
  inicia_leitor(&leitor, fd);
  if (em_caracteres) {
    decodifica_no_texto<true>(leitor, c);
  } else {
    decodifica_no_texto<false>(leitor, c);
  }
  if (leitor.erro == 0) return FEITO;
  diz_erro_de_leitura(nome, leitor.erro);
  return {ERRO_DE_LEITURA, leitor.erro};
}

resultado imprime_frases_decodificadas(const codigos& c, std::FILE* saida) {
  decodificadas_em_curso d = {&c, 0, 0, false};
  return escreve_saida(saida, enche_decodificadas, &d);
}

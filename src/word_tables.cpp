// The important-word list and the first-occurrence index, with their operations.
#include "word_tables.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "byte_copy.hpp"
#include "json_text.hpp"
#include "messages.hpp"
#include "places_ahead.hpp"
#include "report_writer.hpp"
#include "word_tables_lookup.hpp"

namespace {

// Drop the newline that ends the text in `slot`, if there is one.
void tira_fim_de_linha(char* slot) {
  std::size_t tam = std::strlen(slot);
  if (tam > 0 && slot[tam - 1] == '\n') slot[tam - 1] = '\0';
}

// Copy at most TAM_MAX_PALAVRA bytes of `origem` into `destino`, terminated.
// Returns the length copied.
std::size_t copia_palavra(char* destino, const char* origem) {
  std::size_t tam = strnlen(origem, TAM_MAX_PALAVRA);
  std::memcpy(destino, origem, tam);
  destino[tam] = '\0';
  return tam;
}

}  // namespace

resultado ler_arq_palavras(const char* nome_arq, lista_palavras* lst) {
  std::FILE* f = std::fopen(nome_arq, "r");
  if (f == nullptr) return FEITO;
  const resultado r = le_palavras_de(f, nome_arq, lst);
  std::fclose(f);
  return r;
}

resultado le_palavras_de(std::FILE* f, const char* nome_arq, lista_palavras* lst) {
  lst->num_elem = 0;
  return acrescenta_palavras_de(f, nome_arq, lst);
}

resultado acrescenta_palavras_de(std::FILE* f, const char* nome_arq, lista_palavras* lst) {
  int erro = 0;
  bool primeira = true;  // the file's first line, which may begin with a byte-order mark
  while (lst->num_elem < MAX_PALAVRAS) {
    char* slot = lst->palavras[lst->num_elem];
    const int lidos =
        primeira ? le_primeira_linha(f, slot, TAM_TEXTO) : le_linha(f, slot, TAM_TEXTO);
    primeira = false;
    if (std::ferror(f)) {
      erro = errno;  // and the entry it struck in is not kept
      break;
    }
    if (lidos == 0) break;
    tira_fim_de_linha(slot);
    ++lst->num_elem;
  }
  if (erro == 0 && lst->num_elem == MAX_PALAVRAS) {
    char descarte[TAM_TEXTO];
    const bool resta = (primeira ? le_primeira_linha(f, descarte, TAM_TEXTO)
                                 : le_linha(f, descarte, TAM_TEXTO)) > 0;
    if (std::ferror(f)) {
      erro = errno;
    } else if (resta) {
      diz_palavras_ignoradas(nome_arq, MAX_PALAVRAS);
    }
  }
  if (erro == 0) return FEITO;
  diz_erro_de_leitura(nome_arq, erro);
  return {ERRO_DE_LEITURA, erro};
}

int busca_palavra(const char* palavra, const lista_palavras& lst) {
  for (int i = 0; i < lst.num_elem; ++i) {
    if (std::strcmp(lst.palavras[i], palavra) == 0) return i;
  }
  return -1;
}

void insere_indice_palavras(indice* ind, const char* palavra, long long lin, int col) {
  char cortada[TAM_TEXTO];  // the word, cut to what an entry holds
  std::size_t tam = copia_palavra(cortada, palavra);
  // The first entry not below the word: the entries are sorted. Past the
  // last one, where the words come in order, as the scan's do.
  const int n = ind->num_elem;
  int i = n > 0 && std::strcmp(ind->entrada[n - 1].palavra, cortada) < 0 ? n : 0;
  for (int fim = n; i < fim;) {
    const int meio = i + (fim - i) / 2;
    if (std::strcmp(ind->entrada[meio].palavra, cortada) < 0) {
      i = meio + 1;
    } else {
      fim = meio;
    }
  }
  if (i < ind->num_elem && std::strcmp(ind->entrada[i].palavra, cortada) == 0) return;
  if (ind->num_elem >= MAX_PALAVRAS) return;
  std::memmove(&ind->entrada[i + 1], &ind->entrada[i],
               static_cast<std::size_t>(ind->num_elem - i) * sizeof ind->entrada[0]);
  palavra_indice& nova = ind->entrada[i];
  std::memcpy(nova.palavra, cortada, tam + 1);
  nova.lin = lin + 1;
  nova.col = col + 1;
  ++ind->num_elem;
}

int buscar_pos_indice(const indice& ind, const char* palavra) {
  for (int i = 0; i < ind.num_elem; ++i) {
    if (std::strcmp(ind.entrada[i].palavra, palavra) == 0) return i;
  }
  return -1;
}

namespace {

constexpr char CABECALHO_DO_INDICE[] = "Indice da primeira ocorrencia das palavras importantes:\n";

// Room for the widest line of the listing (the longest word, " lin:", a
// line number of 20 digits, " col:", a column and the newline), and for
// the heading with its rules.
constexpr std::size_t MAX_LINHA_DA_LISTAGEM = 2048 + MAX_CAMPO_DO_ARQUIVO;
static_assert(MAX_LINHA_DA_LISTAGEM > 64 + max_texto_json(TAM_MAX_PALAVRA) + MAX_CAMPO_DO_ARQUIVO,
              "the widest record of an entry's word, for --json, fits in the room");
static_assert(MAX_LINHA_DA_LISTAGEM > TAM_MAX_PALAVRA + sizeof " lin:" + 20 + sizeof " col:" + 11,
              "the widest listing line fits in the room");
static_assert(MAX_LINHA_DA_LISTAGEM > 3 * sizeof LINHA_REGRA + sizeof CABECALHO_DO_INDICE,
              "the heading and the closing rule fit in the room");

// The listing with places or counts, made into the output's buffers:
// where it stands between them.
struct listagem_com_lugares {
  const indice* ind;
  const lugares_das_palavras* lugares;  // only where `todas` or `conta`
  bool todas;
  bool conta;
  bool em_json;   // each entry a JSON object, and no heading
  int proxima;    // the entry being listed, or -1 before the heading
  bool comecada;  // its word is out
  leitura_de_lugares cursor;
  int lidos;  // places read from the cursor, and of them the next to write
  int escritos;
  bool algum_lugar;  // a place of the entry is out, for --json's commas
  int erro;          // the errno of a failed read of the temporary file, or 0
  bool adiante;      // the places are made ahead, and copied (places_ahead)
};

// The slot of each entry's word in the list, for a listing with places or
// counts.
int slots_da_listagem[MAX_PALAVRAS];  // NOLINT: the listing's own, one listing at a time

// The bytes the first buffer of a listing holds at most.
constexpr std::size_t PRIMEIRO_BUFFER = std::size_t{64} * 1024;
static_assert(PRIMEIRO_BUFFER <= TAM_SAIDA && PRIMEIRO_BUFFER > 2 * MAX_LINHA_DA_LISTAGEM,
              "the first buffer holds a few lines");

// Each entry's word's slot in `palavras`, looked for once, through a hash
// table of the list: compared with every slot, 256 entries would take tens
// of thousands of comparisons.
void acha_os_slots(const indice& ind, const lista_palavras& palavras) {
  static tabela_hash_lista tabela;
  monta_tabela_hash(palavras, &tabela);
  char palavra[TAM_TEXTO + FOLGA] = {};  // read eight bytes at a time
  for (int e = 0; e < ind.num_elem; ++e) {
    const std::size_t tam = copia_palavra(palavra, ind.entrada[e].palavra);
    slots_da_listagem[e] = slot_na_tabela_hash(tabela, palavras, palavra, static_cast<int>(tam));
  }
}

// Places read from the cursor at once.
constexpr int LUGARES_POR_LEITURA = 4096;
long long lin_lidas[LUGARES_POR_LEITURA];  // NOLINT: the listing's own, one listing at a time
int col_lidas[LUGARES_POR_LEITURA];        // NOLINT: the same

// Room for the widest step of the making: a place (with the block of its
// column), or the total and the newline.
constexpr std::size_t MAX_PASSO = 64;
static_assert(MAX_PASSO < MAX_LINHA_DA_LISTAGEM, "a step fits where a line does");

// The next places of the entry's word, at `p`, as many as fit before
// `fim`. Returns the end of what was made; leaves `l.lidos` 0 when the
// word has no more places.
char* escreve_lugares_lidos(listagem_com_lugares& l, char* p, const char* fim) {
  while (fim - p >= static_cast<std::ptrdiff_t>(MAX_PASSO)) {
    if (l.escritos == l.lidos) {
      l.escritos = 0;
      l.lidos = le_lugares(&l.cursor, lin_lidas, col_lidas, LUGARES_POR_LEITURA, &l.erro);
      if (l.lidos <= 0) {
        l.lidos = 0;
        return p;
      }
    }
    const auto cabem = static_cast<int>((fim - p) / static_cast<std::ptrdiff_t>(MAX_PASSO));
    const int n = std::min(l.lidos - l.escritos, cabem);
    p = escreve_lugares(p, lin_lidas + l.escritos, col_lidas + l.escritos, n, l.em_json,
                        !l.algum_lugar);
    l.algum_lugar = true;
    l.escritos += n;
  }
  return p;
}

// The start of an entry's record of --json: its word, its first place,
// and the opening of its places where they follow.
char* abre_registro_da_entrada(const listagem_com_lugares& l, const palavra_indice& e, char* p) {
  p = copia_bytes(p, "{\"tipo\":\"indice\"");
  p = escreve_campo_do_arquivo(p);
  p = copia_bytes(p, ",\"palavra\":");
  p = escreve_texto_json(p, e.palavra, std::strlen(e.palavra));
  p = copia_bytes(p, ",\"lin\":");
  p = escreve_decimal(p, static_cast<unsigned long long>(e.lin));
  p = copia_bytes(p, ",\"col\":");
  p = escreve_decimal(p, static_cast<unsigned long long>(e.col));
  if (l.todas) p = copia_bytes(p, ",\"lugares\":[");
  return p;
}

// The entry's word and first place, as the listing or --json gives them.
char* abre_entrada(listagem_com_lugares& l, const palavra_indice& e, char* p) {
  if (l.em_json) return abre_registro_da_entrada(l, e, p);
  const std::size_t tam = std::strlen(e.palavra);
  std::memcpy(p, e.palavra, tam);
  p += tam;
  return l.todas ? p : escreve_lugar(p, e.lin, e.col);
}

// One step of the entry being listed: its word, its places, its end.
// Returns the end of what was made.
char* escreve_passo_da_entrada(listagem_com_lugares& l, char* p, const char* fim) {
  const palavra_indice& e = l.ind->entrada[l.proxima];
  if (!l.comecada) {
    l.comecada = true;
    p = abre_entrada(l, e, p);
    if (l.todas && !l.adiante) inicia_leitura(*l.lugares, slots_da_listagem[l.proxima], &l.cursor);
    l.lidos = l.escritos = 0;
    l.algum_lugar = false;
    // What follows in a step of its own: the word may have taken the room
    // of this one, and a step with no room to read a place would end the
    // entry as if it had none.
    return p;
  }
  if (l.todas && l.adiante) {
    bool acabou = false;
    p += copia_lugares_adiante(l.proxima, p, static_cast<std::size_t>(fim - p), &acabou, &l.erro);
    if (!acabou || l.erro != 0) return p;  // more to come, or no more to be had
    if (l.em_json) *p++ = ']';
  } else if (l.todas) {
    p = escreve_lugares_lidos(l, p, fim);
    if (l.lidos != 0 || l.erro != 0) return p;  // more to come, or no more to be had
    if (l.em_json) *p++ = ']';
  }
  if (l.conta) {
    const int slot = slots_da_listagem[l.proxima];
    const auto total =
        static_cast<unsigned long long>(slot >= 0 ? total_de_lugares(*l.lugares, slot) : 0);
    p = l.em_json ? copia_bytes(p, ",\"total\":") : copia_bytes(p, " total:");
    p = escreve_decimal(p, total);
  }
  if (l.em_json) *p++ = '}';
  *p++ = '\n';
  l.comecada = false;
  ++l.proxima;
  return p;
}

std::size_t enche_listagem_com_lugares(void* contexto, char* dados, bool* acabou) {
  listagem_com_lugares& l = *static_cast<listagem_com_lugares*>(contexto);
  char* p = dados;
  // The first buffer is a small one, so that the writing begins while the
  // rest is made: a long listing's first buffer otherwise waits for the
  // places to be read and made. (Where it does not reach a 64 KiB boundary
  // of the output, as at the output's start, it goes out with the next.)
  const char* fim = dados + (l.proxima < 0 ? PRIMEIRO_BUFFER : TAM_SAIDA);
  if (l.proxima < 0) {
    if (!l.em_json) {
      p = copia_bytes(p, LINHA_REGRA);
      p = copia_bytes(p, CABECALHO_DO_INDICE);
      p = copia_bytes(p, LINHA_REGRA);
    }
    l.proxima = 0;
  }
  while (l.proxima < l.ind->num_elem && l.erro == 0 &&
         fim - p >= static_cast<std::ptrdiff_t>(MAX_LINHA_DA_LISTAGEM)) {
    p = escreve_passo_da_entrada(l, p, fim - MAX_LINHA_DA_LISTAGEM + MAX_PASSO);
  }
  const bool ate_o_fim = l.proxima == l.ind->num_elem && l.erro == 0;
  *acabou =
      l.erro != 0 || (ate_o_fim && fim - p >= static_cast<std::ptrdiff_t>(MAX_LINHA_DA_LISTAGEM));
  if (*acabou && ate_o_fim && !l.em_json) p = copia_bytes(p, LINHA_REGRA);
  return static_cast<std::size_t>(p - dados);
}

}  // namespace

resultado imprimir_indice(const indice& indice_palavras, std::FILE* saida) {
  return imprime_indice_com_lugares(indice_palavras, nullptr, nullptr, false, false, saida);
}

resultado imprime_indice_com_lugares(const indice& ind, const lista_palavras* palavras,
                                     const lugares_das_palavras* lugares, bool todas, bool conta,
                                     std::FILE* saida, const plano_de_threads& plano,
                                     bool em_json) {
  listagem_com_lugares l = {&ind, lugares, todas, conta, em_json, -1,   false,
                            {},   0,       0,     false, 0,       false};
  if (todas || conta) acha_os_slots(ind, *palavras);
  if (todas && lugares != nullptr)
    l.adiante = comeca_lugares_adiante(slots_da_listagem, ind.num_elem, *lugares, em_json, plano);
  const resultado escrita = escreve_saida(saida, enche_listagem_com_lugares, &l, plano);
  if (l.adiante) termina_lugares_adiante(plano);
  if (eh_falha(escrita)) return escrita;
  return l.erro != 0 ? resultado{ERRO_DE_LEITURA, l.erro} : FEITO;
}

// The important-word list and the first-occurrence index, with their operations.
#include "word_tables.hpp"

#include <cerrno>
#include <cstring>

#include "messages.hpp"
#include "report_writer.hpp"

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
  int erro = 0;
  while (lst->num_elem < MAX_PALAVRAS) {
    char* slot = lst->palavras[lst->num_elem];
    const int lidos =
        lst->num_elem == 0 ? le_primeira_linha(f, slot, TAM_TEXTO) : le_linha(f, slot, TAM_TEXTO);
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
    const bool resta = le_linha(f, descarte, TAM_TEXTO) > 0;
    if (std::ferror(f)) {
      erro = errno;
    } else if (resta) {
      std::fprintf(stderr, "indexador: %s: as palavras alem da %da foram ignoradas\n", nome_arq,
                   MAX_PALAVRAS);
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
  // The first entry not below the word: the entries are sorted.
  int i = 0;
  for (int fim = ind->num_elem; i < fim;) {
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

// The listing, made into the output's buffers: where it stands between them.
struct listagem_em_curso {
  const indice* ind;
  int proxima;  // the next entry to list, or -1 before the heading
};

constexpr char CABECALHO_DO_INDICE[] = "Indice da primeira ocorrencia das palavras importantes:\n";

// Room for the widest line of the listing (the longest word, " lin:", a
// line number of 20 digits, " col:", a column and the newline), and for
// the heading with its rules.
constexpr std::size_t MAX_LINHA_DA_LISTAGEM = 512;
static_assert(MAX_LINHA_DA_LISTAGEM > TAM_MAX_PALAVRA + sizeof " lin:" + 20 + sizeof " col:" + 11,
              "the widest listing line fits in the room");
static_assert(MAX_LINHA_DA_LISTAGEM > 3 * sizeof LINHA_REGRA + sizeof CABECALHO_DO_INDICE,
              "the heading and the closing rule fit in the room");

char* copia_literal(char* p, const char* texto, std::size_t tam_com_terminador) {
  std::memcpy(p, texto, tam_com_terminador - 1);
  return p + tam_com_terminador - 1;
}

std::size_t enche_listagem(void* contexto, char* dados, bool* acabou) {
  listagem_em_curso& l = *static_cast<listagem_em_curso*>(contexto);
  char* p = dados;
  auto cabe = [&] {
    return TAM_SAIDA - static_cast<std::size_t>(p - dados) >= MAX_LINHA_DA_LISTAGEM;
  };
  if (l.proxima < 0) {  // the first buffer holds the heading
    p = copia_literal(p, LINHA_REGRA, sizeof LINHA_REGRA);
    p = copia_literal(p, CABECALHO_DO_INDICE, sizeof CABECALHO_DO_INDICE);
    p = copia_literal(p, LINHA_REGRA, sizeof LINHA_REGRA);
    l.proxima = 0;
  }
  for (; l.proxima < l.ind->num_elem && cabe(); ++l.proxima) {
    const palavra_indice& e = l.ind->entrada[l.proxima];
    const int tam =
        std::snprintf(p, MAX_LINHA_DA_LISTAGEM, "%s lin:%lld col:%d\n", e.palavra, e.lin, e.col);
    p += tam > 0 ? tam : 0;
  }
  *acabou = l.proxima == l.ind->num_elem && cabe();
  if (*acabou) p = copia_literal(p, LINHA_REGRA, sizeof LINHA_REGRA);
  return static_cast<std::size_t>(p - dados);
}

}  // namespace

resultado imprimir_indice(const indice& indice_palavras, std::FILE* saida) {
  listagem_em_curso l = {&indice_palavras, -1};
  return escreve_saida(saida, enche_listagem, &l);
}

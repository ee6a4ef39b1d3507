// The command line, read with the C library's getopt_long.
#include "command_line.hpp"

#include <getopt.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "messages.hpp"

namespace {

// A leading '-' hands each operand over in its place, as the option 1,
// with argv left in its order; where POSIXLY_CORRECT asks for the options
// to end at the first operand, a leading '+' does that. Then ':' makes a
// missing argument ':' rather than '?'.
constexpr char OPCOES_EM_ORDEM[] = "-:p:f:d:g:j:ictnIALhV";
constexpr char OPCOES_ATE_O_OPERANDO[] = "+:p:f:d:g:j:ictnIALhV";
constexpr int OPERANDO = 1;
constexpr int OPCAO_JSON = 256;  // a long option alone: no byte stands for it
constexpr option OPCOES_LONGAS[] = {
    {"palavras", required_argument, nullptr, 'p'},
    {"frase", required_argument, nullptr, 'f'},
    {"decodifica", required_argument, nullptr, 'd'},
    {"indice", no_argument, nullptr, 'i'},
    {"caracteres", no_argument, nullptr, 'c'},
    {"todas", no_argument, nullptr, 't'},
    {"conta", no_argument, nullptr, 'n'},
    {"ignora-caixa", no_argument, nullptr, 'I'},
    {"ignora-acentos", no_argument, nullptr, 'A'},
    {"letras", no_argument, nullptr, 'L'},
    {"json", no_argument, nullptr, OPCAO_JSON},
    {"grafico", required_argument, nullptr, 'g'},
    {"tarefas", required_argument, nullptr, 'j'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The long name of the option whose short name is `c`.
const char* nome_longo(int c) {
  for (const option* o = OPCOES_LONGAS; o->name != nullptr; ++o) {
    if (o->val == c) return o->name;
  }
  return "";
}

// What getopt_long turned away: `c` is its ':' or '?', and `lido` the
// argument it was reading, for a long option.
int opcao_recusada(int c, const char* lido) {
  const bool longa = std::strncmp(lido, "--", 2) == 0;
  if (c == ':') {
    if (longa) return diz_erro_de_uso("option '--%s' requires an argument", nome_longo(optopt));
    return diz_erro_de_uso("option requires an argument -- '%c'", optopt);
  }
  if (optopt == 0) return diz_erro_de_uso("unrecognized option '%s'", lido);  // a long one
  if (*nome_longo(optopt) != '\0') {  // a long option that takes no argument was given one
    return diz_erro_de_uso("option '--%s' doesn't allow an argument", nome_longo(optopt));
  }
  return diz_erro_de_uso("invalid option -- '%c'", optopt);
}

// Keep the phrase `frase` of the `op->num_frases`-th -f: in argv's slot
// after the phrases before it. Each -f has taken a slot of its own before
// optind by the time getopt_long hands it over, and argv is not reordered,
// so the slot is one already read and never read again.
void guarda_frase(char* argv[], char* frase, opcoes* op) {
  argv[1 + op->num_frases] = frase;
  ++op->num_frases;
}

// Whether standard input is named anywhere among the `num` names at `nomes`.
bool tem_a_entrada_padrao(const char* const* nomes, int num) {
  for (int k = 0; k < num; ++k) {
    if (eh_entrada_padrao(nomes[k])) return true;
  }
  return false;
}

// The -p files as given, in order.
const char* palavras_dadas[MAX_ARQUIVOS_DE_PALAVRAS];  // NOLINT: filled by le_opcoes alone

// Keep the word file `nome` of the next -p. Returns false, said, past the
// table's end or for a second "-p -".
bool guarda_palavras(const char* nome, opcoes* op) {
  if (op->num_palavras == MAX_ARQUIVOS_DE_PALAVRAS) {
    diz_erro_de_uso("more than %d -p options", MAX_ARQUIVOS_DE_PALAVRAS);
    return false;
  }
  if (eh_entrada_padrao(nome) && tem_a_entrada_padrao(palavras_dadas, op->num_palavras)) {
    diz_erro_de_uso("standard input can be read only once by -p -");
    return false;
  }
  if (op->num_palavras == 0) op->palavras = nome;
  palavras_dadas[op->num_palavras++] = nome;
  op->palavras_nomeado = true;
  return true;
}

// The -d codes as given, in order; null for "-d -".
const char* codigos_dados[MAX_CODIGOS_NA_LINHA];  // NOLINT: filled by le_opcoes alone

// Keep the code `codigo` of the next -d. Returns false, said, past the
// table's end or for a second "-d -".
bool guarda_codigo(const char* codigo, opcoes* op, bool* codigos_da_entrada) {
  const bool da_entrada = eh_entrada_padrao(codigo);
  if (da_entrada && *codigos_da_entrada) {
    diz_erro_de_uso("standard input can be read only once by -d -");
    return false;
  }
  if (op->num_codigos == MAX_CODIGOS_NA_LINHA) {
    diz_erro_de_uso("more than %d -d options", MAX_CODIGOS_NA_LINHA);
    return false;
  }
  *codigos_da_entrada |= da_entrada;
  codigos_dados[op->num_codigos++] = da_entrada ? nullptr : codigo;
  return true;
}

// The operands as given, in order.
const char* textos_dados[MAX_TEXTOS];  // NOLINT: filled by le_opcoes alone

// Take the operand `nome`, the next text. Returns false, said, past the
// table's end or for a second "-".
bool guarda_operando(const char* nome, opcoes* op) {
  if (op->num_textos == MAX_TEXTOS) {
    diz_erro_de_uso("more than %d texts", MAX_TEXTOS);
    return false;
  }
  if (eh_entrada_padrao(nome) && tem_a_entrada_padrao(textos_dados, op->num_textos)) {
    diz_erro_de_uso("standard input can be named only once as a text");
    return false;
  }
  if (op->num_textos == 0) op->texto = nome;
  textos_dados[op->num_textos++] = nome;
  op->texto_nomeado = true;
  return true;
}

// The -j count `n` into `op`. Returns false, said, for one that is not a
// number from 1 to MAX_TAREFAS.
bool guarda_tarefas(const char* n, opcoes* op) {
  char* fim = nullptr;
  errno = 0;
  const long v = std::strtol(n, &fim, 10);
  if (*n < '0' || *n > '9' || *fim != '\0' || errno != 0 || v < 1 || v > MAX_TAREFAS) {
    diz_erro_de_uso("invalid number of texts at once: '%s' (1 to %d)", n, MAX_TAREFAS);
    return false;
  }
  op->tarefas = static_cast<int>(v);
  return true;
}

// What the options read into `op` cannot be together: standard input
// named for two things, the picture on standard output, or with -d.
// Returns OPCOES_LIDAS, or ERRO_DE_USO, said.
int confere_o_que_se_combina(const opcoes& op, bool codigos_da_entrada) {
  const bool palavras_da_entrada = tem_a_entrada_padrao(op.arquivos_de_palavras, op.num_palavras);
  const bool texto_da_entrada = tem_a_entrada_padrao(op.textos, op.num_textos);
  if (texto_da_entrada && palavras_da_entrada) {
    return diz_erro_de_uso("standard input cannot be both the text and the words");
  }
  if (codigos_da_entrada && (texto_da_entrada || palavras_da_entrada)) {
    return diz_erro_de_uso("standard input cannot give both the codes of -d and a file");
  }
  if (op.grafico != nullptr && eh_entrada_padrao(op.grafico)) {
    return diz_erro_de_uso("the picture of -g goes to a file, not to standard output");
  }
  if (op.grafico != nullptr && op.num_codigos > 0) {
    return diz_erro_de_uso("-d draws no picture: -g and -d do not combine");
  }
  return OPCOES_LIDAS;
}

}  // namespace

int le_opcoes(int argc, char* argv[], opcoes* op) {
  *op = opcoes{};  // every option off, no phrase, no code
  op->texto = "texto.txt";
  op->palavras = "palavras.txt";
  op->codigos = codigos_dados;
  op->arquivos_de_palavras = palavras_dadas;
  op->textos = textos_dados;
  op->frases = argv + 1;
  bool codigos_da_entrada = false;
  opterr = 0;  // the messages are ours
  optind = 0;  // from the start, whatever read argv before
  const char* curtas =
      std::getenv("POSIXLY_CORRECT") != nullptr ? OPCOES_ATE_O_OPERANDO : OPCOES_EM_ORDEM;
  int c = 0;
  while ((c = getopt_long(argc, argv, curtas, OPCOES_LONGAS, nullptr)) != -1) {
    switch (c) {
      case OPERANDO:
        if (!guarda_operando(optarg, op)) return ERRO_DE_USO;
        break;
      case 'p':
        if (!guarda_palavras(optarg, op)) return ERRO_DE_USO;
        break;
      case 'f':
        guarda_frase(argv, optarg, op);
        break;
      case 'd':
        if (!guarda_codigo(optarg, op, &codigos_da_entrada)) return ERRO_DE_USO;
        break;
      case 'i':
        op->so_indice = true;
        break;
      case 'c':
        op->em_caracteres = true;
        break;
      case 't':
        op->todas = true;
        break;
      case 'n':
        op->conta = true;
        break;
      case 'I':
        op->ignora_caixa = true;
        break;
      case 'A':
        op->ignora_acentos = true;
        break;
      case 'L':
        op->letras = true;
        break;
      case OPCAO_JSON:
        op->em_json = true;
        break;
      case 'g':
        op->grafico = optarg;
        break;
      case 'j':
        if (!guarda_tarefas(optarg, op)) return ERRO_DE_USO;
        break;
      case 'h':
        op->ajuda = true;
        return OPCOES_LIDAS;
      case 'V':
        op->versao = true;
        return OPCOES_LIDAS;
      default:
        return opcao_recusada(c, argv[optind - 1]);
    }
  }
  for (; optind < argc; ++optind) {  // after "--"
    if (!guarda_operando(argv[optind], op)) return ERRO_DE_USO;
  }
  return confere_o_que_se_combina(*op, codigos_da_entrada);
}

resultado imprime_ajuda(std::FILE* saida) {
  const char* ajuda = traduz(
      "Usage: indexador [OPTION]... [TEXT]...\n"
      "Report each word of TEXT (texto.txt by default) with the line and column\n"
      "where it is, index the first occurrence of each important word, and\n"
      "encode phrases by those positions. With - as TEXT or FILE, read standard\n"
      "input. Several texts are made one after the other, each after a line\n"
      "with its name, and as many at once as there are processors.\n"
      "\n"
      "  -p, --palavras=FILE  read the important words from FILE, not palavras.txt;\n"
      "                      may be repeated: the lists add up, to 256 words\n"
      "  -f, --frase=PHRASE  encode PHRASE instead of the two fixed phrases;\n"
      "                      may be repeated\n"
      "  -d, --decodifica=CODE  read CODE (pairs of line and column, as\n"
      "                      'frase codificada:' writes them) back into the words\n"
      "                      of the text, and only that; may be repeated; with -,\n"
      "                      one code per line of standard input. A round trip:\n"
      "                      indexador -d \"$(indexador -i | tail -2 | head -1)\"\n"
      "  -i, --indice        only the index and the phrases, no line report\n"
      "  -c, --caracteres    count columns in UTF-8 characters, not bytes:\n"
      "                      an accented letter counts 1, not 2\n"
      "  -t, --todas         each line of the index lists every place of its word,\n"
      "                      in the order of the text: 'the lin:1 col:1 lin:2 col:5'\n"
      "  -n, --conta         each line of the index ends with the number of places\n"
      "                      of its word: 'the lin:1 col:1 total:2'\n"
      "  -I, --ignora-caixa  an important word matches its every case, by Unicode\n"
      "                      case folding: 'Coração' and 'CORAÇÃO' are 'coração'\n"
      "  -A, --ignora-acentos  an important word matches without its accents and\n"
      "                      other combining marks: 'nao' matches 'não'\n"
      "  -L, --letras        a word is a run of letters, marks and digits, with an\n"
      "                      apostrophe or hyphen between letters inside it; every\n"
      "                      other character separates: '\"Deus,' holds 'Deus'\n"
      "      --json          the output as JSON Lines: one object per line of the\n"
      "                      text, per word of the index and per phrase\n"
      "  -g, --grafico=FILE  draw into FILE, as SVG, where each word of the index\n"
      "                      occurs across the text: one row per word; with\n"
      "                      several texts, one FILE each, numbered: p.1.svg\n"
      "  -j, --tarefas=N     make at most N texts at once (default: one per\n"
      "                      processor); the output is the same for any N\n"
      "  -h, --help          display this help and exit\n"
      "  -V, --version       output version information and exit\n"
      "\n"
      "Exit status: 0 if all went well; 1 if a file could not be opened or read,\n"
      "or the output could not be written; 2 if the command line is wrong.\n");
  if (std::fputs(ajuda, saida) < 0) return {ERRO_DE_ESCRITA, errno};
  return FEITO;
}

resultado imprime_versao(std::FILE* saida) {
  const char* licenca = traduz("MIT License <https://opensource.org/licenses/MIT>.\n");
  const char* liberdade = traduz(
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n");
  if (std::fprintf(saida, "indexador %s\nCopyright (C) %s the indexador authors.\n%s%s",
                   INDEXADOR_VERSION, INDEXADOR_COPYRIGHT_YEAR, licenca, liberdade) < 0) {
    return {ERRO_DE_ESCRITA, errno};
  }
  return FEITO;
}

// Micro-benchmarks of the per-word path of the text scan, each beside the
// plain form it replaces, to explain the whole-run figures:
//   the reader and scanner: the scan's reader with its word map and cursor
//   against le_linha and get_palavra;
//   the important-word lookup: the hash table against the linear busca_palavra,
//   and the filter of the words not met yet that turns away nearly every word;
//   the word lines: the scan's own output against one fprintf per word line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "line_scan.hpp"
#include "text_processing.hpp"
#include "word_tables_lookup.hpp"

namespace {

// Lines like the benchmark generator's: short lowercase words, a few
// capitalised, mostly single spaces, some punctuation; under 255 bytes.
std::vector<std::string> make_lines(int count) {
  std::mt19937 rng(1);
  const char* seps[] = {" ", " ", " ", " ", " ", " ", ", ", ". ", "; ", ": ", "? ", "! ", " - "};
  std::vector<std::string> lines;
  for (int l = 0; l < count; ++l) {
    std::string line;
    const std::size_t target = rng() % 121;
    while (line.size() < target) {
      const std::size_t len = 1 + rng() % 10;
      for (std::size_t k = 0; k < len; ++k) line += static_cast<char>('a' + rng() % 26);
      line += seps[rng() % 13];
    }
    line.resize(std::min<std::size_t>(line.size(), 250));
    lines.push_back(line + "\n");
  }
  return lines;
}

// A list of 256 words, a quarter of them common in make_lines' text.
std::unique_ptr<lista_palavras> make_list(const std::vector<std::string>& lines) {
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  for (const std::string& line : lines) {
    char palavra[TAM_TEXTO];
    int pos = 0;
    int col = 0;
    while (lst->num_elem < MAX_PALAVRAS / 4 && get_palavra(line.c_str(), palavra, &col, &pos) > 0) {
      std::strcpy(lst->palavras[lst->num_elem++], palavra);
    }
  }
  while (lst->num_elem < MAX_PALAVRAS) {
    std::snprintf(lst->palavras[lst->num_elem], TAM_TEXTO, "zz%d", lst->num_elem);
    ++lst->num_elem;
  }
  return lst;
}

const std::vector<std::string>& lines() {
  static const std::vector<std::string> l = make_lines(2000);
  return l;
}

std::int64_t count_words() {
  std::int64_t n = 0;
  char palavra[TAM_TEXTO];
  for (const std::string& line : lines()) {
    int pos = 0;
    int col = 0;
    while (get_palavra(line.c_str(), palavra, &col, &pos) > 0) ++n;
  }
  return n;
}

void BM_get_palavra(benchmark::State& state) {
  char palavra[TAM_TEXTO];
  for (auto _ : state) {
    for (const std::string& line : lines()) {
      int pos = 0;
      int col = 0;
      while (get_palavra(line.c_str(), palavra, &col, &pos) > 0) benchmark::DoNotOptimize(palavra);
    }
  }
  state.SetItemsProcessed(state.iterations() * count_words());
}
BENCHMARK(BM_get_palavra);

// The lines as a file, open at its start, for the readers.
struct text_file {
  std::FILE* f = std::tmpfile();
  text_file() {
    for (const std::string& line : lines()) std::fputs(line.c_str(), f);
    std::fflush(f);
  }
  ~text_file() { std::fclose(f); }
  text_file(const text_file&) = delete;
  text_file& operator=(const text_file&) = delete;
};

// Reading each line and finding its words the plain way: le_linha, then get_palavra.
void BM_le_linha_get_palavra(benchmark::State& state) {
  const text_file text;
  char linha[TAM_TEXTO];
  char palavra[TAM_TEXTO];
  for (auto _ : state) {
    std::rewind(text.f);
    while (le_linha(text.f, linha, TAM_TEXTO) > 0) {
      int pos = 0;
      int col = 0;
      while (get_palavra(linha, palavra, &col, &pos) > 0) benchmark::DoNotOptimize(palavra);
    }
  }
  state.SetItemsProcessed(state.iterations() * count_words());
}
BENCHMARK(BM_le_linha_get_palavra);

// The same with the scan's reader, which maps a line's words as it moves
// the line, and its cursor.
void BM_le_linha_mapeada(benchmark::State& state) {
  const text_file text;
  auto leitor = std::make_unique<leitor_linhas>();
  char linha[TAM_TEXTO];
  for (auto _ : state) {
    lseek(fileno(text.f), 0, SEEK_SET);
    inicia_leitor(leitor.get(), fileno(text.f));
    mapa_linha mapa;
    while (le_linha_mapeada(leitor.get(), linha, &mapa) > 0) {
      int pos = 0;
      int col = 0;
      while (proxima_palavra(&mapa, &col, &pos) > 0) benchmark::DoNotOptimize(col);
    }
  }
  state.SetItemsProcessed(state.iterations() * count_words());
}
BENCHMARK(BM_le_linha_mapeada);

// Every word of the lines, each in a buffer with room past it, as the scan
// holds them, and its length.
struct word_buffers {
  std::vector<std::array<char, TAM_TEXTO + FOLGA>> bufs;
  std::vector<int> sizes;
  word_buffers() {
    for (const std::string& line : lines()) {
      std::array<char, TAM_TEXTO + FOLGA> b{};
      int pos = 0;
      int col = 0;
      for (int tam; (tam = get_palavra(line.c_str(), b.data(), &col, &pos)) > 0;) {
        bufs.push_back(b);
        sizes.push_back(tam);
      }
    }
  }
};

void BM_busca_palavra(benchmark::State& state) {
  auto lst = make_list(lines());
  const word_buffers words;
  for (auto _ : state) {
    for (const auto& w : words.bufs) benchmark::DoNotOptimize(busca_palavra(w.data(), *lst));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.bufs.size()));
}
BENCHMARK(BM_busca_palavra);

void BM_slot_na_tabela_hash(benchmark::State& state) {
  auto lst = make_list(lines());
  auto tab = std::make_unique<tabela_hash_lista>();
  monta_tabela_hash(*lst, tab.get());
  const word_buffers words;
  for (auto _ : state) {
    for (std::size_t i = 0; i < words.bufs.size(); ++i) {
      benchmark::DoNotOptimize(
          slot_na_tabela_hash(*tab, *lst, words.bufs[i].data(), words.sizes[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.bufs.size()));
}
BENCHMARK(BM_slot_na_tabela_hash);

// What the scan asks of nearly every word once the frequent important words
// are met: the filter of the words not met yet, here with the quarter of the
// list that is common in the text already met and the rest still pending.
void BM_pode_ser_nao_vista(benchmark::State& state) {
  auto lst = make_list(lines());
  auto b = std::make_unique<palavras_nao_vistas>();
  monta_nao_vistas(*lst, b.get());
  const word_buffers words;
  for (std::size_t i = 0; i < words.bufs.size(); ++i) {
    if (pode_ser_nao_vista(*b, words.bufs[i].data(), words.sizes[i]))
      retira_nao_vista(b.get(), *lst, words.bufs[i].data(), words.sizes[i]);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < words.bufs.size(); ++i) {
      benchmark::DoNotOptimize(pode_ser_nao_vista(*b, words.bufs[i].data(), words.sizes[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.bufs.size()));
}
BENCHMARK(BM_pode_ser_nao_vista);

// The word lines as one fprintf each would write them.
void BM_word_lines_fprintf(benchmark::State& state) {
  std::FILE* out = std::fopen("/dev/null", "w");
  char palavra[TAM_TEXTO];
  for (auto _ : state) {
    int lin = 0;
    for (const std::string& line : lines()) {
      int pos = 0;
      int col = 0;
      while (get_palavra(line.c_str(), palavra, &col, &pos) > 0) {
        std::fprintf(out, "    %s lin:%d col:%d\n", palavra, lin + 1, col + 1);
      }
      ++lin;
    }
  }
  std::fclose(out);
  state.SetItemsProcessed(state.iterations() * count_words());
}
BENCHMARK(BM_word_lines_fprintf);

// The whole scan of the same lines, written to /dev/null: the word lines,
// the line headers, the lookup and the index, per word of the text.
void BM_criar_indice(benchmark::State& state) {
  const std::string path = "/tmp/indexador_micro_texto.txt";
  std::FILE* t = std::fopen(path.c_str(), "w");
  for (const std::string& line : lines()) std::fputs(line.c_str(), t);
  std::fclose(t);
  auto lst = make_list(lines());
  auto ind = std::make_unique<indice>();
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    ind->num_elem = 0;
    criar_indice(path.c_str(), ind.get(), *lst, out);
  }
  std::fclose(out);
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * count_words());
}
BENCHMARK(BM_criar_indice);

}  // namespace

BENCHMARK_MAIN();

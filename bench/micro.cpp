// Micro-benchmarks of the per-word path of the text scan, each beside the
// plain form it replaces, to explain the whole-run figures:
//   the scanner: the line map and its cursor against get_palavra;
//   the important-word lookup: the hash table against the linear busca_palavra,
//   and the filter of the words not met yet that turns away nearly every word;
//   the word lines: the scan's own output against one fprintf per word line.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text_processing.hpp"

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

// Lines in buffers as the scan holds them: 256 bytes and some room past them.
struct line_buffers {
  std::vector<std::array<char, TAM_TEXTO + 16>> bufs;
  line_buffers() {
    for (const std::string& l : lines()) {
      std::array<char, TAM_TEXTO + 16> b{};
      std::memcpy(b.data(), l.c_str(), l.size() + 1);
      bufs.push_back(b);
    }
  }
};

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

void BM_mapa_palavras(benchmark::State& state) {
  const line_buffers lb;
  for (auto _ : state) {
    for (const auto& b : lb.bufs) {
      mapa_palavras mapa;
      marca_palavras(b.data(), &mapa);
      int pos = 0;
      int col = 0;
      while (proxima_palavra(&mapa, &col, &pos) > 0) benchmark::DoNotOptimize(col);
    }
  }
  state.SetItemsProcessed(state.iterations() * count_words());
}
BENCHMARK(BM_mapa_palavras);

// Every word of the lines, each in a buffer with room past it, as the scan
// holds them, and its length.
struct word_buffers {
  std::vector<std::array<char, TAM_TEXTO + FOLGA_BUSCA>> bufs;
  std::vector<int> sizes;
  word_buffers() {
    for (const std::string& line : lines()) {
      std::array<char, TAM_TEXTO + FOLGA_BUSCA> b{};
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

void BM_busca_tabela(benchmark::State& state) {
  auto lst = make_list(lines());
  auto tab = std::make_unique<tabela_busca>();
  monta_tabela_busca(*lst, tab.get());
  const word_buffers words;
  for (auto _ : state) {
    for (std::size_t i = 0; i < words.bufs.size(); ++i) {
      benchmark::DoNotOptimize(busca_tabela(*tab, *lst, words.bufs[i].data(), words.sizes[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.bufs.size()));
}
BENCHMARK(BM_busca_tabela);

// What the scan asks of nearly every word once the frequent important words
// are met: the filter of the words not met yet, here with the quarter of the
// list that is common in the text already met and the rest still pending.
void BM_talvez_pendente(benchmark::State& state) {
  auto lst = make_list(lines());
  auto b = std::make_unique<busca_pendentes>();
  monta_pendentes(*lst, b.get());
  const word_buffers words;
  for (std::size_t i = 0; i < words.bufs.size(); ++i) {
    if (talvez_pendente(*b, words.bufs[i].data(), words.sizes[i]))
      encontra_pendente(b.get(), *lst, words.bufs[i].data(), words.sizes[i]);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < words.bufs.size(); ++i) {
      benchmark::DoNotOptimize(talvez_pendente(*b, words.bufs[i].data(), words.sizes[i]));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(words.bufs.size()));
}
BENCHMARK(BM_talvez_pendente);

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

// Tests of the picture's marks and its writing: columns merged as the text
// grows hold exactly the lines their width says, whatever width the marks
// began with; the longest label and title escaped whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "word_plot.hpp"
#include "word_tables.hpp"

namespace {

// The marks of random places on a text of `lines` lines, begun for
// `hint` lines, against the columns the places fall in at the end.
void expect_marks_of_places(long long lines, long long hint, unsigned seed) {
  auto g = std::make_unique<marcas_do_grafico>();
  inicia_marcas(g.get(), hint);
  std::mt19937_64 rng(seed);
  std::set<std::pair<int, long long>> places;
  for (long long lin = 0; lin < lines; lin += 1 + static_cast<long long>(rng() % 97)) {
    const int slot = static_cast<int>(rng() % 3);
    marca_lugar(g.get(), slot, lin);
    marca_lugar(g.get(), slot, lin);  // twice changes nothing
    places.insert({slot, lin});
  }
  termina_marcas(g.get(), lines);
  int exp = 0;
  while ((lines - 1) >> exp >= COLUNAS_DO_GRAFICO) ++exp;
  ASSERT_EQ(g->expoente, exp) << lines << " lines from a hint of " << hint;
  ASSERT_EQ(colunas_do_texto(*g), (lines + (1LL << exp) - 1) >> exp);
  for (int slot = 0; slot < 3; ++slot) {
    std::set<long long> want;
    for (const auto& [s, lin] : places) {
      if (s == slot) want.insert(lin >> exp);
    }
    for (int c = 0; c < COLUNAS_DO_GRAFICO; ++c)
      ASSERT_EQ(tem_marca(*g, slot, c), want.count(c) == 1) << "slot " << slot << " column " << c;
  }
}

TEST(WordPlot, ColumnsMergedAsTheTextGrowsHoldTheirLines) {
  const long long cases[][2] = {
      {1, 0},       {999, 0},    {1000, 0},     {1001, 0},        {64000, 0},
      {64001, 500}, {250000, 0}, {250000, 400}, {250000, 250000}, {3'000'000, 12345},
  };
  unsigned seed = 1;
  for (const auto& c : cases) expect_marks_of_places(c[0], c[1], seed++);
}

std::string read_all(int fd) {
  std::string s;
  char buf[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) s.append(buf, static_cast<std::size_t>(n));
  return s;
}

TEST(WordPlot, LongestLabelsAndTitleAreEscapedWhole) {
  auto lst = std::make_unique<lista_palavras>();
  auto ind = std::make_unique<indice>();
  lst->num_elem = ind->num_elem = 0;
  const std::string amp(TAM_TEXTO - 1, '&');
  const std::string bad(TAM_TEXTO - 1, '\xff');
  for (const std::string& w : {amp, bad}) {
    std::strcpy(lst->palavras[lst->num_elem++], w.c_str());
    insere_indice_palavras(ind.get(), w.c_str(), 1, 1);
  }
  auto g = std::make_unique<marcas_do_grafico>();
  inicia_marcas(g.get());
  marca_lugar(g.get(), 0, 0);
  marca_lugar(g.get(), 1, 0);
  termina_marcas(g.get(), 1);
  char name[] = "/tmp/indexador_plot_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  unlink(name);
  ASSERT_FALSE(eh_falha(escreve_grafico(fd, *g, *ind, *lst, amp.c_str())));
  const std::string svg = read_all(fd);
  close(fd);
  std::string escaped;
  for (std::size_t i = 0; i < amp.size(); ++i) escaped += "&amp;";
  std::string replaced;
  for (std::size_t i = 0; i < bad.size(); ++i) replaced += "\xEF\xBF\xBD";
  EXPECT_NE(svg.find("<title>" + escaped + ": 1 linha</title>"), std::string::npos);
  EXPECT_NE(svg.find(">" + escaped + "</text>"), std::string::npos);
  EXPECT_NE(svg.find(">" + replaced + "</text>"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace

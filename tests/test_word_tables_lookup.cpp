// Tests of the hash table of the important words and the filter of those
// not met yet, against the linear search of the list.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "word_tables_lookup.hpp"

namespace {

// A word of fewer than `below` bytes from a small alphabet with high bytes,
// so that random lists hold duplicates and words that share prefixes.
std::string random_word(std::mt19937& rng, unsigned below) {
  std::string w(rng() % below, 'a');
  for (char& ch : w) ch = static_cast<char>("abAB\xe9\xff"[rng() % 6]);
  return w;
}

// A list of a random number of such words, empty ones included.
std::unique_ptr<lista_palavras> random_list(std::mt19937& rng, unsigned below) {
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = static_cast<int>(rng() % (MAX_PALAVRAS + 1));
  for (int i = 0; i < lst->num_elem; ++i)
    std::strcpy(lst->palavras[i], random_word(rng, below).c_str());
  return lst;
}

// The hash table must answer exactly what the linear search answers, for
// lists full of duplicates, empty entries and words that share prefixes.
TEST(TabelaHashLista, AgreesWithBuscaPalavra) {
  std::mt19937 rng(7);
  constexpr unsigned BELOW = 12;  // across the eight-byte groups of the hash
  auto tab = std::make_unique<tabela_hash_lista>();
  for (int round = 0; round < 50; ++round) {
    auto lst = random_list(rng, BELOW);
    monta_tabela_hash(*lst, tab.get());
    for (int probe = 0; probe < 200; ++probe) {
      std::string w = random_word(rng, BELOW);
      char palavra[TAM_TEXTO + FOLGA];
      std::memset(palavra, 'z', sizeof palavra);  // bytes past the word must not count
      std::memcpy(palavra, w.c_str(), w.size() + 1);
      ASSERT_EQ(slot_na_tabela_hash(*tab, *lst, palavra, static_cast<int>(w.size())),
                busca_palavra(w.c_str(), *lst))
          << "round " << round << ", word '" << w << "'";
    }
  }
}

// The scan's question, "is this an important word met for the first time",
// must get the answer a linear search and a set of the words met give, at
// every step as words leave the set: the filter must never turn one away.
TEST(PalavrasNaoVistas, FirstMeetingOfEachListWord) {
  std::mt19937 rng(11);
  constexpr unsigned BELOW = 20;  // across the filter's eight bytes and the hash's groups
  auto b = std::make_unique<palavras_nao_vistas>();
  for (int round = 0; round < 30; ++round) {
    auto lst = random_list(rng, BELOW);
    monta_nao_vistas(*lst, b.get());
    std::set<int> met;
    for (int probe = 0; probe < 2000; ++probe) {
      std::string w = random_word(rng, BELOW);
      if (w.empty()) continue;  // the scan never asks about an empty word
      char palavra[TAM_TEXTO + FOLGA];
      std::memset(palavra, 'z', sizeof palavra);  // bytes past the word must not count
      std::memcpy(palavra, w.c_str(), w.size());
      const int tam = static_cast<int>(w.size());
      const int slot = busca_palavra(w.c_str(), *lst);
      const int expected = slot >= 0 && met.insert(slot).second ? slot : -1;
      const int got =
          pode_ser_nao_vista(*b, palavra, tam) ? retira_nao_vista(b.get(), *lst, palavra, tam) : -1;
      ASSERT_EQ(got, expected) << "round " << round << ", word '" << w << "'";
    }
  }
}

// Two words of the list that share a bit of the filter: meeting the first
// must leave the bit for the second, which is still to be met.
TEST(PalavrasNaoVistas, AWordMetLeavesTheBitItSharesWithOneNotMet) {
  std::map<unsigned, std::string> by_bit;
  std::string first, second;
  for (int i = 0; second.empty(); ++i) {
    std::string w = "w" + std::to_string(i);
    w.resize(w.size() + FOLGA, '\0');  // readable past the word
    const int tam = static_cast<int>(std::strlen(w.c_str()));
    auto [it, fresh] = by_bit.emplace(bit_do_filtro(w.c_str(), tam), w.c_str());
    if (!fresh) std::tie(first, second) = std::make_pair(it->second, std::string(w.c_str()));
  }
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 2;
  std::strcpy(lst->palavras[0], first.c_str());
  std::strcpy(lst->palavras[1], second.c_str());
  auto v = std::make_unique<palavras_nao_vistas>();
  monta_nao_vistas(*lst, v.get());
  for (const auto& [word, slot] : {std::make_pair(first, 0), std::make_pair(second, 1)}) {
    char palavra[TAM_TEXTO + FOLGA] = {};
    std::memcpy(palavra, word.c_str(), word.size());
    const int tam = static_cast<int>(word.size());
    ASSERT_TRUE(pode_ser_nao_vista(*v, palavra, tam)) << word;
    EXPECT_EQ(retira_nao_vista(v.get(), *lst, palavra, tam), slot) << word;
  }
  char palavra[TAM_TEXTO + FOLGA] = {};
  std::memcpy(palavra, first.c_str(), first.size());
  EXPECT_FALSE(pode_ser_nao_vista(*v, palavra, static_cast<int>(first.size())))
      << "both met: the bit is gone";
}

// The words met go into the index in byte order, bytes unsigned, each with
// where it was met, whatever the order they were met in: words that share
// their first eight bytes, words that are the start of others, high bytes,
// and slots of the list holding bytes of an older word past the end.
TEST(PoeAchadasNoIndice, InByteOrderWhateverTheOrderMet) {
  std::mt19937 rng(5);
  constexpr unsigned BELOW = 20;  // across the first eight bytes
  auto v = std::make_unique<palavras_da_varredura>();
  auto ind = std::make_unique<indice>();
  for (int round = 0; round < 40; ++round) {
    auto lst = std::make_unique<lista_palavras>();
    std::memset(lst->palavras, 'z', sizeof lst->palavras);
    lst->num_elem = static_cast<int>(rng() % (MAX_PALAVRAS + 1));
    for (int i = 0; i < lst->num_elem; ++i)
      std::strcpy(lst->palavras[i], random_word(rng, BELOW).c_str());
    inicia_varredura(v.get(), *lst);
    std::map<std::string, std::pair<long long, int>> expected;  // byte order, as memcmp
    for (int k = 0; k < lst->num_elem; ++k) {
      const int i = static_cast<int>(rng() % static_cast<unsigned>(lst->num_elem));
      const std::string w = lst->palavras[i];
      char palavra[TAM_TEXTO + FOLGA] = {};
      std::memcpy(palavra, w.c_str(), w.size());
      const auto tam = static_cast<int>(w.size());
      if (w.empty() || !pode_ser_nao_vista(v->nao_vistas, palavra, tam)) continue;
      oferece_se_nao_vista(v.get(), palavra, tam, k, i);
      expected.emplace(w, std::make_pair(k + 1, i + 1));  // the first meeting stays
    }
    ind->num_elem = 0;
    poe_achadas_no_indice(v.get(), ind.get());
    ASSERT_EQ(ind->num_elem, static_cast<int>(expected.size())) << "round " << round;
    int e = 0;
    for (const auto& [word, where] : expected) {
      EXPECT_EQ(ind->entrada[e].palavra, word) << "round " << round << ", entry " << e;
      EXPECT_EQ(ind->entrada[e].lin, where.first) << word;
      EXPECT_EQ(ind->entrada[e].col, where.second) << word;
      ++e;
    }
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>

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

}  // namespace

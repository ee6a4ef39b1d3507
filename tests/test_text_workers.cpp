// Tests of when the texts of many are begun: short texts as many at once
// as asked, a long one only beside the one text before it; and of a
// process killed among them.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <new>

#include "text_turns.hpp"
#include "text_workers.hpp"

namespace {

constexpr int NUM = 6;

// What the texts' processes note, in memory they share with the test: when
// each text's making began and ended, by one clock for all.
struct vistos {
  std::atomic<int> relogio;
  int inicio[NUM];
  int fim[NUM];
  bool longo[NUM];
  int espera_em_us;
  int vez[NUM];    // the order in which the texts had their turn, from 1; 0: never
  bool morre[NUM];    // the texts whose process kills itself
  bool morre_na_vez;  // in its turn, or before it
  int lenta = -1;     // a text made slowly, its turn held back meanwhile
};

vistos* em_memoria_comum() {
  void* m =
      mmap(nullptr, sizeof(vistos), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  return m == MAP_FAILED ? nullptr : new (m) vistos{};
}

int faz_devagar(int k, void* contexto) {
  auto& v = *static_cast<vistos*>(contexto);
  v.inicio[k] = v.relogio.fetch_add(1) + 1;
  usleep(static_cast<useconds_t>(v.espera_em_us));
  v.fim[k] = v.relogio.fetch_add(1) + 1;
  return 0;
}

int sem_cabecalho(int, const char**, void*) {
  return 0;
}

bool eh_longo(int k, void* contexto) {
  return static_cast<vistos*>(contexto)->longo[k];
}

TEST(FazOsTextos, ShortTextsStartAtOnceALongOneBesideOneBeforeIt) {
  vistos* v = em_memoria_comum();
  ASSERT_NE(v, nullptr);
  v->espera_em_us = 100 * 1000;  // long enough for every start to come first
  v->longo[3] = true;
  ASSERT_EQ(faz_os_textos(5, NUM, faz_devagar, v, {sem_cabecalho, eh_longo, nullptr}), 0);
  EXPECT_LT(v->inicio[2], v->fim[0]) << "short texts wait for no other";
  EXPECT_LT(v->fim[1], v->inicio[3]) << "the long text started beside two before it";
  munmap(v, sizeof *v);
}

TEST(FazOsTextos, LongTextsGoTwoAtATime) {
  vistos* v = em_memoria_comum();
  ASSERT_NE(v, nullptr);
  v->espera_em_us = 5 * 1000;
  for (bool& l : v->longo) l = true;
  ASSERT_EQ(faz_os_textos(NUM, NUM, faz_devagar, v, {sem_cabecalho, eh_longo, nullptr}), 0);
  for (int k = JUNTOS_COM_UM_LONGO; k < NUM; ++k)
    EXPECT_LT(v->fim[k - JUNTOS_COM_UM_LONGO], v->inicio[k]) << "text " << k;
  munmap(v, sizeof *v);
}

// Text k takes its turn, noted, and its process kills itself in its turn
// or before it, for the texts of `morre`.
int faz_na_vez(int k, void* contexto) {
  auto& v = *static_cast<vistos*>(contexto);
  if (v.morre[k] && !v.morre_na_vez) raise(SIGKILL);
  if (k == v.lenta) usleep(50 * 1000);
  espera_a_vez_do_texto(k, false);
  if (v.morre[k]) raise(SIGKILL);
  v.vez[k] = v.relogio.fetch_add(1) + 1;
  return 0;
}

// A process killed loses the text it was making, in its turn or before
// it: the turn passes over it, and the texts its process had still to
// make (with two at once, text 2's process makes 4 too) are made by
// another, in their order; where that one is killed too (at text 4), its
// text is passed over as well, the first not yet passed (text 1 is made
// slowly, and the turn comes to text 2 after both deaths).
TEST(FazOsTextos, AKilledProcessLosesItsTextAndAnotherMakesTheRest) {
  struct caso {
    int mortos[2];  // -1: none
    bool na_vez;
  };
  for (const caso c : {caso{{2, -1}, false}, caso{{2, -1}, true}, caso{{2, 4}, false},
                       caso{{2, 4}, true}}) {
    vistos* v = em_memoria_comum();
    ASSERT_NE(v, nullptr);
    for (const int k : c.mortos) {
      if (k >= 0) v->morre[k] = true;
    }
    v->morre_na_vez = c.na_vez;
    v->lenta = 1;
    EXPECT_EQ(faz_os_textos(NUM, 2, faz_na_vez, v, {sem_cabecalho, nullptr, nullptr}), 1);
    int antes = 0;
    for (int k = 0; k < NUM; ++k) {
      const char* onde = c.na_vez ? "in its turn" : "before its turn";
      if (v->morre[k]) {
        EXPECT_EQ(v->vez[k], 0) << "text " << k << " killed " << onde;
        continue;
      }
      EXPECT_GT(v->vez[k], antes) << "text " << k << ", the others killed " << onde;
      antes = v->vez[k];
    }
    munmap(v, sizeof *v);
  }
}

}  // namespace

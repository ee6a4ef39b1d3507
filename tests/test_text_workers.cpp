// Tests of when the processes of many texts start: short texts as many at
// once as asked, a long one only beside the one text before it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <new>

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

}  // namespace

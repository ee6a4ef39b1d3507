// The turns of several texts' outputs, in memory the run's processes share.
#include "text_turns.hpp"

#include <linux/futex.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>

#include "command_line.hpp"

namespace {

// The turns, in shared memory: plain words, each only ever touched as an
// atomic (std::atomic_ref), as its processes share no constructed object.
struct vezes {
  int vez;    // the text whose output goes out now
  int perto;  // the last text told that its turn is near
  int juntos;
  // Per place of a text being made (text k at k % juntos): the word its
  // wait sleeps on, changed with every turn that comes to the place, and
  // the place's texts that give no turn: the first in the high half, the
  // last in the low.
  std::uint32_t sinal[MAX_TAREFAS];
  std::uint64_t sem_vez[MAX_TAREFAS];
};

vezes* as_vezes = nullptr;  // NOLINT: mapped once, before the processes start

template <typename T>
std::atomic_ref<T> atomico(T& valor) {
  return std::atomic_ref<T>(valor);
}
static_assert(std::atomic_ref<std::uint32_t>::is_always_lock_free &&
                  std::atomic_ref<std::uint64_t>::is_always_lock_free &&
                  std::atomic_ref<int>::is_always_lock_free,
              "words shared by processes take no lock");

// How many times a wait told that its turn is near looks for it before it
// sleeps: tens of milliseconds, more than most outputs take to go out.
constexpr int VOLTAS_DE_PERTO = 1 << 15;

// The first and the last text of a place that give no turn, and the word
// they are kept in.
struct sem_vez_de {
  int desde;
  int ate;
};

constexpr std::uint64_t junta(sem_vez_de t) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(t.desde)) << 32) |
         static_cast<std::uint32_t>(t.ate);
}

constexpr sem_vez_de separa(std::uint64_t s) {
  return {static_cast<int>(static_cast<std::uint32_t>(s >> 32)),
          static_cast<int>(static_cast<std::uint32_t>(s))};
}
constexpr std::uint64_t NENHUM_SEM_VEZ = junta({INT_MAX, -1});

std::uint32_t& sinal_de(int k) {
  return as_vezes->sinal[k % as_vezes->juntos];
}

bool da_sem_vez(int k) {
  const sem_vez_de t = separa(atomico(as_vezes->sem_vez[k % as_vezes->juntos]).load());
  return t.desde <= k && k <= t.ate;
}

void dorme_em(std::uint32_t& sinal, std::uint32_t visto) {
  syscall(SYS_futex, &sinal, FUTEX_WAIT, visto, nullptr, nullptr, 0);
}

void acorda(int k) {
  std::uint32_t& sinal = sinal_de(k);
  atomico(sinal).fetch_add(1);
  syscall(SYS_futex, &sinal, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// The turn, held by text k, goes on: to the next text, and past every one
// from there that gives none. Where another has moved it on meanwhile
// (sem_vez and the text before racing), that one goes on with it.
void segue_de(int k) {
  for (;;) {
    int esperada = k;
    if (!atomico(as_vezes->vez).compare_exchange_strong(esperada, k + 1)) return;
    ++k;
    acorda(k);
    if (!da_sem_vez(k)) return;
  }
}

}  // namespace

bool prepara_as_vezes(int juntos) {
  void* m = mmap(nullptr, sizeof(vezes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return false;
  as_vezes = static_cast<vezes*>(m);
  as_vezes->juntos = std::clamp(juntos, 1, MAX_TAREFAS);
  as_vezes->perto = -1;
  for (std::uint64_t& s : as_vezes->sem_vez) s = NENHUM_SEM_VEZ;
  return true;
}

void esquece_as_vezes() {
  if (as_vezes != nullptr) munmap(as_vezes, sizeof(vezes));
  as_vezes = nullptr;
}

int vez_de_agora() {
  return atomico(as_vezes->vez).load();
}

void espera_a_vez_do_texto(int k, bool olhando) {
  if (as_vezes == nullptr) return;  // no turns made: every output goes out at once
  std::uint32_t& sinal = sinal_de(k);
  int voltas = 0;
  for (;;) {
    // The word is read before the turn: a turn given after that read
    // changes it, and the sleep then does not begin.
    const std::uint32_t visto = atomico(sinal).load();
    if (vez_de_agora() >= k) return;
    if (olhando && voltas < VOLTAS_DE_PERTO && atomico(as_vezes->perto).load() >= k) {
      ++voltas;
      sched_yield();
    } else {
      dorme_em(sinal, visto);
    }
  }
}

void avisa_que_esta_perto(int k) {
  if (as_vezes == nullptr) return;
  atomico(as_vezes->perto).store(k);
  acorda(k);
}

void passa_a_vez_do_texto(int k) {
  segue_de(k);
}

void sem_vez(int desde, int ate) {
  // Texts of the place given before and maybe not yet passed, next to
  // these (the texts of the process that took over from one, ended too),
  // are kept among them; those passed already are never looked at again.
  std::uint64_t& s = as_vezes->sem_vez[desde % as_vezes->juntos];
  const sem_vez_de antes = separa(atomico(s).load());
  if (antes.desde <= desde && antes.ate >= desde - as_vezes->juntos) desde = antes.desde;
  atomico(s).store(junta({desde, ate}));
  // The turn may have come to the first of them already: it goes on now.
  // Where it comes later, the text that gives it sees them first.
  const int agora = vez_de_agora();
  if (da_sem_vez(agora)) segue_de(agora);
}

// The unit tests' main: gtest's, under a limit on the size of any file the
// tests write, so that a scan that loops ends the test at once (by SIGXFSZ)
// instead of filling the disk.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>

namespace {

// Far more than any test writes: the largest writes a few megabytes.
constexpr rlim_t LIMITE_ARQUIVO = rlim_t{256} * 1024 * 1024;

void limita_arquivos() {
  rlimit r{};
  if (getrlimit(RLIMIT_FSIZE, &r) != 0) return;
  if (r.rlim_cur != RLIM_INFINITY && r.rlim_cur <= LIMITE_ARQUIVO) return;
  r.rlim_cur = LIMITE_ARQUIVO;
  if (setrlimit(RLIMIT_FSIZE, &r) != 0) std::perror("setrlimit");
}

}  // namespace

int main(int argc, char** argv) {
  limita_arquivos();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The whole scan. The input is a word file and a text: its first two bytes
// give the length of the word file, the rest of the input is the text. The
// index must hold exactly the listed words that occur, each once, in strictly
// ascending unsigned byte order, each at its first occurrence as a separate
// search finds it; and the output must not change when the bytes that follow
// a zero byte in their line are changed.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "check.hpp"
#include "model.hpp"
#include "text_processing.hpp"

namespace {

// A file in memory, made once per process and refilled for each run.
struct MemoryFile {
  int fd = memfd_create("fuzz", 0);
  std::string path = "/proc/self/fd/" + std::to_string(fd);  // opens it anew, at its start

  void fill(const std::string& bytes) const {
    FUZZ_CHECK(fd >= 0 && ftruncate(fd, 0) == 0);
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = pwrite(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
      FUZZ_CHECK(n > 0);
      at += static_cast<std::size_t>(n);
    }
    FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
  }
};

// Load the word list; with standard error silenced when the list has more
// lines than it holds, which is announced there, since the fuzzer's own
// reports must stay readable.
void load(const MemoryFile& words, bool quietly, lista_palavras* lst) {
  if (!quietly) {
    ler_arq_palavras(words.path.c_str(), lst);
    return;
  }
  static const int null_fd = open("/dev/null", O_WRONLY);
  const int saved = dup(STDERR_FILENO);
  FUZZ_CHECK(null_fd >= 0 && saved >= 0);
  dup2(null_fd, STDERR_FILENO);
  ler_arq_palavras(words.path.c_str(), lst);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}

struct Run {
  std::string output;
  indice ind;
};

// The program's stages on the two texts, both fed from memory, the output
// kept in memory.
const Run& run(const std::string& words, std::size_t word_lines, const std::string& text) {
  static const MemoryFile word_file;
  static const MemoryFile text_file;
  static lista_palavras lst;
  static Run r;
  word_file.fill(words);
  text_file.fill(text);
  lst.num_elem = 0;
  r.ind.num_elem = 0;
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* out = open_memstream(&buf, &len);
  load(word_file, word_lines > MAX_PALAVRAS, &lst);
  criar_indice_fd(text_file.fd, &r.ind, lst, out);
  imprimir_indice(r.ind, out);
  std::fclose(out);
  r.output.assign(buf, len);
  std::free(buf);
  return r;
}

// `text` with every byte that follows a zero byte in its line replaced,
// carriage returns and newlines aside, so the lines keep their bounds.
std::string scramble_after_zeros(const std::string& text) {
  std::string out = text;
  std::size_t stored = 0;
  bool after_zero = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (after_zero && c != '\r' && c != '\n') out[i] = c == 'Q' ? 'R' : 'Q';
    if (c == '\0') after_zero = true;
    if (c == '\n' || ++stored == 255) {
      stored = 0;
      after_zero = false;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t split =
      std::min(static_cast<std::size_t>(data[0] | (data[1] << 8)), rest.size());
  const std::string words = rest.substr(0, split);
  const std::string text = rest.substr(split);

  std::set<std::string> listed;
  const std::vector<std::string> word_lines = model::lines(words);
  for (const std::string& line : word_lines) {
    if (listed.size() == MAX_PALAVRAS) break;
    std::string w = model::text_of(line);
    if (!w.empty() && w.back() == '\n') w.pop_back();
    listed.insert(w);
  }
  std::map<std::string, std::pair<int, int>> first;  // ordered as unsigned bytes
  int lin = 0;
  for (const std::string& line : model::lines(text)) {
    ++lin;
    for (const model::Word& w : model::words(model::text_of(line))) {
      if (listed.count(w.text) != 0) first.emplace(w.text, std::make_pair(lin, w.col + 1));
    }
  }

  const Run& r = run(words, word_lines.size(), text);
  FUZZ_CHECK(r.ind.num_elem == static_cast<int>(first.size()));
  int i = 0;
  for (const auto& [word, where] : first) {
    const palavra_indice& e = r.ind.entrada[i++];
    FUZZ_CHECK(word == e.palavra);
    FUZZ_CHECK(where.first == e.lin && where.second == e.col);
  }

  const std::string scrambled = scramble_after_zeros(text);
  if (scrambled != text) {
    const std::string output = r.output;
    FUZZ_CHECK(run(words, word_lines.size(), scrambled).output == output);
  }
  return 0;
}

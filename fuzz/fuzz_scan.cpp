// The whole scan. The input is a word file and a text: its first two bytes
// give the length of the word file, the rest of the input is the text. The
// index must hold exactly the listed words that occur, each once, in strictly
// ascending unsigned byte order, each at its first occurrence as a separate
// search finds it; and the output must not change when the bytes that follow
// a zero byte in their line are changed.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "check.hpp"
#include "model.hpp"
#include "text_processing.hpp"

namespace {

// A private folder for the two input files, made once per process.
const std::string& folder() {
  static const std::string dir = [] {
    char tmpl[] = "/tmp/indexador_fuzz_XXXXXX";
    FUZZ_CHECK(mkdtemp(tmpl) != nullptr);
    return std::string(tmpl);
  }();
  return dir;
}

// Load the word list with standard error silenced: a list of more than 256
// lines is announced there, and the fuzzer's own reports must stay readable.
void load_quietly(const char* path, lista_palavras* lst) {
  static const int null_fd = open("/dev/null", O_WRONLY);
  const int saved = dup(STDERR_FILENO);
  FUZZ_CHECK(null_fd >= 0 && saved >= 0);
  dup2(null_fd, STDERR_FILENO);
  ler_arq_palavras(path, lst);
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

struct Run {
  std::string output;
  std::unique_ptr<indice> ind = std::make_unique<indice>();
};

// The program's stages on the two files, the output in memory.
Run run(const std::string& words, const std::string& text) {
  const std::string p = folder() + "/palavras.txt";
  const std::string t = folder() + "/texto.txt";
  write_file(p, words);
  write_file(t, text);
  auto lst = std::make_unique<lista_palavras>();
  lst->num_elem = 0;
  Run r;
  r.ind->num_elem = 0;
  char* buf = nullptr;
  std::size_t len = 0;
  std::FILE* out = open_memstream(&buf, &len);
  load_quietly(p.c_str(), lst.get());
  criar_indice(t.c_str(), r.ind.get(), *lst, out);
  imprimir_indice(*r.ind, out);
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
  for (const std::string& line : model::lines(words)) {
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

  const Run r = run(words, text);
  FUZZ_CHECK(r.ind->num_elem == static_cast<int>(first.size()));
  int i = 0;
  for (const auto& [word, where] : first) {
    const palavra_indice& e = r.ind->entrada[i++];
    FUZZ_CHECK(word == e.palavra);
    FUZZ_CHECK(where.first == e.lin && where.second == e.col);
  }

  const std::string scrambled = scramble_after_zeros(text);
  if (scrambled != text) FUZZ_CHECK(run(words, scrambled).output == r.output);
  return 0;
}

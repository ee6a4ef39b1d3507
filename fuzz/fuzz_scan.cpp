// The whole scan. The input is a word file and a text: its first two bytes
// give the length of the word file, the rest of the input is the text. The
// index must hold exactly the listed words that occur, each once, in strictly
// ascending unsigned byte order, each at its first occurrence as a separate
// search finds it, and the same without the line report; and the output must
// not change when the bytes that follow a zero byte in their line are changed.
#include <fcntl.h>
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

// A pipe holding the whole of `text`, its writing end closed: the scan reads
// it as it would read a file, from memory and with no file made. Returns -1
// for a text larger than a pipe may hold.
int pipe_holding(const std::string& text) {
  int fds[2];
  FUZZ_CHECK(pipe2(fds, O_CLOEXEC) == 0);
  if (text.size() > 65536 && fcntl(fds[1], F_SETPIPE_SZ, static_cast<int>(text.size())) < 0) {
    close(fds[0]);
    close(fds[1]);
    return -1;
  }
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = write(fds[1], text.data() + at, text.size() - at);
    FUZZ_CHECK(n > 0);
    at += static_cast<std::size_t>(n);
  }
  close(fds[1]);
  return fds[0];
}

// A stream that appends what is written to it to `*s`, which keeps its
// room from one run to the next.
std::FILE* into(std::string* s) {
  cookie_io_functions_t append = {};
  append.write = [](void* c, const char* buf, std::size_t n) -> ssize_t {
    static_cast<std::string*>(c)->append(buf, n);
    return static_cast<ssize_t>(n);
  };
  std::FILE* f = fopencookie(s, "w", append);
  FUZZ_CHECK(f != nullptr);
  return f;
}

struct Run {
  bool done;
  std::string output;
  indice ind;
};

// The scan and the index listing of `text` with the list of important words
// `entries`, the output kept in memory; without `report`, the scan writes
// no line report.
const Run& run(const std::vector<std::string>& entries, const std::string& text,
               bool report = true) {
  static lista_palavras lst;
  static Run r;
  lst.num_elem = 0;
  for (const std::string& w : entries) {
    std::memcpy(lst.palavras[lst.num_elem++], w.c_str(), w.size() + 1);
  }
  r.ind.num_elem = 0;
  r.output.clear();
  const int fd = pipe_holding(text);
  r.done = fd >= 0;
  if (!r.done) return r;
  std::FILE* out = into(&r.output);
  criar_indice_fd(fd, "texto", &r.ind, lst, report ? out : nullptr);
  imprimir_indice(r.ind, out);
  std::fclose(out);
  close(fd);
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

  // The word file's first entries, as its loader makes them: in file order,
  // duplicates and empty ones kept.
  std::vector<std::string> entries;
  for (const std::string& line : model::lines(model::without_mark(words))) {
    if (entries.size() == MAX_PALAVRAS) break;
    std::string w = model::text_of(line);
    if (!w.empty() && w.back() == '\n') w.pop_back();
    entries.push_back(w);
  }
  const std::set<std::string> listed(entries.begin(), entries.end());
  std::map<std::string, std::pair<int, int>> first;  // ordered as unsigned bytes
  int lin = 0;
  const std::string body = model::without_mark(text);
  for (const std::string& line : model::lines(body)) {
    ++lin;
    for (const model::Word& w : model::words(model::text_of(line))) {
      if (listed.count(w.text) != 0) first.emplace(w.text, std::make_pair(lin, w.col + 1));
    }
  }

  const Run& r = run(entries, text);
  if (!r.done) return 0;
  FUZZ_CHECK(r.ind.num_elem == static_cast<int>(first.size()));
  int i = 0;
  for (const auto& [word, where] : first) {
    const palavra_indice& e = r.ind.entrada[i++];
    FUZZ_CHECK(word == e.palavra);
    FUZZ_CHECK(where.first == e.lin && where.second == e.col);
  }

  // Without the report, the same index: its listing is how the output ends.
  const std::string output = r.output;
  const std::string& listing = run(entries, text, false).output;
  FUZZ_CHECK(output.size() >= listing.size() &&
             output.compare(output.size() - listing.size(), listing.size(), listing) == 0);

  const std::string scrambled =
      text.substr(0, text.size() - body.size()) + scramble_after_zeros(body);
  if (scrambled != text) {
    FUZZ_CHECK(run(entries, scrambled).output == output);
  }
  return 0;
}

// Slow, obvious models of how the program reads, written from the rules and
// not from the code, for the fuzz targets to compare the code with.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace model {

inline bool is_separator(char c) {
  return c != '\0' && std::strchr(" .,;:?!-\n", c) != nullptr;
}

// `raw` without the UTF-8 byte-order mark that may start it: a file's
// readers skip it there, and only there.
inline std::string without_mark(const std::string& raw) {
  return raw.compare(0, 3, "\xef\xbb\xbf") == 0 ? raw.substr(3) : raw;
}

// The lines the reader makes of `raw`: each ends after a newline or after 255
// stored bytes; a carriage return right before a newline is not stored.
inline std::vector<std::string> lines(const std::string& raw) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    cur += raw[i];
    if (raw[i] == '\n' || cur.size() == 255) {
      out.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// A line as a text: it ends at its first zero byte.
inline std::string text_of(const std::string& line) {
  return line.substr(0, line.find('\0'));
}

struct Word {
  std::string text;
  int col;
};

// Maximal runs of word characters of `text`, cut into pieces of 255 bytes.
inline std::vector<Word> words(const std::string& text) {
  std::vector<Word> out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_separator(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && !is_separator(text[end])) ++end;
    for (std::size_t start = i; start < end; start += 255) {
      out.push_back(
          {text.substr(start, std::min<std::size_t>(255, end - start)), static_cast<int>(start)});
    }
    i = end;
  }
  return out;
}

}  // namespace model

// The two ways --json could write its strings, compared on the same text:
// the program's own (json_text: a plain line's words copied as they are,
// the others escaped byte by byte, base64 where they are not UTF-8), and
// RapidJSON's Writer over a stream on a fixed buffer of ours, which
// validates and escapes every string it is given (base64 written raw where
// it refuses one). Each makes the line records of the text given, its
// words cut as the program cuts them, 20 times; the least time is printed.
// usage: json_writers TEXT
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "json_text.hpp"
#include "text_input.hpp"

namespace {

struct line {
  std::string text;
  std::vector<std::pair<int, int>> words;  // column, length
};

std::vector<line> lines_of(const char* path) {
  std::vector<line> lines;
  std::FILE* f = std::fopen(path, "r");
  if (f == nullptr) return lines;
  char buf[TAM_TEXTO + 16] = {};
  for (int n; (n = le_linha(f, buf, TAM_TEXTO)) > 0;) {
    line l;
    l.text.assign(buf, std::strlen(buf));
    if (!l.text.empty() && l.text.back() == '\n') l.text.pop_back();
    char word[TAM_TEXTO];
    int col = 0;
    int pos = 0;
    for (int tam; (tam = get_palavra(buf, word, &col, &pos)) > 0;) l.words.emplace_back(col, tam);
    lines.push_back(std::move(l));
  }
  std::fclose(f);
  return lines;
}

// A RapidJSON output stream on a buffer of ours.
struct fixed_stream {
  using Ch = char;
  char* p;
  void Put(char c) { *p++ = c; }
  void Flush() {}
};

std::size_t own(const std::vector<line>& lines, std::vector<char>& out) {
  char* p = out.data();
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const line& l = lines[n];
    const bool plain = eh_simples_json(l.text.data(), l.text.size());
    p = std::strcpy(p, "{\"tipo\":\"linha\",\"lin\":") + 22;
    p = escreve_decimal(p, n + 1);
    std::memcpy(p, ",\"texto\":", 9);
    p = escreve_texto_json(p + 9, l.text.data(), l.text.size());
    std::memcpy(p, ",\"palavras\":[", 13);
    p += 13;
    for (std::size_t k = 0; k < l.words.size(); ++k) {
      const char* w = l.text.data() + l.words[k].first;
      const auto t = static_cast<std::size_t>(l.words[k].second);
      if (k > 0) *p++ = ',';
      std::memcpy(p, "{\"palavra\":", 11);
      p += 11;
      if (plain) {
        *p++ = '"';
        std::memcpy(p, w, t);
        p += t;
        *p++ = '"';
      } else {
        p = escreve_texto_json(p, w, t);
      }
      std::memcpy(p, ",\"col\":", 7);
      p = escreve_decimal(p + 7, static_cast<unsigned long long>(l.words[k].first) + 1);
      *p++ = '}';
    }
    std::memcpy(p, "]}\n", 3);
    p += 3;
  }
  return static_cast<std::size_t>(p - out.data());
}

// A string through the Writer, or its base64 where it is no UTF-8.
void string_or_bytes(
    rapidjson::Writer<fixed_stream, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>& w,
    fixed_stream& s, const char* text, std::size_t n) {
  if (eh_utf8_valido(text, n)) {
    w.String(text, static_cast<rapidjson::SizeType>(n));
    return;
  }
  char raw[4 * TAM_TEXTO];
  std::memcpy(raw, "{\"bytes\":\"", 10);
  char* e = escreve_base64(raw + 10, text, n);
  std::memcpy(e, "\"}", 2);
  w.RawValue(raw, static_cast<std::size_t>(e + 2 - raw), rapidjson::kObjectType);
  (void)s;
}

std::size_t with_rapidjson(const std::vector<line>& lines, std::vector<char>& out) {
  fixed_stream s{out.data()};
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const line& l = lines[n];
    rapidjson::Writer<fixed_stream, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>
        w(s);
    w.StartObject();
    w.Key("tipo");
    w.String("linha");
    w.Key("lin");
    w.Int64(static_cast<std::int64_t>(n + 1));
    w.Key("texto");
    string_or_bytes(w, s, l.text.data(), l.text.size());
    w.Key("palavras");
    w.StartArray();
    for (const auto& [col, tam] : l.words) {
      w.StartObject();
      w.Key("palavra");
      string_or_bytes(w, s, l.text.data() + col, static_cast<std::size_t>(tam));
      w.Key("col");
      w.Int(col + 1);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    s.Put('\n');
  }
  return static_cast<std::size_t>(s.p - out.data());
}

template <typename F>
double least_ms(F make, std::size_t* bytes) {
  double least = 1e30;
  for (int round = 0; round < 20; ++round) {
    const auto start = std::chrono::steady_clock::now();
    *bytes = make();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    least = std::min(least, took.count());
  }
  return least;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: json_writers TEXT\n", stderr);
    return 2;
  }
  const std::vector<line> lines = lines_of(argv[1]);
  std::size_t words = 0;
  std::size_t bytes = 0;
  for (const line& l : lines) {
    words += l.words.size();
    bytes += 64 + 6 * l.text.size() + 64 * l.words.size() * 4;
  }
  std::vector<char> out(bytes + 4096);
  std::size_t own_bytes = 0;
  std::size_t rj_bytes = 0;
  const double own_ms = least_ms([&] { return own(lines, out); }, &own_bytes);
  const std::string own_out(out.data(), own_bytes);
  const double rj_ms = least_ms([&] { return with_rapidjson(lines, out); }, &rj_bytes);
  const std::string rj_out(out.data(), rj_bytes);
  std::printf("%zu lines, %zu words\n", lines.size(), words);
  std::printf("own writer: %.1f ms, %zu bytes\n", own_ms, own_bytes);
  std::printf("RapidJSON:  %.1f ms, %zu bytes; the same bytes: %s\n", rj_ms, rj_bytes,
              own_out == rj_out ? "yes" : "no");
  return 0;
}

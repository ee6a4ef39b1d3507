// The line reader on arbitrary bytes and capacities from 1 to 300: it never
// stores more than the capacity, its pieces put back together give the input
// less each carriage return right before a newline, and a piece holds a
// newline only as its last byte. The scan's own reader, on the same bytes,
// gives the same lines (the first as le_primeira_linha reads it), and its
// word cursor the words get_palavra finds; when it counts characters too,
// each word's column in characters is the count of the bytes before it that
// are no UTF-8 continuation byte. Walked in place, the whole lines of the
// same bytes give the same words at the same lines and columns; lines
// passed over in runs are those passed over one at a time.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "check.hpp"
#include "line_scan.hpp"
#include "line_walk.hpp"
#include "text_input.hpp"
#include "word_tables_lookup.hpp"

namespace {

// Whether the walk by forms, over a list of no word, offers the word of
// `tam` bytes at `p`: an ASCII one, or one of more than 16 bytes.
bool vem_pela_forma(const char* p, int tam) {
  if (tam > 16) return true;
  for (int i = 0; i < tam; ++i) {
    if ((static_cast<unsigned char>(p[i]) & 0x80U) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int n = 1 + (data[0] | (data[1] << 8)) % 300;
  std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
  std::FILE* f = fmemopen(input.data(), input.size(), "r");
  if (f == nullptr) return 0;

  constexpr std::size_t GUARD = 16;
  std::vector<char> buf(static_cast<std::size_t>(n) + GUARD, '\x5a');
  std::string joined;
  for (int r; (r = le_linha(f, buf.data(), n)) > 0;) {
    FUZZ_CHECK(r <= n - 1);
    FUZZ_CHECK(buf[static_cast<std::size_t>(r)] == '\0');
    const char* nl =
        static_cast<const char*>(std::memchr(buf.data(), '\n', static_cast<std::size_t>(r)));
    FUZZ_CHECK(nl == nullptr || nl == buf.data() + r - 1);
    joined.append(buf.data(), static_cast<std::size_t>(r));
  }
  FUZZ_CHECK(buf[0] == '\0');
  for (std::size_t i = static_cast<std::size_t>(n); i < buf.size(); ++i)
    FUZZ_CHECK(buf[i] == '\x5a');
  std::fclose(f);

  if (n == 1) {
    FUZZ_CHECK(joined.empty());  // no room for any byte: the first call ends the reading
    return 0;
  }
  std::string expected;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') continue;
    expected += input[i];
  }
  FUZZ_CHECK(joined == expected);

  // The scan's reader, fed the same bytes from memory: each line, and each
  // word of it, is what le_linha and get_palavra give.
  static const int fd = memfd_create("texto", 0);
  FUZZ_CHECK(fd >= 0 && ftruncate(fd, 0) == 0);
  for (std::size_t at = 0; at < input.size();) {
    const ssize_t w = pwrite(fd, input.data() + at, input.size() - at, static_cast<off_t>(at));
    FUZZ_CHECK(w > 0);
    at += static_cast<std::size_t>(w);
  }
  FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
  static leitor_linhas leitor;
  inicia_leitor(&leitor, fd);
  std::FILE* b = fmemopen(input.data(), input.size(), "r");
  if (b == nullptr) return 0;
  char linha_a[TAM_TEXTO];
  char linha_b[TAM_TEXTO];
  bool primeira = true;  // which le_primeira_linha reads, skipping a byte-order mark
  const bool caracteres = input.size() % 2 == 1;
  using oferta = std::tuple<long long, int, std::string>;  // line, column, word
  std::vector<oferta> esperadas;
  for (long long lin = 0;; ++lin) {
    mapa_linha mapa{};  // which fields the reader sets depends on `caracteres`
    const int ra = caracteres ? le_linha_mapeada<true>(&leitor, linha_a, &mapa)
                              : le_linha_mapeada<false>(&leitor, linha_a, &mapa);
    const int rb =
        primeira ? le_primeira_linha(b, linha_b, TAM_TEXTO) : le_linha(b, linha_b, TAM_TEXTO);
    primeira = false;
    FUZZ_CHECK(ra == rb);
    if (rb == 0) break;
    FUZZ_CHECK(std::memcmp(linha_a, linha_b, static_cast<std::size_t>(rb) + 1) == 0);
    char palavra[TAM_TEXTO];
    int pos_a = 0, col_a = 0, pos_b = 0, col_b = 0;
    for (;;) {
      const int ta = proxima_palavra(&mapa, &col_a, &pos_a);
      const int tb = get_palavra(linha_b, palavra, &col_b, &pos_b);
      FUZZ_CHECK(ta == tb && col_a == col_b && pos_a == pos_b);
      if (tb == 0) break;
      esperadas.emplace_back(lin, col_b,
                             std::string(linha_b + col_b, static_cast<std::size_t>(tb)));
      if (caracteres) {
        int iniciam = 0;
        for (int i = 0; i < col_b; ++i) {
          iniciam += (static_cast<unsigned char>(linha_b[i]) & 0xC0U) != 0x80U ? 1 : 0;
        }
        FUZZ_CHECK(coluna_em_caracteres(mapa, col_a) == iniciam);
      }
    }
  }
  std::fclose(b);

  // The walk of whole lines with each kernel this processor runs, and the
  // reader where it ends or stops; a word offered again at a place already
  // offered does not count twice.
  static palavras_nao_vistas toda_palavra;  // a filter that lets every word through
  std::memset(toda_palavra.filtro, 0xFF, sizeof toda_palavra.filtro);
  using percurso = bool (*)(leitor_linhas*, long long*, const palavras_nao_vistas&,
                            oferta_de_palavra, void*, bool, bool);
  std::vector<percurso> percursos = {percorre_linhas_inteiras_base};
#if INDEXADOR_AVX2
  if (processador_tem_avx2()) percursos.push_back(percorre_linhas_inteiras_avx2);
#endif
#if INDEXADOR_AVX512
  if (processador_tem_avx512()) percursos.push_back(percorre_linhas_inteiras_avx512);
#endif
  struct ofertas {
    std::vector<oferta> andadas;
    std::set<std::pair<long long, int>> lugares;
  };
  auto oferece = [](void* contexto, const char* inicio, int tam, long long lin, int col) {
    auto* o = static_cast<ofertas*>(contexto);
    if (o->lugares.insert({lin, col}).second)
      o->andadas.emplace_back(lin, col, std::string(inicio, static_cast<std::size_t>(tam)));
  };
  for (int k = 0; k < 3 * static_cast<int>(percursos.size()); ++k) {
    const percurso percorre = percursos[static_cast<std::size_t>(k / 3)];
    const bool muitas = k % 3 != 0;     // offered one at a time, or after each 64 bytes
    const bool por_forma = k % 3 == 2;  // and by forms, the filter letting all through
    FUZZ_CHECK(lseek(fd, 0, SEEK_SET) == 0);
    inicia_leitor(&leitor, fd);
    ofertas o;
    // By forms the walk asks its scan whether a word may come to
    // something: one of a list of no word, whose filter lets all through,
    // says yes to every ASCII word and every one of more than 16 bytes,
    // and no to the rest, whose forms are no word's; its offers go on to
    // `o`, and the reader's words are taken by the same rule.
    static palavras_da_varredura por_formas;
    static lista_palavras nenhuma;
    static ofertas* de_agora;
    nenhuma.num_elem = 0;
    inicia_varredura(&por_formas, nenhuma);
    std::memset(por_formas.nao_vistas.filtro, 0xFF, sizeof por_formas.nao_vistas.filtro);
    std::memset(por_formas.lembradas, 0, sizeof por_formas.lembradas);
    de_agora = &o;
    auto repassa = [](void*, const char* inicio, int tam, long long lin, int col) {
      if (de_agora->lugares.insert({lin, col}).second)
        de_agora->andadas.emplace_back(lin, col,
                                       std::string(inicio, static_cast<std::size_t>(tam)));
    };
    for (long long lin = 0;; ++lin) {
      if (por_forma) {
        percorre(&leitor, &lin, por_formas.nao_vistas, repassa, &por_formas, true, true);
      } else {
        percorre(&leitor, &lin, toda_palavra, oferece, &o, muitas, false);
      }
      mapa_linha mapa{};
      if (le_linha_mapeada<false>(&leitor, linha_a, &mapa) <= 0) break;
      int pos = 0;
      int col = 0;
      for (int tam; (tam = proxima_palavra(&mapa, &col, &pos)) > 0;) {
        if (!por_forma || vem_pela_forma(linha_a + col, tam))
          oferece(&o, linha_a + col, tam, lin, col);
      }
    }
    if (por_forma) {
      std::vector<oferta> pela_forma;
      for (const oferta& e : esperadas) {
        const std::string& w = std::get<2>(e);
        if (vem_pela_forma(w.data(), static_cast<int>(w.size()))) pela_forma.push_back(e);
      }
      FUZZ_CHECK(o.andadas == pela_forma);
    } else {
      FUZZ_CHECK(o.andadas == esperadas);
    }
  }

  // Runs of lines passed over at once, against as many passed over one at
  // a time: the same count, the same line after each run, the same cut
  // lines counted.
  const long long salto = 1 + n % 70;
  static leitor_linhas um_a_um;
  inicia_leitor_em(&leitor, fd, 0, true);
  inicia_leitor_em(&um_a_um, fd, 0, true);
  for (;;) {
    long long passadas = 0;
    while (passadas < salto && pula_linha(&um_a_um)) ++passadas;
    FUZZ_CHECK(pula_linhas(&leitor, salto) == passadas);
    mapa_linha mapa{};
    const int ra = le_linha_mapeada<false>(&leitor, linha_a, &mapa);
    const int rb = le_linha_mapeada<false>(&um_a_um, linha_b, &mapa);
    FUZZ_CHECK(ra == rb && leitor.linhas_cortadas == um_a_um.linhas_cortadas);
    if (ra <= 0) break;
    FUZZ_CHECK(std::memcmp(linha_a, linha_b, static_cast<std::size_t>(ra) + 1) == 0);
  }
  return 0;
}

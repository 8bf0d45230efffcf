// The JSON reader from UTF-8 bytes (decoding included) against nlohmann-json
// and RapidJSON on the same generated documents; the growth of the reader on
// larger inputs; its memory and time on the shapes that weigh most; the
// string builder against QString::append.
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <bit>
#include <clocale>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#ifdef UTB_BENCH_NLOHMANN
#include <nlohmann/json.hpp>
#endif
#ifdef UTB_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#endif

#include "bench_common.h"
#include "productinfo/json/json.h"
#include "productinfo/json/string_builder.h"
#include "support/formas_json.h"
#include "support/medicion_memoria/medicion_memoria.h"
#include "support/respuesta_producto.h"

namespace {

std::string ReplyOfSize(std::size_t bytes) {
  const int per = 165;
  return testsupport::RespuestaProducto(static_cast<int>(bytes / per));
}

// A list of strings heavy with escapes and accents.
std::string Strings(std::size_t bytes) {
  std::string s = "[";
  int i = 0;
  while (s.size() < bytes) {
    if (i++) s += ",";
    s += "\"Caf\\u00e9 \\\"especial\\\" con le\\u00f1a\\nl\\u00ednea\\t" + std::to_string(i) +
         " \\\\ fin caf\xC3\xA9 y m\xC3\xA1s texto plano para leer\"";
  }
  return s + "]";
}

std::string Keys(int n) {
  std::string s = "{";
  for (int i = 0; i < n; ++i)
    s += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
  return s + "}";
}

std::string Flood(std::size_t bytes) {
  std::string s = "{";
  for (int i = 0; s.size() < bytes; ++i) s += "k" + std::to_string(i) + ":t ";
  return s + "}";
}

std::string LongString(std::size_t bytes) {
  std::string s = "[\"";
  s.reserve(bytes + 8);
  for (std::size_t i = 0; s.size() < bytes; ++i) s += (i % 97 == 0) ? "\\n" : "abcdefgh";
  return s + "\"]";
}

const std::string& Document(int which) {
  static const std::string reply = ReplyOfSize(4u << 20);
  static const std::string strings = Strings(4u << 20);
  return which == 0 ? reply : strings;
}

void Label(benchmark::State& state, const std::string& doc, const char* name) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
  state.SetLabel(name);
}

void BM_ParsearJSON(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    json::ValorJSON root = json::ParsearJSON(std::string_view(doc));
    benchmark::DoNotOptimize(root);
  }
  Label(state, doc, state.range(0) == 0 ? "reply" : "strings");
}
BENCHMARK(BM_ParsearJSON)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef UTB_BENCH_NLOHMANN
void BM_Nlohmann(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto root = nlohmann::json::parse(doc);
    benchmark::DoNotOptimize(root);
  }
  Label(state, doc, state.range(0) == 0 ? "reply" : "strings");
}
BENCHMARK(BM_Nlohmann)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

#ifdef UTB_BENCH_RAPIDJSON
void BM_RapidJSON(benchmark::State& state) {
  const std::string& doc = Document(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    rapidjson::Document root;
    root.Parse(doc.c_str(), doc.size());
    benchmark::DoNotOptimize(root);
  }
  Label(state, doc, state.range(0) == 0 ? "reply" : "strings");
}
BENCHMARK(BM_RapidJSON)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

// Growth: each family at n and 2n.
void Parse(benchmark::State& state, const std::string& doc) {
  for (auto _ : state) {
    json::LecturaJSON r = json::LeerJSON(std::string_view(doc));
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}

void BM_GrowthReplyMB(benchmark::State& state) {
  static std::string docs[17];
  std::string& doc = docs[state.range(0)];
  if (doc.empty()) doc = ReplyOfSize(static_cast<std::size_t>(state.range(0)) << 20);
  Parse(state, doc);
}
BENCHMARK(BM_GrowthReplyMB)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_GrowthKeys(benchmark::State& state) {
  const std::string doc = Keys(static_cast<int>(state.range(0)));
  Parse(state, doc);
}
BENCHMARK(BM_GrowthKeys)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_GrowthFloodKB(benchmark::State& state) {
  const std::string doc = Flood(static_cast<std::size_t>(state.range(0)) << 10);
  Parse(state, doc);
}
BENCHMARK(BM_GrowthFloodKB)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_GrowthStringMB(benchmark::State& state) {
  const std::string doc = LongString(static_cast<std::size_t>(state.range(0)) << 20);
  Parse(state, doc);
}
BENCHMARK(BM_GrowthStringMB)->Arg(5)->Arg(10)->Unit(benchmark::kMillisecond);

// The shapes that weigh most on a reader (support/formas_json.h), each made
// once per size.
const std::string& Forma(int forma, std::size_t megas) {
  static std::map<std::pair<int, std::size_t>, std::string> hechas;
  std::string& doc = hechas[{forma, megas}];
  if (doc.empty())
    doc = testsupport::FormasJSON()[static_cast<std::size_t>(forma)].texto(megas << 20);
  return doc;
}

void Formas(benchmark::internal::Benchmark* b, bool solo_estrictas, std::vector<int64_t> megas) {
  for (std::size_t f = 0; f < testsupport::FormasJSON().size(); ++f) {
    if (solo_estrictas && !testsupport::FormasJSON()[f].estricto) continue;
    for (int64_t m : megas) b->Args({static_cast<int64_t>(f), m});
  }
}

void Nombrar(benchmark::State& state) {
  state.SetLabel(testsupport::FormasJSON()[static_cast<std::size_t>(state.range(0))].nombre);
}

// Memory: the most a reading holds at once, per byte of the text, the tree it
// leaves included. The floor is the text decoded to 16-bit characters, which
// the reader works on; nlohmann-json on the same texts for comparison.
template <typename Leer>
void Memoria(benchmark::State& state, Leer leer) {
  const std::string& doc = Forma(static_cast<int>(state.range(0)), state.range(1));
  std::size_t pico = 0;
  for (auto _ : state) {
    testsupport::MedicionMemoria medicion;
    auto leido = leer(doc);
    pico = medicion.Pico();
    benchmark::DoNotOptimize(leido);
  }
  state.counters["bytes_per_byte"] = static_cast<double>(pico) / static_cast<double>(doc.size());
  Nombrar(state);
}

void BM_MemoriaLeerJSON(benchmark::State& state) {
  Memoria(state, [](const std::string& doc) { return json::LeerJSON(std::string_view(doc)); });
}
BENCHMARK(BM_MemoriaLeerJSON)
    ->Apply([](benchmark::internal::Benchmark* b) { Formas(b, false, {8}); })
    ->Iterations(1);

void BM_MemoriaFloorDecodificar(benchmark::State& state) {
  Memoria(state, [](const std::string& doc) {
    return QString::fromUtf8(doc.data(), static_cast<qsizetype>(doc.size()));
  });
}
BENCHMARK(BM_MemoriaFloorDecodificar)
    ->Apply([](benchmark::internal::Benchmark* b) { Formas(b, false, {8}); })
    ->Iterations(1);

#ifdef UTB_BENCH_NLOHMANN
void BM_MemoriaNlohmann(benchmark::State& state) {
  Memoria(state, [](const std::string& doc) { return nlohmann::json::parse(doc); });
}
BENCHMARK(BM_MemoriaNlohmann)
    ->Apply([](benchmark::internal::Benchmark* b) { Formas(b, true, {8}); })
    ->Iterations(1);
#endif

// Time on the shapes: the reader against nlohmann-json (on the texts it
// takes) at 4 MB, and the reader's growth from 2 to 4 to 8 MB.
void BM_FormaLeerJSON(benchmark::State& state) {
  const std::string& doc = Forma(static_cast<int>(state.range(0)), state.range(1));
  Parse(state, doc);
  Nombrar(state);
}
BENCHMARK(BM_FormaLeerJSON)
    ->Apply([](benchmark::internal::Benchmark* b) {
      Formas(b, false, {2, 4, 8});
    })
    ->Unit(benchmark::kMillisecond);

// The floor of the growth on the shape of many keys: each key's hash looked
// up and put once into a table made ready for all of them, the least a reader
// does to refuse a repeated key. In a large object every look-up lands far in
// memory, and its cost grows as the table outgrows the caches.
void BM_FormaFloorClaves(benchmark::State& state) {
  std::size_t forma = 0;
  while (std::string(testsupport::FormasJSON()[forma].nombre) != "an object of many short keys")
    ++forma;
  const std::string& doc = Forma(static_cast<int>(forma), state.range(0));
  const auto claves = static_cast<std::size_t>(std::count(doc.begin(), doc.end(), ':'));
  for (auto _ : state) {
    std::vector<uint32_t> tabla(std::bit_ceil(2 * claves));
    const std::size_t mascara = tabla.size() - 1;
    std::size_t repetidas = 0;
    for (std::size_t i = 1; i < doc.size();) {
      std::size_t j = i;
      while (j < doc.size() && doc[j] >= 'a' && doc[j] <= 'z') ++j;
      const auto hash = static_cast<uint32_t>(
                            std::hash<std::string_view>()(std::string_view(doc).substr(i, j - i))) |
                        1;
      for (std::size_t k = hash & mascara;; k = (k + 1) & mascara) {
        if (tabla[k] == 0) {
          tabla[k] = hash;
          break;
        }
        if (tabla[k] == hash) {
          ++repetidas;
          break;
        }
      }
      i = j + 2;  // past ":1"
    }
    benchmark::DoNotOptimize(repetidas);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_FormaFloorClaves)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

#ifdef UTB_BENCH_NLOHMANN
void BM_FormaNlohmann(benchmark::State& state) {
  const std::string& doc = Forma(static_cast<int>(state.range(0)), state.range(1));
  for (auto _ : state) {
    auto root = nlohmann::json::parse(doc);
    benchmark::DoNotOptimize(root);
  }
  Label(state, doc, testsupport::FormasJSON()[static_cast<std::size_t>(state.range(0))].nombre);
}
BENCHMARK(BM_FormaNlohmann)
    ->Apply([](benchmark::internal::Benchmark* b) { Formas(b, true, {4}); })
    ->Unit(benchmark::kMillisecond);
#endif

// The string builder: n one-character appends against QString::append.
void BM_BuilderAppend(benchmark::State& state) {
  const QString one = QStringLiteral("x");
  for (auto _ : state) {
    json::cStringBuilder b;
    for (int64_t i = 0; i < state.range(0); ++i) b.Append(one);
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_BuilderAppend)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

void BM_QStringAppend(benchmark::State& state) {
  const QString one = QStringLiteral("x");
  for (auto _ : state) {
    QString s;
    for (int64_t i = 0; i < state.range(0); ++i) s.append(one);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_QStringAppend)->Arg(1 << 20)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return benchjson::Main(argc, argv); }

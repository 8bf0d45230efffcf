// The JSON reader from UTF-8 bytes (decoding included) against nlohmann-json
// and RapidJSON on the same generated documents; the growth of the reader on
// larger inputs; the string builder against QString::append.
#include <benchmark/benchmark.h>

#include <QString>
#include <clocale>
#include <cstdio>
#include <string>

#ifdef UTB_BENCH_NLOHMANN
#include <nlohmann/json.hpp>
#endif
#ifdef UTB_BENCH_RAPIDJSON
#include <rapidjson/document.h>
#endif

#include "bench_common.h"
#include "productinfo/json/json.h"
#include "productinfo/json/string_builder.h"

namespace {

std::string ReplyOfSize(std::size_t bytes) {
  const int per = 165;
  return benchjson::Reply(static_cast<int>(bytes / per));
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

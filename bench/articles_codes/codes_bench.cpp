// BuscarArticulo in its worst case (nothing found; direct search, supplier
// account and list given, a "." in the code: all thirteen queries) against
// thirteen bare primary-key look-ups through adodb, on 20,000 and 200,000
// articles; and the free-code walk over 100,000 and 1,000,000 ids (a hole
// near the end, or none) against one bare scan of the same ordered ids, with
// the peak memory each one takes.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "articles/buscar_articulo.h"
#include "articles/codigo_libre.h"
#include "data/db_dll.h"
#include "demo_seed.h"
#include "demo_seed_util.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/vexo2/funciones.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Stored25(const std::string& code) {
  return vexo2::gFunciones().PrepararTexto(code, 25);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

fs::path& Carpeta() {
  static fs::path carpeta = [] {
    const fs::path carpeta = CarpetaTemporalDeBanco("codes-bench");
    basic::SetDataFolder(carpeta.string());
    return carpeta;
  }();
  return carpeta;
}

std::string Esquema() {
  std::ifstream in(std::string(UTB_DEMO_DIR) + "/schema.sql", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A database of its own, opened as a data-access object of its own.
struct Base {
  explicit Base(const std::string& nombre) {
    adodb::CreateSqliteDatabase((Carpeta() / (nombre + ".db")).string(), Esquema());
    cn = std::make_shared<adodb::Connection>();
    cn->Open(demo::SqliteConnectionString(nombre));
    db.SetCnn(cn);
    db.gOpenFlag = true;
    db.gEsAdmin = true;
  }
  std::shared_ptr<adodb::Connection> cn;
  data::DB_Dll db;
};

// `n` articles with every kind of code, and a supplier price row each.
Base& Articulos(long n) {
  static std::map<long, std::unique_ptr<Base>> bases;
  auto& base = bases[n];
  if (base) return *base;
  base = std::make_unique<Base>("articulos_" + std::to_string(n));
  base->cn->BeginTrans();
  {
    demo::seed::Inserter articulos(
        *base->cn, "V_MA_ARTICULOS",
        "IdArticulo,Descripcion,IdUnidad,IdTipo,CodigoBarra,CodigoBarraDUN,"
        "UD_TTE,CodigoBarra1,CodigoBarra2,CodigoBarra3,CodigoBarra4,"
        "CodigoArtProveedor,CuentaProveedor");
    demo::seed::Inserter precios(*base->cn, "V_MA_PRECIOS",
                                 "IDLISTA,TipoLista,IDARTICULO,IDARTICULOPROVEEDOR,Idunidad");
    for (long i = 1; i <= n; ++i) {
      const std::string k = std::to_string(i);
      const std::string id = Stored25(k);
      articulos.Row({Quoted(id), Quoted("ARTICULO " + k), "'UN'", "'   1'",
                     Quoted(Stored25(std::to_string(7790000000000 + i))),
                     Quoted(Stored25(std::to_string(17790000000000 + i))), "'CJ'",
                     Quoted("E1-" + k), Quoted("E2-" + k), Quoted("E3-" + k), Quoted("E4-" + k),
                     Quoted("PRV-" + k), "'P1'"});
      precios.Row({"'   2'", "'C'", Quoted(id), Quoted("X-" + k), "'UN'"});
    }
    articulos.Flush();
    precios.Flush();
  }
  base->cn->CommitTrans();
  base->cn->Execute("ANALYZE");
  return *base;
}

void BM_BuscarArticuloPeorCaso(benchmark::State& state) {
  Base& base = Articulos(state.range(0));
  int16_t aviso = 0;
  for (auto _ : state) {
    std::string codigo = "NO.EXISTE.1";
    std::shared_ptr<adodb::Recordset> rs;
    bool directa = true;
    std::string descripcion, udbase, lote;
    double cantidad = 0;
    basic::Currency importe;
    const bool hallado =
        articles::BuscarArticulo(base.db, codigo, rs, true, directa, descripcion, "P1", udbase, "2",
                                 cantidad, importe, lote, "", aviso);
    if (hallado) state.SkipWithError("found");
  }
}

void BM_TreceBusquedasPorClaveBase(benchmark::State& state) {
  Base& base = Articulos(state.range(0));
  const long n = state.range(0);
  long k = 0;
  for (auto _ : state) {
    for (int i = 0; i < 13; ++i) {
      adodb::Recordset rs;
      rs.Open("SELECT * FROM V_MA_ARTICULOS WHERE ID = " + std::to_string(1 + (k++ * 7919) % n),
              *base.cn);
      benchmark::DoNotOptimize(rs.Eof());
    }
  }
}

// `n` blank-led numeric ids from 2, one left out near the end when asked.
Base& Ids(long n, bool hueco) {
  static std::map<std::pair<long, bool>, std::unique_ptr<Base>> bases;
  auto& base = bases[{n, hueco}];
  if (base) return *base;
  base = std::make_unique<Base>("ids_" + std::to_string(n) + (hueco ? "_hueco" : ""));
  base->cn->BeginTrans();
  {
    demo::seed::Inserter articulos(*base->cn, "V_MA_ARTICULOS", "IdArticulo,Descripcion");
    for (long i = 2; i <= n + 1; ++i) {
      if (hueco && i == n - 10) continue;
      articulos.Row({Quoted(Stored25(std::to_string(i))), "'A'"});
    }
    articulos.Flush();
  }
  base->cn->CommitTrans();
  return *base;
}

// The process's resident memory (kB); "VmHWM" is its peak since the last
// reset.
long Memoria(const char* campo) {
  std::ifstream status("/proc/self/status");
  std::string linea;
  while (std::getline(status, linea)) {
    if (linea.rfind(campo, 0) == 0) return std::stol(linea.substr(std::string(campo).size() + 1));
  }
  return 0;
}
void ReiniciarPico() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs `f` once per iteration and reports the most resident memory it added.
template <class F>
void ConPico(benchmark::State& state, F f) {
  long pico = 0;
  for (auto _ : state) {
    state.PauseTiming();
    malloc_trim(0);  // freed memory goes back, so what a run takes shows again
    ReiniciarPico();
    const long antes = Memoria("VmRSS:");
    state.ResumeTiming();
    f();
    pico = std::max(pico, Memoria("VmHWM:") - antes);
  }
  state.counters["pico_kB"] = static_cast<double>(pico);
}

void BM_CodigoLibre(benchmark::State& state) {
  Base& base = Ids(state.range(0), state.range(1) != 0);
  ConPico(state, [&] {
    const auto r = articles::BuscarCodigoLibre(base.db, "1");
    benchmark::DoNotOptimize(r.codigo.data());
  });
}

void BM_RecorridoBase(benchmark::State& state) {
  Base& base = Ids(state.range(0), state.range(1) != 0);
  const std::string desde = Stored25("1");
  ConPico(state, [&] {
    adodb::Recordset rs;
    rs.Open("SELECT IDARTICULO FROM V_MA_ARTICULOS where idarticulo > '" + desde +
                "' and (left(idarticulo,1) = ' ') ORDER BY IDARTICULO ASC",
            *base.cn);
    long filas = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      benchmark::DoNotOptimize(rs.Fields()[0].Value());
      ++filas;
    }
    benchmark::DoNotOptimize(filas);
  });
}

void Articulos(benchmark::internal::Benchmark* b) {
  b->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}
void Walks(benchmark::internal::Benchmark* b) {
  b->Args({100000, 1})
      ->Args({1000000, 1})
      ->Args({1000000, 0})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

BENCHMARK(BM_BuscarArticuloPeorCaso)->Apply(Articulos);
BENCHMARK(BM_TreceBusquedasPorClaveBase)->Apply(Articulos);
BENCHMARK(BM_CodigoLibre)->Apply(Walks);
BENCHMARK(BM_RecorridoBase)->Apply(Walks);

}  // namespace

int main(int argc, char** argv) {
  // The free-code walk lets the event loop run: it needs an application.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Carpeta());
  return 0;
}

// The slaughter-result save of 1,000 ticked lots (about 50,000 lines) of the
// large demo database, against the bare query read through the data layer
// plus writing the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bovrix/slaughter_file.h"
#include "bovrix/slaughter_save.h"
#include "data/db_dll.h"
#include "demo_grande.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "platform/basic/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTropas = 1000;
const basic::Date kAhora = *basic::Date::FromParts(2026, 3, 16, 18, 0, 0);

struct Banco {
  bench_bovrix::DemoGrande demo{kAhora};
  fs::path carpeta = demo.carpeta;
  std::vector<int64_t> tropas;
  std::string lista;  // the ids joined by ","

  Banco() {
    adodb::Connection* cn = demo.cn.get();
    // Pending lots with a destination, so that none stops the save.
    auto rs = cn->Execute("SELECT TOP " + std::to_string(kTropas) +
                          " id FROM V_MV_TROPA WHERE idEnvio IS NULL AND codigodestino IS NOT NULL"
                          " AND codigodestino<>'' ORDER BY id");
    for (; !rs->Eof(); rs->MoveNext()) {
      tropas.push_back(rs->Fields()[0].Value().ToInt64());
      if (!lista.empty()) lista += ',';
      lista += std::to_string(tropas.back());
    }
  }

  // Back to pending, no file in the folder.
  void Reponer() {
    data::gDB_Dll().gCnn().Execute("UPDATE V_MV_TROPA SET idEnvio=NULL WHERE id IN (" + lista +
                                   ")");
    for (const auto& e : fs::directory_iterator(carpeta)) {
      if (e.path().extension() == ".csv") fs::remove(e.path());
    }
  }

  bovrix::PedidoGuardado Pedido() const {
    bovrix::PedidoGuardado p;
    p.carpeta = carpeta.string();
    p.tropas = tropas;
    p.opciones = {"45", true, "106"};
    return p;
  }
};

Banco& ElBanco() {
  static basic::ScopedRegional regional{basic::RegionalProfile::Plant()};
  static Banco banco;
  return banco;
}

void BM_GuardadoFaena(benchmark::State& state) {
  Banco& banco = ElBanco();
  int64_t lineas = 0;
  for (auto _ : state) {
    state.PauseTiming();
    banco.Reponer();
    state.ResumeTiming();
    bovrix::GuardadoFaena guardado(data::gDB_Dll(), [] { return kAhora; });
    const auto r = guardado.Ejecutar(banco.Pedido());
    lineas = static_cast<int64_t>(r.lineas);
    benchmark::DoNotOptimize(r);
  }
  state.counters["lineas"] = static_cast<double>(lineas);
  state.counters["tropas"] = static_cast<double>(banco.tropas.size());
}
BENCHMARK(BM_GuardadoFaena)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same query read through the data layer, every value of
// every row touched, and the same bytes written to a file.
void BM_LecturaYEscrituraBase(benchmark::State& state) {
  Banco& banco = ElBanco();
  banco.Reponer();
  bovrix::ArchivoFaena archivo(banco.Pedido().opciones);
  const std::string sql = bovrix::GuardadoFaena::ConsultaFilas(banco.tropas);
  {
    std::shared_ptr<adodb::Recordset> rs;
    data::gDB_Dll().EjecutaConsultaSQL(sql, nullptr, &rs);
    adodb::Fields& f = rs->Fields();
    for (; !rs->Eof(); rs->MoveNext()) {
      archivo.AgregarFila(
          {f["id"].Value(), f["idtropa"].Value(), f["Secuencia"].Value(), f["kgD"].Value(),
           f["kgI"].Value(), f["categoria"].Value(), f["dientes"].Value(), f["especie"].Value(),
           f["codigodestino"].Value(), f["fechahorafinromaneo"].Value(), f["periodo"].Value(),
           f["conformacion"].Value(), f["contusiones"].Value(), f["terminacion"].Value()});
    }
  }
  const std::string bytes = basic::ToWindows1252(archivo.Contenido());
  const fs::path destino = banco.carpeta / "base.csv";
  for (auto _ : state) {
    std::shared_ptr<adodb::Recordset> rs;
    data::gDB_Dll().EjecutaConsultaSQL(sql, nullptr, &rs);
    size_t valores = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
      for (auto& campo : rs->Fields()) {
        benchmark::DoNotOptimize(campo.Value());
        ++valores;
      }
    }
    FILE* out = std::fopen(destino.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fflush(out);
    std::fclose(out);
    benchmark::DoNotOptimize(valores);
  }
  state.counters["lineas"] = static_cast<double>(archivo.CantidadLineas());
}
BENCHMARK(BM_LecturaYEscrituraBase)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// Loading the pending lots of the large demo database (10,000 lots, all made
// pending for the purpose) into lstTropas, against the bare query read
// through the data layer and the same statement read with the raw sqlite3
// C API in the same run. With UTB_CAPTURA set to a file name, the loaded
// window is saved there as a picture.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPixmap>
#include <memory>
#include <string>

#include "bovrix/frm_ut_bovrix.h"
#include "data/db_dll.h"
#include "demo_grande.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/lista_filas.h"
#include "raw_sqlite_step.h"
#include "windows_main.h"

namespace {

const basic::Date kAhora = *basic::Date::FromParts(2026, 3, 16, 18, 0, 0);

struct Banco {
  bench_bovrix::DemoGrande demo{kAhora};
  std::string desde;
  std::string hasta;

  Banco() {
    adodb::Connection* cn = demo.cn.get();
    // Every lot finished and pending, so that the list holds all of them.
    cn->Execute(
        "UPDATE V_MV_TROPA SET idEnvio=NULL, FECHAHORAFINROMANEO=FechaDte"
        " WHERE FECHAHORAFINROMANEO IS NULL OR FECHAHORAFINROMANEO=''");
    cn->Execute("UPDATE V_MV_TROPA SET idEnvio=NULL");
    auto rs = cn->Execute("SELECT MIN(FechaDte), MAX(FechaDte) FROM V_MV_TROPA");
    desde = basic::FormatDateDMY(rs->Fields()[0].Value().ToDate());
    hasta = basic::FormatDateDMY(rs->Fields()[1].Value().ToDate());
  }

  std::string Consulta() const {
    return "SELECT Id,IdTropa,IdPlanillaMatanza,FechaDte,codigodestino FROM V_MV_TROPA "
           " WHERE (FechaDte>='" +
           desde + "' AND FechaDte<='" + hasta +
           "') AND FECHAHORAFINROMANEO<>'' and idenvio is null ";
  }
};

Banco& ElBanco() {
  static basic::ScopedRegional regional{basic::RegionalProfile::Plant()};
  static Banco banco;
  return banco;
}

// The baseline: the same statement opened through the data layer and every
// value of every row read.
void BM_ConsultaBase(benchmark::State& state) {
  Banco& banco = ElBanco();
  const std::string sql = banco.Consulta();
  long filas = 0;
  for (auto _ : state) {
    adodb::Recordset rs;
    data::gDB_Dll().AbrirRecordset(sql, rs);
    filas = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
      for (auto& campo : rs.Fields()) {
        benchmark::DoNotOptimize(campo.Value());
      }
      ++filas;
    }
  }
  state.counters["filas"] = static_cast<double>(filas);
}
BENCHMARK(BM_ConsultaBase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the statement as the engine runs it, every row stepped with the
// raw sqlite3 C API on the file opened as our engine opens it.
void BM_SueloSqliteCrudo(benchmark::State& state) {
  Banco& banco = ElBanco();
  const std::string sql = adodb::TranslateTsql(banco.Consulta(), "demo", {}).units.front().sql;
  sqlite3* db = OpenAsOurEngine((banco.demo.carpeta / "demo.db").string());
  if (db == nullptr) {
    state.SkipWithError("the database could not be opened");
    return;
  }
  long filas = 0;
  for (auto _ : state) {
    filas = StepSql(state, db, sql);
    if (filas < 0) break;
  }
  sqlite3_close(db);
  state.counters["filas"] = static_cast<double>(filas);
}
BENCHMARK(BM_SueloSqliteCrudo)->Unit(benchmark::kMillisecond)->UseRealTime();

// The form's load: the date check, the statement, the items with their check
// boxes and colours, in a shown window that repaints when the load lets it.
void BM_CargarTropas(benchmark::State& state) {
  Banco& banco = ElBanco();
  bovrix::FrmUTBovrix form;
  form.FijarTextoCampo("FECHA_DESDE", banco.desde);
  form.FijarTextoCampo("FECHA_HASTA", banco.hasta);
  form.show();
  QCoreApplication::processEvents();
  long vueltas = 0;
  basic::SetEventYield([&vueltas] {
    ++vueltas;
    QCoreApplication::processEvents();
  });
  for (auto _ : state) {
    form.cmdCargarTropas_Click();
    // The window painted with what was loaded, outside the measure: the
    // baseline shows nothing either.
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  basic::SetEventYield(nullptr);
  // UTB_CAPTURA=<file.png> keeps a picture of the window as it was loaded.
  if (const char* captura = std::getenv("UTB_CAPTURA")) {
    QCoreApplication::processEvents();
    form.grab().save(QString::fromLocal8Bit(captura));
  }
  state.counters["filas"] = static_cast<double>(form.lstTropas->Filas());
  state.counters["respiros"] =
      benchmark::Counter(static_cast<double>(vueltas), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CargarTropas)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }

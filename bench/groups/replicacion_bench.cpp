// One saved article replicated to 20 point-of-sale databases (embedded files
// in one data folder) against, in the same run, the bare statements on the
// same files: each file opened, its one UPDATE run, closed. Every iteration
// changes the article's description first (outside the timing), so every
// target gets its UPDATE in both.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/db_dll.h"
#include "demo_seed.h"
#include "groups/mod_grupos_emp.h"
#include "platform/adodb/connection.h"
#include "platform/basic/paths.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPuntos = 20;

std::string Base(int i) {
  char nombre[16];
  std::snprintf(nombre, sizeof nombre, "PDV%02d", i);
  return nombre;
}

// The company's database with one article, the points of sale's files and
// their V_TA_TPV rows, in a temporary data folder that goes with the object.
struct Puntos {
  Puntos() {
    carpeta = CarpetaTemporalDeBanco("groups-bench");
    basic::SetDataFolder(carpeta.string());
    const std::string esquema = demo::ReadTextFile(std::string(UTB_DEMO_DIR) + "/schema.sql");
    adodb::CreateSqliteDatabase((carpeta / "empresa.db").string(), esquema);
    std::string tpv =
        "INSERT INTO V_TA_TPV (CODIGO, DESCRIPCION, SERVER, DBNAME, USUARIO, INTERNET, BAJA) "
        "VALUES ";
    for (int i = 1; i <= kPuntos; ++i) {
      adodb::CreateSqliteDatabase((carpeta / (Base(i) + ".db")).string(), esquema);
      char codigo[8];
      std::snprintf(codigo, sizeof codigo, "%4d", i);
      tpv += std::string(i > 1 ? "," : "") + "('" + codigo + "', 'Local " + Base(i) +
             "', 'SQLITE', '" + Base(i) + "', '" + Base(i) + "', 0, 0)";
    }
    data::DB_Dll& db = data::gDB_Dll();
    db.gServidor = "SQLITE";
    db.gDBName = "empresa";
    db.gUsuario = "empresa";
    db.OpenServerADODB(false, adodb::adUseClient, demo::SqliteConnectionString("empresa"), false,
                       false);
    db.gEsAdmin = true;
    db.gCnn().Execute(tpv);
    db.gCnn().Execute(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, idrubro, Costo, Pesable, fhalta) "
        "VALUES ('   A1', 'Media res', 'B', 1234.5, 1, '16/03/2026 10:20:30')");
    // Every point gets the row once, so the timed calls update it.
    Replicar();
  }
  ~Puntos() { fs::remove_all(carpeta); }

  void Replicar() {
    std::string tabla = "V_MA_ARTICULOS";
    groups::ActualizaGEmpresas(tabla, 2, "'   A1'", "", "", "", "", "", "");
  }
  // Only the first `n` points of sale are active.
  void Activos(int n) {
    if (n == activos) return;
    data::gDB_Dll().gCnn().Execute(
        "UPDATE V_TA_TPV SET BAJA = CASE WHEN CAST(CODIGO AS INTEGER) <= " + std::to_string(n) +
        " THEN 0 ELSE 1 END");
    activos = n;
  }
  // The next description, in the main database.
  std::string Cambiar() {
    const std::string descripcion = "Media res " + std::to_string(++version);
    data::gDB_Dll().gCnn().Execute("UPDATE V_MA_ARTICULOS SET Descripcion = '" + descripcion +
                                   "' WHERE IdArticulo = '   A1'");
    return descripcion;
  }

  fs::path carpeta;
  long version = 0;
  int activos = kPuntos;
};

Puntos& Banco() {
  static Puntos* puntos = new Puntos();
  return *puntos;
}

void BM_Replicacion(benchmark::State& state) {
  Puntos& puntos = Banco();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    puntos.Activos(n);
    puntos.Cambiar();
    state.ResumeTiming();
    puntos.Replicar();
  }
  state.counters["destinos"] = n;
}
BENCHMARK(BM_Replicacion)
    ->Arg(5)
    ->Arg(10)
    ->Arg(kPuntos)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The baseline: the same UPDATE on each file, opened and closed around it.
void BM_SentenciasSolas(benchmark::State& state) {
  Puntos& puntos = Banco();
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string descripcion = puntos.Cambiar();
    state.ResumeTiming();
    for (int i = 1; i <= n; ++i) {
      adodb::Connection cn;
      cn.Open(demo::SqliteConnectionString(Base(i)));
      cn.Execute("UPDATE V_MA_ARTICULOS SET Descripcion = '" + descripcion +
                 "' WHERE IdArticulo = '   A1'");
      cn.Close();
    }
  }
  state.counters["destinos"] = n;
}
BENCHMARK(BM_SentenciasSolas)
    ->Arg(5)
    ->Arg(10)
    ->Arg(kPuntos)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

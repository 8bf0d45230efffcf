// Saving an edited article (ActualizarDatos: no picture, the replication and
// the article codes through a do-nothing double) and creating a new one
// (AltaArticulos), each against, in the same run, a floor: exactly the
// statements the save must run, in its transaction, written in SQLite's own
// dialect and run raw through the sqlite3 C API on a connection of its own
// opened as our engine opens it, each statement prepared once. On a database
// of its own with 20,000 and with 200,000 articles, each with its price row.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "articles/grabar_articulo.h"
#include "data/db_dll.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/vexo2/funciones.h"
#include "raw_sqlite_step.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

std::string Id(long n) { return vexo2::gFunciones().PrepararTexto(std::to_string(n), 25); }

// Nothing around the save: no codes to find, no id known, no replication.
class Servicios : public articles::ServiciosGrabacion {
 public:
  std::string ElCodigo(data::DB_Dll&, const std::string&, const std::string&) override {
    return "";
  }
  void BuscarCodigoLibre(data::DB_Dll&, std::string&) override {}
  bool BuscarArticulo(data::DB_Dll&, const std::string&) override { return false; }
  void ActualizaGEmpresas(const std::string&, int32_t, const std::string&) override {}
};

class Base {
 public:
  explicit Base(long articulos) : articulos_(articulos) {
    carpeta_ = CarpetaTemporalDeBanco("articles-save-bench");
    basic::SetDataFolder(carpeta_.string());
    const std::string esquema = demo::ReadTextFile(std::string(UTB_DEMO_DIR) + "/schema.sql");
    adodb::CreateSqliteDatabase((carpeta_ / "arts.db").string(), esquema);
    db_.OpenServerADODB(false, 3, demo::SqliteConnectionString("arts"), false, false);
    if (!db_.gOpenFlag) std::abort();
    adodb::Connection& cn = db_.gCnn();
    cn.Execute(
        "INSERT INTO V_MA_PRECIOSCAB (IdLista, Nombre, TipoLista) VALUES "
        "('   1','Publico','V')");
    cn.Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('ClasePrecioVenta', 'DATOS', "
        "'1'), ('Gour_ListaPR', 'DATOS', '1')");
    cn.BeginTrans();
    for (long desde = 1; desde <= articulos; desde += 500) {
      std::string arts =
          "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad, Costo, "
          "Precio1, TasaIVA, CodigoBarra) VALUES ";
      std::string precios =
          "INSERT INTO V_MA_PRECIOS (IDLISTA, TipoLista, IDARTICULO, PRECIO1) "
          "VALUES ";
      for (long n = desde; n < desde + 500 && n <= articulos; ++n) {
        const char* sep = n == desde ? "" : ",";
        arts += sep + std::string("('") + Id(n) + "','Articulo " + std::to_string(n) +
                "','UD',100,121,21,'" + std::to_string(7790000000000 + n) + "')";
        precios += sep + std::string("('   1','V','") + Id(n) + "',157.3)";
      }
      cn.Execute(arts);
      cn.Execute(precios);
    }
    cn.CommitTrans();
    crudo_ = OpenAsOurEngine((carpeta_ / "arts.db").string());
    if (crudo_ == nullptr) std::abort();
  }
  ~Base() {
    sqlite3_close_v2(crudo_);
    fs::remove_all(carpeta_);
  }
  long Medio() const { return articulos_ / 2; }
  data::DB_Dll& Db() { return db_; }
  // The floors' connection to the same file.
  sqlite3* Crudo() { return crudo_; }

 private:
  long articulos_;
  fs::path carpeta_;
  data::DB_Dll db_;
  sqlite3* crudo_ = nullptr;
};

Base& BaseDe(long articulos) {
  static std::map<long, std::unique_ptr<Base>> bases;
  auto& b = bases[articulos];
  if (!b) b = std::make_unique<Base>(articulos);
  return *b;
}

articles::DatosGrabacion Datos(const std::string& id, const std::string& descripcion) {
  articles::DatosGrabacion d;
  const std::pair<const char*, std::string> campos[] = {
      {"IdArticulo", id},      {"Descripcion", descripcion},
      {"Precio", "130,5"},     {"IdUnidad", ""},
      {"IdRubro", ""},         {"IdTipo", ""},
      {"IdFamilia", ""},       {"Costo", "100"},
      {"Codigo", ""},          {"TasaIVA", "21"},
      {"Utl_P1", "8"},         {"CodigoArtProveedor", ""},
      {"CuentaProveedor", ""}, {"RutaImagen", ""}};
  for (const auto& [columna, texto] : campos) d.campos.push_back({columna, texto});
  d.casillas = {{"Exento", "0"}, {"Pesable", "0"}};
  d.pIdLista = "1";
  return d;
}

void BM_ActualizarDatos(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  Servicios servicios;
  articles::SetServiciosGrabacion(&servicios);
  const std::string id = std::to_string(base.Medio());
  for (auto _ : state) {
    articles::DatosGrabacion d = Datos(id, "Articulo editado");
    d.articuloExistente = true;
    articles::ActualizarDatos(base.Db(), d);
    if (d.fallo) state.SkipWithError("the save failed");
  }
  articles::SetServiciosGrabacion(nullptr);
}

// The floors' statements: those our engine runs for the save, written as it
// writes them for SQLite (a trimmed text compared under SQLSRV, so that the
// same expression indexes serve them), each prepared once and kept, as our
// engine keeps the statements it runs again, with the values that change
// from one save to the next bound to it.
class Suelo {
 public:
  explicit Suelo(sqlite3* db) : db_(db) {}
  ~Suelo() {
    for (auto& [sql, st] : preparadas_) sqlite3_finalize(st);
  }
  Suelo(const Suelo&) = delete;
  Suelo& operator=(const Suelo&) = delete;

  // Runs `sql` with `valores` bound in order, every row stepped; with
  // `primero`, the first column of the first row as text. False, after
  // telling `state`, when it fails.
  bool Correr(benchmark::State& state, const std::string& sql,
              std::initializer_list<std::string> valores = {}, std::string* primero = nullptr) {
    sqlite3_stmt*& st = preparadas_[sql];
    if (st == nullptr && sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db_));
      return false;
    }
    int i = 0;
    for (const std::string& valor : valores) {
      sqlite3_bind_text(st, ++i, valor.c_str(), static_cast<int>(valor.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(st);
    if (primero != nullptr) {
      const unsigned char* texto = rc == SQLITE_ROW ? sqlite3_column_text(st, 0) : nullptr;
      *primero = texto != nullptr ? reinterpret_cast<const char*>(texto) : "";
    }
    while (rc == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        benchmark::DoNotOptimize(sqlite3_column_text(st, c));
      }
      rc = sqlite3_step(st);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) {
      state.SkipWithError(sqlite3_errmsg(db_));
      return false;
    }
    return true;
  }

 private:
  sqlite3* db_;
  std::map<std::string, sqlite3_stmt*> preparadas_;
};

const char kNombreLista[] =
    "SELECT Nombre FROM V_MA_PRECIOSCAB WHERE (LTRIM(RTRIM(IdLista)) COLLATE SQLSRV) = '1' LIMIT 1";
// A setting of group DATOS, read as the save reads it.
const char kAjuste[] = "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = ?";

// The edit save's statements in its transaction: the sale class, the list,
// its price row and the list's name read, the article and its price row
// updated, the automatic bar code's setting read.
void BM_ActualizarDatosSolas(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  Suelo suelo(base.Crudo());
  const std::string id = Id(base.Medio());
  for (auto _ : state) {
    if (!suelo.Correr(state, "BEGIN IMMEDIATE") ||
        !suelo.Correr(state, kAjuste, {"ClasePrecioVenta"}) ||
        !suelo.Correr(state, kAjuste, {"Gour_ListaPR"}) ||
        !suelo.Correr(state, "SELECT * FROM V_MA_PRECIOS WHERE IDLISTA='   1' AND IDARTICULO=?",
                      {id}) ||
        !suelo.Correr(state, kNombreLista) ||
        !suelo.Correr(state,
                      "UPDATE v_ma_articulos SET IdArticulo = ?1,Descripcion = 'Articulo "
                      "editado',Precio1 = 130.5,IdUnidad = 'UD',IdRubro = '',IdTipo = '',IdFamilia "
                      "= '',Costo = 100,CodigoBarra = '',TasaIVA = 21,CodigoArtProveedor = "
                      "'',CuentaProveedor = '',RutaImagen = '',Exento = '0',Pesable = "
                      "'0',DESDETRIGGER = '0' Where IdArticulo = ?1",
                      {id}) ||
        !suelo.Correr(state,
                      "UPDATE V_MA_PRECIOS SET NOMBRE = 'Publico',PRECIO1 = 130.5,IDMONEDA = '   "
                      "1',Costo = 100,DESDETRIGGER = 0,TIPOLISTA = 'V',UTILIDAD = "
                      "8,DESCRIPCIONARTICULO = 'Articulo editado',RUBRO = '',Idunidad = 'UD' "
                      "Where IdArticulo = ? AND IDLISTA = '   1'",
                      {id}) ||
        !suelo.Correr(state, kAjuste, {"CodigoBarraAutomatico"}) ||
        !suelo.Correr(state, "COMMIT")) {
      return;
    }
  }
}

void BM_AltaArticulos(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  Servicios servicios;
  articles::SetServiciosGrabacion(&servicios);
  long n = 0;
  for (auto _ : state) {
    articles::DatosGrabacion d = Datos("", "Alta " + std::to_string(++n));
    articles::AltaArticulos(base.Db(), d);
    if (d.fallo) state.SkipWithError("the save failed");
  }
  articles::SetServiciosGrabacion(nullptr);
}

// The creation's statements in its transaction: the sale class read, the
// description looked up, one scan of the ids for the highest, the candidate
// looked up, the rubro, brand and unit rows inserted when missing (the empty
// codes and "UD"), the server's date read, the article, the list and its
// name read, its price row and price.
void BM_AltaArticulosSolas(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  Suelo suelo(base.Crudo());
  long n = 0;
  auto siFalta = [](const char* tabla, const char* columna, const char* codigo,
                    const char* descripcion) {
    return std::string("INSERT INTO ") + tabla + " (" + columna + ", descripcion) SELECT '" +
           codigo + "','" + descripcion + "' WHERE NOT EXISTS (SELECT " + columna + " FROM " +
           tabla + " WHERE " + columna + " = '" + codigo + "')";
  };
  const std::string rubro = siFalta("v_ta_rubros", "idrubro", "", "");
  const std::string marca = siFalta("v_ta_TipoArticulo", "idTipo", "", "");
  const std::string unidad = siFalta("v_ta_unidad", "idunidad", "UD", "UNIDAD");
  std::string maximo, fecha;
  for (auto _ : state) {
    const std::string descripcion = "Bare " + std::to_string(++n);
    if (!suelo.Correr(state, "BEGIN IMMEDIATE") ||
        !suelo.Correr(state, kAjuste, {"ClasePrecioVenta"}) ||
        !suelo.Correr(state,
                      "SELECT IDARTICULO FROM V_MA_ARTICULOS WHERE (LTRIM(RTRIM(DESCRIPCION)) "
                      "COLLATE SQLSRV) = ? LIMIT 1",
                      {descripcion}) ||
        !suelo.Correr(state,
                      "SELECT MAX(IDARTICULO) AS MAXIMO FROM V_MA_ARTICULOS WHERE "
                      "(substr(IDARTICULO,1,1) COLLATE SQLSRV) = ' ' AND "
                      "CHARINDEX('e',IDARTIculo,1) = 0",
                      {}, &maximo)) {
      return;
    }
    const std::string siguiente = std::to_string(std::stol(maximo) + 1);
    const std::string id = Id(std::stol(siguiente));
    if (!suelo.Correr(state,
                      "SELECT IDARTICULO FROM V_MA_ARTICULOS WHERE (LTRIM(RTRIM(IdArticulo)) "
                      "COLLATE SQLSRV) = ? LIMIT 1",
                      {siguiente}) ||
        !suelo.Correr(state, rubro) || !suelo.Correr(state, marca) ||
        !suelo.Correr(state, unidad) ||
        !suelo.Correr(state, "SELECT getdate() AS fecha", {}, &fecha) ||
        !suelo.Correr(state,
                      "INSERT INTO V_MA_ARTICULOS (IdArticulo,DesdeTrigger,CodigoBarra,Descripcion,"
                      "IdUnidad,UsaSerie,UsaLote,Exento,Suspendido,Pesable,idTipo,idRubro, "
                      "fhultimocosto, fhalta, Costo, precio1, CuentaProveedor, "
                      "CodigoArtProveedor,RutaImagen, TasaIVA) VALUES "
                      "(?1,0,'',?2,'UD',0,0,0,0,0,'','',?3,?3,100,130.5,'','','',21)",
                      {id, descripcion, fecha}) ||
        !suelo.Correr(state, kAjuste, {"Gour_ListaPR"}) || !suelo.Correr(state, kNombreLista) ||
        !suelo.Correr(state,
                      "INSERT INTO V_MA_PRECIOS (IDLISTA,DESDETRIGGER,descripcionarticulo,"
                      "IdArticulo,ConIVA,TipoLista, Nombre, Costo, Utilidad,Precio, PRECIO1) "
                      "VALUES ('   1',0,?1,?2,1,'V','Publico',100,8,100,130.5)",
                      {descripcion, id}) ||
        !suelo.Correr(state,
                      "UPDATE V_MA_PRECIOS SET DESDETRIGGER = 0, PRECIO1=130.5 WHERE IDARTICULO=? "
                      "AND IDLISTA='   1' and tipolista = 'V'",
                      {id}) ||
        !suelo.Correr(state, "COMMIT")) {
      return;
    }
  }
}

BENCHMARK(BM_ActualizarDatos)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActualizarDatosSolas)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AltaArticulos)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AltaArticulosSolas)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

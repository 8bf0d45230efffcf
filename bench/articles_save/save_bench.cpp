// Saving an edited article (ActualizarDatos: no picture, the replication and
// the article codes through a do-nothing double) and creating a new one
// (AltaArticulos), each against, in the same run, the statements it runs sent
// bare through the engine layer in one transaction. On a database of its own
// with 20,000 and with 200,000 articles, each with its price row.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "articles/grabar_articulo.h"
#include "data/db_dll.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/vexo2/funciones.h"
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
  }
  ~Base() { fs::remove_all(carpeta_); }
  long Medio() const { return articulos_ / 2; }
  data::DB_Dll& Db() { return db_; }

 private:
  long articulos_;
  fs::path carpeta_;
  data::DB_Dll db_;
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
  d.clasePrecioVenta = "1";
  d.listaPR = "1";
  d.pIdLista = "1";
  d.fechaServidor = *basic::Date::FromParts(2026, 12, 12, 10, 30, 15);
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

// The edit save's statements, bare, in one transaction.
void BM_ActualizarDatosSolas(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  adodb::Connection& cn = base.Db().gCnn();
  const std::string id = "'" + Id(base.Medio()) + "'";
  for (auto _ : state) {
    cn.BeginTrans();
    auto fila = cn.Execute("SELECT * FROM V_MA_PRECIOS WHERE IDLISTA='   1' AND IDARTICULO=" + id);
    auto nombre = cn.Execute(
        "SELECT TOP 1 Nombre FROM V_MA_PRECIOSCAB with(nolock) WHERE LTRIM(RTRIM(IdLista)) = '1'");
    benchmark::DoNotOptimize(fila->Eof());
    benchmark::DoNotOptimize(nombre->Eof());
    cn.Execute("UPDATE v_ma_articulos SET IdArticulo = " + id +
               ",Descripcion = 'Articulo editado',Precio1 = 130.5,IdUnidad = 'UD',IdRubro = "
               "'',IdTipo = '',IdFamilia = '',Costo = 100,CodigoBarra = '',TasaIVA = "
               "21,CodigoArtProveedor = '',CuentaProveedor = '',RutaImagen = '',Exento = "
               "'0',Pesable = '0',DESDETRIGGER = '0' Where IdArticulo = " +
               id);
    cn.Execute(
        "UPDATE V_MA_PRECIOS SET NOMBRE = 'Publico',PRECIO1 = 130.5,IDMONEDA = '   "
        "1',Costo = 100,DESDETRIGGER = 0,TIPOLISTA = 'V',UTILIDAD = "
        "8,DESCRIPCIONARTICULO = 'Articulo editado',RUBRO = '',Idunidad = 'UD' Where "
        "IdArticulo = " +
        id + " AND IDLISTA = '   1'");
    cn.CommitTrans();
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

// The creation's statements, bare, in one transaction: the description
// looked up, one scan of the ids for the highest, the candidate looked up,
// the unit's two statements, the article, its price row and price.
void BM_AltaArticulosSolas(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  adodb::Connection& cn = base.Db().gCnn();
  long n = 0;
  for (auto _ : state) {
    const std::string descripcion = "'Bare " + std::to_string(++n) + "'";
    cn.BeginTrans();
    auto existe = cn.Execute(
        "SELECT TOP 1 IDARTICULO FROM V_MA_ARTICULOS with(nolock) WHERE LTRIM(RTRIM(DESCRIPCION)) "
        "= " +
        descripcion);
    benchmark::DoNotOptimize(existe->Eof());
    auto maximo = cn.Execute(
        "SELECT MAX(IDARTICULO) AS MAXIMO FROM V_MA_ARTICULOS WITH (UPDLOCK, HOLDLOCK) WHERE "
        "SUBSTRING(IDARTICULO,1,1) = ' ' AND CHARINDEX('e',IDARTIculo,1) = 0");
    const std::string id = "'" +
                           Id(static_cast<long>(vexo2::gFunciones().ConvertirADoble(
                                  maximo->Fields()[0].Value().ToString())) +
                              1) +
                           "'";
    auto candidato = cn.Execute(
        "SELECT TOP 1 IDARTICULO FROM V_MA_ARTICULOS with(nolock) WHERE LTRIM(RTRIM(IdArticulo)) = "
        "LTRIM(" +
        id + ")");
    benchmark::DoNotOptimize(candidato->Eof());
    cn.Execute(
        "if not exists(select idunidad from v_ta_unidad where idunidad = 'UD') \r\n insert "
        "into v_ta_unidad (idunidad, descripcion) values ('UD','UNIDAD')");
    cn.Execute(
        "if exists(select idunidad from v_ta_unidad where idunidad = 'UD') \r\n update "
        "v_ta_unidad set descripcion = 'UNIDAD' where idunidad = 'UD'");
    cn.Execute(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo,DesdeTrigger,CodigoBarra,Descripcion,IdUnidad,"
        "UsaSerie,UsaLote,Exento,Suspendido,Pesable,idTipo,idRubro, fhultimocosto, fhalta, Costo, "
        "precio1, CuentaProveedor, CodigoArtProveedor,RutaImagen) VALUES (" +
        id + ",0,''," + descripcion +
        ", 'UD',0,0,0,0,0,'','','2026-12-12T10:30:15','2026-12-12T10:30:15',100,130.5,'','','')");
    auto nombre = cn.Execute(
        "SELECT TOP 1 Nombre FROM V_MA_PRECIOSCAB with(nolock) WHERE LTRIM(RTRIM(IdLista)) = '1'");
    benchmark::DoNotOptimize(nombre->Eof());
    cn.Execute(
        "INSERT INTO V_MA_PRECIOS (IDLISTA,DESDETRIGGER,descripcionarticulo,IdArticulo,"
        "ConIVA,TipoLista, Nombre, Costo, Utilidad, PRECIO1) VALUES ('   1',0," +
        descripcion + "," + id + ",1,'V','Publico',100,8,130.5)");
    cn.Execute("UPDATE V_MA_PRECIOS SET DESDETRIGGER = 0, PRECIO1=130.5 WHERE IDARTICULO=" + id +
               " AND IDLISTA='   1' and tipolista = 'V'");
    cn.CommitTrans();
  }
}

BENCHMARK(BM_ActualizarDatos)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActualizarDatosSolas)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AltaArticulos)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AltaArticulosSolas)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The display of a stored article (AsignarDatos, the product look-up through
// a do-nothing double) against, in the same run, the statements it runs sent
// bare through the engine layer: the three settings it reads and the price of
// the sale list. On a database of its own with 20,000 and with 200,000
// articles, each with its price row; the article shown is in the middle.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/settings.h"
#include "articles/busqueda_producto.h"
#include "articles/frm_art_alta.h"
#include "data/db_dll.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/vexo2/funciones.h"
#include "temporary_folder.h"
#include "windows_main.h"

namespace {

namespace fs = std::filesystem;

std::string Id(long n) { return vexo2::gFunciones().PrepararTexto(std::to_string(n), 25); }
std::string Barras(long n) {
  return vexo2::gFunciones().PrepararTexto(std::to_string(7790000000000 + n), 25);
}

class Base {
 public:
  explicit Base(long articulos) : articulos_(articulos) {
    carpeta_ = CarpetaTemporalDeBanco("articles-bench");
    basic::SetDataFolder(carpeta_.string());
    const std::string esquema = demo::ReadTextFile(std::string(UTB_DEMO_DIR) + "/schema.sql");
    adodb::CreateSqliteDatabase((carpeta_ / "arts.db").string(), esquema);
    cn_ = std::make_shared<adodb::Connection>();
    cn_->Open(demo::SqliteConnectionString("arts"));
    adodb::Connection& cn = *cn_;
    cn.Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('PIVA','DATOS','21'),"
        "('Gour_ListaPR','DATOS','1'),('ClasePrecioVenta','DATOS','1'),"
        "('RutaImagenes','DATOS','imagenes'),('MaestroArticuloConIva','DATOS','SI')");
    cn.Execute(
        "INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES ('   1','Carnes');"
        "INSERT INTO V_TA_TipoArticulo (idTipo, descripcion) VALUES ('   2','La Pampeana');"
        "INSERT INTO V_TA_UNIDAD (idunidad, descripcion) VALUES ('UN','Unidad')");
    cn.BeginTrans();
    for (long desde = 1; desde <= articulos; desde += 500) {
      std::string arts =
          "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad, idrubro, IdTipo, Costo, "
          "Precio1, TasaIVA, CodigoBarra) VALUES ";
      std::string precios =
          "INSERT INTO V_MA_PRECIOS (IDLISTA, TipoLista, IDARTICULO, PRECIO1) "
          "VALUES ";
      for (long n = desde; n < desde + 500 && n <= articulos; ++n) {
        const char* sep = n == desde ? "" : ",";
        arts += sep + std::string("('") + Id(n) + "','Articulo " + std::to_string(n) +
                "','UN','   1','   2',100,121,0,'" + Barras(n) + "')";
        precios += sep + std::string("('   1','V','") + Id(n) + "',157.3)";
      }
      cn.Execute(arts);
      cn.Execute(precios);
    }
    cn.CommitTrans();
  }
  ~Base() { fs::remove_all(carpeta_); }
  long Medio() const { return articulos_ / 2; }
  // Makes this database the program's connection.
  void Usar() {
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
  }

 private:
  long articulos_;
  fs::path carpeta_;
  std::shared_ptr<adodb::Connection> cn_;
};

// Each size is built once and kept for the run.
Base& BaseDe(long articulos) {
  static std::map<long, std::unique_ptr<Base>> bases;
  auto& b = bases[articulos];
  if (!b) b = std::make_unique<Base>(articulos);
  b->Usar();
  return *b;
}

void BM_AsignarDatos(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  articles::SetBusquedaProducto(
      [](productinfo::FormularioArticulo&, const std::string&, bool&, std::string&, bool) {});
  articles::FrmArtAlta form;
  form.Form_Load();
  data::gDB_Dll().AbrirRecordset(
      "SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = '" + Id(base.Medio()) + "'",
      form.RsArticulo());
  for (auto _ : state) {
    form.AsignarDatos();
    benchmark::DoNotOptimize(form.CodArtNuevo);
  }
  articles::SetBusquedaProducto(nullptr);
}

// The same statements, bare: the three settings and the list's price.
void BM_SentenciasSolas(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  adodb::Connection& cn = data::gDB_Dll().gCnn();
  const std::string precio =
      "select precio1 from v_ma_precios where tipolista = 'V' and idlista = '   1' and "
      "idarticulo = '" +
      Id(base.Medio()) + "'";
  for (auto _ : state) {
    for (const char* clave : {"ClasePrecioVenta", "Gour_ListaPR", "PIVA"}) {
      auto rs = cn.Execute(
          std::string(
              "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = '") +
          clave + "'");
      benchmark::DoNotOptimize(rs->Fields()[0].Value());
    }
    auto rs = cn.Execute(precio);
    benchmark::DoNotOptimize(rs->Fields()[0].Value());
  }
}

// The same statements through the data layer (the settings reader and
// AbrirRecordset), as AsignarDatos sends them: what the layer adds to each.
void BM_SentenciasPorLaCapaDeDatos(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  data::DB_Dll& db = data::gDB_Dll();
  const std::string precio =
      "select precio1 from v_ma_precios where tipolista = 'V' and idlista = '   1' and "
      "idarticulo = '" +
      Id(base.Medio()) + "'";
  for (auto _ : state) {
    for (const char* clave : {"ClasePrecioVenta", "Gour_ListaPR", "PIVA"}) {
      benchmark::DoNotOptimize(app::Cfg(clave));
    }
    adodb::Recordset rs;
    db.AbrirRecordset(precio, rs);
    benchmark::DoNotOptimize(rs.Fields()[0].Value());
    db.CierraRecordset(rs);
  }
}

// Enter on a stored article's bar code: the look-up, the display, the
// descriptions of its coded fields, the focus to the price.
void BM_EnterCodigo(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  articles::SetBusquedaProducto(
      [](productinfo::FormularioArticulo&, const std::string&, bool&, std::string&, bool) {});
  articles::FrmArtAlta form;
  form.Form_Load();
  const QString codigo = QString::number(7790000000000 + base.Medio());
  for (auto _ : state) {
    form.txtfields[8]->setText(codigo);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(form.txtfields[8], &enter);
    benchmark::DoNotOptimize(form.CodArtNuevo);
  }
  articles::SetBusquedaProducto(nullptr);
}

// Its statements, bare: the article by bar code, the display's four, and the
// descriptions of rubro, brand and unit.
void BM_EnterCodigoSentencias(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  adodb::Connection& cn = data::gDB_Dll().gCnn();
  const std::vector<std::string> sentencias = {
      "SELECT TOP 1  * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(codigobarra)) ='" +
          std::to_string(7790000000000 + base.Medio()) + "'",
      "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'ClasePrecioVenta'",
      "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'Gour_ListaPR'",
      "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'PIVA'",
      "select precio1 from v_ma_precios where tipolista = 'V' and idlista = '   1' and "
      "idarticulo = '" +
          Id(base.Medio()) + "'",
      "SELECT TOP 1 * FROM v_ta_rubros with(nolock)  WHERE LTRIM(RTRIM(IdRubro)) ='1' ",
      "SELECT TOP 1 * FROM v_ta_tipoArticulo with(nolock)  WHERE LTRIM(RTRIM(idTipo)) ='2' ",
      "SELECT TOP 1 * FROM V_ta_unidad with(nolock)  WHERE LTRIM(RTRIM(IdUnidad)) ='UN' ",
  };
  for (auto _ : state) {
    for (const std::string& sql : sentencias) {
      auto rs = cn.Execute(sql);
      benchmark::DoNotOptimize(rs->Eof());
    }
  }
}

BENCHMARK(BM_EnterCodigo)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnterCodigoSentencias)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AsignarDatos)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SentenciasSolas)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SentenciasPorLaCapaDeDatos)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }

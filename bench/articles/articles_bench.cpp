// The display of a stored article (AsignarDatos, the product look-up through
// a do-nothing double) and Enter on its bar code, each against its floor in
// the same run: the statements it runs read with the raw sqlite3 C API (the
// settings it reads, the price of the sale list; for Enter also the article
// by bar code and the descriptions of its rubro, brand and unit) and the
// article's texts put into as many plain entry fields as the form fills.
// Also the same statements through the data layer, to show what the layer
// adds. On a database of its own with 20,000 and with 200,000 articles, each
// with its price row; the article shown is in the middle.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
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
#include "raw_sqlite_step.h"
#include "sql_como_el_motor.h"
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
  ~Base() {
    if (crudo_ != nullptr) sqlite3_close_v2(crudo_);
    fs::remove_all(carpeta_);
  }
  long Medio() const { return articulos_ / 2; }
  // The database file opened raw as our engine opens it (once).
  sqlite3* Crudo() {
    if (crudo_ == nullptr) crudo_ = OpenAsOurEngine((carpeta_ / "arts.db").string());
    return crudo_;
  }
  // Makes this database the program's connection.
  void Usar() {
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
  }

 private:
  long articulos_;
  fs::path carpeta_;
  std::shared_ptr<adodb::Connection> cn_;
  sqlite3* crudo_ = nullptr;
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

// The statements of the display: the three settings and the list's price.
std::vector<std::string> SentenciasDeLaPantalla(Base& base) {
  std::vector<std::string> sentencias;
  for (const char* clave : {"ClasePrecioVenta", "Gour_ListaPR", "PIVA"}) {
    sentencias.push_back(
        std::string("SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = '") +
        clave + "'");
  }
  sentencias.push_back(
      "select precio1 from v_ma_precios where tipolista = 'V' and idlista = '   1' and "
      "idarticulo = '" +
      Id(base.Medio()) + "'");
  return sentencias;
}

// The plain part of a floor: as many entry fields and check boxes as the
// article form fills, and the texts of the article's row, read raw once.
class CamposPlanos {
 public:
  CamposPlanos(Base& base, size_t campos, size_t casillas) {
    for (size_t i = 0; i < campos; ++i) campos_.push_back(new QLineEdit(&ventana_));
    for (size_t i = 0; i < casillas; ++i) casillas_.push_back(new QCheckBox(&ventana_));
    sqlite3_stmt* st = nullptr;
    const std::string sql =
        "SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = '" + Id(base.Medio()) + "'";
    sqlite3_prepare_v2(base.Crudo(), sql.c_str(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        textos_.push_back(t == nullptr ? QString() : QString::fromUtf8(t));
      }
    }
    sqlite3_finalize(st);
  }
  bool Leido() const { return !textos_.empty(); }
  // The row's texts into the fields (in turn) and the boxes cleared.
  void Llenar() {
    for (size_t i = 0; i < campos_.size(); ++i) campos_[i]->setText(textos_[i % textos_.size()]);
    for (QCheckBox* c : casillas_) c->setChecked(false);
  }

 private:
  QWidget ventana_;
  std::vector<QLineEdit*> campos_;
  std::vector<QCheckBox*> casillas_;
  std::vector<QString> textos_;
};

// Every row of each statement, stepped raw; false after telling `state`.
bool LeerTodas(benchmark::State& state, sqlite3* db, const std::vector<std::string>& sentencias) {
  for (const std::string& sql : sentencias) {
    if (StepPreparada(state, db, sql) < 0) return false;
  }
  return true;
}

// A floor: `sentencias` read raw (as the engine runs them) and the article's
// texts put into the form's number of entry fields and `deMas` more.
void Suelo(benchmark::State& state, Base& base, std::vector<std::string> sentencias, size_t deMas) {
  for (std::string& sql : sentencias) sql = SqlComoElMotor(base.Crudo(), sql, "arts");
  articles::FrmArtAlta form;
  CamposPlanos campos(base, form.txtfields.size() + deMas, form.ChkFields.size());
  if (base.Crudo() == nullptr || !campos.Leido()) {
    state.SkipWithError("the database could not be read");
    return;
  }
  for (auto _ : state) {
    if (!LeerTodas(state, base.Crudo(), sentencias)) break;
    campos.Llenar();
  }
}

// The floor of AsignarDatos: its statements read raw and the article's
// texts put into the form's number of entry fields.
void BM_SentenciasSolas(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  Suelo(state, base, SentenciasDeLaPantalla(base), 0);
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

// The floor of Enter on the bar code: its statements read raw (the article
// by bar code, the display's four, the descriptions of rubro, brand and
// unit), the article's texts put into the form's number of entry fields and
// the three descriptions into three more.
void BM_EnterCodigoSentencias(benchmark::State& state) {
  Base& base = BaseDe(state.range(0));
  std::vector<std::string> sentencias = {
      "SELECT TOP 1  * FROM V_MA_ARTICULOS with(nolock)  WHERE LTRIM(RTRIM(codigobarra)) ='" +
      std::to_string(7790000000000 + base.Medio()) + "'"};
  for (const std::string& sql : SentenciasDeLaPantalla(base)) sentencias.push_back(sql);
  for (const char* sql :
       {"SELECT TOP 1 * FROM v_ta_rubros with(nolock)  WHERE LTRIM(RTRIM(IdRubro)) ='1' ",
        "SELECT TOP 1 * FROM v_ta_tipoArticulo with(nolock)  WHERE LTRIM(RTRIM(idTipo)) ='2' ",
        "SELECT TOP 1 * FROM V_ta_unidad with(nolock)  WHERE LTRIM(RTRIM(IdUnidad)) ='UN' "}) {
    sentencias.push_back(sql);
  }
  Suelo(state, base, sentencias, 3);
}

BENCHMARK(BM_EnterCodigo)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EnterCodigoSentencias)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AsignarDatos)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SentenciasSolas)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SentenciasPorLaCapaDeDatos)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }

// The tree form building 5,000 and 10,000 coded rows (prefix tree) and as
// many families (family tree) against reading the same statements bare
// through the data layer; and an article look-up through the LIKE search on
// the large demo database (text anywhere, TopConsArt 1000) up to the filled
// list against its statement read bare, and against its floor: that
// statement, an empty dialog holding a tree view and a plain fill of the same
// rows into a model (and that floor with the rows sorted as the list sorts
// them). With UTB_CAPTURA set to a file name, the article
// look-up's list is saved there as a picture. Its databases lie under TMPDIR.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPixmap>
#include <QTreeView>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "data/db_dll.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/ui/lista_filas.h"
#include "query/consulta_like.h"
#include "query/lib_cls_cons3.h"
#include "query/lib_frm_cons3.h"
#include "query/lib_frm_cons3_tree.h"
#include "query/mascaras.h"
#include "temporary_folder.h"
#include "windows_main.h"

namespace {

// A demo database in a new temporary folder with `filas` coded rows in
// BENCH_CODIGOS ("0000", "000001" .. "000099", "0001", ...) and, beyond the
// demo's own, families "8xxx" and "8xxxyy" up to `filas` in V_TA_FAMILIAS.
class Base {
 public:
  Base(long filas, bool grande) {
    carpeta_ = CarpetaTemporalDeBanco("tree-bench");
    basic::SetDataFolder(carpeta_.string());
    demo::GenerateOptions opciones;
    opciones.folder = carpeta_.string();
    opciones.demo_dir = UTB_DEMO_DIR;
    opciones.seed.large = grande;
    demo::Generate(opciones);
    cn_ = std::make_shared<adodb::Connection>();
    cn_->Open(demo::SqliteConnectionString(opciones.name));
    const std::string n = std::to_string(filas);
    cn_->Execute("CREATE TABLE BENCH_CODIGOS (CODIGO VARCHAR(10), DESCRIPCION VARCHAR(40))");
    cn_->Execute(
        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < " + n +
        " - 1) INSERT INTO BENCH_CODIGOS SELECT CASE WHEN i % 100 = 0 THEN printf('%04d', i / "
        "100) ELSE printf('%04d%02d', i / 100, i % 100) END, printf('CENTRO %06d', i) FROM s");
    cn_->Execute(
        "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < " + n +
        " - 1) INSERT INTO V_TA_FAMILIAS SELECT CASE WHEN i % 100 = 0 THEN printf('8%03d', i / "
        "100) ELSE printf('8%03d%02d', i / 100, i % 100) END, printf('FAMILIA %06d', i) FROM s");
    query::gConsulta().gUsarMascarasConsultas = true;
    query::gConsulta().gRutaMascaraConsultas = (carpeta_ / "consultas.kdw").string();
  }
  ~Base() { std::filesystem::remove_all(carpeta_); }
  void Usar() {
    basic::SetDataFolder(carpeta_.string());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    query::gConsulta().gRutaMascaraConsultas = (carpeta_ / "consultas.kdw").string();
  }
  adodb::Connection& Cn() { return *cn_; }

 private:
  std::filesystem::path carpeta_;
  std::shared_ptr<adodb::Connection> cn_;
};

Base& LaBase(long filas) {
  static std::map<long, std::unique_ptr<Base>> bases;
  auto& base = bases[filas];
  if (!base) base = std::make_unique<Base>(filas, false);
  base->Usar();
  return *base;
}

const char kSqlCodigos[] = "SELECT CODIGO, DESCRIPCION FROM BENCH_CODIGOS ORDER BY CODIGO";
size_t LeerDesnudo(const std::string& sql) {
  adodb::Recordset rs;
  data::gDB_Dll().AbrirRecordset(sql, rs);
  size_t bytes = 0;
  while (!rs.Eof()) {
    for (adodb::Field& campo : rs.Fields()) {
      if (!campo.Value().IsNull()) bytes += campo.Value().ToString().size();
    }
    rs.MoveNext();
  }
  data::gDB_Dll().CierraRecordset(rs);
  return bytes;
}

void BM_CodigosDesnudo(benchmark::State& state) {
  LaBase(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(LeerDesnudo(kSqlCodigos));
}
BENCHMARK(BM_CodigosDesnudo)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ArbolAutomatico(benchmark::State& state) {
  LaBase(state.range(0));
  for (auto _ : state) {
    query::Lib_FrmCons3Tree form;
    form.sql = kSqlCodigos;
    form.Form_Load();
    if (!form.Nodo("A0049") || form.Nodo("A004901")->parent() != form.Nodo("A0049")) {
      state.SkipWithError("tree");
    }
    state.PauseTiming();
    form.TreeV->clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArbolAutomatico)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FamiliasDesnudo(benchmark::State& state) {
  LaBase(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(LeerDesnudo(query::kSqlFamilias));
}
BENCHMARK(BM_FamiliasDesnudo)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ArbolFamilias(benchmark::State& state) {
  LaBase(state.range(0));
  for (auto _ : state) {
    query::Lib_FrmCons3Tree form;
    form.sql = "SELECT * FROM V_TA_FAMILIAS";
    form.Form_Load();
    if (!form.Nodo("A8049") || form.Nodo("A804901")->parent() != form.Nodo("A8049")) {
      state.SkipWithError("tree");
    }
    state.PauseTiming();
    form.TreeV->clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArbolFamilias)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The large demo with the article search set to match anywhere.
Base& Grande() {
  static std::unique_ptr<Base> base;
  if (!base) {
    base = std::make_unique<Base>(10, true);
    base->Usar();
    base->Cn().Execute(
        "DELETE FROM TA_CONFIGURACION WHERE CLAVE IN ('UsaConsultaLIKE','TopConsArt')");
    base->Cn().Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, valoraux) VALUES "
        "('UsaConsultaLIKE','DATOS','SI',''), ('TopConsArt','DATOS','1000','')");
    query::CrearMascarasPorDefecto();
  }
  base->Usar();
  return *base;
}

// The statement the look-up hands to the list, and the rows the list got.
std::string gSentencia;
int gFilas = 0;

void Buscar() {
  std::string tabla = "V_MA_Articulos", texto = "asado", elegido, e1, e2, e3;
  query::SubConsultaLike(tabla, texto, elegido, 0, false, "", e1, e2, e3);
}

// The statement the look-up hands to its list, taken once.
void TomarSentencia() {
  if (!gSentencia.empty()) return;
  query::SetMostrarFormulario(
      [](QDialog& d) { gSentencia = static_cast<query::Lib_FrmCons3&>(d).sql; });
  Buscar();
}

void BM_ConsultaArticulosDesnudo(benchmark::State& state) {
  Grande();
  TomarSentencia();
  for (auto _ : state) benchmark::DoNotOptimize(LeerDesnudo(gSentencia));
}
BENCHMARK(BM_ConsultaArticulosDesnudo)->Unit(benchmark::kMillisecond);

// The look-up up to the filled list; what follows the operator's answer (the
// cancel, the forms unloaded) is not timed.
void BM_ConsultaArticulos(benchmark::State& state) {
  Grande();
  query::SetMostrarFormulario([&state](QDialog& d) {
    auto& lista = static_cast<query::Lib_FrmCons3&>(d);
    lista.Form_Load();
    gFilas = lista.ListView1->Filas();
    state.PauseTiming();
    lista.CmdCancelar_Click();
  });
  for (auto _ : state) {
    Buscar();
    state.ResumeTiming();
    if (gFilas < 100) state.SkipWithError("rows");
  }
  state.counters["filas"] = gFilas;
  // UTB_CAPTURA=<file.png> keeps a picture of the list of one more look-up,
  // shown as the operator sees it.
  if (const char* captura = std::getenv("UTB_CAPTURA")) {
    query::SetMostrarFormulario([captura](QDialog& d) {
      d.show();
      QCoreApplication::processEvents();
      d.grab().save(QString::fromLocal8Bit(captura));
      static_cast<query::Lib_FrmCons3&>(d).CmdCancelar_Click();
    });
    Buscar();
  }
}
BENCHMARK(BM_ConsultaArticulos)->Unit(benchmark::kMillisecond);

// The look-up's floor: the same statement read bare, an empty dialog holding
// a tree view, and the rows' texts filled plainly into a model of rows shown
// by that view; the dialog's end is not timed. With a true argument the model
// also sorts its rows by the first column, as the list of a statement without
// ORDER BY must.
void BM_ConsultaArticulosSuelo(benchmark::State& state) {
  Grande();
  TomarSentencia();
  long filas = 0;
  for (auto _ : state) {
    auto dialogo = std::make_unique<QDialog>();
    auto* vista = new QTreeView(dialogo.get());
    auto* modelo = new ui::ModeloFilas(vista);
    adodb::Recordset rs;
    data::gDB_Dll().AbrirRecordset(gSentencia, rs);
    adodb::Fields& campos = rs.Fields();
    QStringList titulos;
    for (adodb::Field& campo : campos) titulos << QString::fromStdString(campo.Name());
    modelo->FijarTitulos(titulos);
    while (!rs.Eof()) {
      const int fila = modelo->Agregar();
      for (long c = 0; c < campos.Count(); ++c) {
        const basic::Variant& valor = campos[c].Value();
        if (!valor.IsNull()) {
          modelo->FijarCelda(fila, static_cast<int>(c), QString::fromStdString(valor.ToString()));
        }
      }
      rs.MoveNext();
    }
    data::gDB_Dll().CierraRecordset(rs);
    modelo->Publicar();
    if (state.range(0) != 0) modelo->sort(0, Qt::AscendingOrder);
    vista->setModel(modelo);
    filas = modelo->Filas();
    state.PauseTiming();
    dialogo.reset();
    state.ResumeTiming();
  }
  if (filas < 100) state.SkipWithError("rows");
}
BENCHMARK(BM_ConsultaArticulosSuelo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Where the look-up's time goes: the list form loading the same statement
// alone, and the look-up with a list that is not loaded.
void BM_ListaSola(benchmark::State& state) {
  Grande();
  for (auto _ : state) {
    query::Lib_FrmCons3 lista;
    lista.sql = gSentencia;
    lista.Form_Load();
  }
}
BENCHMARK(BM_ListaSola)->Unit(benchmark::kMillisecond);

// The list form built and destroyed, with nothing loaded.
void BM_FormularioSolo(benchmark::State& state) {
  Grande();
  for (auto _ : state) {
    query::Lib_FrmCons3 lista;
    benchmark::DoNotOptimize(lista.ListView1);
  }
}
BENCHMARK(BM_FormularioSolo)->Unit(benchmark::kMillisecond);

void BM_ConsultaSinLista(benchmark::State& state) {
  Grande();
  query::SetMostrarFormulario([](QDialog&) {});
  for (auto _ : state) Buscar();
}
BENCHMARK(BM_ConsultaSinLista)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }

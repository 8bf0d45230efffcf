// The tree form building 5,000 and 10,000 coded rows (prefix tree) and as
// many families (family tree) against reading the same statements bare with
// the raw sqlite3 C API; and an article look-up through the LIKE search on
// the large demo database (text anywhere, TopConsArt 1000) up to the filled
// list against its statement read raw, and against its floor: that
// statement read raw, an empty dialog holding a tree view, the same rows
// filled plainly into a model and sorted as the list sorts them (and that
// floor without the sort). With UTB_CAPTURA set to a file name, the article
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
#include <vector>

#include "data/db_dll.h"
#include "data/sinonimos.h"
#include "demo_seed.h"
#include "lista_plana.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/ui/lista_filas.h"
#include "query/consulta_like.h"
#include "query/lib_cls_cons3.h"
#include "query/lib_frm_cons3.h"
#include "query/lib_frm_cons3_tree.h"
#include "query/mascaras.h"
#include "raw_sqlite_step.h"
#include "sql_como_el_motor.h"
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
  ~Base() {
    if (crudo_ != nullptr) sqlite3_close_v2(crudo_);
    std::filesystem::remove_all(carpeta_);
  }
  void Usar() {
    basic::SetDataFolder(carpeta_.string());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    query::gConsulta().gRutaMascaraConsultas = (carpeta_ / "consultas.kdw").string();
  }
  adodb::Connection& Cn() { return *cn_; }
  // The database file opened raw as our engine opens it (once); null when
  // it cannot be opened.
  sqlite3* Crudo() {
    if (crudo_ == nullptr) crudo_ = OpenAsOurEngine((carpeta_ / "demo.db").string());
    return crudo_;
  }

 private:
  std::filesystem::path carpeta_;
  std::shared_ptr<adodb::Connection> cn_;
  sqlite3* crudo_ = nullptr;
};

// Every row of `sql` stepped raw on `base`'s file; false, after telling
// `state`, when it fails or gives fewer than `filas` rows.
bool LeerCrudo(benchmark::State& state, Base& base, const std::string& sql, long filas) {
  if (base.Crudo() == nullptr) {
    state.SkipWithError("the database could not be opened");
    return false;
  }
  const long leidas = StepPreparada(state, base.Crudo(), sql);
  if (leidas >= 0 && leidas < filas) state.SkipWithError("rows");
  return leidas >= filas;
}

Base& LaBase(long filas) {
  static std::map<long, std::unique_ptr<Base>> bases;
  auto& base = bases[filas];
  if (!base) base = std::make_unique<Base>(filas, false);
  base->Usar();
  return *base;
}

const char kSqlCodigos[] = "SELECT CODIGO, DESCRIPCION FROM BENCH_CODIGOS ORDER BY CODIGO";

void BM_CodigosDesnudo(benchmark::State& state) {
  Base& base = LaBase(state.range(0));
  const std::string sql = SqlComoElMotor(base.Crudo(), kSqlCodigos, "demo");
  for (auto _ : state) {
    if (!LeerCrudo(state, base, sql, state.range(0))) break;
  }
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
  Base& base = LaBase(state.range(0));
  // As the data layer hands it on for an administrator: without the marker.
  const std::string sql =
      SqlComoElMotor(base.Crudo(), data::QuitarMarcaAdmin(query::kSqlFamilias), "demo");
  for (auto _ : state) {
    if (!LeerCrudo(state, base, sql, state.range(0))) break;
  }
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
  Base& base = Grande();
  TomarSentencia();
  const std::string sql = SqlComoElMotor(base.Crudo(), gSentencia, "demo");
  for (auto _ : state) {
    if (!LeerCrudo(state, base, sql, 100)) break;
  }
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

// The texts of the first column of the look-up's list, in its order.
std::vector<QString> TextosDeLaLista() {
  std::vector<QString> textos;
  query::SetMostrarFormulario([&textos](QDialog& d) {
    auto& lista = static_cast<query::Lib_FrmCons3&>(d);
    lista.Form_Load();
    for (int i = 0; i < lista.ListView1->Filas(); ++i)
      textos.push_back(lista.ListView1->Texto(i, 0));
    lista.CmdCancelar_Click();
  });
  Buscar();
  return textos;
}

// The look-up's floor: the same statement read raw, an empty dialog holding
// a tree view, and the rows' texts filled plainly into a model of rows shown
// by that view; the dialog's end is not timed. With a true argument the
// rows are also sorted by the first column, as the list of a statement
// without ORDER BY must show them; that floor's rows are checked, once, to
// be the list's in the list's order.
void BM_ConsultaArticulosSuelo(benchmark::State& state) {
  Base& base = Grande();
  TomarSentencia();
  if (base.Crudo() == nullptr) {
    state.SkipWithError("the database could not be opened");
    return;
  }
  const std::string sql = SqlComoElMotor(base.Crudo(), gSentencia, "demo");
  std::vector<QString> primera;
  for (auto _ : state) {
    DialogoPlano d;
    if (!LlenarPlano(base.Crudo(), sql, 1000, *d.modelo)) {
      state.SkipWithError(sqlite3_errmsg(base.Crudo()));
      break;
    }
    if (state.range(0) != 0) d.modelo->OrdenarPorLaPrimera();
    d.vista->setModel(d.modelo);
    state.PauseTiming();
    primera.clear();
    const size_t columnas = static_cast<size_t>(d.modelo->titulos.size());
    for (size_t i = 0; i < d.modelo->celdas.size(); i += columnas) {
      primera.push_back(d.modelo->celdas[i]);
    }
    d.dialogo.reset();
    state.ResumeTiming();
  }
  if (primera.size() < 100) {
    state.SkipWithError("rows");
  } else if (state.range(0) != 0 && primera != TextosDeLaLista()) {
    state.SkipWithError("the floor's rows are not the list's");
  }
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

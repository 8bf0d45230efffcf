// The pick list filling 10,000 article rows against its floor: the same
// statement read with the raw sqlite3 C API into an empty dialog with a tree
// view, each row's texts filled plainly and its stock colour set; a
// keystroke that matches the 10,000th row against a plain case-insensitive
// prefix scan of the same texts (10,000 and 20,000 rows); thumbnails of 1,000
// against 5,000 rows; and the similar-articles panel against its floor: its
// two statements read raw and their rows put plainly into a grid.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTableWidget>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/db_dll.h"
#include "demo_seed.h"
#include "lista_plana.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/ui/lista_filas.h"
#include "query/lib_frm_cons3.h"
#include "raw_sqlite_step.h"
#include "sql_como_el_motor.h"
#include "temporary_folder.h"
#include "windows_main.h"

namespace {

// A demo database in a new temporary folder (the data folder from then on),
// and a connection to it.
std::shared_ptr<adodb::Connection> BaseDemo(std::filesystem::path& carpeta) {
  carpeta = CarpetaTemporalDeBanco("query-bench");
  basic::SetDataFolder(carpeta.string());
  demo::GenerateOptions opciones;
  opciones.folder = carpeta.string();
  opciones.demo_dir = UTB_DEMO_DIR;
  demo::Generate(opciones);
  auto cn = std::make_shared<adodb::Connection>();
  cn->Open(demo::SqliteConnectionString(opciones.name));
  return cn;
}

// A demo database with a table of `filas` articles, opened as the
// program's connection.
class Base {
 public:
  Base() {
    cn_ = BaseDemo(carpeta_);
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    cn_->Execute(
        "CREATE TABLE BENCH_ARTICULOS (IdArticulo VARCHAR(25), Descripcion VARCHAR(60), "
        "Precio1 DECIMAL(18,4), Stock DECIMAL(18,4), PUNTOPEDIDO DECIMAL(18,4), Rubro "
        "VARCHAR(10))");
    cn_->Execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO BENCH_ARTICULOS SELECT printf('%25d', i), printf('ARTICULO %06d', i), "
        "i * 1.25, i % 17, i % 5, printf('R%03d', i % 100) FROM n");
  }
  // Article thumbnails for the first `n` articles, and the settings that
  // show them; off again with n = 0.
  void Miniaturas(long n) {
    cn_->Execute(
        "DELETE FROM TA_CONFIGURACION WHERE CLAVE IN ('ConsultaArticuloConImagen', "
        "'RUTAIMAGENES')");
    if (n == 0) return;
    cn_->Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, valoraux) VALUES "
        "('ConsultaArticuloConImagen','DATOS','SI','0'),('RUTAIMAGENES','DATOS','img','')");
    const std::filesystem::path carpeta = carpeta_ / "img" / "thumbs0";
    std::filesystem::create_directories(carpeta);
    QImage imagen(16, 16, QImage::Format_RGB32);
    imagen.fill(Qt::darkGreen);
    for (long i = 1; i <= n; ++i) {
      const QString ruta =
          QString::fromStdString((carpeta / (std::to_string(i) + ".bmp")).string());
      if (!QFile::exists(ruta)) imagen.save(ruta, "BMP");
    }
  }
  // Makes it the program's connection (the panel's benchmarks use others).
  void Usar() {
    // Its folder too: the thumbnails' folder is relative to it.
    basic::SetDataFolder(carpeta_.string());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
  }
  // The database file opened raw as our engine opens it (once).
  sqlite3* Crudo() {
    if (crudo_ == nullptr) crudo_ = OpenAsOurEngine((carpeta_ / "demo.db").string());
    return crudo_;
  }
  ~Base() {
    if (crudo_ != nullptr) sqlite3_close_v2(crudo_);
    data::gDB_Dll().gOpenFlag = false;
    data::gDB_Dll().SetCnn(std::make_shared<adodb::Connection>());
    cn_.reset();
    std::filesystem::remove_all(carpeta_);
  }

 private:
  std::filesystem::path carpeta_;
  std::shared_ptr<adodb::Connection> cn_;
  sqlite3* crudo_ = nullptr;
};

Base& LaBase() {
  static Base base;
  base.Usar();
  return base;
}

std::string Sentencia(long filas) {
  return "SELECT TOP " + std::to_string(filas) +
         " Descripcion, IdArticulo, Precio1, Stock, PUNTOPEDIDO, Rubro FROM BENCH_ARTICULOS "
         "ORDER BY Descripcion";
}

// The floor of BM_LlenarLista: the statement read raw, an empty dialog
// with a tree view, each row's texts filled plainly into a model and the
// row's stock colour set as the list sets it (the first level's colour and
// bold type when the order point is 0 and there is stock; the other levels
// have no colour there). As in BM_LlenarLista, emptying the rows is not
// timed and the dialog's end is.
void BM_LecturaDesnuda(benchmark::State& state) {
  sqlite3* db = LaBase().Crudo();
  const std::string sql = SqlComoElMotor(db, Sentencia(state.range(0)), "demo");
  const QRgb rojo = qRgb(255, 0, 0);
  for (auto _ : state) {
    DialogoPlano d;
    QFont negrita = d.vista->font();
    negrita.setBold(true);
    d.modelo->negrita = negrita;
    d.modelo->colores.reserve(static_cast<size_t>(state.range(0)));
    const bool leido = LlenarPlano(
        db, sql, static_cast<size_t>(state.range(0)), *d.modelo, [&](sqlite3_stmt* st, int) {
          const double punto = sqlite3_column_double(st, 4);
          const double stock = sqlite3_column_double(st, 3);
          d.modelo->colores.push_back(punto == 0 && stock > 0 ? rojo : 0);
        });
    d.vista->setModel(d.modelo);
    if (!leido || d.modelo->filas != state.range(0)) state.SkipWithError("rows");
    state.PauseTiming();
    d.modelo->Vaciar();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LecturaDesnuda)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LlenarLista(benchmark::State& state) {
  LaBase();
  for (auto _ : state) {
    query::Lib_FrmCons3 form;
    form.sql = Sentencia(state.range(0));
    form.MuestraStock = "SI";
    form.StkNivel1 = basic::Variant(int32_t{255});
    form.Form_Load();
    if (form.ListView1->Filas() != state.range(0)) state.SkipWithError("rows");
    state.PauseTiming();
    form.ListView1->Vaciar();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LlenarLista)->Arg(10000)->Unit(benchmark::kMillisecond);

// A list of article rows with their thumbnails: 1,000 and 5,000 rows.
void BM_Miniaturas(benchmark::State& state) {
  LaBase().Miniaturas(5000);
  for (auto _ : state) {
    query::Lib_FrmCons3 form;
    form.sql = Sentencia(state.range(0));
    form.Form_Load();
    if (form.ClavesImagenes().size() != state.range(0)) state.SkipWithError("thumbnails");
  }
  LaBase().Miniaturas(0);
}
BENCHMARK(BM_Miniaturas)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The texts of the list's first column, scanned as a plain prefix search.
void BM_PrefijoDesnudo(benchmark::State& state) {
  LaBase();
  query::Lib_FrmCons3 form;
  form.sql = Sentencia(state.range(0));
  form.Form_Load();
  std::vector<QString> textos;
  for (int i = 0; i < form.ListView1->Filas(); ++i) {
    textos.push_back(form.ListView1->Texto(i, 0));
  }
  const QString buscado = QString("articulo %1").arg(state.range(0), 6, 10, QChar('0'));
  for (auto _ : state) {
    long encontrado = 0;
    for (size_t i = 0; i < textos.size(); ++i) {
      if (textos[i].startsWith(buscado, Qt::CaseInsensitive)) {
        encontrado = static_cast<long>(i) + 1;
        break;
      }
    }
    benchmark::DoNotOptimize(encontrado);
  }
}
BENCHMARK(BM_PrefijoDesnudo)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_TeclaBusqueda(benchmark::State& state) {
  LaBase();
  query::Lib_FrmCons3 form;
  form.sql = Sentencia(state.range(0));
  form.Form_Load();
  const std::string buscado = "articulo " +
                              std::string(6 - std::to_string(state.range(0)).size(), '0') +
                              std::to_string(state.range(0));
  for (auto _ : state) {
    if (form.Busqueda(0, buscado) != state.range(0)) state.SkipWithError("not found");
  }
}
BENCHMARK(BM_TeclaBusqueda)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A demo database with `n` more articles (ids from 10,000,001, a type, a
// stock row each), the first one with 20 equivalents, and n / 2 other pairs.
class BaseSimilares {
 public:
  explicit BaseSimilares(long n) {
    cn_ = BaseDemo(carpeta_);
    const std::string cuenta = std::to_string(n);
    cn_->Execute("INSERT OR IGNORE INTO V_TA_TipoArticulo VALUES ('B1','MARCA DE BANCO')");
    cn_->Execute(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + cuenta +
        ") INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, DescripAbrev, IdTipo, "
        "CodigoArtProveedor, Precio1) SELECT printf('%25d', 10000000 + i), "
        "printf('ARTICULO %07d', i), printf('A%07d', i), 'B1', printf('P%07d', i), i FROM s");
    cn_->Execute(
        "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " + cuenta +
        ") INSERT INTO Stk_Stock_UDKG (IDArticulo, CantidadUD) SELECT printf('%25d', 10000000 + "
        "i), i % 23 FROM s");
    cn_->Execute(
        "WITH RECURSIVE s(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM s WHERE i < 21) "
        "INSERT INTO b_articulos_equivalencias SELECT printf('%25d', 10000001), "
        "printf('%25d', 10000000 + i) FROM s");
    cn_->Execute("WITH RECURSIVE s(i) AS (SELECT 100 UNION ALL SELECT i + 2 FROM s WHERE i < " +
                 cuenta +
                 ") INSERT INTO b_articulos_equivalencias SELECT printf('%25d', 10000000 + i), "
                 "printf('%25d', 10000001 + i) FROM s");
  }
  ~BaseSimilares() {
    if (crudo_ != nullptr) sqlite3_close_v2(crudo_);
    std::filesystem::remove_all(carpeta_);
  }
  // The database file opened raw as our engine opens it (once).
  sqlite3* Crudo() {
    if (crudo_ == nullptr) crudo_ = OpenAsOurEngine((carpeta_ / "demo.db").string());
    return crudo_;
  }
  void Usar() {
    // Its folder too: the thumbnails' folder is relative to it.
    basic::SetDataFolder(carpeta_.string());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
  }

 private:
  std::filesystem::path carpeta_;
  std::shared_ptr<adodb::Connection> cn_;
  sqlite3* crudo_ = nullptr;
};

BaseSimilares& Similares(long n) {
  static BaseSimilares chica(20000);
  static BaseSimilares grande(200000);
  BaseSimilares& base = n == 20000 ? chica : grande;
  base.Usar();
  return base;
}

// The floor of BM_PanelSimilares: the panel's two statements read raw (the
// pairs, then the articles with stock and brand of the codes they name, as
// one list of literals), and the rows put plainly into a grid made once: the
// header row, a row of six texts per article and the hint row.
void BM_SimilaresDesnudo(benchmark::State& state) {
  sqlite3* db = Similares(state.range(0)).Crudo();
  const std::string codigo = "'" + std::string(17, ' ') + "10000001'";
  const std::string pares = SqlComoElMotor(
      db,
      "SELECT TOP 50 IdArticulo1, IdArticulo2 FROM b_articulos_equivalencias WHERE IdArticulo1 "
      "= " +
          codigo + " OR IdArticulo2 = " + codigo,
      "demo");
  // The articles' statement with its list of codes left to fill in.
  const std::string marca = "'@@LISTA@@'";
  const std::string articulos =
      SqlComoElMotor(db, query::SentenciaArticulosSimilares(marca), "demo");
  const size_t donde = articulos.find(marca);
  QTableWidget grilla;
  const auto texto = [](sqlite3_stmt* st, int columna) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, columna));
    return t == nullptr ? QString() : QString::fromUtf8(t, sqlite3_column_bytes(st, columna));
  };
  for (auto _ : state) {
    sqlite3_stmt* st = Preparada(db, pares);
    if (st == nullptr) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    std::string lista;
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int c = 0; c < 2; ++c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        if (!lista.empty()) lista += ",";
        lista += "'";
        for (const char* p = t; p != nullptr && *p != '\0'; ++p) {
          lista += *p;
          if (*p == '\'') lista += '\'';
        }
        lista += "'";
      }
    }
    std::string sql = articulos;
    sql.replace(donde, marca.size(), lista);
    st = Preparada(db, sql);
    if (st == nullptr) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    std::vector<std::array<QString, 6>> filas;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // The article itself is not shown.
      const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (id != nullptr && std::string_view(id).find("10000001") != std::string_view::npos) {
        continue;
      }
      std::array<QString, 6>& fila = filas.emplace_back();
      for (int c = 0; c < 6; ++c) fila[static_cast<size_t>(c)] = texto(st, c);
    }
    grilla.clear();
    grilla.setColumnCount(7);
    grilla.setRowCount(static_cast<int>(filas.size()) + 2);
    for (int c = 0; c < 7; ++c) grilla.setItem(0, c, new QTableWidgetItem(QString::number(c)));
    int r = 1;
    for (std::array<QString, 6>& fila : filas) {
      for (int c = 0; c < 6; ++c) {
        grilla.setItem(r, c + 1, new QTableWidgetItem(std::move(fila[static_cast<size_t>(c)])));
      }
      ++r;
    }
    grilla.setItem(r, 2, new QTableWidgetItem("* DOBLE CLIC PARA ELEGIR *"));
    if (grilla.rowCount() != 22) state.SkipWithError("rows");
  }
}
BENCHMARK(BM_SimilaresDesnudo)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

void BM_PanelSimilares(benchmark::State& state) {
  Similares(state.range(0));
  query::Lib_FrmCons3 form;
  for (auto _ : state) {
    form.CargaArticulosSimilares("10000001");
    // 20 equivalents, the header and the hint.
    if (form.MSFlexGrid1->rowCount() != 22) state.SkipWithError("rows");
  }
}
BENCHMARK(BM_PanelSimilares)->Arg(20000)->Arg(200000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }

// F2 on the article form: the save of either road, what the form shows after
// it, and a second F2 while a save runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "articles/frm_art_alta.h"
#include "articles/grabar_articulo.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "entorno_formulario.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/sqlite_engine.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/ui/qt_prompts.h"
#include "platform/vexo2/funciones.h"
#include "support/odbc_sqlite.h"
#include "support/otro_programa.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace articles {
namespace {

std::string T(const QString& s) { return s.toStdString(); }

void F2(QWidget* control) {
  QKeyEvent evento(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(control, &evento);
}

// The services of the save, with a hook that runs while the save is under
// way (the id look-up, which then finds nothing or, with `buscar`, looks the
// code up for real).
class Servicios : public ServiciosGrabacion {
 public:
  bool BuscarArticulo(data::DB_Dll& db, const std::string& codigo) override {
    ++busquedas;
    if (durante) durante();
    return buscar && ServiciosGrabacion::BuscarArticulo(db, codigo);
  }
  void ActualizaGEmpresas(const std::string&, int32_t, const std::string&) override { ++replicas; }
  std::function<void()> durante;
  bool buscar = false;
  int busquedas = 0;
  int replicas = 0;
};

// The operator's hand on the form while a save runs. Armed from inside the
// save, it moves the mouse over the form (input that reaches the program
// through the window system, as a key or a click does); when that move
// reaches a window, it clicks the "Buscar en Base Maestra" box (which keeps
// the form's state at once), presses Esc and closes the window, as the
// operator whose move came first would.
class Operador : public QObject {
 public:
  explicit Operador(FrmArtAlta& f) : f_(f) { qApp->installEventFilter(this); }
  ~Operador() override { qApp->removeEventFilter(this); }

  // Inside the save.
  void Armar() {
    armado_ = true;
    enGrabacion = true;
    const QPoint centro = f_.mapToGlobal(f_.rect().center());
    QCursor::setPos(QCursor::pos() == centro ? centro + QPoint(1, 1) : centro);
  }
  // Runs the program's own loop until the hand has acted (or a good while
  // has passed); true when it did.
  bool Esperar() {
    enGrabacion = false;
    for (int i = 0; i < 500 && !actuo; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return actuo;
  }

  bool enGrabacion = false;
  bool actuo = false;
  bool actuoDurante = false;  // it acted while the save ran

 private:
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (armado_ && !actuo && qobject_cast<QWindow*>(objeto) != nullptr &&
        (evento->type() == QEvent::MouseMove || evento->type() == QEvent::Enter)) {
      actuo = true;
      actuoDurante = enGrabacion;
      f_.ChkBaseMaestra->click();
      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&f_, &esc);
      f_.close();
    }
    return false;
  }

  FrmArtAlta& f_;
  bool armado_ = false;
};

class SaveFormTest : public ::testing::Test {
 protected:
  SaveFormTest() {
    host_.program_folder = db_.Folder();
    basic::SetHost(&host_);
    data::gDB_Dll().OpenServerADODB(false, 3, db_.ConnectionString(), false, false);
    data::gUsuarioActual = "ana";
    app::gSeccionIni = "PLANTA-01|OPERADOR";
    Ejecutar("DELETE FROM TA_CONFIGURACION");
    Ejecutar(
        "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('Gour_ListaPR','DATOS','1')");
    Ejecutar(
        "INSERT INTO V_MA_PRECIOSCAB (IdLista, Nombre, TipoLista) VALUES ('   1','Publico','V')");
    SetServiciosGrabacion(&servicios_);
  }
  ~SaveFormTest() override {
    SetServiciosGrabacion(nullptr);
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    data::gUsuarioActual.clear();
    app::gSeccionIni.clear();
    basic::SetHost(nullptr);
  }
  static void Ejecutar(const std::string& sql) { data::gDB_Dll().gCnn().Execute(sql); }
  // A new article on a fresh form opened as from a query: `llenar` types
  // its values, F2 saves. The status line afterwards.
  static std::string Crear(const std::function<void(FrmArtAlta&)>& llenar) {
    FrmArtAlta f;
    f.DesdeConsulta = true;
    f.Form_Load();
    llenar(f);
    F2(f.txtfields[1]);
    return T(f.LblProceso->text());
  }
  // A statement the system never writes, straight to the file (with the
  // functions and collation of the engine).
  void Crudo(const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db_.Path().c_str(), &h), SQLITE_OK);
    adodb::RegisterSqliteFunctions(h);
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);
  }
  // A form opened as from a query and shown, with a description and a price
  // typed.
  static void Mostrar(FrmArtAlta& f) {
    f.DesdeConsulta = true;
    f.show();
    QApplication::processEvents();
    f.txtfields[1]->setText("Queso");
    f.txtfields[2]->setText("10");
  }
  // The stored article of bar code `barras` opened on a form loaded as from
  // a query, as the code typed and Enter open it.
  static void Abrir(FrmArtAlta& f, const char* barras) {
    f.DesdeConsulta = true;
    f.Form_Load();
    f.txtfields[8]->setText(barras);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.txtfields[8], &enter);
  }
  // The connection strings of both engines: the embedded one and a server
  // reached through ODBC (a failure when the SQLite ODBC driver is missing).
  std::vector<std::string> Motores() const {
    std::vector<std::string> cadenas{db_.ConnectionString()};
    const std::string odbc = testsupport::CadenaOdbc(db_);
    if (odbc.empty()) {
      ADD_FAILURE() << "the SQLite ODBC driver is not installed";
    } else {
      cadenas.push_back(odbc);
    }
    return cadenas;
  }
  // The program's connection opened anew on `cadena`.
  static bool Conectar(const std::string& cadena) {
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().OpenServerADODB(false, 3, cadena, false, false);
    return data::gDB_Dll().gOpenFlag;
  }
  static long Articulos() {
    auto rs = data::gDB_Dll().gCnn().Execute("SELECT COUNT(*) FROM V_MA_ARTICULOS");
    return static_cast<long>(rs->Fields()[0].Value().ToInt64());
  }

  testsupport::TestDb db_;
  basic::testing::FakeHost host_;
  testsupport::ScriptedPrompts avisos_;
  Servicios servicios_;
};

TEST_F(SaveFormTest, F2SavesANewArticleAndSaysSoOnce) {
  FrmArtAlta f;
  f.DesdeConsulta = true;
  f.Form_Load();
  f.ChkLimpiar->setChecked(true);  // the values stay for a second F2
  f.txtfields[1]->setText("Queso");
  f.txtfields[2]->setText("10");
  // F2 again while the first save runs is not a second save.
  servicios_.durante = [&] { F2(f.txtfields[1]); };
  F2(f.txtfields[1]);
  EXPECT_TRUE(f.pAceptar);
  EXPECT_EQ(servicios_.busquedas, 1);
  EXPECT_EQ(Articulos(), 1);
  EXPECT_EQ(T(f.LblProceso->text()), "Se ha grabado correctamente el articulo 1");
  EXPECT_TRUE(f.CmdAlta->isEnabled());
  // F2 once more: the description is stored now, the edit save runs; still
  // one article.
  servicios_.durante = nullptr;
  F2(f.txtfields[1]);
  EXPECT_EQ(Articulos(), 1);
  EXPECT_EQ(T(f.LblProceso->text()), "Se ha grabado correctamente el articulo 1");
}

// The program's clock: every reading moves it on by half a second, so a wait
// for a lock passes at once and how long it waited is how far it moved.
class Reloj : public basic::Clock {
 public:
  basic::Date Now() override { return *basic::Date::FromParts(2026, 3, 16, 9, 7, 3); }
  int64_t MonotonicMs() override { return ms += 500; }
  std::atomic<int64_t> ms{0};
};

// Another program holding the database, writing or with a read left open,
// while F2 is pressed: the save waits once, for the setting's time, and
// tells it once; "Interrumpir" (Abort) ends the save there, with nothing
// written then or once the other program is done.
TEST_F(SaveFormTest, AbortOnTheLockMessageEndsTheSaveWithNothingWritten) {
  data::gDB_Dll().gCnn().SetLockTimeout(3);
  for (const bool escribe : {true, false}) {
    SCOPED_TRACE(escribe ? "writing" : "reading");
    FrmArtAlta f;
    f.DesdeConsulta = true;
    f.Form_Load();
    f.txtfields[1]->setText("Queso");
    f.txtfields[2]->setText("10");
    Reloj reloj;
    basic::SetClock(&reloj);
    {
      sqlite3* otro = nullptr;
      ASSERT_EQ(sqlite3_open(db_.Path().c_str(), &otro), SQLITE_OK);
      ASSERT_EQ(
          sqlite3_exec(otro,
                       escribe ? "BEGIN EXCLUSIVE" : "BEGIN; SELECT count(*) FROM sqlite_master;",
                       nullptr, nullptr, nullptr),
          SQLITE_OK);
      testsupport::ScriptedPrompts avisos;
      avisos.ExpectMsgBox(::testing::HasSubstr("usada por otro programa o puesto de trabajo"),
                          ui::kAnswerAbort);
      F2(f.txtfields[1]);
      avisos.VerifyAndClear();
      EXPECT_GE(reloj.ms, 3000);
      EXPECT_LT(reloj.ms, 4000);
      sqlite3_exec(otro, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(otro);
    }
    basic::SetClock(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(Articulos(), 0);
    EXPECT_EQ(T(f.LblProceso->text()), "");
    EXPECT_EQ(T(f.txtfields[1]->text()), "Queso");
  }
}

// Another program takes the database just after the save's own wait, the
// moment the save begins its transaction: writing (the transaction cannot
// begin) or reading (its commit cannot be made). The save meets it once:
// one message after one wait of the setting, whose "Interrumpir" ends the
// save with nothing written and nothing of it left open, the typed values
// kept.
TEST_F(SaveFormTest, ALockJustAfterTheSavesWaitIsToldOnceAfterOneWait) {
  constexpr int64_t kEspera = 3;
  for (const bool escribe : {true, false}) {
    SCOPED_TRACE(escribe ? "writing" : "reading");
    testsupport::BloqueoAlEjecutar otro(db_.Path());
    // The program's connection, opened while the other program is about.
    adodb::Connection& programa = data::gDB_Dll().gCnn();
    programa.Close();
    programa.Open();
    programa.SetLockTimeout(kEspera);
    FrmArtAlta f;
    f.DesdeConsulta = true;
    f.Form_Load();
    f.txtfields[1]->setText("Queso");
    f.txtfields[2]->setText("10");
    {
      basic::testing::NappingClock reloj;
      testsupport::AvisosConReloj avisos;
      avisos.ExpectMsgBox(::testing::HasSubstr("otro programa"), ui::kAnswerAbort);
      otro.Armar("BEGIN IMMEDIATE", escribe);
      F2(f.txtfields[1]);
      avisos.VerifyAndClear();
      EXPECT_TRUE(otro.Tomada());
      EXPECT_EQ(avisos.momentos, std::vector<int64_t>{kEspera * 1000});
      EXPECT_EQ(reloj.Ms(), kEspera * 1000);
      EXPECT_FALSE(programa.InTransaction());
    }
    otro.Soltar();
    QApplication::processEvents();
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT COUNT(*) FROM V_MA_ARTICULOS"), "0");
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT COUNT(*) FROM V_MA_PRECIOS"), "0");
    EXPECT_EQ(T(f.txtfields[1]->text()), "Queso");
    EXPECT_EQ(T(f.LblProceso->text()), "");
  }
}

TEST_F(SaveFormTest, AFailedSaveKeepsTheTypedValuesAndShowsNoSuccess) {
  FrmArtAlta f;
  f.DesdeConsulta = true;
  f.Form_Load();
  f.txtfields[1]->setText("Queso");
  f.txtfields[8]->setText("7790001");
  servicios_.durante = [] { throw basic::RuntimeError(5, "sin servicio"); };
  avisos_.ExpectMsgBox(::testing::HasSubstr("sin servicio"), ui::kAnswerIgnore);
  F2(f.txtfields[1]);
  EXPECT_EQ(Articulos(), 0);
  EXPECT_EQ(T(f.txtfields[1]->text()), "Queso");
  EXPECT_EQ(T(f.txtfields[8]->text()), "7790001");
  EXPECT_EQ(T(f.txtfields[0]->text()), "");
  EXPECT_EQ(T(f.LblProceso->text()), "");
  EXPECT_EQ(servicios_.replicas, 0);
}

// A creation with the rubro, brand and unit codes typed and their
// description boxes empty: the stored rows keep their descriptions, a
// missing one is inserted; "UNIDAD" names only the "UD" of an article
// without a unit.
TEST_F(SaveFormTest, ACreationKeepsTheStoredRowsOfItsCodesAndAddsTheMissingOnes) {
  Ejecutar("INSERT INTO V_TA_UNIDAD (idunidad, descripcion) VALUES ('LT','Litro')");
  Ejecutar("INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES ('   3','Lacteos')");
  Ejecutar("INSERT INTO V_TA_TipoArticulo (idTipo, descripcion) VALUES ('   7','Serena')");
  struct Caso {
    const char* nombre;
    const char* rubro;
    const char* marca;
    const char* unidad;
    const char* descRubro;  // typed into the rubro's description box
  };
  const Caso casos[] = {
      {"stored codes", "3", "7", "LT", ""},
      {"codes without a row", "9", "8", "CC", ""},
      {"no unit", "3", "7", "", ""},
      {"a description typed for a stored code", "3", "7", "LT", "Lacteos frescos"},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string estado = Crear([&](FrmArtAlta& f) {
      f.txtfields[1]->setText(QString::fromStdString("Leche " + std::to_string(++n)));
      f.txtfields[4]->setText(c.rubro);
      f.txtfields[5]->setText(c.marca);
      f.txtfields[3]->setText(c.unidad);
      f.TxtDesc[0]->setText(c.descRubro);
    });
    ASSERT_EQ(estado.rfind("Se ha grabado correctamente", 0), 0u);
  }
  auto leer = [&](const std::string& sql) { return prueba::LeerDeOtraConexion(db_, sql); };
  const std::string unidad = "SELECT descripcion FROM V_TA_UNIDAD WHERE idunidad = ";
  const std::string rubro = "SELECT descripcion FROM V_TA_RUBROS WHERE idrubro = ";
  const std::string marca = "SELECT descripcion FROM V_TA_TipoArticulo WHERE idTipo = ";
  EXPECT_EQ(leer(unidad + "'LT'"), "Litro");
  EXPECT_EQ(leer(marca + "'   7'"), "Serena");
  EXPECT_EQ(leer(rubro + "'   3'"), "Lacteos frescos");  // typed: changed
  EXPECT_EQ(leer(unidad + "'UD'"), "UNIDAD");
  // The codes without a row have one now, with the empty description typed.
  EXPECT_EQ(leer("SELECT COUNT(*) FROM V_TA_RUBROS WHERE idrubro = '   9'"), "1");
  EXPECT_EQ(leer("SELECT COUNT(*) FROM V_TA_TipoArticulo WHERE idTipo = '   8'"), "1");
  EXPECT_EQ(leer("SELECT COUNT(*) FROM V_TA_UNIDAD WHERE idunidad = 'CC'"), "1");
  // A unit code typed without its description is the article's, and its new
  // row takes the empty description typed, never "UNIDAD".
  EXPECT_EQ(leer(unidad + "'CC'"), "");
  EXPECT_EQ(leer("SELECT IdUnidad FROM V_MA_ARTICULOS WHERE Descripcion = 'Leche 2'"), "CC");
  EXPECT_EQ(leer("SELECT IdUnidad FROM V_MA_ARTICULOS WHERE Descripcion = 'Leche 3'"), "UD");

  // "UD" stored under another name keeps it.
  Ejecutar("UPDATE V_TA_UNIDAD SET descripcion = 'Unidades' WHERE idunidad = 'UD'");
  Crear([](FrmArtAlta& f) { f.txtfields[1]->setText("Leche 5"); });
  EXPECT_EQ(leer(unidad + "'UD'"), "Unidades");
}

// A click on an option box, Esc and a close while a save runs (its reads let
// the window repaint) reach the form once the save has ended, on the
// embedded engine and on a server reached through ODBC. The save here fails
// at its last statement: nothing of it is left, and what the click and the
// close keep of the form is written after it, on its own.
TEST_F(SaveFormTest, InputDuringTheSaveWaitsForItsEnd) {
  ui::InstalarBucleEventos();
  Crudo(
      "CREATE TRIGGER rechazo BEFORE INSERT ON V_MA_PRECIOS BEGIN SELECT RAISE(ABORT, "
      "'rechazado'); END");
  servicios_.buscar = true;
  auto leer = [&](const std::string& sql) { return prueba::LeerDeOtraConexion(db_, sql); };
  for (const std::string& cadena : Motores()) {
    SCOPED_TRACE(cadena);
    ASSERT_TRUE(Conectar(cadena));
    Ejecutar("DELETE FROM TA_CONFIG_FORM");
    {
      FrmArtAlta f;
      Mostrar(f);
      f.TxtDesc[0]->setText("Quesos");  // a new rubro, made inside the save
      Operador operador(f);
      servicios_.durante = [&] { operador.Armar(); };
      avisos_.ExpectMsgBox(::testing::HasSubstr("rechazado"), ui::kAnswerOk);
      F2(f.txtfields[1]);
      avisos_.VerifyAndClear();
      ASSERT_TRUE(operador.Esperar());
      EXPECT_FALSE(operador.actuoDurante);
      EXPECT_FALSE(f.isVisible());
    }
    servicios_.durante = nullptr;
    EXPECT_EQ(leer("SELECT COUNT(*) FROM V_MA_ARTICULOS"), "0");
    EXPECT_EQ(leer("SELECT COUNT(*) FROM V_MA_PRECIOS"), "0");
    EXPECT_EQ(leer("SELECT COUNT(*) FROM V_TA_RUBROS"), "0");
    EXPECT_EQ(leer("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'ChkBaseMaestra'"), "1");
    EXPECT_EQ(leer("SELECT VALOR FROM TA_CONFIG_FORM WHERE NOMBRE = 'txtfields' AND DATAFIELD = "
                   "'Descripcion'"),
              "Queso");
  }
  basic::SetEventYield(nullptr);
}

// A read inside the save that fails (here a table that cannot be read; a
// lock that arrives after the save's own wait fails it the same way) ends
// the save there: one message, whose "Interrumpir" ends it at once, nothing
// written, and the form keeps what was typed. The settings the save applies
// are such reads, and so are the look-ups of the codes it resolves; on a
// creation and on the save of a stored article.
TEST_F(SaveFormTest, AFailedReadInsideTheSaveEndsItWithOneMessage) {
  Ejecutar(
      "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra, Precio1) VALUES "
      "('                        1','Leche','" +
      std::string(18, ' ') + "7790001', 5)");
  struct Caso {
    const char* nombre;
    const char* tabla;  // made unreadable
    bool guardado;      // the article is stored (loaded by its bar code)
    const char* rubro;  // typed into the rubro's description box
  };
  const Caso casos[] = {
      {"the settings of a creation", "TA_CONFIGURACION", false, ""},
      {"the settings of a stored article", "TA_CONFIGURACION", true, ""},
      {"the code of a typed rubro", "V_TA_RUBROS", false, "Quesos"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    FrmArtAlta f;
    if (c.guardado) {
      Abrir(f, "7790001");
      ASSERT_EQ(T(f.txtfields[1]->text()), "Leche");
    } else {
      f.DesdeConsulta = true;
      f.Form_Load();
      f.txtfields[1]->setText("Queso");
    }
    f.txtfields[2]->setText("10");
    f.TxtDesc[0]->setText(c.rubro);
    f.txtfields[1]->setFocus();  // F2 from the description: no amount to work out again
    Crudo(std::string("ALTER TABLE ") + c.tabla + " RENAME TO oculta");
    avisos_.ExpectMsgBox(::testing::_, ui::kAnswerAbort);
    F2(f.txtfields[1]);
    avisos_.VerifyAndClear();
    Crudo(std::string("ALTER TABLE oculta RENAME TO ") + c.tabla);
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT COUNT(*) FROM V_MA_ARTICULOS"), "1");
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT Precio1 FROM V_MA_ARTICULOS"), "5");
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT COUNT(*) FROM V_MA_PRECIOS"), "0");
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT COUNT(*) FROM V_TA_RUBROS"), "0");
    EXPECT_EQ(T(f.txtfields[2]->text()), "10");
    EXPECT_EQ(T(f.LblProceso->text()),
              c.guardado ? "EL PRODUCTO YA EXISTE EN LA BASE DE DATOS" : "");
  }
}

// A close the program itself asks for while a save runs (a timer's, say)
// waits too: the window stays until the save has ended, then closes and
// keeps the form's state as usual.
TEST_F(SaveFormTest, ACloseAskedForDuringTheSaveHappensAfterIt) {
  FrmArtAlta f;
  Mostrar(f);
  bool visibleDurante = false;
  servicios_.durante = [&] {
    f.close();
    visibleDurante = f.isVisible();
  };
  F2(f.txtfields[1]);
  EXPECT_TRUE(visibleDurante);
  EXPECT_EQ(Articulos(), 1);
  for (int i = 0; i < 100 && f.isVisible(); ++i) QApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
  EXPECT_NE(prueba::LeerDeOtraConexion(
                db_, "SELECT COUNT(*) FROM TA_CONFIG_FORM WHERE FORMULARIO = 'FrmArtAlta'"),
            "0");
}

// Saving an article whose form was not changed changes none of its codes: a
// rubro and a brand typed by hand with their description boxes empty (so
// their rows have empty descriptions), and a stored article with every coded
// field filled (unit, rubro, brand, family, bar code, supplier and the
// supplier's article code), each opened by its bar code and saved, twice.
TEST_F(SaveFormTest, AnUnchangedArticleSavedTwiceKeepsItsCodes) {
  Ejecutar("INSERT INTO V_TA_UNIDAD (idunidad, descripcion) VALUES ('KG','Kilogramo')");
  Ejecutar(
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, CodigoOpcional, TipoVista) VALUES "
      "('2.1.1.1','Distribuidora Sur','P100','PR')");
  const std::string creado = Crear([](FrmArtAlta& f) {
    f.txtfields[8]->setText("7790009");
    f.txtfields[1]->setText("Leche");
    f.txtfields[2]->setText("10");
    f.txtfields[4]->setText("9");
    f.txtfields[5]->setText("8");
  });
  ASSERT_EQ(creado.rfind("Se ha grabado correctamente", 0), 0u);
  auto p25 = [](const char* codigo) { return vexo2::gFunciones().PrepararTexto(codigo, 25); };
  Ejecutar(
      "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad, idrubro, idtipo, IdFamilia, "
      "CodigoBarra, CuentaProveedor, CodigoArtProveedor, Precio1, TasaIVA) VALUES ('" +
      p25("50") + "','Queso','KG','   3','   7','0102','" + p25("7790002") + "','2.1.1.1','" +
      p25("PRV-1") + "', 5, 0)");
  const std::string codigos =
      "SELECT IdArticulo || '|' || IdUnidad || '|' || idrubro || '|' || idtipo || '|' || "
      "ifnull(IdFamilia, '') || '|' || CodigoBarra || '|' || ifnull(CuentaProveedor, '') || '|' || "
      "ifnull(CodigoArtProveedor, '') FROM V_MA_ARTICULOS WHERE CodigoBarra LIKE '%";
  for (const char* barras : {"7790009", "7790002"}) {
    SCOPED_TRACE(barras);
    const std::string antes = prueba::LeerDeOtraConexion(db_, codigos + barras + "'");
    ASSERT_NE(antes, "");
    for (int vez = 1; vez <= 2; ++vez) {
      SCOPED_TRACE(vez);
      FrmArtAlta f;
      Abrir(f, barras);
      F2(f.txtfields[1]);
      EXPECT_EQ(T(f.LblProceso->text()).rfind("Se ha grabado correctamente", 0), 0u);
      EXPECT_EQ(prueba::LeerDeOtraConexion(db_, codigos + barras + "'"), antes);
    }
  }
}

// An empty VAT box names no rate: a new article gets what the table gives
// a row without one (never a rate of 0 nobody typed), and a stored article
// keeps its own.
TEST_F(SaveFormTest, AnEmptyVatBoxLeavesTheRateAlone) {
  Crear([](FrmArtAlta& f) {
    f.txtfields[1]->setText("Sin tasa");
    f.txtfields[9]->clear();
  });
  Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('muestra','Muestra')");
  auto tasa = [&](const char* descripcion) {
    return prueba::LeerDeOtraConexion(
        db_, std::string("SELECT TasaIVA FROM V_MA_ARTICULOS WHERE Descripcion = '") + descripcion +
                 "'");
  };
  ASSERT_EQ(Articulos(), 2);
  EXPECT_EQ(tasa("Sin tasa"), tasa("Muestra"));
  EXPECT_NE(tasa("Sin tasa"), "0");

  Ejecutar("UPDATE V_MA_ARTICULOS SET TasaIVA = 21, CodigoBarra = '" + std::string(18, ' ') +
           "7790003' WHERE Descripcion = 'Sin tasa'");
  FrmArtAlta f;
  Abrir(f, "7790003");
  f.txtfields[9]->clear();
  f.txtfields[1]->setText("Con tasa");
  F2(f.txtfields[1]);
  EXPECT_EQ(tasa("Con tasa"), "21");
}

// A new article keeps the VAT rate the form shows, as the edit save does.
TEST_F(SaveFormTest, ACreationStoresTheVatRate) {
  Ejecutar("INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('PIVA','DATOS','10,5')");
  Crear([](FrmArtAlta& f) {
    f.txtfields[1]->setText("Queso");
    f.txtfields[9]->setText("10,5");
  });
  EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT TasaIVA FROM V_MA_ARTICULOS"), "10,5");
}

}  // namespace
}  // namespace articles

namespace articles {
namespace {

// An unchanged save writes back the codes it loaded: a description box that
// shows the description of the code in its field keeps that code, though
// another row, found first, has the same description. An article created
// without a unit ("UD", created as "UNIDAD" beside a unit "UN" of the same
// name), one whose rubro, brand and unit are described like other rows, and
// one whose rubro and brand, written by another program, are described with
// a comma and a quote (which a typed description loses), each opened by its
// bar code and saved unchanged: every code column and every description of
// those rows as before.
TEST_F(SaveFormTest, AnUnchangedSaveKeepsCodesDescribedLikeAnotherRow) {
  Ejecutar("INSERT INTO V_TA_UNIDAD (idunidad, descripcion) VALUES ('UN','UNIDAD')");
  Ejecutar(
      "INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES ('   1','Carnes'),('   2','Carnes'),"
      "('   3','Carnes, aves')");
  Ejecutar(
      "INSERT INTO V_TA_TipoArticulo (idTipo, descripcion) VALUES ('   5','Sur'),('   6','Sur'),"
      "('   7','D''Angelo')");
  struct Caso {
    const char* barras;
    const char* rubro;
    const char* marca;
    const char* unidad;
  };
  const Caso casos[] = {
      {"7790021", "", "", ""}, {"7790022", "2", "6", "UD"}, {"7790023", "3", "7", "UD"}};
  for (const Caso& c : casos) {
    const std::string creado = Crear([&](FrmArtAlta& f) {
      f.txtfields[8]->setText(c.barras);
      f.txtfields[1]->setText(QString("Articulo ") + c.barras);
      f.txtfields[2]->setText("10");
      f.txtfields[4]->setText(c.rubro);
      f.txtfields[5]->setText(c.marca);
      f.txtfields[3]->setText(c.unidad);
    });
    ASSERT_EQ(creado.rfind("Se ha grabado correctamente", 0), 0u) << c.barras;
  }
  const std::string codigos =
      "SELECT IdArticulo || '|' || IdUnidad || '|' || ifnull(idrubro, '') || '|' || "
      "ifnull(idtipo, '') || '|' || ifnull(IdFamilia, '') || '|' || CodigoBarra FROM "
      "V_MA_ARTICULOS WHERE CodigoBarra LIKE '%";
  ASSERT_EQ(prueba::LeerDeOtraConexion(
                db_, "SELECT IdUnidad FROM V_MA_ARTICULOS WHERE CodigoBarra LIKE '%7790021'"),
            "UD");
  const std::string maestros =
      "SELECT (SELECT group_concat(idrubro || '=' || descripcion, ';') FROM V_TA_RUBROS) || '/' "
      "|| (SELECT group_concat(idTipo || '=' || descripcion, ';') FROM V_TA_TipoArticulo) || '/' "
      "|| (SELECT group_concat(idunidad || '=' || descripcion, ';') FROM V_TA_UNIDAD)";
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.barras);
    const std::string antes = prueba::LeerDeOtraConexion(db_, codigos + c.barras + "'");
    const std::string filas = prueba::LeerDeOtraConexion(db_, maestros);
    FrmArtAlta f;
    Abrir(f, c.barras);
    ASSERT_EQ(T(f.TxtDesc[2]->text()), "UNIDAD");
    F2(f.txtfields[1]);
    EXPECT_EQ(T(f.LblProceso->text()).rfind("Se ha grabado correctamente", 0), 0u);
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, codigos + c.barras + "'"), antes);
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, maestros), filas);
  }
  // A description typed for another row still gives that row's code.
  FrmArtAlta f;
  Abrir(f, "7790022");
  f.TxtDesc[2]->setText("Litro");
  F2(f.txtfields[1]);
  EXPECT_EQ(prueba::LeerDeOtraConexion(
                db_, "SELECT IdUnidad FROM V_MA_ARTICULOS WHERE CodigoBarra LIKE '%7790022'"),
            prueba::LeerDeOtraConexion(
                db_, "SELECT idunidad FROM V_TA_UNIDAD WHERE descripcion = 'Litro'"));
}

// What a save stores as the VAT rate is what the form shows once the article
// is loaded again: a box left empty or at 0 shows the general rate (PIVA),
// so that is the rate stored, on a creation and on the save of a stored
// article; a rate of its own stays.
TEST_F(SaveFormTest, TheVatRateStoredIsTheOneTheFormShowsWhenLoaded) {
  Ejecutar(
      "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('PIVA','DATOS','21'),"
      "('PIVAREC','DATOS','10,5')");
  Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra, TasaIVA) VALUES ('" +
           vexo2::gFunciones().PrepararTexto("90", 25) + "','Guardado','" +
           vexo2::gFunciones().PrepararTexto("7790033", 25) + "', 10.5)");
  struct Caso {
    const char* nombre;
    const char* barras;
    const char* tasa;  // typed into the VAT box
    bool guardado;     // the article is stored: opened by its bar code
    const char* esperada;
  };
  const Caso casos[] = {
      {"a creation with the box empty", "7790031", "", false, "21"},
      {"a creation at 0", "7790032", "0", false, "21"},
      {"a stored article given 0", "7790033", "0", true, "21"},
      {"a creation with a rate of its own", "7790034", "10,5", false, "10,5"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    {
      FrmArtAlta f;
      if (c.guardado) {
        Abrir(f, c.barras);
      } else {
        f.DesdeConsulta = true;
        f.Form_Load();
        f.txtfields[8]->setText(c.barras);
        f.txtfields[1]->setText(QString("Articulo ") + c.barras);
      }
      f.txtfields[9]->setText(c.tasa);
      f.txtfields[1]->setFocus();
      F2(f.txtfields[1]);
      ASSERT_EQ(T(f.LblProceso->text()).rfind("Se ha grabado correctamente", 0), 0u);
    }
    const std::string guardada = prueba::LeerDeOtraConexion(
        db_, std::string("SELECT TasaIVA FROM V_MA_ARTICULOS WHERE CodigoBarra LIKE '%") +
                 c.barras + "'");
    EXPECT_EQ(guardada, c.esperada);
    FrmArtAlta f;
    Abrir(f, c.barras);
    EXPECT_EQ(T(f.txtfields[9]->text()), guardada);
  }
}

// The prompts, each noting whether the program's connection held a
// transaction while it was shown.
class AvisosConTransaccion : public testsupport::ScriptedPrompts {
 public:
  int MsgBox(const std::string& text, int style, const std::string& title) override {
    enTransaccion.push_back(data::gDB_Dll().gCnn().InTransaction());
    return ScriptedPrompts::MsgBox(text, style, title);
  }
  std::vector<bool> enTransaccion;
};

// A creation's id look-up asks silently. In a sales program that checks the
// business unit, the next id is the bar code of an article of another unit:
// that article answers all the same, so the id is not taken, and no box is
// shown while the save's transaction holds its locks (the refusal comes once
// it is undone); on the embedded engine and on a server reached through
// ODBC.
TEST_F(SaveFormTest, AnIdThatAnArticleOfAnotherUnitAnswersToIsNotTaken) {
  prueba::Host ventas;
  ventas.program_folder = db_.Folder();
  ventas.executable = "VENTAS";
  basic::SetHost(&ventas);
  app::gRazonSocialPorUneg = true;
  app::gUNegocio = "   1";
  servicios_.buscar = true;
  const auto p25 = [](const char* codigo) { return vexo2::gFunciones().PrepararTexto(codigo, 25); };
  for (const std::string& cadena : Motores()) {
    SCOPED_TRACE(cadena);
    ASSERT_TRUE(Conectar(cadena));
    Ejecutar("DELETE FROM V_MA_ARTICULOS");
    Ejecutar("DELETE FROM V_MA_PRECIOS");
    Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra, idTipo) VALUES ('" +
             p25("1") + "','Leche','" + p25("7790001") + "','   1'),('OTRA-1','Yerba','" +
             p25("2") + "','   2')");
    AvisosConTransaccion avisos;
    avisos.ExpectMsgBox(::testing::StartsWith("Error al obtener el nuevo codigo"), ui::kAnswerOk);
    Crear([](FrmArtAlta& f) {
      f.txtfields[1]->setText("Queso");
      f.txtfields[2]->setText("10");
    });
    avisos.VerifyAndClear();
    EXPECT_EQ(avisos.enTransaccion, std::vector<bool>{false});
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT COUNT(*) FROM V_MA_ARTICULOS"), "2");
    EXPECT_EQ(prueba::LeerDeOtraConexion(
                  db_, "SELECT COUNT(*) FROM V_MA_ARTICULOS WHERE IdArticulo = '" + p25("2") + "'"),
              "0");
    EXPECT_EQ(prueba::LeerDeOtraConexion(db_, "SELECT COUNT(*) FROM V_MA_PRECIOS"), "0");
  }
  app::gRazonSocialPorUneg = false;
  app::gUNegocio.clear();
  basic::SetHost(&host_);
}

}  // namespace
}  // namespace articles

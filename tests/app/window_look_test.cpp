// The window look: the skin chosen by the workstation's setting, the icon and
// toolbar style, and the status bar's panels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/window_look.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/ui/trelmo.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {

// A form of the type that gets only the icon.
class frmMDI : public QWidget {
  Q_OBJECT
};

namespace {

namespace fs = std::filesystem;

// The folder of the test database doubles as TMP, so the INI file a test writes there is the one
// AplicarSkin reads its style from.
class WindowLookTest : public ::testing::Test {
 protected:
  WindowLookTest() {
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = db_.Folder();
    basic::SetHost(&host_);
    data::DB_Dll& db = data::gDB_Dll();
    db.OpenServerADODB(false, 3, db_.ConnectionString(), false, false);
    // The names are set by hand because the status bar shows them: "Srv: SQLITE", "Db: demo" and,
    // when there is no application user, "Uid: demo".
    db.gServidor = "SQLITE";
    db.gDBName = "demo";
    db.gUsuario = "demo";
  }
  // These are globals that the tests and the code under test change. InicializarBarraEstado leaves
  // gCaja at "1", for instance, which would otherwise choose the cash box of the next test.
  ~WindowLookTest() override {
    data::DB_Dll& db = data::gDB_Dll();
    db.SetCnn(nullptr);
    db.gOpenFlag = false;
    db.gServidor.clear();
    db.gDBName.clear();
    db.gUsuario.clear();
    data::gUsuarioActual.clear();
    gCaja.clear();
    gFlatToolbars = 0;
    basic::SetHost(nullptr);
  }

  // Binary mode writes the "\r\n" of the test texts unchanged on every platform. The stream is a
  // temporary, so the file is closed and complete when the method returns.
  void Ini(const std::string& contenido) {
    std::ofstream(fs::path(db_.Folder()) / "Dorvial.INI", std::ios::binary) << contenido;
  }
  // The brackets and the bar make the padding of the codes visible, as in "[   1|CAJA 1]", and an
  // extra row shows up at once.
  std::string Cajas() {
    auto rs = data::gDB_Dll().gCnn().Execute(
        "SELECT IdCajas, Descripcion FROM V_TA_CAJAS ORDER BY IdCajas");
    std::string r;
    for (; !rs->Eof(); rs->MoveNext()) {
      r +=
          "[" + rs->Fields()[0].Value().ToString() + "|" + rs->Fields()[1].Value().ToString() + "]";
    }
    return r;
  }
  // The panel is used without a check, so clave must name one that the bar has.
  static std::string Texto(QStatusBar* barra, const char* clave) {
    return PanelBarraEstado(barra, clave)->text().toStdString();
  }

  testsupport::TestDb db_;
  basic::testing::FakeHost host_;
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(WindowLookTest, TheSkinComesFromTheUsersSectionOfTheIni) {
  struct Caso {
    const char* ini;  // nullptr: no file
    int16_t estilo;
    const char* archivo;
    const char* variante;
  };
  // 2.5 gives 2 and 2.6 gives 3: halves round to the even number, as Basic's conversions do. Text
  // that is no number counts as 0, and without a file or a section for this user the style is 4.
  // The section name is matched in any case.
  const std::vector<Caso> casos = {
      {nullptr, 4, "Styles/iTunes", "Normalitunes.ini"},
      {"[OPERADOR_DEMOStyles]\r\nStyles=1\r\n", 1, "Styles/Vista.cjstyles", ""},
      {"[operador_demoStyles]\r\nStyles=2.6\r\n", 3, "Styles/WinXP.Royale.cjstyles", ""},
      {"[OPERADOR_DEMOStyles]\r\nStyles=2.5\r\n", 2, "Styles/WinXP.Luna.cjstyles", ""},
      {"[OPERADOR_DEMOStyles]\r\nStyles=0\r\n", 0, "Styles/Office2007.cjstyles", ""},
      {"[OPERADOR_DEMOStyles]\r\nStyles=6\r\n", 6, "Styles/Office2007.cjstyles", ""},
      {"[OPERADOR_DEMOStyles]\r\nStyles=azul\r\n", 0, "Styles/Office2007.cjstyles", ""},
      {"[OPERADOR_OTRAStyles]\r\nStyles=1\r\n", 4, "Styles/iTunes", "Normalitunes.ini"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.ini ? c.ini : "no file");
    // Keeps the case without a file independent of its place in the list; removing a file that
    // does not exist is no error.
    fs::remove(fs::path(db_.Folder()) / "Dorvial.INI");
    if (c.ini) Ini(c.ini);
    QWidget frm;
    frm.setObjectName("FrmUTBovrix");
    auto* skin = new SkinFramework(&frm);
    // No case expects -1, so each turn proves that AplicarSkin sets the style anew.
    gEstilo = -1;
    AplicarSkin(&frm);
    EXPECT_EQ(gEstilo, c.estilo);
    EXPECT_EQ(skin->Archivo(), "/opt/utbovrix/" + std::string(c.archivo));
    EXPECT_EQ(skin->Ini(), c.variante);
    // Only the lowest bit has to be set; the other options are left open.
    EXPECT_EQ(skin->ApplyOptions() & 1, 1);
    EXPECT_FALSE(skin->HojaEstilo().isEmpty());
    // HojaEstilo is a pattern: arg() puts the form's object name in it, and the form must carry
    // the finished text.
    EXPECT_EQ(frm.styleSheet(), skin->HojaEstilo().arg("FrmUTBovrix"));
  }

  // A form without a skin host keeps its look.
  Ini("[OPERADOR_DEMOStyles]\r\nStyles=1\r\n");
  QWidget sin_skin;
  AplicarSkin(&sin_skin);
  // The last case above left 4 here, so 1 shows that the setting is read even when there is no
  // skin to apply it to.
  EXPECT_EQ(gEstilo, 1);
  EXPECT_TRUE(sin_skin.styleSheet().isEmpty());
}

TEST_F(WindowLookTest, IconAndToolbarStyle) {
  gFlatToolbars = 0;
  QWidget frm;
  auto* barra = new ui::Trelmo(&frm);
  barra->setObjectName("Trelmo1");
  ConfigurarFormulario(&frm);
  EXPECT_FALSE(frm.windowIcon().isNull());
  // An untouched Trelmo has 1, as the frmMDI below shows, so the 0 was put there from
  // gFlatToolbars.
  EXPECT_EQ(barra->StyleBar(), 0);

  // A frmMDI gets its icon and nothing else.
  frmMDI mdi;
  auto* otra = new ui::Trelmo(&mdi);
  otra->setObjectName("Trelmo1");
  ConfigurarFormulario(&mdi);
  EXPECT_FALSE(mdi.windowIcon().isNull());
  EXPECT_EQ(otra->StyleBar(), 1);
}

TEST_F(WindowLookTest, StatusBarShowsTheConnectionOnceAndThenOnlyMessages) {
  // The version belongs to the whole process. It is put back right after the bar has read it,
  // before any check can fail.
  const QString version = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion("1.0.12");
  data::gUsuarioActual = "ana";
  QWidget frm;
  QStatusBar* barra = CrearBarraEstado(&frm);
  EXPECT_EQ(barra->objectName().toStdString(), "sbStatusBar");
  InicializarBarraEstado(barra, "");
  QCoreApplication::setApplicationVersion(version);

  EXPECT_EQ(Texto(barra, "SERVER"), "Srv: SQLITE");
  EXPECT_EQ(Texto(barra, "USUARIO"), "Uid: ana");
  EXPECT_EQ(Texto(barra, "BASEDEDATOS"), "Db: demo");
  // gCaja is empty at this point, so the bar falls back to cash box 1, stores that in gCaja and
  // adds the row. The table gets the code padded to four characters, the panel and gCaja the bare
  // "1".
  EXPECT_EQ(Texto(barra, "CAJA"), "1 CAJA 1");
  EXPECT_EQ(Texto(barra, "VERSION"), "V.1.0.12");
  EXPECT_EQ(Texto(barra, "MENSAJE"), "");
  for (const char* clave : {"SERVER", "USUARIO", "BASEDEDATOS", "CAJA"}) {
    EXPECT_EQ(PanelBarraEstado(barra, clave)->toolTip().toStdString(), Texto(barra, clave));
  }
  EXPECT_EQ(gCaja, "1");
  EXPECT_EQ(Cajas(), "[   1|CAJA 1]");  // the missing cash box was created

  // A changed server name would show as "Srv: OTRO" if the second call filled the panels again;
  // only the message may change.
  data::gDB_Dll().gServidor = "OTRO";
  InicializarBarraEstado(barra, "Guardando");
  EXPECT_EQ(Texto(barra, "MENSAJE"), "Guardando");
  EXPECT_EQ(Texto(barra, "SERVER"), "Srv: SQLITE");
  EXPECT_EQ(Cajas(), "[   1|CAJA 1]");
}

TEST_F(WindowLookTest, StatusBarWithAKnownCashBoxAndNoApplicationUser) {
  // The table holds the code padded and gCaja holds it bare. If the look-up did not bridge the
  // two, a second row "CAJA 7" would appear in Cajas() below.
  data::gDB_Dll().gCnn().Execute("INSERT INTO V_TA_CAJAS VALUES ('   7', 'Mostrador')");
  gCaja = "7";
  QWidget frm;
  QStatusBar* barra = CrearBarraEstado(&frm);
  InicializarBarraEstado(barra, "Listo");
  EXPECT_EQ(Texto(barra, "USUARIO"), "Uid: demo");  // the database login
  EXPECT_EQ(Texto(barra, "CAJA"), "7 Mostrador");
  EXPECT_EQ(Texto(barra, "MENSAJE"), "Listo");
  EXPECT_EQ(Cajas(), "[   7|Mostrador]");

  // A bar without some panels fills those it has.
  QStatusBar suelta;
  // Panels are found by object name, so two labels with the right names are enough. The other keys
  // have no label here and must be skipped.
  auto* mensaje = new QLabel(&suelta);
  mensaje->setObjectName("MENSAJE");
  auto* server = new QLabel(&suelta);
  server->setObjectName("SERVER");
  InicializarBarraEstado(&suelta, "Hola");
  EXPECT_EQ(mensaje->text().toStdString(), "Hola");
  EXPECT_EQ(server->text().toStdString(), "Srv: SQLITE");
}

// A cash box whose code holds a quote is created and shown like any other:
// the quote stays inside the statement's literals.
TEST_F(WindowLookTest, ACashBoxCodeWithAQuoteIsCreated) {
  gCaja = "7'";
  QWidget frm;
  QStatusBar* barra = CrearBarraEstado(&frm);
  InicializarBarraEstado(barra, "Listo");
  // A code that is no number is stored without padding, unlike "   1" and "   7" in the tests
  // above.
  EXPECT_EQ(Cajas(), "[7'|CAJA 7']");
  EXPECT_EQ(Texto(barra, "CAJA"), "7' CAJA 7'");
}

TEST_F(WindowLookTest, PanelsShareTheBarsWidth) {
  QWidget frm;
  QStatusBar* barra = CrearBarraEstado(&frm);
  barra->resize(1000, 24);
  frm.resize(1000, 24);
  frm.show();
  barra->show();
  // Qt hands out the widths when the shown widgets are laid out, so the pending events have to run
  // before they are measured.
  QCoreApplication::processEvents();
  const int version = PanelBarraEstado(barra, "VERSION")->width();
  const int server = PanelBarraEstado(barra, "SERVER")->width();
  const int mensaje = PanelBarraEstado(barra, "MENSAJE")->width();
  // The panels share the width at about 1 to 3 to 6. With VERSION at 80, SERVER may lie between
  // 160 and 320; with SERVER at 240, MENSAJE may lie between 360 and 600. The margin leaves room
  // for spacing and borders.
  EXPECT_NEAR(server, 3 * version, version);
  EXPECT_NEAR(mensaje, 2 * server, server / 2);
}

}  // namespace
}  // namespace app

#include "window_look_test.moc"

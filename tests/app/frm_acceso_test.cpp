// The access form: its controls, the registered connections of BASES.TXT,
// registering a connection, the desktop launcher and the form as the prompts'
// access form.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/bases_txt.h"
#include "app/frm_acceso.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/basic/fakes.h"
#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/ui/control_array.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testsupport::PromptKind;
using testsupport::ScriptedPrompts;

// Binary reading keeps CR LF and single ANSI bytes as they are on disk. A missing file gives an
// empty string, so a test that must tell the two apart checks fs::exists.
std::string Leer(const fs::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// An existing file is replaced whole. The stream closes when the function returns, so the bytes
// are on hand for a form built right afterwards.
void Escribir(const fs::path& ruta, const std::string& bytes) {
  std::ofstream out(ruta, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The expected password field is made with the program's own encoder. The tests thus check where
// the encoded text goes, not what the encoding looks like.
std::string Codificada(const std::string& clave) {
  return vexo2::gFunciones().CodificarClave(clave);
}

std::string T(const QLineEdit* box) { return box->text().toStdString(); }

// A scratch data folder, the scripted prompts and a host whose home is the
// scratch folder.
class AccesoTest : public ::testing::Test {
 protected:
  // The home folder and the data folder are both the scratch folder, so BASES.TXT and the Desktop
  // folder end up there and not in the real user's home.
  AccesoTest() {
    host_.env["HOME"] = scratch_.path().string();
    basic::SetHost(&host_);
    basic::SetDataFolder(scratch_.path().string());
  }
  ~AccesoTest() override {
    // The data folder, the host and the current user with its password are globals. Confirming a
    // form sets the last two, so they are cleared here for the next test.
    basic::SetDataFolder("");
    basic::SetHost(nullptr);
    data::gUsuarioActual.clear();
    data::gClaveUsuario.clear();
  }

  fs::path Bases() const { return scratch_.path() / "BASES.TXT"; }

  basic::testing::ScratchFolder scratch_;
  basic::testing::FakeHost host_;
  ScriptedPrompts prompts_;
};

TEST_F(AccesoTest, EveryControlIsFoundByItsNameWithItsCaption) {
  frmAcceso form;
  struct Caso {
    const char* nombre;
    const char* texto;  // caption or text; nullptr when not checked
  };
  // Members of a control array are looked up as "Name(index)", as in "Label1(0)". A nullptr text
  // means that only the control's existence is checked.
  const std::vector<Caso> casos = {
      {"TxtUserId", ""},
      {"TxtUserPassword", ""},
      {"TxtDbName", ""},
      {"TxtServidor", ""},
      {"TxtPuerto", "1433"},
      {"CboPlataformaDB", nullptr},
      {"lstBases", nullptr},
      {"bcAceptar", "Conectar"},
      {"bcCancelar", "Cancelar"},
      {"CmdRegistrar", "Registrar"},
      {"CmdLineaComando", "Crear Acceso Directo"},
      {"framAcceso", nullptr},
      {"Label1(0)", "AUTENTICACION"},
      {"Label1(1)", "Conexiones registradas"},
      {"Label1(2)", "Control de Acceso"},
      {"Label2", "Usuario"},
      {"Label3", "Contraseña"},
      {"Label4", "Base de datos"},
      {"Label5", "Servidor"},
      {"Label6", "Plataforma"},
      {"Label7", "Vexo"},
      {"Label8", kDireccionWeb},
      {"Line1", nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    QWidget* control = ui::FindControl(&form, c.nombre);
    ASSERT_NE(control, nullptr);
    if (c.texto == nullptr) continue;
    // At most one of the three casts succeeds. A control of any other kind leaves the text empty,
    // so a case that expects a caption from one would fail.
    QString texto;
    if (auto* box = qobject_cast<QLineEdit*>(control)) texto = box->text();
    if (auto* label = qobject_cast<QLabel*>(control)) texto = label->text();
    if (auto* button = qobject_cast<QPushButton*>(control)) texto = button->text();
    EXPECT_EQ(texto.toStdString(), c.texto);
  }
  EXPECT_EQ(form.windowTitle().toStdString(), "Control de Acceso");
  EXPECT_EQ(form.TxtUserPassword->echoMode(), QLineEdit::Password);
  ASSERT_EQ(form.CboPlataformaDB->count(), 2);
  EXPECT_EQ(form.CboPlataformaDB->itemText(0).toStdString(), "SQL Server");
  EXPECT_EQ(form.CboPlataformaDB->itemText(1).toStdString(), "ORACLE");
  EXPECT_EQ(form.TxtPuerto->toolTip().toStdString(), "Ingrese el Puerto ");
  EXPECT_EQ(form.TxtUserPassword->toolTip().toStdString(), "Ingrese la contraseña");
}

TEST_F(AccesoTest, HintsArePlaceholdersNeverValues) {
  Escribir(Bases(), "");
  frmAcceso form;
  EXPECT_EQ(form.TxtServidor->placeholderText().toStdString(),
            "ingrese el nombre del servidor e instancia");
  EXPECT_EQ(form.TxtDbName->placeholderText().toStdString(),
            "ingrese el nombre de la base de datos");
  EXPECT_EQ(form.TxtUserId->placeholderText().toStdString(), "Ingrese el usuario");
  // A box holding only blanks, or the hint itself, is empty.
  form.TxtServidor->setText("   ");
  // The hint typed in as text must also read as empty; otherwise it would be handed to the caller
  // as the name of a database.
  form.TxtDbName->setText("ingrese el nombre de la base de datos");
  EXPECT_EQ(T(form.TxtServidor), "");
  EXPECT_EQ(T(form.TxtDbName), "");
  // Each hint shows whole.
  form.show();
  // The form is shown first because the widths are only settled once the layout has run. The 8
  // extra pixels leave room beside the text so that the hint is not cut at the edge.
  for (QLineEdit* box : {form.TxtUserId, form.TxtDbName, form.TxtServidor}) {
    EXPECT_GE(box->contentsRect().width(),
              box->fontMetrics().horizontalAdvance(box->placeholderText()) + 8)
        << box->objectName().toStdString();
  }
  // An untouched form hands on empty boxes, not its hints.
  form.bcAceptar_Click();
  const ui::AccessFormResult r = ResultadoFormularioAcceso(form);
  EXPECT_TRUE(r.Aceptar);
  EXPECT_EQ(r.TxtServidor, "");
  EXPECT_EQ(r.TxtDbName, "");
  EXPECT_EQ(r.TxtUserId, "");
}

TEST_F(AccesoTest, EnterMovesThroughTheBoxesToConectar) {
  Escribir(Bases(), "");
  frmAcceso form;
  const std::vector<std::pair<QLineEdit*, QWidget*>> pasos = {
      {form.TxtUserId, form.TxtUserPassword},
      {form.TxtUserPassword, form.TxtDbName},
      {form.TxtDbName, form.TxtServidor},
      {form.TxtServidor, form.bcAceptar},
  };
  for (const auto& [desde, hacia] : pasos) {
    // sendEvent delivers the key at once, so no event loop is needed. The form's own focusWidget
    // is asked because it gives the child that last took the focus even while the window is not
    // active.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(desde, &enter);
    EXPECT_EQ(form.focusWidget(), hacia) << desde->objectName().toStdString();
  }
  EXPECT_FALSE(form.Aceptar);
  // Enter on "Conectar" presses it.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(form.bcAceptar, &enter);
  EXPECT_TRUE(form.Aceptar);
}

TEST_F(AccesoTest, PickingARegisteredConnectionFillsTheBoxes) {
  // The fields of a line are key, database, user, encoded password and server, with an optional
  // port after a colon. The first line's "srv01:1500" shows up as SRV01 in the server box and 1500
  // in the port box.
  Escribir(Bases(), "VENTAS / SRV01,ventas,ventas," + Codificada("ventas") +
                        ",srv01:1500\r\n"
                        "\r\n"
                        "COMPRAS / SRV02\\SQL,compras,compras," +
                        Codificada("compras") + ",SRV02\\SQL\r\n");
  frmAcceso form;
  ASSERT_EQ(form.lstBases->count(), 2);  // the blank line is no connection
  EXPECT_EQ(form.lstBases->item(1)->text().toStdString(), "COMPRAS / SRV02\\SQL");

  // Loading selects the first line, which fills the boxes.
  EXPECT_EQ(T(form.TxtServidor), "SRV01");
  EXPECT_EQ(T(form.TxtPuerto), "1500");
  EXPECT_EQ(T(form.TxtDbName), "ventas");

  // The typed user and password belong to the connection chosen before. Picking another line must
  // clear them, so that they are not sent to a different server.
  form.TxtUserId->setText("juan");
  form.TxtUserPassword->setText("secreto");
  form.lstBases->setCurrentRow(1);
  EXPECT_EQ(T(form.TxtServidor), "SRV02\\SQL");
  EXPECT_EQ(T(form.TxtDbName), "compras");
  EXPECT_EQ(T(form.TxtPuerto), "1500");  // no port stored: the last one stays
  EXPECT_EQ(T(form.TxtUserId), "");
  EXPECT_EQ(T(form.TxtUserPassword), "");

  // A double click confirms at once, with user and password empty.
  emit form.lstBases->itemDoubleClicked(form.lstBases->item(0));
  const ui::AccessFormResult r = ResultadoFormularioAcceso(form);
  EXPECT_TRUE(r.Aceptar);
  EXPECT_EQ(r.TxtServidor, "SRV01");
  EXPECT_EQ(r.TxtDbName, "ventas");
  EXPECT_EQ(r.TxtUserId, "");
  EXPECT_EQ(data::gUsuarioActual, "");
  EXPECT_EQ(data::gClaveUsuario, "");
}

TEST_F(AccesoTest, ConectarHandsTheBoxesOnAndKeepsAnExistingFile) {
  const std::string antes = "VENTAS / SRV01,ventas,ventas," + Codificada("ventas") + ",srv01\r\n";
  Escribir(Bases(), antes);
  frmAcceso form;
  // The request's values go in the order database, server, user, password and platform. The user
  // has blanks around it to show that it is handed on exactly as typed, unlike the blanks around
  // names in BASES.TXT.
  LlenarFormularioAcceso(form, {"otra", "SRV09", " jose ", "c1=2", 0});
  form.bcAceptar_Click();
  EXPECT_EQ(Leer(Bases()), antes);  // only the first connection of a workstation is added
  EXPECT_EQ(data::gUsuarioActual, " jose ");
  EXPECT_EQ(data::gClaveUsuario, "c1=2");
  const ui::AccessFormResult r = ResultadoFormularioAcceso(form);
  EXPECT_TRUE(r.Aceptar);
  EXPECT_EQ(r.TxtServidor, "SRV09");
  EXPECT_EQ(r.TxtUserId, " jose ");
  EXPECT_EQ(form.result(), QDialog::Accepted);

  // Cancelling after an accepted run must take the acceptance back; a caller reading the result
  // would otherwise connect with the old values.
  form.bcCancelar_Click();
  EXPECT_FALSE(ResultadoFormularioAcceso(form).Aceptar);
}

// The platform combo goes back to the caller; the data layer takes an index
// above 0 as Oracle and marks the server with "#" once.
TEST_F(AccesoTest, PlatformComboAndTheOracleMark) {
  Escribir(Bases(), "");
  struct Caso {
    int plataforma;
    std::string servidor;
    std::string esperado;
    std::string proveedor;
  };
  // The mark is added at the end, so "ORA1" becomes "ORA1#". A server that already carries it, as
  // "#ORA1" does, is left alone. Platform index 0 leaves the name unmarked and selects the other
  // provider.
  const std::vector<Caso> casos = {
      {0, "SRV01", "SRV01", "SQLOLEDB"},
      {1, "ORA1", "ORA1#", "OraOLEDB.Oracle.1"},
      {1, "#ORA1", "#ORA1", "OraOLEDB.Oracle.1"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.servidor);
    // The scripted handler fills in and confirms a real form without running it as a dialog.
    // OpenServerADODB asks for the access form when its first argument is true, and so receives
    // what a user would have entered.
    prompts_.ExpectAccessForm([&](const ui::AccessFormRequest& pedido) {
      frmAcceso form;
      LlenarFormularioAcceso(form, pedido);
      EXPECT_EQ(form.CboPlataformaDB->currentIndex(), 0);
      form.CboPlataformaDB->setCurrentIndex(c.plataforma);
      form.TxtServidor->setText(QString::fromStdString(c.servidor));
      form.TxtDbName->setText("ventas");
      form.bcAceptar_Click();
      return ResultadoFormularioAcceso(form);
    });
    // A local data object keeps the program-wide one out of this. The checks look only at the
    // server, provider and database names it derived, not at whether a connection came up.
    data::DB_Dll db;
    db.OpenServerADODB(true, 3, "", false, false);
    EXPECT_EQ(db.gServidor, c.esperado);
    EXPECT_EQ(db.gProveedor, c.proveedor);
    EXPECT_EQ(db.gDBName, "ventas");
  }
}

TEST_F(AccesoTest, WriterLinesAlwaysEndWithCrLf) {
  const std::string clave = Codificada("ventas");
  const std::string linea = "VENTAS / SRV01,ventas,ventas," + clave + ",srv01\r\n";
  struct Caso {
    const char* nombre;
    std::optional<std::string> antes;  // nullopt: no file
    std::string despues;
  };
  // The writer mends the end of the file before it appends. A line without an ending gets CR LF,
  // and a lone CR is completed to CR LF, not followed by a second pair. A file that already ends
  // well gains nothing extra.
  const std::vector<Caso> casos = {
      {"no file", std::nullopt, linea},
      {"empty file", "", linea},
      {"ended line", "A,b,c,d,e\r\n", "A,b,c,d,e\r\n" + linea},
      {"unended line", "A,b,c,d,e", "A,b,c,d,e\r\n" + linea},
      {"lone CR at the end", "A,b,c,d,e\r", "A,b,c,d,e\r\n" + linea},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove(Bases());
    if (c.antes) Escribir(Bases(), *c.antes);
    // The key, the database and the server are passed with stray blanks, and the expected line has
    // none. This keeps the same connection from being stored in two spellings.
    GrabarRegistroBase(" VENTAS / SRV01 ", "ventas ", "ventas", "ventas", " srv01", "", false);
    EXPECT_EQ(Leer(Bases()), c.despues);
  }

  // The Oracle mark, a suffix, and the ANSI code page.
  fs::remove(Bases());
  // With the Oracle flag set, the server field is built as "#", the server, "/", the suffix and a
  // closing colon, giving "#ORA1/suf:". On disk Ñ and ñ are one byte each, D1 and F1, and the
  // reader turns them back into UTF-8.
  GrabarRegistroBase("AÑO / ORA1", "año", "año", "x", "ORA1", "suf", true);
  EXPECT_EQ(Leer(Bases()), "A\xD1O / ORA1,a\xF1o,a\xF1o," + Codificada("x") + ",#ORA1/suf:\r\n");
  const std::vector<RegistroBase> leidos = LeerArchivoBases(Bases().string());
  ASSERT_EQ(leidos.size(), 1u);
  EXPECT_EQ(leidos[0].clave, "AÑO / ORA1");
  EXPECT_EQ(leidos[0].servidor, "#ORA1/suf:");
}

TEST_F(AccesoTest, ReaderTakesFiveFieldsPerLine) {
  // Blanks before a field are dropped, but those after an unquoted one stay, hence "K1 / S " with
  // its final blank. Quotes protect the comma in "db, x" and are removed. Fields missing from the
  // end of the line come back empty.
  const RegistroBase r = LeerRegistroBase("  K1 / S ,  \"db, x\" ,u");
  EXPECT_EQ(r.clave, "K1 / S ");
  EXPECT_EQ(r.base, "db, x");
  EXPECT_EQ(r.usuario, "u");
  EXPECT_EQ(r.password, "");
  EXPECT_EQ(r.servidor, "");
}

// Registering on the embedded engine: the database named "demo" is
// <data folder>/demo.db.
class RegistroTest : public ::testing::Test {
 protected:
  RegistroTest() {
    host_.env["HOME"] = db_.Folder();
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = db_.Folder();
    basic::SetHost(&host_);
    // The program's main connection is opened before any form exists, so the tests can show that
    // trying out another connection leaves this one open.
    data::gDB_Dll().OpenServerADODB(false, 3, db_.ConnectionString(), false, false);
  }
  ~RegistroTest() override {
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    basic::SetHost(nullptr);
  }
  fs::path Bases() const { return fs::path(db_.Folder()) / "BASES.TXT"; }
  // The user and password typed here differ from the database name on purpose. If either turned up
  // in BASES.TXT, the exact line comparisons would show it.
  static void Tipear(frmAcceso& form, const char* base, const char* servidor) {
    form.TxtDbName->setText(base);
    form.TxtServidor->setText(servidor);
    form.TxtUserId->setText("admin");
    form.TxtUserPassword->setText("clave");
  }

  testsupport::TestDb db_;
  basic::testing::FakeHost host_;
  ScriptedPrompts prompts_;
};

TEST_F(RegistroTest, RegistersTheExactLineOnceWithoutTouchingTheProgramsConnection) {
  const std::string cadena_principal = data::gDB_Dll().gConnString;
  frmAcceso form;
  // The blanks around both names are trimmed. The key is in capitals, "DEMO / SQLITE", while the
  // database field keeps its case. The user field and the encoded password are made from the
  // database name, not from the typed "admin" and "clave".
  Tipear(form, " demo ", "SQLITE ");
  form.CmdRegistrar_Click();
  const std::string linea = "DEMO / SQLITE,demo,demo," + Codificada("demo") + ",SQLITE\r\n";
  EXPECT_EQ(Leer(Bases()), linea);
  // The list is refilled and shows the registered connection.
  ASSERT_EQ(form.lstBases->count(), 1);
  EXPECT_EQ(form.lstBases->item(0)->text().toStdString(), "DEMO / SQLITE");
  EXPECT_EQ(T(form.TxtDbName), "demo");
  EXPECT_EQ(T(form.TxtUserId), "");
  // The program's connection stays open on its database.
  EXPECT_TRUE(data::gDB_Dll().gOpenFlag);
  EXPECT_EQ(data::gDB_Dll().gCnn().State(), 1);
  EXPECT_EQ(data::gDB_Dll().gConnString, cadena_principal);

  // The same connection in other letter case is refused.
  prompts_.ExpectMsgBox("La conexion que intenta registrar ya existe ", 1, 64, "Atencion");
  // The check for a duplicate ignores letter case and the port, so "Demo" on "sqlite:1500" counts
  // as the connection already stored. The file must stay byte for byte the same.
  Tipear(form, "Demo", "sqlite:1500");
  form.CmdRegistrar_Click();
  EXPECT_EQ(Leer(Bases()), linea);
}

TEST_F(RegistroTest, AConnectionThatDoesNotOpenIsNotRegistered) {
  frmAcceso form;
  Tipear(form, "nada", "SQLITE");
  // The connection's own diagnostic first (No: no other parameters), then
  // the form's notice.
  prompts_.ExpectMsgBox(::testing::HasSubstr("nada"), ui::kAnswerNo, ui::kYesNo + ui::kCritical,
                        " Error de Conexion a Base de Datos");
  prompts_.ExpectMsgBox(
      "NO SE PUDO CONECTAR AL SERVIDOR SQLITE VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD "
      "INGRESADO",
      1, 64, "AVISO AL OPERADOR");
  form.CmdRegistrar_Click();
  // The file is created only after the connection has opened, so a failed attempt on a fresh
  // workstation leaves none behind. That matters because the first confirmed connection is
  // registered only while there is no stored one.
  EXPECT_FALSE(fs::exists(Bases()));
  EXPECT_TRUE(data::gDB_Dll().gOpenFlag);
}

TEST_F(RegistroTest, TheFirstConnectionConfirmedOnAWorkstationIsRegistered) {
  frmAcceso form;
  Tipear(form, "demo", "SQLITE");
  // No BASES.TXT exists yet, so confirming also registers the connection. The refilled list then
  // selects its first line and clears the user box, which is why the typed user has to be stored
  // in the globals before that happens.
  form.bcAceptar_Click();
  EXPECT_EQ(Leer(Bases()), "DEMO / SQLITE,demo,demo," + Codificada("demo") + ",SQLITE\r\n");
  // The typed user went to the caller before the list showed the connection.
  EXPECT_EQ(data::gUsuarioActual, "admin");
  EXPECT_EQ(data::gClaveUsuario, "clave");
  EXPECT_EQ(T(form.TxtUserId), "");
  EXPECT_TRUE(form.Aceptar);
  // This fixture's destructor does not reset the user and the password, so the test that sets them
  // clears them itself.
  data::gUsuarioActual.clear();
  data::gClaveUsuario.clear();
}

// ---- The desktop launcher ---------------------------------------------------

// The arguments of an Exec line as a desktop reads them: the value's escapes
// first, then the quoting, then the doubled "%".
std::vector<std::string> LeerExec(const std::string& valor) {
  // This pass undoes the escapes of the value itself: \s, \n, \t and \r become the characters they
  // stand for, and any other escaped character stands for itself. Four backslashes in the file are
  // two after it, and the quoting pass below brings them down to one.
  std::string texto;
  for (size_t i = 0; i < valor.size(); ++i) {
    if (valor[i] == '\\' && i + 1 < valor.size()) {
      const char c = valor[++i];
      texto += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      texto += valor[i];
    }
  }
  std::vector<std::string> args;
  size_t i = 0;
  while (i < texto.size()) {
    if (texto[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    // Inside quotes a blank does not end the argument, and a backslash makes the next character
    // literal, so an escaped quote does not close the string. The final step past the closing
    // quote keeps it from starting another argument.
    if (texto[i] == '"') {
      for (++i; i < texto.size() && texto[i] != '"'; ++i) {
        if (texto[i] == '\\' && i + 1 < texto.size()) ++i;
        arg += texto[i];
      }
      ++i;
    } else {
      for (; i < texto.size() && texto[i] != ' '; ++i) arg += texto[i];
    }
    // A doubled "%" becomes a single one, while a lone "%" is kept. This has to come last, on each
    // finished argument, once escapes and quotes are gone.
    std::string sin_porcentajes;
    for (size_t j = 0; j < arg.size(); ++j) {
      sin_porcentajes += arg[j];
      if (arg[j] == '%' && j + 1 < arg.size() && arg[j + 1] == '%') ++j;
    }
    args.push_back(sin_porcentajes);
  }
  return args;
}

class AccesoDirectoTest : public AccesoTest {
 protected:
  AccesoDirectoTest() {
    // The display name belongs to the whole application and gives the launcher its Name entry and
    // its file name. The old one is saved here and put back by the destructor.
    nombre_ = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName("UT Bovrix");
  }
  ~AccesoDirectoTest() override { QGuiApplication::setApplicationDisplayName(nombre_); }

  // Types the connection and the password into the form and creates the
  // launcher, which is told to have been created; its path.
  fs::path CrearAccesoDirecto(frmAcceso& form, const char* servidor, const char* base,
                              const char* usuario, const char* clave) {
    form.TxtServidor->setText(servidor);
    form.TxtDbName->setText(base);
    form.TxtUserId->setText(usuario);
    form.TxtUserPassword->setText(clave);
    // The expectation has to be in place before the click, because the form shows its notice while
    // the click is being handled.
    prompts_.ExpectMsgBox("Acceso directo creado correctamente en el escritorio.", 1, 64,
                          "Acceso Directo");
    form.CmdLineaComando_Click();
    return scratch_.path() / "Desktop" / "UT Bovrix.desktop";
  }

  QString nombre_;
};

TEST_F(AccesoDirectoTest, DesktopFolderFromTheUserDirsOrDesktop) {
  EXPECT_EQ(CarpetaEscritorio(), (scratch_.path() / "Desktop").string());
  // The skip comes after the first check, so the fallback to Desktop is still tested on a system
  // without this tool.
  if (!fs::exists("/usr/bin/xdg-user-dir")) GTEST_SKIP() << "xdg-user-dir not installed";
  fs::create_directories(scratch_.path() / ".config");
  Escribir(scratch_.path() / ".config" / "user-dirs.dirs",
           "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n");
  EXPECT_EQ(CarpetaEscritorio(), (scratch_.path() / "Escritorio").string());
}

TEST_F(AccesoDirectoTest, LauncherStartsTheProgramWithTheTypedConnection) {
  frmAcceso form;
  // The values contain the characters that the Exec line treats specially: backslash, percent
  // sign, double quote, dollar sign and backquote. A missed escape would change the argument or
  // split it.
  const fs::path archivo =
      CrearAccesoDirecto(form, "SRV01\\SQL", "ven%tas", "o\"brien $x `y`", "p%ss");
  const std::string contenido = Leer(archivo);
  EXPECT_EQ(contenido,
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            "Name=UT Bovrix\n"
            "Exec=\"/opt/utbovrix/utbovrix\" \" ; @server=SRV01\\\\\\\\SQL; @dbname=ven%%tas; "
            "@usuario=o\\\\\"brien \\\\$x \\\\`y\\\\`; @Password=; @ParametroAdicional=; vexo@ ; "
            "@UsuarioLogeado = ; @Caja=;\"\n"
            "Terminal=false\n");
  EXPECT_EQ(contenido.find("p%ss"), std::string::npos);  // no password on the desktop

  // The 5 skips the letters of "Exec=", and the value runs up to the end of that line. What is
  // parsed is therefore only the command, read back as a desktop would.
  const size_t exec = contenido.find("Exec=") + 5;
  const std::vector<std::string> args =
      LeerExec(contenido.substr(exec, contenido.find('\n', exec) - exec));
  // The parameter string is full of blanks and semicolons but must arrive as one argument after
  // the program's path. Without the quotes around it, it would be split at each blank.
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "/opt/utbovrix/utbovrix");
  EXPECT_EQ(args[1],
            " ; @server=SRV01\\SQL; @dbname=ven%tas; @usuario=o\"brien $x `y`; "
            "@Password=; @ParametroAdicional=; vexo@ ; @UsuarioLogeado = ; @Caja=;");
  EXPECT_TRUE((fs::status(archivo).permissions() & fs::perms::owner_exec) != fs::perms::none);

  // A second time the launcher is left as it is.
  prompts_.ExpectMsgBox("El acceso directo ya existe.", 1, 64, "Acceso Directo");
  // The changed server would give a different Exec line, so the unchanged contents prove that an
  // existing launcher is not rewritten.
  form.TxtServidor->setText("OTRO");
  form.CmdLineaComando_Click();
  EXPECT_EQ(Leer(archivo), contenido);
}

// The desktop's own reader of launchers (GLib's, through gio) starts the
// program with exactly the parameter string the form built: a backslash in
// the server and "%" in the names survive the quoting, and the password
// typed in the form never reaches the launcher.
TEST_F(AccesoDirectoTest, TheDesktopStartsTheProgramWithTheParameterString) {
  if (!fs::exists("/usr/bin/gio")) GTEST_SKIP() << "gio not installed";
  // The blank in the folder's name makes sure that the program's path is quoted too, and not only
  // its argument.
  const fs::path carpeta = scratch_.path() / "mi programa";
  fs::create_directories(carpeta);
  const fs::path salida = scratch_.path() / "argumentos.txt";
  // This script takes the program's place and prints each argument in brackets on its own line, so
  // a split argument would show. It writes to a temporary name and then renames it, which means
  // that the file the test waits for is complete as soon as it appears.
  Escribir(carpeta / "utbovrix",
           "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"" + salida.string() +
               ".tmp\" && mv \"" + salida.string() + ".tmp\" \"" + salida.string() + "\"\n");
  fs::permissions(carpeta / "utbovrix", fs::perms::owner_all);
  host_.program_folder = carpeta.string();

  frmAcceso form;
  const fs::path archivo =
      CrearAccesoDirecto(form, "SRV01\\SQL%1", "ven%tas", "ana $HOME `x` \"y\"", "p%ss\\w");
  QProcess gio;
  gio.start("/usr/bin/gio", {"launch", QString::fromStdString(archivo.string())});
  ASSERT_TRUE(gio.waitForFinished(10000));
  ASSERT_EQ(gio.exitCode(), 0) << gio.readAllStandardError().toStdString();
  // gio may return before the program it launched has finished. The loop waits up to 500 times 10
  // milliseconds, about 5 seconds, and if the file never comes the comparison fails on an empty
  // string.
  for (int i = 0; i < 500 && !fs::exists(salida); ++i) QThread::msleep(10);
  EXPECT_EQ(Leer(salida),
            "[ ; @server=SRV01\\SQL%1; @dbname=ven%tas; @usuario=ana $HOME `x` \"y\"; "
            "@Password=; @ParametroAdicional=; vexo@ ; @UsuarioLogeado = ; @Caja=;]\n");
  EXPECT_EQ(Leer(archivo).find("p%ss"), std::string::npos);
}

TEST_F(AccesoDirectoTest, NoSuccessIsToldWhenTheLauncherCouldNotBeWritten) {
  // A plain file takes the name of the desktop folder, so the folder can neither be created nor
  // written into. This fails for any user, whatever the permissions.
  Escribir(scratch_.path() / "Desktop", "a file where the desktop folder should be");
  frmAcceso form;
  // The folder step and the writing step fail; each says so, and nothing
  // claims success.
  for (int i = 0; i < 2; ++i) {
    prompts_.ExpectMsgBox(::testing::StartsWith("Se ha producido un error: "), 1, 16, "Error");
  }
  form.CmdLineaComando_Click();
}

// The program's prompts show this form once it is registered.
TEST_F(AccesoTest, RegisteredAsTheAccessFormOfThePrompts) {
  Escribir(Bases(), "");
  // The scripted prompts are taken away so that GetPrompts returns the program's own, which are
  // the ones that use the registered form.
  ui::SetPrompts(nullptr);
  RegistrarFormularioAcceso();
  ui::AccessFormRequest pedido{"ventas", "SRV01", "juan", "x", 1};
  ui::AccessFormRequest visto;
  // AccessForm blocks in a modal loop until the form closes. The timer fires inside that loop,
  // reads what the request put into the boxes, changes the password and presses the button, which
  // lets the call return.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<frmAcceso*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    visto = {form->TxtDbName->text().toStdString(), form->TxtServidor->text().toStdString(),
             form->TxtUserId->text().toStdString(), form->TxtUserPassword->text().toStdString(),
             form->CboPlataformaDB->currentIndex()};
    form->TxtUserPassword->setText("y");
    form->bcAceptar->click();
  });
  const ui::AccessFormResult r = ui::GetPrompts().AccessForm(pedido);
  // The registered handler is global, so it is removed, and the scripted prompts are put back so
  // that the fixture ends in the state it set up.
  ui::SetAccessFormHandler(nullptr);
  ui::SetPrompts(&prompts_);
  EXPECT_EQ(visto.TxtDbName, "ventas");
  EXPECT_EQ(visto.TxtServidor, "SRV01");
  EXPECT_EQ(visto.TxtUserId, "juan");
  EXPECT_EQ(visto.CboPlataformaDB, 1);
  EXPECT_TRUE(r.Aceptar);
  EXPECT_EQ(r.TxtUserPassword, "y");
  EXPECT_EQ(r.CboPlataformaDB, 1);
}

}  // namespace
}  // namespace app

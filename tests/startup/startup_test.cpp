// Start-up end to end on an embedded demo database, offscreen, with the
// prompts scripted: the main form chosen, the log-in loop and its audit rows,
// the ways the program ends, and the query masks.
#include "startup/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/frm_acceso.h"
#include "app/globals.h"
#include "app/ini_file.h"
#include "bovrix/frm_ut_bovrix.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/ui/lbf_ctrl_display.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"
#include "query/lib_cls_cons3.h"
#include "support/inicio_olvidado.h"
#include "support/otro_programa.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace startup {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const char kPrimerAviso[] =
    "El usuario o clave en la base de datos es incorrecto!\r\nIntentelo nuevamente";
const char kClaveIncorrecta[] = "Usuario o Clave incorrecta";
const char kDemasiados[] =
    "Demasiados intentos para iniciar sesi\xC3\xB3n!\r\nComuniquese con el administrador de "
    "sistemas";

class ProcesoDePrueba : public basic::Process {
 public:
  void End(int code) override { codes.push_back(code); }
  std::vector<int> codes;
};

std::string Leer(const fs::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

ui::AccessFormResult Respuesta(const std::string& base, const std::string& servidor,
                               const std::string& usuario, const std::string& clave) {
  return ui::AccessFormResult{true, base, servidor, usuario, clave, 0};
}

testsupport::TestDbOptions Opciones() {
  testsupport::TestDbOptions o;
  o.statistics = true;
  o.seed = true;
  return o;
}

class Inicio : public ::testing::Test {
 protected:
  Inicio() {
    host_.program_folder = (scratch_.path() / "programa").string();
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = scratch_.path().string();
    basic::SetHost(&host_);
    basic::SetProcess(&proceso_);
    SetFormularioPrincipalFactory(Fabrica("FrmUTBovrix"), Fabrica("FrmUTBovrix2"));
  }
  ~Inicio() override {
    for (QWidget* w : formularios_) delete w;
    testsupport::OlvidarInicio();
    SetFormularioPrincipalFactory(nullptr, nullptr);
    basic::SetProcess(nullptr);
    basic::SetHost(nullptr);
  }

  FabricaFormulario Fabrica(const char* nombre) {
    return [this, nombre] {
      auto* w = new QWidget;
      w->setObjectName(nombre);
      formularios_.push_back(w);
      return w;
    };
  }

  // Main with the given command line; nullptr when the program ended.
  QWidget* Arrancar(const std::string& linea) {
    FijarLineaComando(linea);
    try {
      QWidget* w = Main();
      // The form deletes itself on close; the test deletes it instead.
      w->setAttribute(Qt::WA_DeleteOnClose, false);
      return w;
    } catch (const basic::ProgramEnded&) {
      return nullptr;
    }
  }

  static std::vector<std::string> Filas(const std::string& sql) {
    auto rs = data::gDB_Dll().gCnn().Execute(sql);
    std::vector<std::string> filas;
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string fila;
      for (long i = 0; i < rs->Fields().Count(); ++i) {
        if (i > 0) fila += "|";
        fila += rs->Fields()[i].Value().ToString();
      }
      filas.push_back(fila);
    }
    return filas;
  }
  static std::vector<std::string> FilasAuditoria() {
    return Filas(
        "SELECT Usuario, Tipo_accion, SYSTEMUSER, Proceso, IdComplemento FROM V_MV_CPTEACCIONES "
        "ORDER BY id");
  }
  static std::vector<std::string> FilasAcceso() {
    return Filas("SELECT Usuario, Formulario FROM Control_Acceso ORDER BY id");
  }

  basic::testing::ScratchFolder scratch_;
  basic::testing::FakeHost host_;
  ProcesoDePrueba proceso_;
  testsupport::TestDb db_{Opciones()};
  testsupport::ScriptedPrompts avisos_;
  std::vector<QWidget*> formularios_;
};

TEST_F(Inicio, TheAdditionalParameterChoosesTheMainForm) {
  struct Caso {
    const char* adicional;
    const char* formulario;
  };
  const std::vector<Caso> casos = {
      {"", "FrmUTBovrix"},
      {"@ParametroAdicional=;", "FrmUTBovrix"},
      {"@ParametroAdicional= solicitud ;", "FrmUTBovrix2"},
      {"@ParametroAdicional=SOLICITUD;", "FrmUTBovrix2"},
      {"@ParametroAdicional=OTRO;", "FrmUTBovrix"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.adicional);
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    QWidget* w =
        Arrancar(std::string("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=admin;") +
                 caso.adicional);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName().toStdString(), caso.formulario);
    EXPECT_TRUE(w->isVisible());
  }
  EXPECT_TRUE(avisos_.Records().empty());
  EXPECT_TRUE(proceso_.codes.empty());
}

TEST_F(Inicio, AValidCommandLineConnectsLoadsAndRecordsTheAccess) {
  ASSERT_NE(Arrancar("@Server=SQLITE; @DbName=demo; @Usuario=admin; @Password=ADMIN; @Caja = 4;"),
            nullptr);
  const data::DB_Dll& db = data::gDB_Dll();
  EXPECT_TRUE(db.gOpenFlag);
  EXPECT_EQ(db.gDBName, "demo");
  EXPECT_EQ(db.gUsuario, "demo");
  EXPECT_TRUE(db.gEsAdmin);
  EXPECT_TRUE(data::gDB_Estadisticas().gOpenFlag);
  EXPECT_EQ(data::gDB_Dll().gCnn().CommandTimeout(), 90);
  EXPECT_EQ(data::gDB_Dll().gCnn().LockTimeout(), 5);
  EXPECT_EQ(data::gUsuarioActual, "admin");
  EXPECT_EQ(app::gCaja, "4");
  EXPECT_EQ(app::gSeccionIni, "PLANTA-01|OPERADOR");
  EXPECT_EQ(app::gFlatToolbars, 1);
  // The query driver connects as the main connection did and has its masks.
  EXPECT_EQ(query::gConsulta().gConnString, db.gConnString);
  EXPECT_TRUE(query::gConsulta().gUsarMascarasConsultas);
  const fs::path mascaras = fs::path(db_.Folder()) / "consultas.kdw";
  EXPECT_EQ(query::gConsulta().gRutaMascaraConsultas, mascaras.string());
  EXPECT_EQ(fs::file_size(mascaras), 11u * 1202u);
  EXPECT_THAT(FilasAcceso(), ::testing::ElementsAre("ADMIN|UTBOVRIX"));
  EXPECT_TRUE(FilasAuditoria().empty());
  // The notice is closed once the user is in.
  EXPECT_EQ(ui::gDisplay().Ventana(), nullptr);
}

TEST_F(Inicio, NoCommandLineAsksForTheConnectionInTheAccessForm) {
  avisos_.ExpectAccessForm([](const ui::AccessFormRequest& pedido) {
    EXPECT_EQ(pedido.TxtServidor, "");
    // The progress notice is open while the program connects.
    const ui::Lbf_CtrlDisplay* cartel = ui::gDisplay().Ventana();
    EXPECT_TRUE(cartel != nullptr && !cartel->isHidden());
    if (cartel != nullptr) {
      EXPECT_EQ(cartel->windowTitle().toStdString(), "Conectando Base de Datos");
      EXPECT_EQ(cartel->LblCtrol[0]->text().toStdString(), "Iniciando Aplicacion");
      EXPECT_EQ(cartel->LblCtrol[1]->text().toStdString(), "utbovrix");
      EXPECT_EQ(cartel->LblCtrol[2]->text().toStdString(), "Espere por favor");
      EXPECT_TRUE(cartel->CmdDisplayCancelar->isHidden());
    }
    // The form hands over the typed user and password, as the real one does.
    data::gUsuarioActual = "operador";
    data::gClaveUsuario = "operador";
    return Respuesta("demo", "SQLITE", "operador", "operador");
  });
  QWidget* w = Arrancar("");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->objectName().toStdString(), "FrmUTBovrix");
  EXPECT_EQ(data::gUsuarioActual, "operador");
  EXPECT_FALSE(data::gDB_Dll().gEsAdmin);
  EXPECT_EQ(app::gCaja, "1");
}

TEST_F(Inicio, PasswordEqualToTheDatabaseValidatesTheStoredPassword) {
  QWidget* w = Arrancar(
      "@Server=SQLITE;@DbName=demo;@Usuario=demo;@Password=DEMO;"
      "@UsuarioLogeado=operador;");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(avisos_.Records().empty());
  EXPECT_EQ(data::gUsuarioActual, "operador");
  EXPECT_EQ(data::gClaveUsuario, "operador");
}

TEST_F(Inicio, ThreeWrongAttemptsEndTheProgramAfterThreeAuditRows) {
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk, ui::kCritical, "Atencion!");
  for (int i = 0; i < 3; ++i) {
    avisos_.ExpectAccessForm([](const ui::AccessFormRequest& pedido) {
      EXPECT_EQ(pedido.TxtDbName, "demo");
      EXPECT_EQ(pedido.TxtServidor, "SQLITE");
      return Respuesta(pedido.TxtDbName, pedido.TxtServidor, "admin", "mala");
    });
    avisos_.ExpectMsgBox(kClaveIncorrecta, ui::kAnswerOk, ui::kInformation, "Atencion");
  }
  avisos_.ExpectMsgBox(kDemasiados, ui::kAnswerOk, ui::kCritical, "Atencion!");

  EXPECT_EQ(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=otra;"), nullptr);
  EXPECT_THAT(proceso_.codes, ::testing::ElementsAre(1));
  const std::string fila = "admin|ER|Intento de inicio de sesion fallido|utbovrix |0";
  EXPECT_THAT(FilasAuditoria(), ::testing::ElementsAre(fila, fila, fila));
  EXPECT_TRUE(FilasAcceso().empty());
  EXPECT_EQ(ui::gDisplay().Ventana(), nullptr);
}

TEST_F(Inicio, CancellingTheAccessFormEndsTheProgramWithoutAnAuditRow) {
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk);
  avisos_.ExpectAccessForm([](const ui::AccessFormRequest& pedido) {
    EXPECT_EQ(pedido.TxtUserId, "admin");
    EXPECT_EQ(pedido.TxtUserPassword, "otra");
    return ui::CancelledAccessForm(pedido);
  });
  EXPECT_EQ(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=otra;"), nullptr);
  EXPECT_EQ(proceso_.codes.size(), 1u);
  EXPECT_TRUE(FilasAuditoria().empty());
  EXPECT_TRUE(FilasAcceso().empty());
}

TEST_F(Inicio, AnotherUserLoggingInGetsTheirOwnAdministratorFlag) {
  {
    adodb::Connection cn;
    cn.Open(db_.ConnectionString(), "", "", -1);
    cn.Execute("UPDATE TA_USUARIOS SET UNegocio = '   2' WHERE Nombre = 'admin'");
    cn.Execute("UPDATE TA_USUARIOS SET UNegocio = '   3' WHERE Nombre = 'operador'");
  }
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk);
  avisos_.ExpectAccessForm(Respuesta("demo", "SQLITE", "admin", "admin"));
  ASSERT_NE(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=operador;@Password=mala;"), nullptr);
  EXPECT_EQ(data::gUsuarioActual, "admin");
  // The command line's user is no administrator; the one who logged in is.
  EXPECT_TRUE(data::gDB_Dll().gEsAdmin);
  // So are the user's settings: the business unit is the one of admin's row.
  EXPECT_EQ(app::gUNegocio, "   2");
  EXPECT_THAT(FilasAcceso(), ::testing::ElementsAre("ADMIN|UTBOVRIX"));
}

// The real access form on a workstation without registered connections: the
// first "Conectar" registers the connection (which empties the user and
// password boxes) and the user typed is the one validated.
TEST_F(Inicio, TheFirstLogInThroughTheAccessFormValidatesWhatWasTyped) {
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk);
  avisos_.ExpectAccessForm([](const ui::AccessFormRequest& pedido) {
    app::frmAcceso form;
    app::LlenarFormularioAcceso(form, pedido);
    QTimer::singleShot(0, &form, [&form] {
      form.TxtUserId->setText("admin");
      form.TxtUserPassword->setText("admin");
      form.bcAceptar_Click();
    });
    form.exec();
    // The registration emptied the boxes.
    EXPECT_EQ(form.TxtUserId->text(), "");
    return app::ResultadoFormularioAcceso(form);
  });
  ASSERT_NE(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=operador;@Password=mala;"), nullptr);
  EXPECT_EQ(data::gUsuarioActual, "admin");
  EXPECT_TRUE(FilasAuditoria().empty());
  EXPECT_THAT(FilasAcceso(), ::testing::ElementsAre("ADMIN|UTBOVRIX"));
  EXPECT_TRUE(proceso_.codes.empty());
}

TEST_F(Inicio, QuotesInUserNamesAreHarmless) {
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk);
  avisos_.ExpectAccessForm(Respuesta("demo", "SQLITE", "D'Angelo", "x' OR '1'='1"));
  avisos_.ExpectMsgBox(kClaveIncorrecta, ui::kAnswerOk);
  avisos_.ExpectAccessForm(Respuesta("demo", "SQLITE", "admin", "admin"));
  // The suite vouches for O'Hara (password = database), who has no row.
  ASSERT_NE(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=demo;@Password=demo;"
                     "@UsuarioLogeado=O'Hara;"),
            nullptr);
  EXPECT_THAT(FilasAuditoria(), ::testing::ElementsAre(
                                    "D'Angelo|ER|Intento de inicio de sesion fallido|utbovrix |0"));
  EXPECT_EQ(data::gUsuarioActual, "admin");
}

// Attempts count in all: a change of database in the form that validates
// there no better uses up the attempts left, it does not start three more.
TEST_F(Inicio, AttemptsCountInAllWhenTheDatabaseChanges) {
  fs::copy_file(db_.Path(), fs::path(db_.Folder()) / "otra.db");
  {
    adodb::Connection otra;
    otra.Open("PROVIDER=SQLOLEDB;Server=SQLITE;Database =otra;UId=otra;Pwd=otra;", "", "", -1);
    otra.Execute("DELETE FROM TA_USUARIOS WHERE NOMBRE = 'admin'");
  }
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk);
  avisos_.ExpectAccessForm(Respuesta("otra", "SQLITE", "admin", "admin"));
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk);
  for (int i = 0; i < 2; ++i) {
    avisos_.ExpectAccessForm([](const ui::AccessFormRequest& pedido) {
      EXPECT_EQ(pedido.TxtDbName, "otra");
      return Respuesta("otra", "SQLITE", "admin", "admin");
    });
    avisos_.ExpectMsgBox(kClaveIncorrecta, ui::kAnswerOk);
  }
  avisos_.ExpectMsgBox(kDemasiados, ui::kAnswerOk);
  EXPECT_EQ(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=operador;@Password=mala;"), nullptr);
  EXPECT_EQ(data::gDB_Dll().gDBName, "otra");
  EXPECT_EQ(FilasAuditoria().size(), 2u);
}

// A server changed in the form with the same database name is a change too:
// start-up connects to the new server (here none answers, and No ends).
TEST_F(Inicio, AnotherServerWithTheSameDatabaseNameIsConnectedTo) {
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk);
  avisos_.ExpectAccessForm(Respuesta("demo", "OTRO", "admin", "admin"));
  avisos_.ExpectMsgBox(HasSubstr("Desea Intentarlo Nuevamente"), ui::kAnswerNo);
  EXPECT_EQ(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=operador;@Password=mala;"), nullptr);
  EXPECT_EQ(data::gDB_Dll().gServidor, "OTRO");
  EXPECT_THAT(proceso_.codes, ::testing::ElementsAre(1));
  EXPECT_FALSE(data::gDB_Dll().gOpenFlag);
}

TEST_F(Inicio, AnExistingMaskFileInAnyLetterCaseIsLeftAlone) {
  const fs::path existente = fs::path(db_.Folder()) / "CONSULTAS.KDW";
  std::ofstream(existente, std::ios::binary) << "propio";
  ASSERT_NE(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=admin;"), nullptr);
  EXPECT_EQ(Leer(existente), "propio");
  EXPECT_FALSE(fs::exists(fs::path(db_.Folder()) / "consultas.kdw"));
  EXPECT_EQ(query::gConsulta().gRutaMascaraConsultas, existente.string());
}

TEST_F(Inicio, MasksThatCannotBeWrittenAreReportedAndStartUpGoesOn) {
  avisos_.ExpectMsgBox(StartsWith("Ha ocurrido el Siguiente Error (76)"), ui::kAnswerOk,
                       ui::kOkOnly + ui::kExclamation);
  const fs::path carpeta = scratch_.path() / "no-existe";
  PrepararMascarasConsultas(carpeta.string());
  EXPECT_EQ(query::gConsulta().gRutaMascaraConsultas, (carpeta / "consultas.kdw").string());
  EXPECT_THAT(Leer(scratch_.path() / "KDERR.LOG"), HasSubstr("IniciarAplicacion"));
}

TEST_F(Inicio, AFailureThatEndsTheProgramIsShownAndLoggedFirst) {
  avisos_.ExpectMsgBox(kPrimerAviso, ui::kAnswerOk);
  avisos_.ExpectAccessForm([](const ui::AccessFormRequest&) -> ui::AccessFormResult {
    throw basic::RuntimeError(basic::err::kUnspecified, "Enlace de comunicacion caido");
  });
  avisos_.ExpectMsgBox(HasSubstr("Enlace de comunicacion caido"), ui::kAnswerOk,
                       ui::kOkOnly + ui::kCritical);
  EXPECT_EQ(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=otra;"), nullptr);
  EXPECT_THAT(proceso_.codes, ::testing::ElementsAre(1));
  EXPECT_THAT(Leer(scratch_.path() / "KDERR.LOG"), HasSubstr("Enlace de comunicacion caido"));
  EXPECT_EQ(ui::gDisplay().Ventana(), nullptr);
}

// A users table that cannot be read is no wrong password: the failure is
// shown and logged once and the program ends, with no refused log-in rows.
TEST_F(Inicio, AnUnreadableUsersTableEndsTheProgramWithoutRefusedLogIns) {
  {
    adodb::Connection cn;
    cn.Open(db_.ConnectionString(), "", "", -1);
    cn.Execute("ALTER TABLE TA_USUARIOS RENAME TO TA_USUARIOS_OTRA");
  }
  // The company settings read the user's row first and say so themselves.
  avisos_.ExpectMsgBox(HasSubstr("ta_usuarios"), ui::kAnswerIgnore);
  avisos_.ExpectMsgBox(HasSubstr("TA_USUARIOS"), ui::kAnswerOk, ui::kOkOnly + ui::kCritical);
  EXPECT_EQ(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=admin;"), nullptr);
  EXPECT_THAT(proceso_.codes, ::testing::ElementsAre(1));
  EXPECT_TRUE(FilasAuditoria().empty());
  const std::string log = Leer(scratch_.path() / "KDERR.LOG");
  const std::string rutina = "IniciarAplicacion";
  const auto primera = log.find(rutina);
  ASSERT_NE(primera, std::string::npos) << log;
  EXPECT_EQ(log.find(rutina, primera + 1), std::string::npos) << log;
}

// An empty file where the database should be is no database of the system:
// one message says so, and the program ends as on any failed open.
TEST_F(Inicio, AnEmptyDatabaseFileGivesOneMessageAndEnds) {
  std::ofstream(fs::path(db_.Folder()) / "vacia.db", std::ios::binary);
  avisos_.ExpectMsgBox(HasSubstr("no es una base de datos del sistema"), ui::kAnswerNo,
                       ui::kYesNo + ui::kCritical, " Error de Conexion a Base de Datos");
  EXPECT_EQ(Arrancar("@Server=SQLITE;@DbName=vacia;@Usuario=admin;@Password=admin;"), nullptr);
  EXPECT_THAT(proceso_.codes, ::testing::ElementsAre(1));
  EXPECT_EQ(fs::file_size(fs::path(db_.Folder()) / "vacia.db"), 0u);
}

TEST_F(Inicio, AConnectionRefusedAtTheQuestionIsLoggedBeforeTheEnd) {
  // A database that does not exist: the data layer asks whether to try again,
  // the operator says No, and the program ends with the failure in the log.
  avisos_.ExpectMsgBox(HasSubstr("Desea Intentarlo Nuevamente"), ui::kAnswerNo);
  EXPECT_EQ(Arrancar("@Server=SQLITE;@DbName=noexiste;@Usuario=admin;@Password=admin;"), nullptr);
  EXPECT_THAT(proceso_.codes, ::testing::ElementsAre(1));
  const std::string log = Leer(scratch_.path() / "KDERR.LOG");
  EXPECT_THAT(log, HasSubstr("Rutina: - IniciarAplicacion Mensaje Ha ocurrido el Siguiente Error"));
  EXPECT_THAT(log, HasSubstr("Respondi\xC3\xB3 : No"));
  EXPECT_EQ(ui::gDisplay().Ventana(), nullptr);
}

// The workstation's section is the computer and user names, cut to 50
// characters; its toolbar style is read from the INI file whatever the letter
// case of the file's name.
// The morning at the plant: another program holds a read transaction on the
// database while the program starts. The access row's commit is refused after
// the lock wait: it is rolled back, shown, and written to KDERR.LOG, and
// start-up goes on with a clean connection. Once the reader has gone, the
// slaughter-result save commits for real: after the program has ended, the
// stamps are in the database and the file is in the folder.
TEST_F(Inicio, AReaderAtStartUpLeavesNothingOpenForTheSaveThatFollows) {
  {
    adodb::Connection estadisticas;
    estadisticas.Open(db_.StatisticsConnectionString());
    estadisticas.Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR,valoraux,PoliticaNegocio) VALUES "
        "('TimeOutBloqueo','BaseDeDatos','1','',0)");
  }
  SetFormularioPrincipalFactory([] { return new bovrix::FrmUTBovrix; }, nullptr);
  testsupport::LectorAbierto lector(db_.Path());
  lector.Leer();
  avisos_.ExpectMsgBox(HasSubstr(" : "), ui::kAnswerOk, ui::kOkOnly + ui::kCritical,
                       std::string("Aviso al Operador!"));
  std::unique_ptr<QWidget> ventana(
      Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=admin;"));
  lector.Soltar();
  ASSERT_NE(ventana, nullptr);
  avisos_.VerifyAndClear();
  EXPECT_THAT(Leer(scratch_.path() / "KDERR.LOG"), HasSubstr("Control_Acceso"));
  EXPECT_TRUE(FilasAcceso().empty());
  EXPECT_FALSE(data::gDB_Dll().gCnn().InTransaction());

  auto* form = dynamic_cast<bovrix::FrmUTBovrix*>(ventana.get());
  ASSERT_NE(form, nullptr);
  const fs::path carpeta = scratch_.path() / "salida";
  fs::create_directories(carpeta);
  auto campo = [&](const char* nombre) { return form->txtfields[form->IndiceCampo(nombre)]; };
  campo("FECHA_DESDE")->setText("01/03/2026");
  campo("FECHA_HASTA")->setText("16/03/2026");
  campo("NUMERO_CAMARA")->setText("45");
  campo("Carpeta")->setText(QString::fromStdString(carpeta.string() + "/"));
  form->cmdCargarTropas_Click();
  ui::ModeloFilas& lista = form->lstTropas->Modelo();
  ASSERT_GE(lista.Filas(), 3);
  std::string marcadas;
  for (int fila = 0; fila < 3; ++fila) {
    lista.FijarMarca(fila, Qt::Checked);
    marcadas += (fila > 0 ? "," : "") + lista.Clave(fila).mid(1).toStdString();
  }
  form->ActualizarDatos();
  avisos_.VerifyAndClear();

  // The program ends: its connections go.
  ventana.reset();
  testsupport::OlvidarInicio();
  adodb::Connection despues;
  despues.Open(db_.ConnectionString());
  auto estampadas = despues.Execute("SELECT COUNT(*) FROM V_MV_TROPA WHERE Id IN (" + marcadas +
                                    ") AND idEnvio IS NOT NULL");
  EXPECT_GT(estampadas->Fields()[0].Value().ToLong(), 0);
  std::vector<std::string> archivos;
  for (const auto& e : fs::directory_iterator(carpeta)) archivos.push_back(e.path().filename());
  ASSERT_EQ(archivos.size(), 1u);
  EXPECT_THAT(archivos[0], StartsWith("BOVRIX_"));
}

// The same morning with the lock time-out of the settings at 5 seconds: the
// access row waits once for the reader, and the message comes after that one
// wait, not after a second one for the row that records the error.
TEST_F(Inicio, AReaderAtStartUpIsToldAfterOneWaitOfTheSetting) {
  {
    adodb::Connection estadisticas;
    estadisticas.Open(db_.StatisticsConnectionString());
    estadisticas.Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR,valoraux,PoliticaNegocio) VALUES "
        "('TimeOutBloqueo','BaseDeDatos','5','',0)");
  }
  testsupport::LectorAbierto lector(db_.Path());
  lector.Leer();
  basic::testing::NappingClock reloj;
  testsupport::AvisosConReloj avisos;
  avisos.ExpectMsgBox(HasSubstr("otro programa"), ui::kAnswerOk, ui::kOkOnly + ui::kCritical,
                      std::string("Aviso al Operador!"));
  QWidget* ventana = Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=admin;");
  lector.Soltar();
  ASSERT_NE(ventana, nullptr);
  avisos.VerifyAndClear();
  EXPECT_EQ(avisos.momentos, std::vector<int64_t>{5000});
  EXPECT_TRUE(FilasAcceso().empty());
  EXPECT_FALSE(data::gDB_Dll().gCnn().InTransaction());
}

TEST_F(Inicio, TheWorkstationSectionAndItsToolbarStyle) {
  struct HostLargo : basic::testing::FakeHost {
    std::string ComputerName() override { return "planta-de-faena-numero-uno-del-frigorifico"; }
  } host;
  host.program_folder = host_.program_folder;
  host.env = host_.env;
  basic::SetHost(&host);
  const std::string seccion = "PLANTA-DE-FAENA-NUMERO-UNO-DEL-FRIGORIFICO|OPERADOR";
  ASSERT_GT(seccion.size(), 50u);
  std::ofstream(fs::path(db_.Folder()) / "DORVIAL.ini", std::ios::binary)
      << "[" << seccion.substr(0, 50) << "]\r\nFlatToolbars=0\r\n";

  ASSERT_NE(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=admin;"), nullptr);
  EXPECT_EQ(app::gSeccionIni, seccion.substr(0, 50));
  EXPECT_EQ(app::gFlatToolbars, 0);
  EXPECT_EQ(ArchivoAyuda(), host.program_folder + "/htmlhelp/vexo.chm");
  basic::SetHost(&host_);
}

// Called again with the connection open (as the tax-agency form does), the
// routine keeps the connection and the values it was made with and only
// validates the user and records the access.
TEST_F(Inicio, AnOpenConnectionIsKeptWithItsValues) {
  ASSERT_NE(Arrancar("@Server=SQLITE;@DbName=demo;@Usuario=admin;@Password=admin;@Caja=7;"),
            nullptr);
  const std::string cadena_antes = data::gDB_Dll().gConnString;
  std::string cadena;
  IniciarAplicacion(false, "@Server=OTRO;@DbName=otra;@Usuario=operador;@Password=x;@Caja=3;",
                    cadena, adodb::adUseClient);
  EXPECT_TRUE(proceso_.codes.empty());
  EXPECT_EQ(data::gDB_Dll().gConnString, cadena_antes);
  EXPECT_EQ(data::gDB_Dll().gDBName, "demo");
  EXPECT_EQ(data::gUsuarioActual, "admin");
  EXPECT_EQ(app::gCaja, "7");
  EXPECT_THAT(FilasAcceso(), ::testing::ElementsAre("ADMIN|UTBOVRIX", "ADMIN|UTBOVRIX"));
}

// A server marked with "#" is an Oracle server: the mark is dropped and the
// connection string is built from the database, user and password.
TEST_F(Inicio, AnOracleServerGetsItsConnectionString) {
  avisos_.ExpectMsgBox(HasSubstr("Desea Intentarlo Nuevamente"), ui::kAnswerNo);
  std::string cadena;
  try {
    IniciarAplicacion(false, "@Server=#ORA1;@DbName=XE;@Usuario=ana;@Password=cl=ve;", cadena,
                      adodb::adUseClient);
  } catch (const basic::ProgramEnded&) {
  }
  EXPECT_EQ(cadena, "Provider=OraOLEDB.Oracle.1;Data Source=XE;User Id=ana;Password=cl=ve;");
  EXPECT_EQ(data::gDB_Dll().gServidor, "ORA1");
  EXPECT_THAT(proceso_.codes, ::testing::ElementsAre(1));
}

TEST_F(Inicio, TheIniBranchBuildsTheParameterStringFromTheWorkstationSection) {
  const fs::path ini = fs::path(db_.Folder()) / "dorvial.ini";
  std::ofstream(ini, std::ios::binary)
      << "[PLANTA-01|OPERADORBaseDeDatos]\r\nServidor=SRV|01\r\nDbName=CARNES\r\n";
  EXPECT_EQ(app::RutaArchivoIni(), ini.string());
  EXPECT_EQ(ParametrosDesdeIni(ini.string()),
            "@server=SRV01; @dbname= CARNES; @usuario= Kalder; @Password= pindaro; "
            "@ParametroAdicional=; @Caja=1;vexo@");
}

}  // namespace
}  // namespace startup

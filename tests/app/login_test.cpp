// Log-in validation against the user table, the access record of the task
// check, and the host part of a server text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/login.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

class ProgramHost : public basic::testing::FakeHost {
 public:
  std::string ExecutableName() override { return exe; }
  std::string exe = "utbovrix";
};

class LoginTest : public ::testing::Test {
 protected:
  LoginTest() : clock_(*basic::Date::FromParts(2026, 3, 16, 9, 5, 7)) {
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = scratch_.path().string();
    basic::SetHost(&host_);
    basic::SetClock(&clock_);
    data::DB_Dll& db = data::gDB_Dll();
    db.OpenServerADODB(false, adodb::adUseClient, db_.ConnectionString(), false, false);
    db.gDBName = "CARNES";
    db.gUsuario = "CARNES";
    const vexo2::Funciones& f = vexo2::gFunciones();
    Run("INSERT INTO TA_USUARIOS (NOMBRE,SISTEMA,Password) VALUES "
        "('ana','dorvial','" +
        f.CodificarClave("Clave1") +
        "'),"
        "('luis','VEXO','" +
        f.CodificarClave("luis") +
        "'),"
        "('otro','GESTION','" +
        f.CodificarClave("otro") +
        "'),"
        "('O''Hara','VEXO','" +
        f.CodificarClave("irlanda") +
        "'),"
        "('sinclave','VEXO',NULL)");
    Run("INSERT INTO TA_MENU (Clave,Proceso,Nombre) VALUES "
        "('BOVRIX','C:\\Vexo\\UTBOVRIX.EXE','Interfaz Bovrix'),('FACT','FACTURACION','Facturas')");
    Run("INSERT INTO TA_TAREAS (USUARIO,TAREA) VALUES ('ana','BOVRIX'),('luis','FACT'),"
        "('O''Hara','BOVRIX')");
  }
  ~LoginTest() override {
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    data::gDB_Dll().gDBName.clear();
    data::gDB_Dll().gUsuario.clear();
    data::gUsuarioActual.clear();
    basic::SetHost(nullptr);
    basic::SetClock(nullptr);
  }
  static void Run(const std::string& sql) { data::gDB_Dll().gCnn().Execute(sql); }
  // The access rows, one "Maquina|Usuario|Formulario|Tarea|Ingreso|NombreUsuario" each;
  // Ingreso as the moment it stands for.
  static std::vector<std::string> AccessRows() {
    auto rs = data::gDB_Dll().gCnn().Execute(
        "SELECT Maquina, Usuario, Formulario, Tarea, Ingreso, NombreUsuario FROM Control_Acceso "
        "ORDER BY id");
    std::vector<std::string> rows;
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string r;
      for (long i = 0; i < rs->Fields().Count(); ++i) {
        const basic::Variant& v = rs->Fields()[i].Value();
        std::string text = v.IsNull() ? std::string("<null>") : v.ToString();
        if (i == 4 && v.IsString()) {
          if (auto d = basic::ParseDate(text)) text = basic::FormatDate(*d);
        }
        r += (i ? "|" : "") + text;
      }
      rows.push_back(r);
    }
    return rows;
  }

  basic::testing::ScratchFolder scratch_;
  ProgramHost host_;
  testsupport::PinnedClock clock_;
  testsupport::ScriptedPrompts prompts_;
  testsupport::TestDb db_;
};

TEST_F(LoginTest, UserAndPasswordRules) {
  struct Case {
    std::string usuario;
    std::string clave;
    bool valid;
    std::string actual;  // gUsuarioActual afterwards (it starts as "antes")
  };
  const Case cases[] = {
      {"ana", "Clave1", true, "ana"},
      {"ANA", "cLAVE1", true, "ANA"},          // other capitals, name and password
      {"  ana  ", "Clave1", true, "  ana  "},  // the name as typed
      {"ana", "mala", false, "ana"},           // found, then refused
      {"luis", "luis", true, "luis"},          // the suite's other system code
      {"otro", "otro", false, "antes"},        // only under another system
      {"nadie", "", false, "antes"},
      {"sinclave", "", true, "sinclave"},
      {"O'Hara", "irlanda", true, "O'Hara"},
      {"x' OR '1'='1", "", false, "antes"},      // a quote can never change the statement
      {"carnes", "cualquiera", true, "carnes"},  // the database login itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.usuario);
    data::gUsuarioActual = "antes";
    EXPECT_EQ(ValidarUsuario(c.usuario, c.clave), c.valid);
    EXPECT_EQ(data::gUsuarioActual, c.actual);
  }
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(LoginTest, AnEmptyNameIsNeverTheDatabaseLogin) {
  data::gDB_Dll().gDBName.clear();
  data::gUsuarioActual = "antes";
  EXPECT_FALSE(ValidarUsuario("", ""));
  EXPECT_EQ(data::gUsuarioActual, "antes");
}

TEST_F(LoginTest, TheAccessRowRecordsMachineUserProgramTaskAndTime) {
  struct Case {
    std::string actual;
    std::string db_user;  // gUsuario
    std::string row;
  };
  const Case cases[] = {
      {"ana", "CARNES", "PLANTA-01|ANA|UTBOVRIX|INTERFAZ BOVRIX|16/03/2026 09:05:00|ana"},
      // No task for this program; the database login gives the program's name.
      {"luis", "CARNES", "PLANTA-01|LUIS|UTBOVRIX|UTBOVRIX|16/03/2026 09:05:00|luis"},
      // ... any other login leaves the task empty.
      {"luis", "informes", "PLANTA-01|LUIS|UTBOVRIX||16/03/2026 09:05:00|luis"},
      // Nobody named: the database login stands for the user.
      {"", "CARNES", "PLANTA-01|CARNES|UTBOVRIX|UTBOVRIX|16/03/2026 09:05:00|CARNES"},
      // A quote in the name: the task is found, the row keeps the name without it.
      {"O'Hara", "CARNES", "PLANTA-01|OHARA|UTBOVRIX|INTERFAZ BOVRIX|16/03/2026 09:05:00|OHara"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.actual + " / " + c.db_user);
    Run("DELETE FROM Control_Acceso");
    data::gUsuarioActual = c.actual;
    data::gDB_Dll().gUsuario = c.db_user;
    ControlarAccesoTarea("");
    EXPECT_THAT(AccessRows(), ::testing::ElementsAre(c.row));
  }
  EXPECT_TRUE(prompts_.Records().empty());  // nobody is refused
}

TEST_F(LoginTest, TheMainMenuProgramRecordsNothing) {
  host_.exe = "Dorvial";
  data::gUsuarioActual = "luis";
  ControlarAccesoTarea("");
  EXPECT_TRUE(AccessRows().empty());
}

TEST_F(LoginTest, TheTaskCheckNeverStopsStartUp) {
  Run("DROP TABLE TA_TAREAS");
  data::gUsuarioActual = "ana";
  // The failed look-up is the data layer's to report; the access row is
  // still written.
  prompts_.ExpectMsgBox(::testing::_, 5);
  ControlarAccesoTarea("");
  // The task is not known: it stays empty, not the program's name.
  EXPECT_THAT(AccessRows(),
              ::testing::ElementsAre("PLANTA-01|ANA|UTBOVRIX||16/03/2026 09:05:00|ana"));
}

TEST_F(LoginTest, ATypedPasswordIsNeverWrittenToALogARowOrAMessage) {
  // Both logs go to the scratch folder: the error handler's (TMP) and the
  // data layer's.
  data::gDB_Dll().gLogErr = (scratch_.path() / "KDERR.LOG").string();
  const std::string clave = "Secreta-99";
  data::gClaveUsuario = clave;
  EXPECT_FALSE(ValidarUsuario("ana", clave));  // wrong: refused without a word
  Run("DROP TABLE TA_USUARIOS");
  Run("DROP TABLE TA_TAREAS");
  // The unreadable users table goes to the caller; the task look-up's
  // failure is the data layer's to show and log.
  try {
    ValidarUsuario("ana", clave);
    ADD_FAILURE() << "no error";
  } catch (const basic::RuntimeError& e) {
    EXPECT_THAT(e.Description(), ::testing::Not(::testing::HasSubstr(clave)));
  }
  prompts_.ExpectMsgBox(::testing::_, ui::kAnswerAbort);
  ControlarAccesoTarea("");
  data::gClaveUsuario.clear();
  data::gDB_Dll().gLogErr.clear();

  for (const auto& r : prompts_.Records()) {
    EXPECT_THAT(r.text, ::testing::Not(::testing::HasSubstr(clave)));
    EXPECT_THAT(r.title, ::testing::Not(::testing::HasSubstr(clave)));
  }
  bool logged = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch_.path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    logged = logged || entry.path().filename() == "KDERR.LOG";
    EXPECT_THAT(text.str(), ::testing::Not(::testing::HasSubstr(clave))) << entry.path();
  }
  EXPECT_TRUE(logged);  // the failed look-up was logged, without the password
  for (const char* tabla : {"Control_Acceso", "AUX_ERR", "V_MV_CPTEACCIONES"}) {
    auto rs = data::gDB_Dll().gCnn().Execute(std::string("SELECT * FROM ") + tabla);
    for (; !rs->Eof(); rs->MoveNext()) {
      for (long i = 0; i < rs->Fields().Count(); ++i) {
        const basic::Variant& v = rs->Fields()[i].Value();
        if (!v.IsNull()) {
          EXPECT_THAT(v.ToString(), ::testing::Not(::testing::HasSubstr(clave)));
        }
      }
    }
  }
}

TEST(ObtenerNombreServidorTest, HostPartOfAServerText) {
  const std::pair<std::string, std::string> cases[] = {
      {"SRV", "SRV"},       {"srv:1433", "srv"}, {"tcp/Planta:1433", "Planta"},
      {"a/b/c:1:2", "b/c"}, {" srv ", " srv "},  {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ObtenerNombreServidor(in), out) << in;
}

}  // namespace
}  // namespace app

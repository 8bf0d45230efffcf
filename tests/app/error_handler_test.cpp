// The program-wide error handler: the box it shows, the line it appends to
// KDERR.LOG, where that log lives, and how its answers drive a procedure.
#include "app/error_handler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/fake_engine.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedPrompts;

// The constructor puts a pinned clock and a fake environment behind the global seams, so a test
// can foretell both the timestamp and the folder of KDERR.LOG. ReportarError then asks the
// scripted prompts, which supply the answer, and the test reads back the bytes the handler
// appended. The log lives in a scratch folder of its own, so no lines carry over from one test to
// the next.
class ErrorHandlerTest : public ::testing::Test {
 protected:
  ErrorHandlerTest() : clock_(*basic::Date::FromParts(2026, 3, 16, 9, 5, 7)) {
    host_.env["HOME"] = (scratch_.path() / "home").string();
    host_.env["XDG_STATE_HOME"] = (scratch_.path() / "state").string();
    // TEMP only has to be non-empty here. The log goes to the folder that TMP names, and an empty
    // or missing TEMP would send it to the work folder instead.
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = Temp().string();
    fs::create_directories(Temp());
    basic::SetClock(&clock_);
    basic::SetHost(&host_);
  }
  ~ErrorHandlerTest() override {
    // The seams hold raw pointers to members of this fixture. A destructor's body runs before the
    // members are destroyed, so clearing them here keeps the globals from pointing at a dead clock
    // or host.
    basic::SetClock(nullptr);
    basic::SetHost(nullptr);
  }

  fs::path Temp() const { return scratch_.path() / "tmp"; }
  fs::path WorkFolder() const { return scratch_.path() / "state" / "utbovrix"; }
  // Binary mode leaves CR LF as written, so the tests can compare exact bytes. A missing file
  // reads as an empty string, just like an empty one, which is why a test that cares about the
  // difference must ask fs::exists as well.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  basic::testing::ScratchFolder scratch_;
  basic::testing::FakeHost host_;
  testsupport::PinnedClock clock_;
  ScriptedPrompts prompts_;
};

TEST_F(ErrorHandlerTest, ShowsTheErrorAndAppendsOneLineWithTheAnswer) {
  // The blanks around the error's message are trimmed, both in the box and in the log line. The
  // scripted answer 4 has two effects: it is what ReportarError returns, and it picks the word
  // "Reintentar" that closes the line.
  prompts_.ExpectMsgBox("Ha ocurrido el Siguiente Error (3709) Conexion cerrada", 4, 18,
                        "ADODB.Connection - Cfg Aviso al operador!!! - 2 ");
  const int answer = ReportarError(
      basic::RuntimeError(3709, "  Conexion cerrada  ", "ADODB.Connection"), 18, "Cfg");
  EXPECT_EQ(answer, 4);
  // The log is written in the ANSI code page with CR LF, after what was there.
  EXPECT_EQ(Read(Temp() / "KDERR.LOG"),
            "03-16-2026 09:05:07 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (3709) "
            "Conexion cerrada Respondi\xC3\xB3 : Reintentar\r\n");

  // Moving the clock shows that each line takes its time at the moment of the call. With no
  // routine given, the line has two blanks after "Rutina:" and no dash. Comparing the whole file
  // proves that the first line was kept.
  clock_.Set(*basic::Date::FromParts(2026, 12, 1, 23, 59, 0));
  prompts_.ExpectMsgBox(::testing::_, 5);
  EXPECT_EQ(ReportarError(basic::RuntimeError(5, "otro")), 5);
  EXPECT_EQ(Read(Temp() / "KDERR.LOG"),
            "03-16-2026 09:05:07 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (3709) "
            "Conexion cerrada Respondi\xC3\xB3 : Reintentar\r\n"
            "12-01-2026 23:59:00 Rutina:  Mensaje Ha ocurrido el Siguiente Error (5) otro "
            "Respondi\xC3\xB3 : Ignorar\r\n");
}

TEST_F(ErrorHandlerTest, EveryAnswerHasItsWordAndTheTitleFollowsTheRoutine) {
  struct Case {
    int answer;
    int style;
    std::optional<std::string> rutina;
    long number;
    std::string title;
    std::string line_tail;
  };
  // The answers 3, 2, 6 and 7 are logged as Abortar, Cancelar, Sí and No. Answer 1 has no word, so
  // its line ends right after the colon and blank. A missing routine drops the " - name" part from
  // the title as well as from the line.
  const Case cases[] = {
      {3, 18, "Guardar", 13, "Src - Guardar Aviso al operador!!! - 2 ",
       "Rutina: - Guardar Mensaje Ha ocurrido el Siguiente Error (13) d Respondi\xC3\xB3 : "
       "Abortar"},
      {2, 5, "Conexion Base Remota", -2147467259,
       "Src - Conexion Base Remota Aviso al operador!!! - 2 ",
       "Rutina: - Conexion Base Remota Mensaje Ha ocurrido el Siguiente Error (-2147467259) d "
       "Respondi\xC3\xB3 : Cancelar"},
      {6, 4, std::nullopt, 1, "Src Aviso al operador!!! - 2 ",
       "Rutina:  Mensaje Ha ocurrido el Siguiente Error (1) d Respondi\xC3\xB3 : S\xC3\xAD"},
      {7, 4, "X", 1, "Src - X Aviso al operador!!! - 2 ",
       "Rutina: - X Mensaje Ha ocurrido el Siguiente Error (1) d Respondi\xC3\xB3 : No"},
      {1, 0, "X", 1, "Src - X Aviso al operador!!! - 2 ",
       "Rutina: - X Mensaje Ha ocurrido el Siguiente Error (1) d Respondi\xC3\xB3 : "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line_tail);
    // The handler appends, so the log is removed before each round; otherwise the exact comparison
    // below would meet the lines of the earlier cases.
    fs::remove(Temp() / "KDERR.LOG");
    prompts_.ExpectMsgBox(::testing::_, c.answer, c.style, c.title);
    EXPECT_EQ(ReportarError(basic::RuntimeError(c.number, "d", "Src"), c.style, c.rutina),
              c.answer);
    EXPECT_EQ(Read(Temp() / "KDERR.LOG"), "03-16-2026 09:05:07 " + c.line_tail + "\r\n");
  }
}

TEST_F(ErrorHandlerTest, ErrorNumberZeroShowsNothingButLeavesTheLogCreated) {
  // Number 0 counts as no error: the result is 0 and no box comes up. The log file is nevertheless
  // created with zero bytes, so its existence alone does not mean that an error was reported.
  EXPECT_EQ(ReportarError(basic::RuntimeError(0, "nada"), 18, "Cfg"), 0);
  EXPECT_TRUE(prompts_.Records().empty());
  ASSERT_TRUE(fs::exists(Temp() / "KDERR.LOG"));
  EXPECT_EQ(fs::file_size(Temp() / "KDERR.LOG"), 0u);
}

TEST_F(ErrorHandlerTest, LogFolderFollowsTempThenTmpElseTheWorkFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> temp;
    std::optional<std::string> tmp;
    bool in_tmp;
  };
  const std::string tmp = Temp().string();
  // TMP's folder is used only when TEMP and TMP are both non-empty, and TEMP's own value plays no
  // part: "C:/temp" and "x" give the same path. Blanks and a trailing separator around TMP are
  // dropped before the file name is joined on.
  const Case cases[] = {
      {"TEMP and TMP set", "C:/temp", tmp, true},
      {"TMP with blanks around and a trailing separator", "x", "  " + tmp + "/  ", true},
      {"TEMP set, TMP empty", "x", "", false},
      {"TEMP set, TMP missing", "x", std::nullopt, false},
      {"TEMP empty, TMP set", "", tmp, false},
      {"neither", std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables are erased first because the fixture and the previous round set them. A
    // nullopt case must run with the variable absent, which is a different input from an empty
    // one.
    host_.env.erase("TEMP");
    host_.env.erase("TMP");
    if (c.temp) host_.env["TEMP"] = *c.temp;
    if (c.tmp) host_.env["TMP"] = *c.tmp;
    const fs::path expected = (c.in_tmp ? Temp() : WorkFolder()) / "KDERR.LOG";
    EXPECT_EQ(RutaLogErrores(), expected.string());
    // Several cases share one expected path. Without this removal, the text searched for below
    // could come from an earlier round and hide a line that was never written.
    fs::remove(expected);
    prompts_.ExpectMsgBox(::testing::_, 3);
    ReportarError(basic::RuntimeError(9, "fuera de rango"), 18, "P");
    EXPECT_NE(Read(expected).find("Mensaje Ha ocurrido el Siguiente Error (9) fuera de rango"),
              std::string::npos);
  }
}

TEST_F(ErrorHandlerTest, AnUnwritableLogNeverChangesTheAnswer) {
  // A symbolic link in the log's place is not followed: its target stays as
  // it was.
  const fs::path target = scratch_.path() / "otro.txt";
  std::ofstream(target) << "intacto";
  fs::create_symlink(target, Temp() / "KDERR.LOG");
  prompts_.ExpectMsgBox(::testing::_, 5);
  EXPECT_EQ(ReportarError(basic::RuntimeError(3021, "sin registro"), 18, "P"), 5);
  EXPECT_EQ(Read(target), "intacto");

  // A temporary folder that does not exist.
  host_.env["TMP"] = (scratch_.path() / "no" / "existe").string();
  prompts_.ExpectMsgBox(::testing::_, 4);
  EXPECT_EQ(ReportarError(basic::RuntimeError(3021, "sin registro"), 18, "P"), 4);
}

// The frame's log and the data layer's are written alike: UTF-8, the same
// line for the same error and answer, appended, and never through a link.
TEST_F(ErrorHandlerTest, BothLogsAreUtf8AndAppendedTheSameWay) {
  // The data object takes its log path from gLogErr and not from the environment, so it gets a
  // file of its own. The line already in it tells appending apart from overwriting.
  const fs::path datos = scratch_.path() / "datos" / "KDERR.LOG";
  fs::create_directories(datos.parent_path());
  std::ofstream(datos, std::ios::binary) << "anterior\r\n";
  data::DB_Dll db;
  db.gLogErr = datos.string();
  // The literal is split after \xAD because a hex escape takes in every hex digit that follows.
  // Joined together, the "c" of "culo" would become part of the escape.
  const basic::RuntimeError error(-2147467259,
                                  "No se encontr\xC3\xB3 el art\xC3\xAD"
                                  "culo",
                                  "DB");

  prompts_.ExpectMsgBox(::testing::_, 6);
  ReportarError(error, 4, "Grabar");
  prompts_.ExpectMsgBox(::testing::_, 6);
  db.TratamientoErrores(error, 4, std::string("Grabar"));

  const std::string linea =
      "03-16-2026 09:05:07 Rutina: - Grabar Mensaje Ha ocurrido el Siguiente Error (-2147467259) "
      "No se encontr\xC3\xB3 el art\xC3\xAD"
      "culo Respondi\xC3\xB3 : S\xC3\xAD\r\n";
  EXPECT_EQ(Read(Temp() / "KDERR.LOG"), linea);
  EXPECT_EQ(Read(datos), "anterior\r\n" + linea);

  const fs::path target = scratch_.path() / "otro.txt";
  std::ofstream(target) << "intacto";
  fs::remove(datos);
  fs::create_symlink(target, datos);
  prompts_.ExpectMsgBox(::testing::_, 3);
  EXPECT_EQ(db.TratamientoErrores(error, 2, std::string("Grabar")), 3);
  EXPECT_EQ(Read(target), "intacto");
}

// While the main connection keeps a transaction that nothing could undo (its
// rollback refused, its session impossible to drop), both boxes, the
// program's and the data object's, say so after the error's own message: the
// work was not undone, and the server keeps it with its locks. The log lines
// stay as they are. Once the rollback is made, the boxes are as before.
TEST_F(ErrorHandlerTest, WhileATransactionIsHeldTheBoxesSaySo) {
  adodb::RegisterFakeEngine();
  // The server is looked up by the same name that the connection string gives as Server, so the
  // refusals set below reach this connection.
  adodb::FakeServer& servidor = adodb::GetFakeServer("RETENIDA");
  servidor.Reset();
  auto cnn = std::make_shared<adodb::Connection>();
  cnn->Open("PROVIDER=FAKE;Server=RETENIDA;Database=CARNES;");
  cnn->SetLockTimeout(0);
  // ReportarError receives only the error, the style and the routine, never a connection. The held
  // transaction therefore has to sit on the program-wide data object, where both boxes can find
  // it.
  data::DB_Dll& db = data::gDB_Dll();
  db.SetCnn(cnn);
  db.gLogErr = (scratch_.path() / "datos.log").string();
  servidor.RefuseDisconnects(true);
  // Just one rollback is refused. RollbackTrans throws and leaves the rollback owed, while the
  // later Close can still carry it out and end the transaction.
  servidor.FailRollbacks(1, adodb::Diagnostic{"HY000", 0, "rollback refused", "fake"});
  cnn->BeginTrans();
  EXPECT_THROW(cnn->RollbackTrans(), basic::RuntimeError);
  ASSERT_TRUE(cnn->RollbackOwed());

  const basic::RuntimeError error(3021, "sin registro", "DB");
  const std::string mensaje = "Ha ocurrido el Siguiente Error (3021) sin registro";
  const std::string retenida = mensaje + "\r\n\r\n" + adodb::kTextoTransaccionRetenida;
  prompts_.ExpectMsgBox(retenida, 5);
  EXPECT_EQ(ReportarError(error, 2, "P"), 5);
  prompts_.ExpectMsgBox(retenida, 5);
  EXPECT_EQ(db.TratamientoErrores(error, 2, std::string("P")), 5);
  const std::string linea =
      "03-16-2026 09:05:07 Rutina: - P Mensaje " + mensaje + " Respondi\xC3\xB3 : Ignorar\r\n";
  EXPECT_EQ(Read(Temp() / "KDERR.LOG"), linea);
  EXPECT_EQ(Read(db.gLogErr), linea);

  cnn->Close();  // the rollback is taken now
  EXPECT_FALSE(servidor.TransactionOpen());
  prompts_.ExpectMsgBox(mensaje, 5);
  EXPECT_EQ(ReportarError(error, 2, "P"), 5);
  prompts_.ExpectMsgBox(mensaje, 5);
  EXPECT_EQ(db.TratamientoErrores(error, 2, std::string("P")), 5);
  prompts_.VerifyAndClear();
  // The data object is global and outlives the test. Its connection and its log path, which lies
  // in this test's scratch folder, must not reach the next one.
  db.SetCnn(nullptr);
  db.gLogErr.clear();
  servidor.Reset();
}

TEST_F(ErrorHandlerTest, AnswersDriveTheStepsOfTheFailingProcedure) {
  // First failure: Retry repeats the step; second: Ignore goes on; third:
  // Abort leaves.
  prompts_.ExpectMsgBox(::testing::_, 4, 18, "Src - Proc Aviso al operador!!! - 2 ");
  prompts_.ExpectMsgBox(::testing::_, 5);
  prompts_.ExpectMsgBox(::testing::_, 3);
  int attempts = 0;
  int second = 0;
  bool after_abort = false;
  // Step 0 throws, answer 4 runs it again and it throws once more, so attempts ends at 2. Answer 5
  // moves on to step 1, which runs once. Step 2 throws and answer 3 leaves there, so left_at is
  // the zero-based index 2 and the last step does not run.
  const basic::StepsResult r =
      basic::RunSteps({
                          [&] {
                            ++attempts;
                            throw basic::RuntimeError(3704, "cerrado", "Src");
                          },
                          [&] { ++second; },
                          [&] { throw basic::RuntimeError(3704, "cerrado", "Src"); },
                          [&] { after_abort = true; },
                      },
                      ReportarErrorEnPasos("Proc"));
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(after_abort);
  EXPECT_FALSE(r.completed);
  EXPECT_EQ(r.left_at, 2u);
  const std::string log = Read(Temp() / "KDERR.LOG");
  EXPECT_NE(log.find("Respondi\xC3\xB3 : Reintentar\r\n"), std::string::npos);
  EXPECT_NE(log.find("Respondi\xC3\xB3 : Ignorar\r\n"), std::string::npos);
  EXPECT_NE(log.find("Respondi\xC3\xB3 : Abortar\r\n"), std::string::npos);
}

}  // namespace
}  // namespace app

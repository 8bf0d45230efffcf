// The shared small routines: amounts, the launcher of the suite's programs,
// the server's date, text to Boolean, the folder chooser, file tests and copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "app/routines.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/fake_engine.h"
#include "platform/basic/fakes.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;
using testsupport::ScriptedPrompts;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FmtMonedaTest, FormatsAmountsInTheRegionalProfile) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  struct Case {
    std::string importe;
    int decimales;
    bool miles;
    std::string cantidad;  // gCantidadDecimales
    std::string expected;
  };
  // Negative values of decimales choose a mode: -2 gives no decimals, -1 takes the number from
  // gCantidadDecimales. Ties go to the even digit at two decimals too: ,125 ends as ,12 and ,135
  // as ,14. An amount that rounds to zero loses its sign, empty text counts as zero, and text that
  // is no number comes back unchanged.
  const Case cases[] = {
      {"1234,5", 2, true, "", "1.234,50"},
      {"1234,5", 2, false, "", "1234,50"},
      {"1234,5", -2, true, "", "1.234"},  // no decimals: half to even
      {"1235,5", -2, false, "", "1236"},
      {"-1234567,125", 2, true, "", "-1.234.567,12"},
      {"-1234567,135", 2, true, "", "-1.234.567,14"},
      {"-0,004", 2, true, "", "0,00"},
      {"0", 3, true, "", "0,000"},
      {"1234,5", 6, false, "", "1234,500000"},
      {"1234,5", 0, true, "", "1.234,50"},     // the regional number of decimals
      {"1234,5", -1, true, "3", "1.234,500"},  // the configured decimals
      {"1234,5", -1, true, " ", "1.234,50"},   // none configured: regional
      {"no es numero", -3, true, "", "no es numero"},
      {"", 2, true, "", "0,00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.importe + " / " + std::to_string(c.decimales));
    // Set for every case, empty ones included, so the "3" of one case cannot reach the next.
    gCantidadDecimales = c.cantidad;
    EXPECT_EQ(FmtMoneda(c.importe, c.decimales, c.miles), c.expected);
  }
  // The last case already leaves this empty; clearing keeps it so if the cases are reordered.
  gCantidadDecimales.clear();
}

TEST(FmtMonedaTest, FitsToTheWidthOfAtMostTwentyFive) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  int16_t ancho = 12;
  // ancho goes in and out: "1.234,50" has 8 characters, so width 12 puts 4 spaces before it, and a
  // width within the limit comes back unchanged.
  EXPECT_EQ(FmtMoneda("1234,5", 2, true, ancho), "    1.234,50");
  EXPECT_EQ(ancho, 12);
  // A width over 25 is lowered to 25, also in the caller's variable: 17 spaces plus 8 characters.
  ancho = 40;
  EXPECT_EQ(FmtMoneda("1234,5", 2, true, ancho), std::string(17, ' ') + "1.234,50");
  EXPECT_EQ(ancho, 25);
  // Width 0 means no padding; it does not cut the amount down to nothing.
  ancho = 0;
  EXPECT_EQ(FmtMoneda("1234,5", 2, true, ancho), "1.234,50");
}

TEST(ValorLogicoTest, WordsAgainstTheDefault) {
  struct Case {
    std::string texto;
    bool defecto;
    bool expected;
  };
  // Only a word of the opposite sense overturns the default, in capitals or not. An unknown word
  // such as "x" gives the default back, whichever it is.
  const Case cases[] = {
      {"s", false, true},     {"SI", false, true},  {"Verdadero", false, true},
      {"-1", false, true},    {"1", false, true},   {"true", false, true},
      {"x", false, false},    {"NO", false, false}, {"x", true, true},
      {"falso", true, false}, {"n", true, false},   {"0", true, false},
      {"FALSE", true, false}, {"no", true, false},  {"SI", true, true},
  };
  for (const Case& c : cases) {
    // The routine takes its text by reference and may rewrite it, so it gets a copy; the check
    // after the call shows that text which isn't empty stays as it was.
    std::string t = c.texto;
    EXPECT_EQ(ValorLogico(t, c.defecto), c.expected) << c.texto << " / " << c.defecto;
    EXPECT_EQ(t, c.texto);
  }
  // Empty text is the one input here that is rewritten. It becomes "0", which is a "no" word, so
  // the result is false even when the default is true.
  std::string vacio;
  EXPECT_FALSE(ValorLogico(vacio, false));
  EXPECT_EQ(vacio, "0");
  vacio.clear();
  EXPECT_FALSE(ValorLogico(vacio, true));  // becomes "0"
}

TEST(FormatTextsTest, FixedPatterns) {
  EXPECT_EQ(FormatoFechaHora(), "dd/mm/yy hh:mm");
  EXPECT_EQ(FormatoFecha(), "dd/mm/yy");
  EXPECT_EQ(FormatoHora(), "hh:mm");
}

TEST(SeparadorDecimalTest, FollowsTheRegionalProfile) {
  {
    // The inner block ends this profile before the invariant one is pinned, so the two scopes do
    // not overlap.
    basic::ScopedRegional plant(basic::RegionalProfile::Plant());
    EXPECT_EQ(ObtenerSeparadorDecimal(), ",");
  }
  basic::ScopedRegional invariant(basic::RegionalProfile::Invariant());
  EXPECT_EQ(ObtenerSeparadorDecimal(), ".");
}

TEST(SeleccionarDirectorioTest, ChosenFolderOrEmpty) {
  ScriptedPrompts prompts;
  // The answers are used in the order they are queued; nullopt stands for a dialog closed without
  // a choice, which the routine returns as empty text.
  prompts.ExpectPickFolder(std::string("/datos/bovrix"), "Select Directory");
  prompts.ExpectPickFolder(std::nullopt);
  EXPECT_EQ(SeleccionarDirectorio(), "/datos/bovrix");
  EXPECT_EQ(SeleccionarDirectorio(), "");
}

class FilesTest : public ::testing::Test {
 protected:
  // Replaces any earlier content. The stream is a temporary that closes at the end of its
  // statement, so the bytes are on file before the path is returned.
  fs::path Write(const std::string& name, const std::string& content) {
    const fs::path p = scratch_.path() / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  basic::testing::ScratchFolder scratch_;
};

TEST_F(FilesTest, ExistenceAndOpeningTests) {
  const fs::path file = Write("a b.txt", "x");
  EXPECT_TRUE(ExisteArchivo(file.string()));
  EXPECT_FALSE(ExisteArchivo((scratch_.path() / "falta.txt").string()));
  EXPECT_FALSE(ExisteArchivo(scratch_.path().string()));  // a folder is not a file
  EXPECT_FALSE(ExisteArchivo(""));
  // Opening a pipe for reading waits until something opens it for writing. A check that simply
  // opened the name would hang here, so the kind of file has to be looked at first.
  const fs::path pipe = scratch_.path() / "tuberia";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(ExisteArchivo(pipe.string()));  // answers at once
  // The two routines differ on quotes: this one accepts a quoted name, while ExisteArchivo takes
  // the quotes as part of the name and finds nothing.
  EXPECT_TRUE(PuedeAbrirArchivo("\"" + file.string() + "\""));
  EXPECT_FALSE(ExisteArchivo("\"" + file.string() + "\""));
}

TEST_F(FilesTest, CopiesWholeFilesOfEverySize) {
  // 70001 is 2 x 32768 + 4465, so a copy working in blocks of 32768 would also meet a short last
  // block; 32768 itself would leave none over.
  for (size_t size : {size_t{0}, size_t{1}, size_t{32768}, size_t{70001}}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    // The pattern repeats every 251 bytes, which does not divide 32768, so a block written twice
    // or in the wrong place changes the content.
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 31 % 251);
    const fs::path src = Write("origen.bin", content);
    const fs::path dst = scratch_.path() / "destino.bin";
    // At 41 characters this is longer than the 0 and 1 byte sources, so a copy that failed to
    // shorten the target would leave old text behind.
    Write("destino.bin", "contenido anterior mas largo que el nuevo");
    EXPECT_TRUE(CopiarArchivo(src.string(), dst.string()));
    EXPECT_EQ(Read(dst), content);
  }
}

TEST_F(FilesTest, CopyFailuresReturnFalseAndLoseNothing) {
  const fs::path src = Write("origen.txt", "datos valiosos");
  // Onto itself, by the same name or through another link: left intact.
  EXPECT_FALSE(CopiarArchivo(src.string(), src.string()));
  // A hard link is another name for the same file, so comparing paths does not reveal it; opening
  // the target for writing would empty the source before it was read.
  fs::create_hard_link(src, scratch_.path() / "enlace.txt");
  EXPECT_FALSE(CopiarArchivo(src.string(), (scratch_.path() / "enlace.txt").string()));
  EXPECT_EQ(Read(src), "datos valiosos");
  // Neither a missing source nor a missing target folder raises an error; the folder is not
  // created either.
  EXPECT_FALSE(
      CopiarArchivo((scratch_.path() / "falta").string(), (scratch_.path() / "x").string()));
  EXPECT_FALSE(CopiarArchivo(src.string(), (scratch_.path() / "no" / "hay" / "x").string()));
}

// The launcher: a recording seam in place of the system's.
class MenuExesTest : public ::testing::Test {
 protected:
  // These values reappear in kTail, so a change here needs the same change there. The program
  // folder is put before bare program names, and TMP decides where the error log goes. No launcher
  // is set: a test that doesn't call Record uses the system's.
  MenuExesTest() {
    host_.program_folder = scratch_.path().string();
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = scratch_.path().string();
    basic::SetHost(&host_);
    data::DB_Dll& db = data::gDB_Dll();
    db.gServidor = "SRV";
    db.gDBName = "CARNES";
    data::gUsuarioActual = "ana";
    data::gClaveUsuario = "secreta";
    gCaja = "2";
  }
  // The host and the recording launcher both point into this object, so they are withdrawn here,
  // before its members are destroyed.
  ~MenuExesTest() override {
    SetProgramLauncher(nullptr);
    basic::SetHost(nullptr);
    data::gDB_Dll().gServidor.clear();
    data::gDB_Dll().gDBName.clear();
    data::gUsuarioActual.clear();
    data::gClaveUsuario.clear();
    gCaja.clear();
  }
  // Notes each start instead of running anything; pid is what the caller gets as the process id,
  // with 0 standing for nothing started.
  void Record(int32_t pid) {
    SetProgramLauncher([this, pid](const std::string& exe, const std::string& cmdline) {
      started_.push_back({exe, cmdline});
      return pid;
    });
  }

  basic::testing::ScratchFolder scratch_;
  basic::testing::FakeHost host_;
  ScriptedPrompts prompts_;
  std::vector<std::pair<std::string, std::string>> started_;
};

// Begins with a space because it directly follows the program's name. The 123 is the parameter
// left after MenuExes has handled parametros; the rest comes from the fixture's globals.
const char kTail[] =
    " ; @server=SRV; @dbname=CARNES; @usuario=ana; @Password=secreta; "
    "@ParametroAdicional=123; vexo@ ; @UsuarioLogeado = ana; @Caja=2;";

TEST_F(MenuExesTest, BuildsTheCommandLineByTheFormOfTheProgramName) {
  Record(4321);
  const std::string folder = scratch_.path().string() + "/";
  struct Case {
    std::string exe;
    std::string program;
  };
  // The SHELL: prefix is removed in capitals or not. A name with its own path is kept, and a bare
  // name gets the program folder, with or without the prefix.
  const Case cases[] = {
      {"SHELL:C:\\Vexo\\Ventas.exe", "C:\\Vexo\\Ventas.exe"},
      {"shell:Ventas.exe", folder + "Ventas.exe"},
      {"Ventas.exe", folder + "Ventas.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    started_.clear();
    // MenuExes drops the leading word and leaves "123" in the caller's variable, so the text is
    // made anew for each case.
    std::string parametros = "MENU 123";
    int32_t id = 0;
    MenuExes(c.exe, parametros, id);
    EXPECT_EQ(parametros, "123");
    EXPECT_EQ(id, 4321);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].first, c.program);
    EXPECT_EQ(started_[0].second, c.program + kTail);
  }
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(MenuExesTest, NothingStartedTellsTheOperator) {
  Record(0);
  prompts_.ExpectMsgBox("Opcion no Implementada!\r\nComuniquese con su proveedor de sistemas", 1,
                        16, "Atenci\xC3\xB3n");
  std::string parametros = "123";
  // Starts at -1 so that the 0 checked below must have been written by MenuExes.
  int32_t id = -1;
  MenuExes("Ventas.exe", parametros, id);
  EXPECT_EQ(id, 0);
}

TEST_F(MenuExesTest, AMissingProgramIsReportedWithoutThePassword) {
  // The system's launcher: the program is not on this machine. Ignore goes
  // on to the "not implemented" notice.
  prompts_.ExpectMsgBox(Not(HasSubstr("secreta")), 5, 18);
  prompts_.ExpectMsgBox(HasSubstr("Opcion no Implementada!"), 1);
  std::string parametros = "123";
  int32_t id = -1;
  MenuExes("NoExiste.exe", parametros, id);
  EXPECT_EQ(id, 0);
  // Stops the test here if no prompt was shown, since the next lines read the first record.
  ASSERT_FALSE(prompts_.Records().empty());
  EXPECT_THAT(prompts_.Records()[0].text, HasSubstr("(53)"));
  EXPECT_THAT(prompts_.Records()[0].text, HasSubstr("NoExiste.exe"));
  EXPECT_THAT(prompts_.Records()[0].title, HasSubstr(" - MenuExes Aviso"));
  EXPECT_THAT(Read(scratch_.path() / "KDERR.LOG"), Not(HasSubstr("secreta")));
}

TEST_F(MenuExesTest, AProgramThatIsNotHereOrCannotRunIsNamedToTheOperator) {
  // A Windows program copied without its run permission is there, but cannot
  // run on this machine; Abort leaves without the "not implemented" notice.
  std::ofstream(scratch_.path() / "Compras.exe") << "MZ";
  fs::permissions(scratch_.path() / "Compras.exe", fs::perms::owner_read | fs::perms::owner_write);
  const std::string folder = scratch_.path().string() + "/";
  struct Case {
    std::string exe;
    std::string text;
  };
  const Case cases[] = {
      {"NoExiste.exe", "Ha ocurrido el Siguiente Error (53) El programa " + folder +
                           "NoExiste.exe no existe en este equipo"},
      {"SHELL:Compras.exe", "Ha ocurrido el Siguiente Error (70) El programa " + folder +
                                "Compras.exe no se puede ejecutar en este equipo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exe);
    prompts_.ExpectMsgBox(c.text, ui::kAnswerAbort, 18,
                          std::string("utbovrix - MenuExes Aviso al operador!!! - 2 "));
    std::string parametros = "123";
    int32_t id = -1;
    MenuExes(c.exe, parametros, id);
    // Settles this case's single prompt before the next case queues its own.
    prompts_.VerifyAndClear();
    EXPECT_EQ(id, 0);
  }
}

TEST_F(MenuExesTest, TheSystemLauncherStartsTheProgramWithTheTail) {
  const fs::path out = scratch_.path() / "recibido.txt";
  const fs::path script = scratch_.path() / "ventas.sh";
  // The file appears whole (written beside, then renamed), so its presence
  // is the condition to wait for.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << out.string() << ".tmp' && mv '"
                        << out.string() << ".tmp' '" << out.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  std::string parametros = "123";
  int32_t id = 0;
  MenuExes("VENTAS.SH", parametros, id);  // found whatever the case on disk
  EXPECT_GT(id, 0);
  // The program runs on its own after MenuExes returns. The wait ends after 200 x 50 ms, about 10
  // seconds, so a program that never writes fails the comparison below instead of hanging the
  // test.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The script writes only its first argument, so the whole tail, leading space included, must
  // arrive as one; splitting it at the spaces would lose most of it.
  EXPECT_EQ(Read(out), kTail);
}

// The server's date, with its fallbacks.
class FechaServidorTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the global connection is dropped while the fake
  // database scope still exists.
  ~FechaServidorTest() override {
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    gUtilizarFechaDia = false;
    gTablaConfiguracion.clear();
  }
  testsupport::FakeDbScope fake_;
  ScriptedPrompts prompts_;
};

TEST_F(FechaServidorTest, TheServerClockWhenItAnswers) {
  testsupport::TestDb db;
  data::gDB_Dll().OpenServerADODB(false, adodb::adUseClient, db.ConnectionString(), false, false);
  fake_.clock.Set(*basic::Date::FromParts(2026, 5, 4, 13, 14, 15));
  EXPECT_EQ(ObtenerFechaServidor(), *basic::Date::FromParts(2026, 5, 4, 13, 14, 15));
}

TEST_F(FechaServidorTest, WithoutAnAnswerTheDaySettingOrTheMachineClock) {
  data::gDB_Dll().OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(),
                                  false, false);
  // Nothing in this test sets the clock, so this must equal the moment FakeDbScope starts with.
  const basic::Date machine = *basic::Date::FromParts(2026, 3, 16, 9, 5, 7);
  struct Case {
    bool dia;
    std::string hasta;
    basic::Date expected;
  };
  // The configured day counts only when the setting is on and its text is a date, and then carries
  // no time of day; otherwise the machine's date and time are used.
  const Case cases[] = {
      {true, "20/03/2026", *basic::Date::FromParts(2026, 3, 20)},
      {true, "no es fecha", machine},
      {false, "20/03/2026", machine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hasta + (c.dia ? " with day" : " without day"));
    // Clears the answers of the previous case before the same statements are given new ones.
    fake_.Server().Reset();
    // A column but no row: the statement succeeds with nothing to read, which is what sends the
    // routine to its fallbacks.
    fake_.Server().OnStatement("getDate", adodb::FakeResult({"fecha"}));
    fake_.Server().OnStatement("FECHAOPERHASTA",
                               adodb::FakeResult({"VALOR", "valoraux"}, {{c.hasta, ""}}));
    gUtilizarFechaDia = c.dia;
    EXPECT_EQ(ObtenerFechaServidor(), c.expected);
  }
}

}  // namespace
}  // namespace app

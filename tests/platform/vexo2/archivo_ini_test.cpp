/*
 * Tests reading and writing INI settings in real files inside a scratch folder. SetUp makes that
 * folder the data folder and writes the sample file there, so the bare names given to LeerIni and
 * GrabarIni lead to it in whatever letter case. Reading never complains in these tests: whatever
 * cannot be found or read gives the caller's default. Writing raises a RuntimeError instead, and
 * its result is compared byte for byte.
 */
#include "platform/vexo2/archivo_ini.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/basic/fakes.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"

namespace vexo2 {
namespace {

namespace fs = std::filesystem;

// The workstation's settings file as it stands on the plant's machines:
// Windows-1252, CR LF, comments, a section name with "|".
constexpr char kDorvial[] =
    "; configuraci\xF3n del puesto\r\n"
    "[PLANTA-01|OPERADORBaseDeDatos]\r\n"
    "Servidor = SRVPLANTA \r\n"
    "DbName=Faena\r\n"
    "\r\n"
    "[planta-01|operador]\r\n"
    "FlatToolbars=0\r\n"
    "Skin=Se\xF1or=A\r\n"
    "Vacio=\r\n"
    ";FlatToolbars=7\r\n"
    "\r\n"
    "[Otro]\r\n"
    "FlatToolbars=9\n";

class ArchivoIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    basic::SetDataFolder(folder_.string());
    std::ofstream(folder_ / "dorvial.ini", std::ios::binary) << kDorvial;
  }
  // The data folder is a program-wide setting, so this test's folder must not stay in force for
  // the tests that follow.
  void TearDown() override { basic::SetDataFolder(""); }
  // Reads in binary, so that line ends and Windows-1252 bytes are compared exactly as they lie on
  // disk.
  std::string Content(const std::string& name = "dorvial.ini") {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  basic::testing::ScratchFolder scratch_;
  // Refers into scratch_, which must therefore be declared, and so built, before it.
  const fs::path& folder_ = scratch_.path();
  ArchivoIni& ini_ = gArchivoIni();
};

TEST_F(ArchivoIniTest, LeerIni) {
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
  };
  // Section and key are matched without regard to case or outer blanks, and the value is trimmed.
  // Only the first "=" separates, so Skin gives "Señor=A", converted to UTF-8. "Vacio=" exists and
  // gives an empty text, not the default, and the line commented out with ";" is not taken.
  const std::vector<Case> cases = {
      {"Dorvial.INI", "PLANTA-01|OPERADORBaseDeDatos", "Servidor", "SRVPLANTA"},
      {"DORVIAL.ini", "planta-01|operadorbasededatos", "DBNAME", "Faena"},
      {"Dorvial.INI", "PLANTA-01|OPERADOR", "FlatToolbars", "0"},
      {"Dorvial.INI", " Planta-01|Operador ", " flattoolbars ", "0"},
      {"Dorvial.INI", "PLANTA-01|OPERADOR", "Skin", "Señor=A"},
      {"Dorvial.INI", "PLANTA-01|OPERADOR", "Vacio", ""},
      {"Dorvial.INI", "Otro", "FlatToolbars", "9"},
      {"Dorvial.INI", "PLANTA-01|OPERADOR", "Servidor", "defecto"},      // key of another section
      {"Dorvial.INI", "PLANTA-01|OPERADOR", "NoEsta", "defecto"},        // missing key
      {"Dorvial.INI", "PLANTA-02|OPERADOR", "FlatToolbars", "defecto"},  // missing section
      {"Dorvial.INI", "PLANTA-01", "FlatToolbars", "defecto"},           // part of a name
      {"NoExiste.INI", "PLANTA-01|OPERADOR", "FlatToolbars", "defecto"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini_.LeerIni(c.file, c.section, c.key, "defecto"), c.value)
        << c.file << " [" << c.section << "] " << c.key;
  }
}

TEST_F(ArchivoIniTest, FileWithAFolderIsLookedUpThere) {
  fs::create_directories(folder_ / "otra");
  std::ofstream(folder_ / "otra" / "BASES.INI", std::ios::binary) << "[s]\r\nk=v\r\n";
  // Only the letter case of the file name differs from the file on disk. In the next call the
  // folder itself is missing, and the default comes back.
  EXPECT_EQ(ini_.LeerIni((folder_ / "otra" / "bases.ini").string(), "S", "K", "x"), "v");
  EXPECT_EQ(ini_.LeerIni((folder_ / "falta" / "bases.ini").string(), "S", "K", "x"), "x");
}

TEST_F(ArchivoIniTest, UnreadableFileGivesTheDefault) {
  // A folder where the file should be cannot be read as one.
  fs::create_directories(folder_ / "carpeta.ini");
  EXPECT_EQ(ini_.LeerIni("carpeta.ini", "s", "k", "defecto"), "defecto");
}

TEST_F(ArchivoIniTest, GrabarIniKeepsEverythingElse) {
  // Section and key are given in small letters here, but the line in the file keeps its own
  // spelling and only the value changes.
  ini_.GrabarIni("DORVIAL.INI", "planta-01|operador", "flattoolbars", "1");
  ini_.GrabarIni("Dorvial.INI", "PLANTA-01|OPERADOR", "Idioma", "Español");
  ini_.GrabarIni("Dorvial.INI", "Nueva|Sección", "Clave", "valor con = y ;");
  // The fixture with the changed value, the new key at the end of its section
  // and the new section at the end, every line ended by CR LF.
  std::string expected = kDorvial;
  // 14 is the length of "FlatToolbars=0", the first match in the fixture.
  expected.replace(expected.find("FlatToolbars=0"), 14, "FlatToolbars=1");
  // 17 is the length of the comment line with its CR LF. The new key goes after that comment and
  // before the blank line that closes the section.
  expected.insert(expected.find(";FlatToolbars=7\r\n") + 17, "Idioma=Espa\xF1ol\r\n");
  // The fixture's last line ends in a bare LF, which becomes CR LF before the new section is
  // added.
  expected.replace(expected.size() - 1, 1, "\r\n[Nueva|Secci\xF3n]\r\nClave=valor con = y ;\r\n");
  EXPECT_EQ(Content(), expected);
  EXPECT_EQ(ini_.LeerIni("Dorvial.INI", "nueva|sección", "clave", ""), "valor con = y ;");
  EXPECT_EQ(ini_.LeerIni("Dorvial.INI", "PLANTA-01|OPERADOR", "Idioma", ""), "Español");
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(ArchivoIniTest, GrabarIniCreatesTheFile) {
  ini_.GrabarIni("Nuevo.INI", "S", "K", "v");
  EXPECT_EQ(Content("Nuevo.INI"), "[S]\r\nK=v\r\n");
}

TEST_F(ArchivoIniTest, GrabarIniRejectsWhatCannotBeOneLine) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  // Each row would read back as something else: a line break starts another line, "]" closes the
  // section name early, "=" in the key moves the separator and a leading ";" makes a comment. An
  // empty section or key is refused too.
  const std::vector<Case> cases = {
      {"S", "K", "dos\r\nlineas"}, {"S", "", "v"},  {"", "K", "v"}, {"S]", "K", "v"},
      {"S", "K=1", "v"},           {"S", ";K", "v"}};
  for (const auto& c : cases) {
    try {
      ini_.GrabarIni("Dorvial.INI", c.section, c.key, c.value);
      ADD_FAILURE() << c.section << " " << c.key;
    } catch (const basic::RuntimeError& e) {
      EXPECT_EQ(e.Number(), 5);
    }
  }
  // A refused write leaves the existing file exactly as it was.
  EXPECT_EQ(Content(), kDorvial);
}

TEST_F(ArchivoIniTest, GrabarIniInAMissingFolderRaises) {
  try {
    // Writing creates a missing file but not a missing folder.
    ini_.GrabarIni((folder_ / "no" / "hay.ini").string(), "S", "K", "v");
    ADD_FAILURE();
  } catch (const basic::RuntimeError& e) {
    EXPECT_EQ(e.Number(), 75);
  }
}

}  // namespace
}  // namespace vexo2

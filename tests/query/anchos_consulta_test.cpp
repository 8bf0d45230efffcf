// The column-width file: the widths stored for a table, a store replacing
// the table's line, a rewrite that fails leaving the old file, two programs
// storing at once, and the tropa masks with their default widths.
#include "query/anchos_consulta.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archivos_prueba.h"
#include "platform/basic/fakes.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "query/lib_cls_cons3.h"
#include "query/mascaras.h"
#include "support/scripted_prompts.h"

namespace query {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(UTB_FIXTURES_DIR) / "query";

using prueba::Escribir;
using prueba::Leer;

// The names in a folder, sorted.
std::vector<std::string> Nombres(const fs::path& carpeta) {
  std::vector<std::string> nombres;
  for (const auto& e : fs::directory_iterator(carpeta)) nombres.push_back(e.path().filename());
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

const char kTropa[] =
    "\"V_MV_TROPA\",\"1529.188|1575.081|1139.384|1304.258|3058.377|2908.234|1933.724|\"\r\n";

class Anchos : public ::testing::Test {
 protected:
  Anchos() { basic::SetDataFolder(scratch_.path().string()); }
  ~Anchos() override { basic::SetDataFolder(""); }
  fs::path Kdw() const { return scratch_.path() / "CONSULTASLEN.KDW"; }
  fs::path Aux() const { return scratch_.path() / "CONSULTASLEN.AUX"; }

  basic::testing::ScratchFolder scratch_;
};

// Each step stores one table's widths; the file is compared byte for byte
// after it.
TEST_F(Anchos, AStoreReplacesTheTablesLineAndPutsItLast) {
  struct Paso {
    const char* tabla;
    const char* anchos;
    std::string archivo;  // the whole file afterwards
  };
  const std::string clientes = "\"VT_CLIENTES\",\"1440|2880|720|\"\r\n";
  const std::vector<Paso> pasos = {
      // No file: the first store creates it with one line.
      {"VT_CLIENTES", "100|200|", "\"VT_CLIENTES\",\"100|200|\"\r\n"},
      {"V_MV_TROPA", "1529.188|1575.081|1139.384|1304.258|3058.377|2908.234|1933.724|",
       "\"VT_CLIENTES\",\"100|200|\"\r\n" + std::string(kTropa)},
      // The Part's example: VT_CLIENTES written after the V_MV_TROPA line.
      {"VT_CLIENTES", "1440|2880|720|", std::string(kTropa) + clientes},
      // Names compare without regard to case; the table is written as given.
      {"v_mv_tropa", "1|2|", clientes + "\"v_mv_tropa\",\"1|2|\"\r\n"},
      {"V_MA_ARTICULOS", "3000|1200|",
       clientes + "\"v_mv_tropa\",\"1|2|\"\r\n\"V_MA_ARTICULOS\",\"3000|1200|\"\r\n"},
      {"Vt_Clientes", "5|",
       "\"v_mv_tropa\",\"1|2|\"\r\n\"V_MA_ARTICULOS\",\"3000|1200|\"\r\n" +
           std::string("\"Vt_Clientes\",\"5|\"\r\n")},
  };
  for (const Paso& paso : pasos) {
    SCOPED_TRACE(std::string(paso.tabla) + " " + paso.anchos);
    GrabarAnchosConsulta(paso.tabla, paso.anchos);
    EXPECT_EQ(Leer(Kdw()), paso.archivo);
  }
  EXPECT_EQ(Nombres(scratch_.path()), std::vector<std::string>{"CONSULTASLEN.KDW"});
}

// Lines of other tables are kept as they are, whatever their form; the new
// line is in the ANSI code page.
TEST_F(Anchos, OtherLinesAreKeptAsTheyAre) {
  Escribir(scratch_.path() / "consultaslen.kdw",
           "VT_X,10|20|\r\n\"A\xF1O\",\"5|\"\n\r\nsin coma\r\n\"solo\"\r\n\"VT_Y\",\"1|\"");
  GrabarAnchosConsulta("T_Ñ", "7|");
  EXPECT_EQ(Leer(scratch_.path() / "consultaslen.kdw"),
            "VT_X,10|20|\r\n\"A\xF1O\",\"5|\"\r\nsin coma\r\n\"solo\"\r\n\"VT_Y\",\"1|\"\r\n"
            "\"T_\xD1\",\"7|\"\r\n");
  EXPECT_EQ(Nombres(scratch_.path()), std::vector<std::string>{"consultaslen.kdw"});
  GrabarAnchosConsulta("a\xC3\xB1o", "6|");
  EXPECT_EQ(Leer(scratch_.path() / "consultaslen.kdw"),
            "VT_X,10|20|\r\nsin coma\r\n\"solo\"\r\n\"VT_Y\",\"1|\"\r\n\"T_\xD1\",\"7|\"\r\n"
            "\"a\xF1o\",\"6|\"\r\n");
}

TEST_F(Anchos, TheWidthsStoredForATable) {
  struct Caso {
    const char* archivo;
    const char* tabla;
    std::vector<double> anchos;
  };
  const std::vector<Caso> casos = {
      {"", "VT_CLIENTES", {}},
      {"\"VT_CLIENTES\",\"1440|2880|720|\"\r\n", "vt_clientes", {1440, 2880, 720}},
      {"VT_CLIENTES,1440|2880|\r\n", "VT_CLIENTES", {1440, 2880}},
      {"\"T\",\"1529.188|1,5| 7 |\"\r\n", "T", {1529.188, 1.5, 7}},
      {"\"T\",\"10||30|\"\r\n", "T", {10, 0, 30}},
      // Every line applies in order: a later one wins for the columns it has.
      {"\"T\",\"100|200|300|\"\r\n\"U\",\"9|\"\r\n\"t\",\"400|\"\r\n", "T", {400, 200, 300}},
      // A width that is not a number ends its line.
      {"\"T\",\"10|abc|30|\"\r\n", "T", {10}},
      {"\"T\",\"10|1.000,5|30|\"\r\n", "T", {10}},
      {"\"T\",\"-10|\"\r\n", "T", {}},
      // A width without its "|" is not read.
      {"\"T\",\"10|20\"\r\n", "T", {10}},
      // Lines without widths.
      {"T\r\n\"T\"\r\n\r\n\"T\",\"\"\r\n", "T", {}},
      {"\"T\",\"5|\"\n\"U\",\"6|\"", "U", {6}},
  };
  for (const auto& perfil :
       {basic::RegionalProfile::Plant(), basic::RegionalProfile::Invariant()}) {
    basic::ScopedRegional regional(perfil);
    for (const Caso& caso : casos) {
      SCOPED_TRACE(std::string(1, perfil.decimal) + " " + caso.archivo);
      fs::remove(Kdw());
      if (*caso.archivo != '\0') Escribir(Kdw(), caso.archivo);
      EXPECT_EQ(AnchosConsulta(caso.tabla), caso.anchos);
    }
  }
}

// The rewrite of the original stopped between its delete and its rename
// leaves only CONSULTASLEN.AUX: it is the width file.
TEST_F(Anchos, ALoneNewFileIsTheWidthFile) {
  Escribir(scratch_.path() / "ConsultasLen.Aux", "\"T\",\"10|20|\"\r\n\"U\",\"1|\"\r\n");
  EXPECT_EQ(AnchosConsulta("T"), (std::vector<double>{10, 20}));
  GrabarAnchosConsulta("U", "2|");
  EXPECT_EQ(Leer(Kdw()), "\"T\",\"10|20|\"\r\n\"U\",\"2|\"\r\n");
  EXPECT_EQ(Nombres(scratch_.path()), std::vector<std::string>{"CONSULTASLEN.KDW"});
  // With both, the width file is read.
  Escribir(Aux(), "\"T\",\"99|\"\r\n");
  EXPECT_EQ(AnchosConsulta("T"), (std::vector<double>{10, 20}));
  // Beside the width file, a new file (of any case) is what a rewrite cut
  // short left: the next store writes its content there again and renames it.
  fs::rename(Aux(), scratch_.path() / "consultaslen.aux");
  GrabarAnchosConsulta("V", "3|");
  EXPECT_EQ(Leer(Kdw()), "\"T\",\"10|20|\"\r\n\"U\",\"2|\"\r\n\"V\",\"3|\"\r\n");
  EXPECT_EQ(Nombres(scratch_.path()), std::vector<std::string>{"CONSULTASLEN.KDW"});
  // A link planted under the new file's name is removed, never written through.
  Escribir(scratch_.path() / "ajeno", "ajeno");
  fs::create_symlink(scratch_.path() / "ajeno", Aux());
  GrabarAnchosConsulta("V", "4|");
  EXPECT_EQ(Leer(scratch_.path() / "ajeno"), "ajeno");
  EXPECT_EQ(Leer(Kdw()), "\"T\",\"10|20|\"\r\n\"U\",\"2|\"\r\n\"V\",\"4|\"\r\n");
  EXPECT_EQ(Nombres(scratch_.path()), (std::vector<std::string>{"CONSULTASLEN.KDW", "ajeno"}));
}

// A store cut short (here by the file-size limit) leaves the width file as
// it was, and nothing else behind.
TEST_F(Anchos, AStoreThatFailsLeavesTheOldFile) {
  std::string viejo;
  for (int i = 0; i < 100; ++i) viejo += "\"T" + std::to_string(i) + "\",\"100|200|300|\"\r\n";
  Escribir(Kdw(), viejo);

  struct rlimit antes {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
  const auto senal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = antes;
  limite.rlim_cur = viejo.size() / 2;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  bool lanzo = false;
  try {
    GuardarAnchosConsulta("NUEVA", "1|2|");
  } catch (const basic::RuntimeError&) {
    lanzo = true;
  }
  GrabarAnchosConsulta("NUEVA", "1|2|");  // never raises
  setrlimit(RLIMIT_FSIZE, &antes);
  signal(SIGXFSZ, senal);

  EXPECT_TRUE(lanzo);
  EXPECT_EQ(Leer(Kdw()), viejo);
  EXPECT_EQ(Nombres(scratch_.path()), std::vector<std::string>{"CONSULTASLEN.KDW"});
}

// The new width file is on the disk before it takes the old one's place: a
// power cut never leaves a width file that is empty or cut short.
TEST_F(Anchos, TheNewWidthFileIsFlushedBeforeItsRename) {
  Escribir(Kdw(), kTropa);
  struct Disco : basic::Disk {
    std::vector<std::string> vistos;  // what the flushed file and the width file held
    fs::path kdw;
    int Sync(int fd, const std::string& path, bool folder) override {
      if (!folder)
        vistos.push_back(fs::path(path).filename().string() + "=" + Leer(path) + "|" + Leer(kdw));
      return basic::Disk::Sync(fd, path, folder);
    }
  } disco;
  disco.kdw = Kdw();
  basic::SetDisk(&disco);
  GuardarAnchosConsulta("T", "1|");
  basic::SetDisk(nullptr);
  const std::string nuevo = std::string(kTropa) + "\"T\",\"1|\"\r\n";
  EXPECT_EQ(disco.vistos,
            std::vector<std::string>{"CONSULTASLEN.AUX=" + nuevo + "|" + std::string(kTropa)});
  EXPECT_EQ(Leer(Kdw()), nuevo);
}

// Stores the widths and makes the tropa mask in `carpeta`, a folder they
// cannot write into: both never report (the first skips its failing steps,
// the second ends without a message), so no box is shown, and no widths can
// be read back.
void GrabarDondeNoSePuede(const fs::path& carpeta) {
  basic::SetDataFolder(carpeta.string());
  testsupport::ScriptedPrompts prompts;  // any box fails the test
  GrabarAnchosConsulta("T", "1|");
  CrearMascaraTropa("V_MV_TROPA");
  EXPECT_TRUE(prompts.Records().empty());
  EXPECT_TRUE(AnchosConsulta("T").empty());
}

TEST_F(Anchos, AMissingFolderChangesNothing) {
  for (const fs::path& carpeta : {scratch_.path() / "no", scratch_.path() / "archivo" / "no"}) {
    SCOPED_TRACE(carpeta);
    Escribir(scratch_.path() / "archivo", "");
    GrabarDondeNoSePuede(carpeta);
    EXPECT_EQ(Nombres(scratch_.path()), std::vector<std::string>{"archivo"});
  }
}

// /proc/sys is a folder nobody may write into, not even the superuser.
TEST_F(Anchos, AReadOnlyFolderChangesNothing) {
  const fs::path carpeta = "/proc/sys";
  const std::vector<std::string> antes = Nombres(carpeta);
  GrabarDondeNoSePuede(carpeta);
  EXPECT_EQ(Nombres(carpeta), antes);
}

// Runs `hacer` in `n` child processes at once and waits for them; true when
// every child ended well.
template <typename F>
bool EnProcesos(int n, F hacer) {
  std::vector<pid_t> hijos;
  for (int i = 0; i < n; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      int codigo = 0;
      try {
        hacer(i);
      } catch (...) {
        codigo = 1;
      }
      _exit(codigo);
    }
    hijos.push_back(pid);
  }
  bool bien = true;
  for (pid_t pid : hijos) {
    int estado = 0;
    bien = waitpid(pid, &estado, 0) == pid && WIFEXITED(estado) && WEXITSTATUS(estado) == 0 && bien;
  }
  return bien;
}

TEST_F(Anchos, TwoProgramsStoringAtOnceKeepBothLines) {
  ASSERT_TRUE(EnProcesos(2, [](int i) {
    const std::string tabla = i == 0 ? "VT_CLIENTES" : "VT_PROVEEDORES";
    for (int vez = 0; vez < 300; ++vez) {
      GuardarAnchosConsulta(tabla, std::to_string(vez) + "|" + std::to_string(i) + "|");
    }
  }));
  EXPECT_EQ(Leer(Kdw()).size(), std::string("\"VT_CLIENTES\",\"299|0|\"\r\n").size() +
                                    std::string("\"VT_PROVEEDORES\",\"299|1|\"\r\n").size());
  EXPECT_EQ(AnchosConsulta("VT_CLIENTES"), (std::vector<double>{299, 0}));
  EXPECT_EQ(AnchosConsulta("VT_PROVEEDORES"), (std::vector<double>{299, 1}));
}

TEST_F(Anchos, TwoProgramsAppendingMasksAtOnceKeepEveryRecord) {
  const fs::path ruta = scratch_.path() / "CONSULTAS.KDW";
  ASSERT_TRUE(EnProcesos(2, [&](int i) {
    for (int n = 0; n < 200; ++n) {
      RegistroMascara r;
      r.Titulo = std::to_string(n);
      r.Tabla = "P" + std::to_string(i);
      r.Campos = "|C|";
      AgregarRegistrosMascara(ruta.string(), {r});
    }
  }));
  const std::string datos = Leer(ruta);
  ASSERT_EQ(datos.size(), 400 * kLargoRegistroMascara);
  int siguiente[2] = {0, 0};
  for (size_t n = 0; n < 400; ++n) {
    const std::string registro = datos.substr(n * kLargoRegistroMascara, kLargoRegistroMascara);
    const int proceso = registro.substr(100, 2) == "P0" ? 0 : 1;
    RegistroMascara r;
    r.Titulo = std::to_string(siguiente[proceso]++);
    r.Tabla = "P" + std::to_string(proceso);
    r.Campos = "|C|";
    ASSERT_EQ(registro, r.Bytes()) << n;
  }
  EXPECT_EQ(siguiente[0], 200);
  EXPECT_EQ(siguiente[1], 200);
}

// The tropa masks: the record appended to the mask file and the default
// widths stored, compared with the expected files.
TEST_F(Anchos, TheTropaMasksAndTheirWidths) {
  CrearMascaraTropa("v_Mv_Tropa");
  CrearMascaraTropa("V_MV_TROPA_STOCK");
  CrearMascaraTropa("V_MV_TROPAS");
  CrearMascaraTropa(" V_MV_TROPA");
  EXPECT_EQ(Nombres(scratch_.path()),
            (std::vector<std::string>{"CONSULTAS.KDW", "CONSULTASLEN.KDW"}));
  EXPECT_EQ(Leer(scratch_.path() / "CONSULTAS.KDW"), Leer(kFixtures / "tropas_consultas.kdw"));
  EXPECT_EQ(Leer(Kdw()), Leer(kFixtures / "tropas_consultaslen.kdw"));
}

// Start-up's "consultas.kdw" and the tropa masks' "CONSULTAS.KDW" are one
// file; so are the width files of any case.
TEST_F(Anchos, TheTropaMaskGoesToTheMaskFileOfAnyCase) {
  gConsulta().gRutaMascaraConsultas = (scratch_.path() / "consultas.kdw").string();
  CrearMascarasPorDefecto();
  const std::string defecto = Leer(scratch_.path() / "consultas.kdw");
  Escribir(scratch_.path() / "ConsultasLen.Kdw", "\"VT_CLIENTES\",\"1|\"\r\n");
  CrearMascaraTropa("v_Mv_Tropa");
  CrearMascaraTropa("V_MV_TROPA_STOCK");
  gConsulta().gRutaMascaraConsultas.clear();
  EXPECT_EQ(Nombres(scratch_.path()),
            (std::vector<std::string>{"ConsultasLen.Kdw", "consultas.kdw"}));
  EXPECT_EQ(Leer(scratch_.path() / "consultas.kdw"),
            defecto + Leer(kFixtures / "tropas_consultas.kdw"));
  EXPECT_EQ(Leer(scratch_.path() / "ConsultasLen.Kdw"),
            "\"VT_CLIENTES\",\"1|\"\r\n" + Leer(kFixtures / "tropas_consultaslen.kdw"));
  std::string campos;
  std::string primero;
  gConsulta().gRutaMascaraConsultas = (scratch_.path() / "CONSULTAS.KDW").string();
  ObtenerCamposMascara("V_MV_TROPA", campos, primero);
  gConsulta().gRutaMascaraConsultas.clear();
  EXPECT_EQ(campos, "FechaDte,Dte,IdTropa,Patente,Chofer,NroGuia,CuitVendedor");
  EXPECT_EQ(AnchosConsulta("V_MV_TROPA_STOCK"),
            (std::vector<double>{1354.115, 1079.327, 1004.539, 659.4944, 1603.976, 1575.081,
                                 1679.898, 419.8328, 419.8328}));
}

}  // namespace
}  // namespace query

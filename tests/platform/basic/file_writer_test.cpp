#include "platform/basic/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fakes.h"
#include "platform/basic/runtime_error.h"
#include "support/file_size_limit.h"

namespace basic {
namespace {

namespace fs = std::filesystem;

std::string Leer(const fs::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Poner(const fs::path& ruta, const std::string& bytes) {
  std::ofstream(ruta, std::ios::binary) << bytes;
}

std::vector<std::string> Nombres(const fs::path& carpeta) {
  std::vector<std::string> nombres;
  for (const auto& e : fs::directory_iterator(carpeta)) nombres.push_back(e.path().filename());
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

// The error number of what EscribirArchivo throws, 0 when it does not.
long Falla(const std::function<void()>& accion) {
  try {
    accion();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Source(), "Prueba");
    return e.Number();
  }
  return 0;
}

class FileWriterTest : public ::testing::Test {
 protected:
  testing::ScratchFolder carpeta_;
  fs::path Ruta(const std::string& nombre) const { return carpeta_.path() / nombre; }
};

TEST_F(FileWriterTest, WritesTheBytesAsGivenAndReplacesOnlyWhenAsked) {
  const std::string bytes("a\r\n\xf1\0z", 6);  // no encoding, no line-end change, a NUL kept
  const std::string ruta = Ruta("uno.csv");
  EscribirArchivo(ruta, bytes, ArchivoExistente::Rehusar, "Prueba");
  EXPECT_EQ(Leer(ruta), bytes);
  EXPECT_EQ(fs::status(ruta).permissions() & fs::perms::owner_read, fs::perms::owner_read);

  EXPECT_EQ(Falla([&] { EscribirArchivo(ruta, "otro", ArchivoExistente::Rehusar, "Prueba"); }),
            kErrArchivoExiste);
  EXPECT_EQ(Leer(ruta), bytes);

  EscribirArchivo(ruta, "nuevo", ArchivoExistente::Reemplazar, "Prueba");
  EXPECT_EQ(Leer(ruta), "nuevo");
  EscribirArchivo(ruta, "", ArchivoExistente::Reemplazar, "Prueba");
  EXPECT_EQ(Leer(ruta), "");
  EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"uno.csv"});
}

// A disk that fills up part-way: the old file stays byte for byte in either
// mode, and neither a cut file nor a temporary one is left.
TEST_F(FileWriterTest, AFullDiskLeavesTheOldFileAsItWas) {
  const std::string ruta = Ruta("RM_1.csv");
  const std::string viejo = "viejo\r\n";
  Poner(ruta, viejo);
  const std::string grande(64 * 1024, 'x');
  for (auto modo : {ArchivoExistente::Reemplazar, ArchivoExistente::Rehusar}) {
    long numero = 0;
    {
      testsupport::LimiteTamanoArchivo lleno(4096);
      numero = Falla([&] { EscribirArchivo(ruta, grande, modo, "Prueba"); });
      EXPECT_EQ(Falla([&] { EscribirArchivo(Ruta("otro.csv"), grande, modo, "Prueba"); }),
                kErrAccesoArchivo);
    }
    EXPECT_EQ(numero, modo == ArchivoExistente::Rehusar ? kErrArchivoExiste : kErrAccesoArchivo);
    EXPECT_EQ(Leer(ruta), viejo);
    EXPECT_EQ(Nombres(carpeta_.path()), std::vector<std::string>{"RM_1.csv"});
  }
}

TEST_F(FileWriterTest, AFolderThatCannotTakeTheFileNamesItInTheError) {
  const std::string ruta = Ruta("falta/uno.csv");
  try {
    EscribirArchivo(ruta, "x", ArchivoExistente::Reemplazar, "Prueba");
    ADD_FAILURE() << "written";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), kErrAccesoArchivo);
    EXPECT_EQ(e.Description().rfind("Error de acceso a la ruta o el archivo: " + ruta + " (", 0),
              0u)
        << e.Description();
  }
}

TEST_F(FileWriterTest, LeftTemporaryFilesAreRemovedUnlessAWriterHoldsThem) {
  Poner(Ruta(".utbovrix-Ab12cD.tmp"), "muerto");
  Poner(Ruta(".utbovrix-Zz99zz.tmp"), "en uso");
  Poner(Ruta("viejo.bak"), "de otro");
  Poner(Ruta(".utbovrix-largo.tmp"), "otro nombre");  // not six characters: not ours
  Poner(Ruta("datos.csv"), "datos");
  const int fd = open(Ruta(".utbovrix-Zz99zz.tmp").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);

  const auto anterior = [](std::string_view nombre) { return nombre == "viejo.bak"; };
  EXPECT_EQ(BorrarTemporales(carpeta_.path().string(), anterior), 2);
  close(fd);
  EXPECT_EQ(Nombres(carpeta_.path()),
            (std::vector<std::string>{".utbovrix-Zz99zz.tmp", ".utbovrix-largo.tmp", "datos.csv"}));
  EXPECT_EQ(BorrarTemporales(Ruta("no-existe").string()), 0);
}

}  // namespace
}  // namespace basic

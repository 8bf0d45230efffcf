// The query-mask file: the default masks byte for byte, appending after what
// a file already holds, and a file that cannot be written left as it was.
#include "query/mascaras.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/fakes.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "query/lib_cls_cons3.h"

namespace query {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF bytes; a file that is not there reads as an empty text.
std::string Leer(const fs::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary, so it is closed, and the bytes written,
// when the statement ends.
void Escribir(const fs::path& ruta, const std::string& datos) {
  std::ofstream(ruta, std::ios::binary) << datos;
}

// The text must not be longer than ancho, because the difference is unsigned.
std::string Relleno(const std::string& texto, size_t ancho) {
  return texto + std::string(ancho - texto.size(), ' ');
}

// The record as the file must hold it.
std::string Esperado(const std::string& titulo, const std::string& tabla,
                     const std::string& campos) {
  // 100 + 100 + 500 + 500 bytes and CR LF make the 1202 of a record; the fixed filter is blank
  // here.
  return Relleno(titulo, 100) + Relleno(tabla, 100) + Relleno(campos, 500) + std::string(500, ' ') +
         "\r\n";
}

class Mascaras : public ::testing::Test {
 protected:
  Mascaras() { gConsulta().gRutaMascaraConsultas = (scratch_.path() / "consultas.kdw").string(); }
  // The path lives in the shared query object, so it is cleared for the tests that follow.
  ~Mascaras() override { gConsulta().gRutaMascaraConsultas.clear(); }
  fs::path Ruta() const { return gConsulta().gRutaMascaraConsultas; }

  basic::testing::ScratchFolder scratch_;
};

TEST_F(Mascaras, DefaultMasksAreElevenRecordsOfTheLayout) {
  CrearMascarasPorDefecto();
  const std::string datos = Leer(Ruta());
  struct Caso {
    const char* titulo;
    const char* tabla;
    const char* campos;
  };
  const std::vector<Caso> casos = {
      {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
      {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
      {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
      {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
      {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
      {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
      {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
      {"CUENTAS", "MA_CUENTAS", "|DESCRIPCION|CODIGO|"},
      {"TAREAS", "V_TA_Tareas", "|Descripcion|IdTarea|"},
      {"UnidadNegocio", "V_TA_UnidadNegocio", "|Descripcion|Codigo|"},
      {"DEPOSITO", "V_TA_DEPOSITO", "|Descripcion|IdDeposito|"},
  };
  ASSERT_EQ(datos.size(), casos.size() * kLargoRegistroMascara);
  for (size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(casos[i].titulo);
    // The literal 1202 pins the layout apart from the constant: record i starts at i * 1202, the
    // third one at 2404.
    EXPECT_EQ(datos.substr(i * 1202, 1202),
              Esperado(casos[i].titulo, casos[i].tabla, casos[i].campos));
  }
}

TEST_F(Mascaras, AppendingStartsAtTheRecordAfterTheWholeOnes) {
  struct Caso {
    size_t largo;      // bytes already in the file
    size_t registros;  // whole records kept
  };
  // The whole records are the length divided by 1202, rounded down. 2403 bytes are one record and
  // 1201 bytes of a second, which are overwritten: the file ends at (1 + 11) * 1202 = 14424 bytes.
  for (const Caso caso : std::vector<Caso>{{0, 0}, {1202, 1}, {1203, 1}, {2403, 1}}) {
    SCOPED_TRACE(caso.largo);
    Escribir(Ruta(), std::string(caso.largo, 'x'));
    CrearMascarasPorDefecto();
    const std::string datos = Leer(Ruta());
    ASSERT_EQ(datos.size(), (caso.registros + 11) * 1202);
    EXPECT_EQ(datos.substr(0, caso.registros * 1202), std::string(caso.registros * 1202, 'x'));
    EXPECT_EQ(datos.substr(caso.registros * 1202, 9), "ARTICULOS");
  }
}

// While a reading is in force the file is read once: a change made to it by
// another program is not seen, a record this program appends is, and once
// the reading ends every search reads the file again.
TEST_F(Mascaras, AReadingReadsTheFileOnceUntilARecordIsAppended) {
  const auto campos = [&](const char* tabla) {
    const std::optional<RegistroMascara> r = BuscarMascara(Ruta().string(), tabla);
    return r ? basic::Trim(r->Campos) : std::string("(none)");
  };
  Escribir(Ruta(), Esperado("A", "T_UNO", "|X|"));
  {
    const UnaLecturaDeMascaras lectura;
    EXPECT_EQ(campos("T_UNO"), "|X|");
    Escribir(Ruta(), Esperado("A", "T_UNO", "|Y|"));
    EXPECT_EQ(campos("T_UNO"), "|X|");
    RegistroMascara dos;
    dos.Titulo = "B";
    dos.Tabla = "T_DOS";
    dos.Campos = "|Z|";
    AgregarRegistrosMascara(Ruta().string(), {dos});
    // The append drops what was held, so the |Y| written behind the reading's back shows up
    // together with the new record.
    EXPECT_EQ(campos("T_UNO"), "|Y|");
    EXPECT_EQ(campos("T_DOS"), "|Z|");
  }
  Escribir(Ruta(), Esperado("A", "T_UNO", "|W|"));
  EXPECT_EQ(campos("T_UNO"), "|W|");
  // Escribir replaced the whole file, so the record of T_DOS is gone with it.
  EXPECT_EQ(campos("T_DOS"), "(none)");
}

TEST(RegistroMascara, TextsAreAnsiBytesCutOrPaddedToTheirWidth) {
  RegistroMascara r;
  r.Titulo = "Año";
  r.Tabla = std::string(150, 'T');
  r.Campos = "|A|";
  const std::string bytes = r.Bytes();
  ASSERT_EQ(bytes.size(), 1202u);
  // The two UTF-8 bytes of the ñ become the single byte F1, so the padding starts at the fourth
  // byte.
  EXPECT_EQ(bytes.substr(0, 4), "A\xF1o ");
  EXPECT_EQ(bytes.substr(100, 100), std::string(100, 'T'));
  EXPECT_EQ(bytes.substr(200, 4), "|A| ");
  EXPECT_EQ(bytes.substr(1200), "\r\n");
}

TEST_F(Mascaras, MissingFolderRaisesAndCreatesNothing) {
  gConsulta().gRutaMascaraConsultas = (scratch_.path() / "no" / "consultas.kdw").string();
  try {
    CrearMascarasPorDefecto();
    FAIL() << "no error";
  } catch (const basic::RuntimeError& e) {
    EXPECT_EQ(e.Number(), 76);
  }
  EXPECT_FALSE(fs::exists(scratch_.path() / "no"));
}

TEST_F(Mascaras, RecordNumbersBeyondTheLimitRaiseOverflowAndKeepTheFile) {
  // 32,760 records: the eleven defaults would end at 32,771.
  const uintmax_t largo = 32760ull * 1202;
  Escribir(Ruta(), "");
  // Gives the file its length of about 39 MB without writing records. resize_file needs the file
  // to exist, hence the empty write before it.
  fs::resize_file(Ruta(), largo);
  try {
    CrearMascarasPorDefecto();
    FAIL() << "no error";
  } catch (const basic::RuntimeError& e) {
    EXPECT_EQ(e.Number(), 6);
  }
  EXPECT_EQ(fs::file_size(Ruta()), largo);
}

// A write that stops half-way (here: the file-size limit) leaves no partial
// mask file behind, and an existing file gets its old length back.
TEST_F(Mascaras, AWriteThatFailsHalfWayLeavesNothingBehind) {
  struct rlimit antes {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
  // By default SIGXFSZ ends the process; once it is ignored, a write past the limit fails with an
  // error the code can handle.
  const auto senal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = antes;
  // Room for 5 records, 6010 bytes, where the defaults need 13222. The soft limit alone is
  // lowered, so it can be raised again afterwards.
  limite.rlim_cur = 5 * 1202;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  bool nuevo_fallo = false;
  bool existente_fallo = false;
  try {
    CrearMascarasPorDefecto();
  } catch (const basic::RuntimeError&) {
    nuevo_fallo = true;
  }
  // Looked at before Escribir makes the file again.
  const bool nuevo_quedo = fs::exists(Ruta());
  Escribir(Ruta(), std::string(1202, 'x'));
  try {
    CrearMascarasPorDefecto();
  } catch (const basic::RuntimeError&) {
    existente_fallo = true;
  }
  // The limit holds for the whole process, so it and the signal handling come back before the
  // checks, which may write output of their own.
  setrlimit(RLIMIT_FSIZE, &antes);
  signal(SIGXFSZ, senal);

  EXPECT_TRUE(nuevo_fallo);
  EXPECT_FALSE(nuevo_quedo);
  EXPECT_TRUE(existente_fallo);
  EXPECT_EQ(Leer(Ruta()), std::string(1202, 'x'));
}

}  // namespace
}  // namespace query

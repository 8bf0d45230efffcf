// Reading the query-mask file: the column list of a table's mask, the first
// record winning, the stock view borrowing the article mask, names cleaned
// of NUL and code-255 bytes, and whatever the case of the file's name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/globals.h"
#include "archivos_prueba.h"
#include "platform/basic/fakes.h"
#include "platform/basic/runtime_error.h"
#include "query/lib_cls_cons3.h"
#include "query/mascaras.h"

namespace query {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const fs::path kFixtures = fs::path(UTB_FIXTURES_DIR) / "query";

using prueba::Escribir;
using prueba::Leer;

RegistroMascara Registro(const std::string& titulo, const std::string& tabla,
                         const std::string& campos, const std::string& filtro = "") {
  RegistroMascara r;
  r.Titulo = titulo;
  r.Tabla = tabla;
  r.Campos = campos;
  r.FiltroFijo = filtro;
  return r;
}

// The records of the fixture files, as the record writer stores them.
std::vector<RegistroMascara> RegistrosCasos() {
  std::vector<RegistroMascara> r = MascarasPorDefecto();
  // The s suffix keeps the NUL bytes, which would otherwise end the text. C3 BF is the UTF-8 form
  // of code 255. Cleaned, the name is MA_NULOS and the filter ACTIVO = 1.
  r.push_back(Registro("NULOS", "\0MA_NU\xC3\xBFLOS\0"s, "|X|Y|", "  ACTIVO = 1\0\xC3\xBF "s));
  r.push_back(Registro("CODIGOS", "T_CODIGO", "|CODIGO|"));
  r.push_back(Registro("BLANCO", "T_BLANCO", ""));
  // A second record for a table the defaults already hold: it must not be the one found.
  r.push_back(Registro("CLIENTES 2", "VT_CLIENTES", "|OTRA|"));
  // Here the stock view's own record comes after the article one, so the article fields are used.
  // In the other fixture it comes first, and its own fields A and B win.
  r.push_back(Registro("STOCK", "STK_MA_ARTICULOS", "|A|B|"));
  r.push_back(Registro("A\xC3\xB1o", "T_A\xC3\x91O", "|A\xC3\xB1o|Descripci\xC3\xB3n|"));
  return r;
}

std::vector<RegistroMascara> RegistrosStockPropio() {
  std::vector<RegistroMascara> r = {Registro("STOCK", "STK_MA_ARTICULOS", "|A|B|")};
  for (const RegistroMascara& d : MascarasPorDefecto()) r.push_back(d);
  return r;
}

class ObtenerCampos : public ::testing::Test {
 protected:
  // The path and the stock flag are global, so both are reset for the next test.
  ~ObtenerCampos() override {
    gConsulta().gRutaMascaraConsultas.clear();
    app::gMostrarStockEnConsultas = false;
  }
  basic::testing::ScratchFolder scratch_;
};

TEST_F(ObtenerCampos, FixturesAreWhatTheRecordWriterWrites) {
  struct Caso {
    const char* archivo;
    std::vector<RegistroMascara> registros;
  };
  for (const Caso& caso : {Caso{"mascaras_casos.kdw", RegistrosCasos()},
                           Caso{"mascaras_stock_propio.kdw", RegistrosStockPropio()}}) {
    SCOPED_TRACE(caso.archivo);
    const fs::path ruta = scratch_.path() / caso.archivo;
    AgregarRegistrosMascara(ruta.string(), caso.registros);
    // The stored fixtures are compared byte for byte, so a change to the record layout or to the
    // default masks needs new fixture files.
    EXPECT_EQ(Leer(ruta), Leer(kFixtures / caso.archivo));
  }
}

TEST_F(ObtenerCampos, ColumnListsOfTheMasks) {
  struct Caso {
    const char* archivo;  // fixture, or "" for no mask file
    const char* tabla;
    bool stock;  // gMostrarStockEnConsultas
    const char* campos;
    const char* lista;
    const char* primero;
  };
  const char* kArticulos = "V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO";
  const char* kStock = "STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO";
  const char* kStockPrimero = "STK_MA_ARTICULOS.DESCRIPCION";
  // The cases keep pointers into this string and the next one, so both must outlive the table.
  const std::string stockSin = std::string(kStock) + ",Deposito";
  const std::string stockCon = std::string(kStock) + ",Deposito,Stock,PuntoPedido";
  const char* kCasos = "mascaras_casos.kdw";
  // Without a record the caller's list A,B stays, and a blank one becomes *. A record with blank
  // fields gives * even when the caller passed A,B. Table names are compared without their outer
  // blanks and whatever their case.
  const std::vector<Caso> casos = {
      {kCasos, "V_MA_ARTICULOS", false, "", kArticulos, "V_MA_ARTICULOS.DESCRIPCION"},
      {kCasos, "v_ma_articulos", false, "", kArticulos, "V_MA_ARTICULOS.DESCRIPCION"},
      {kCasos, "VT_CLIENTES", false, "", "RAZON_SOCIAL,CODIGO,CONTACTO", "RAZON_SOCIAL"},
      {kCasos, " vt_clientes ", false, "", "RAZON_SOCIAL,CODIGO,CONTACTO", "RAZON_SOCIAL"},
      {kCasos, "VT_PROVEEDORES", false, "", "RAZON_SOCIAL,CODIGO", "RAZON_SOCIAL"},
      {kCasos, "v_ta_tareas", false, "", "Descripcion,IdTarea", "Descripcion"},
      {kCasos, "V_TA_DEPOSITO", false, "", "Descripcion,IdDeposito", "Descripcion"},
      {kCasos, "ma_nulos", false, "", "X,Y", "X"},
      {kCasos, "T_CODIGO", false, "", "CODIGO", "CODIGO"},
      {kCasos, "T_BLANCO", false, "A,B", "*", ""},
      {kCasos, "t_a\xC3\xB1o", false, "", "A\xC3\xB1o,Descripci\xC3\xB3n", "A\xC3\xB1o"},
      {kCasos, "STK_MA_ARTICULOS", false, "", stockSin.c_str(), kStockPrimero},
      {kCasos, "stk_ma_articulos", true, "", stockCon.c_str(), kStockPrimero},
      {"mascaras_stock_propio.kdw", "STK_MA_ARTICULOS", true, "",
       "STK_MA_ARTICULOS.A,STK_MA_ARTICULOS.B", "STK_MA_ARTICULOS.A"},
      {kCasos, "NO_EXISTE", false, "A,B", "A,B", ""},
      {kCasos, "NO_EXISTE", false, "  ", "*", ""},
      {"", "VT_CLIENTES", false, "C1,C2", "C1,C2", ""},
      {"", "VT_CLIENTES", false, "", "*", ""},
  };
  // The file on disk in one case, the path asked for in the other.
  const std::vector<std::pair<const char*, const char*>> nombres = {
      {"CONSULTAS.KDW", "consultas.kdw"}, {"consultas.kdw", "CONSULTAS.KDW"}};
  // Both directions are run, 18 cases each, so finding the file cannot depend on one spelling,
  // even where file names are case-sensitive.
  for (const auto& [enDisco, pedido] : nombres) {
    for (const Caso& caso : casos) {
      SCOPED_TRACE(std::string(enDisco) + " " + caso.archivo + " " + caso.tabla);
      // copy_file fails when its target exists, and the cases with no fixture need the file gone.
      fs::remove(scratch_.path() / enDisco);
      if (*caso.archivo != '\0') fs::copy_file(kFixtures / caso.archivo, scratch_.path() / enDisco);
      gConsulta().gRutaMascaraConsultas = (scratch_.path() / pedido).string();
      app::gMostrarStockEnConsultas = caso.stock;
      // campos goes in as the fallback list and comes out as the result. The marker in primero
      // shows that it is emptied when there is no first field to give.
      std::string campos = caso.campos;
      std::string primero = "sin tocar";
      ObtenerCamposMascara(caso.tabla, campos, primero, 4);
      EXPECT_EQ(campos, caso.lista);
      EXPECT_EQ(primero, caso.primero);
    }
  }
}

TEST_F(ObtenerCampos, TheRecordFoundComesBackDecodedAndCleaned) {
  const fs::path ruta = scratch_.path() / "CONSULTAS.KDW";
  fs::copy_file(kFixtures / "mascaras_casos.kdw", ruta);
  const auto nulos = BuscarMascara(ruta.string(), "  Ma_Nulos");
  ASSERT_TRUE(nulos);
  EXPECT_EQ(nulos->Titulo, "NULOS");
  EXPECT_EQ(nulos->Tabla, "MA_NULOS");
  // Five characters and 495 blanks: the field list keeps its full width of 500, while the title,
  // the name and the filter are trimmed.
  EXPECT_EQ(nulos->Campos, "|X|Y|" + std::string(495, ' '));
  EXPECT_EQ(nulos->FiltroFijo, "ACTIVO = 1");
  EXPECT_EQ(nulos->FinLinea, "\r\n");
  const auto anio = BuscarMascara(ruta.string(), "T_A\xC3\x91O");
  ASSERT_TRUE(anio);
  EXPECT_EQ(anio->Titulo, "A\xC3\xB1o");
  // The start of a name is not enough; the whole name has to match.
  EXPECT_FALSE(BuscarMascara(ruta.string(), "T_"));
}

// Garbage and a partial last record are read as far as they make sense.
TEST_F(ObtenerCampos, GarbageRecordsAndAPartialLastRecordAreSkipped) {
  std::string basura;
  // 37 is odd, so 256 steps run through all 256 byte values. The garbage has the length of one
  // record, which keeps the next one at its boundary.
  for (size_t i = 0; i < kLargoRegistroMascara; ++i) basura += static_cast<char>((i * 37) % 256);
  const std::string buena = Registro("X", "VT_X", "|C1|C2|").Bytes();
  // 700 bytes hold the title, the table and the complete field list, yet the record is skipped
  // because it is not whole.
  const std::string parcial = Registro("Y", "VT_Y", "|D|").Bytes().substr(0, 700);
  const fs::path ruta = scratch_.path() / "consultas.kdw";
  Escribir(ruta, basura + buena + basura + parcial);
  gConsulta().gRutaMascaraConsultas = ruta.string();
  std::string campos;
  std::string primero;
  ObtenerCamposMascara("VT_X", campos, primero);
  EXPECT_EQ(campos, "C1,C2");
  // Emptied so that the C1,C2 of the first call cannot act as the fallback.
  campos.clear();
  ObtenerCamposMascara("VT_Y", campos, primero);
  EXPECT_EQ(campos, "*");
  EXPECT_EQ(primero, "");
}

TEST_F(ObtenerCampos, AFileThatCannotBeReadRaisesToTheCaller) {
  // A folder where the file should be: it exists, and reading it fails.
  fs::create_directory(scratch_.path() / "consultas.kdw");
  gConsulta().gRutaMascaraConsultas = (scratch_.path() / "consultas.kdw").string();
  // With no file this list would come back unchanged; an unreadable one must raise instead.
  std::string campos = "A";
  std::string primero;
  EXPECT_THROW(ObtenerCamposMascara("VT_CLIENTES", campos, primero), basic::RuntimeError);
}

}  // namespace
}  // namespace query

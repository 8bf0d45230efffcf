// The transport code: the agency's code tables, the file of a voucher on a
// fresh embedded database (compared byte for byte), and its submission
// through the scripted component.
#include "taxfiles/cls_cot_gestion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/error_handler.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/cot/cot.h"
#include "platform/cot/cot_guionado.h"
#include "platform/cot/cot_http.h"
#include "platform/ui/prompts.h"
#include "support/fake_db.h"
#include "support/odbc_sqlite.h"
#include "support/otro_programa.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"
#include "taxfiles_support.h"

namespace taxfiles {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// ---- Code tables -----------------------------------------------------------

TEST(CodificaUnidad, TableTrimAndMemory) {
  // The word goes in by reference and comes back trimmed, "  kg " as "kg", so each call needs a
  // variable and not a literal.
  clsCotGestion c;
  std::string palabra = "  kg ";
  EXPECT_EQ(c.codificaUnidad(palabra).ToString(), "1");
  EXPECT_EQ(palabra, "kg");
  struct Caso {
    const char* palabra;
    const char* codigo;
  };
  // The lookup ignores case and takes short forms, singulars and plurals alike. "Metro" and "M3"
  // differ in one code only, 5 and 6, so a slip between length and volume shows here.
  for (const Caso& k : std::vector<Caso>{{"Kilogramos", "1"},
                                         {"litros", "2"},
                                         {"UNIDADES", "3"},
                                         {"m2", "4"},
                                         {"Metro", "5"},
                                         {"M3", "6"},
                                         {"pares", "7"}}) {
    std::string p = k.palabra;
    EXPECT_EQ(c.codificaUnidad(p).ToString(), k.codigo) << k.palabra;
  }
  // A fresh object is needed because `c` still remembers "7" from "pares". An unknown word gives
  // the code of the last word the object recognised: "cajon" gives "" at first, and "2" once "LT"
  // has been coded.
  clsCotGestion nuevo;
  std::string otra = "cajon";
  EXPECT_EQ(nuevo.codificaUnidad(otra).ToString(), "");
  std::string litro = "LT";
  nuevo.codificaUnidad(litro);
  EXPECT_EQ(nuevo.codificaUnidad(otra).ToString(), "2");
  // Blanks do not fall back on the remembered "2": the result is Empty, and the argument keeps its
  // spaces instead of being trimmed.
  std::string blancos = "   ";
  EXPECT_TRUE(nuevo.codificaUnidad(blancos).IsEmpty());
  EXPECT_EQ(blancos, "   ");
}

TEST(CodificaProv, NumbersDescriptionsAndTheSharedLetter) {
  // One object serves the whole test on purpose: number and description lookups share the last
  // letter found, so the order of these calls decides what the unknown entries give.
  clsCotGestion c;
  std::string veinticuatro = "24";
  EXPECT_EQ(c.codificaProv(veinticuatro).ToString(), "");
  // The position in this string is the province number, 0 to 23. The loop ends on 23, which leaves
  // "V" as the remembered letter for the check after it.
  const char* letras = "CBEKXWHUPYLFMNQARJDGZSTV";
  for (int i = 0; i < 24; ++i) {
    std::string n = std::to_string(i);
    EXPECT_EQ(c.codificaProv(n).ToString(), std::string(1, letras[i])) << i;
  }
  // Numbers are matched as text: "5" gives "W" in the loop above, while "05" is unknown and gets
  // the "V" left by 23.
  std::string cero = "05";
  EXPECT_EQ(c.codificaProv(cero).ToString(), "V");  // not in the table: the last letter
  std::string salta = " salta ";
  EXPECT_EQ(c.codificaProvSegunDesc(salta).ToString(), "A");
  EXPECT_EQ(salta, "salta");
  // "24" gave "" at the start; now it gives the "A" of Salta, which shows that a description found
  // also changes what the number lookup remembers.
  EXPECT_EQ(c.codificaProv(veinticuatro).ToString(), "A");
  // An unknown description does not use the remembered letter: "Narnia" follows Tierra del Fuego,
  // which gave "V", and still yields "B". Abbreviations with or without points are taken in either
  // case.
  for (const auto& [d, l] :
       std::vector<std::pair<std::string, std::string>>{{"Cap Fed", "C"},
                                                        {"BS. AS.", "B"},
                                                        {"cordoba", "X"},
                                                        {"Santgo del Estero", "G"},
                                                        {"sta fe", "S"},
                                                        {"Tierra del Fuego", "V"},
                                                        {"Narnia", "B"}}) {
    std::string texto = d;
    EXPECT_EQ(c.codificaProvSegunDesc(texto).ToString(), l) << d;
  }
  std::string vacio = "";
  EXPECT_TRUE(c.codificaProvSegunDesc(vacio).IsEmpty());
}

TEST(CodificaNroDGI, SplitsAndCodesTheVoucher) {
  // The identifier is cut by position into four characters of point of sale, eight of number and
  // one of letter: "000100001234X" becomes 0001, 00001234 and X. The type and the letter together
  // then select the agency's code.
  clsCotGestion c;
  std::string rm = "RM";
  std::string id = "000100001234X";
  c.CodificaNroDGI(rm, id);
  EXPECT_EQ(c.PuntoVenta(), "0001");
  EXPECT_EQ(c.NumeroComprobante(), "00001234");
  EXPECT_EQ(c.LetraComprobante(), "X");
  EXPECT_EQ(c.CodigoTipoComprobante(), "094");
  EXPECT_EQ(c.LetraTipo(), " X");
  // Type and letter are both in lower case here, and the identifier is trimmed in the caller's
  // variable before it is cut; otherwise its leading blank would shift each part by one.
  std::string fc = "fc";
  std::string a = " 000200000001a ";
  c.CodificaNroDGI(fc, a);
  EXPECT_EQ(a, "000200000001a");
  EXPECT_EQ(c.CodigoTipoComprobante(), "001");
  // NC with letter B has no code, so only the parts of the number change; the code stays the "001"
  // of the call before. An object used for several vouchers can therefore hold a code that is not
  // the current voucher's.
  std::string nc = "NC";
  std::string b = "000300000009B";
  c.CodificaNroDGI(nc, b);
  EXPECT_EQ(c.PuntoVenta(), "0003");
  EXPECT_EQ(c.NumeroComprobante(), "00000009");
  EXPECT_EQ(c.CodigoTipoComprobante(), "001");  // kept
  // An empty identifier changes nothing: the point of sale is still that of the credit note.
  std::string vacio;
  c.CodificaNroDGI(fc, vacio);
  EXPECT_EQ(c.PuntoVenta(), "0003");
  // The key is the voucher type followed by the letter. Each of these keys must be in the table,
  // since the result is dereferenced without a check.
  for (const auto& [clave, codigo] : std::vector<std::pair<std::string, std::string>>{
           {"GRR", "091"}, {"FCB", "006"}, {"FCC", "011"}, {"FCM", "051"}, {"GRX", "094"}}) {
    EXPECT_EQ(TipoComprobanteCot(clave)->first, codigo) << clave;
  }
}

// ---- The file and its submission ---------------------------------------------

const std::vector<std::string> kEmpresa = {
    "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('CUIT','30-12345678-9')",
    "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('NOMBRE',' Frigorifico Demo SA ')",
    "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('CALLE','Ruta 8')",
    "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('NUMERO','1500')",
    "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('CPOSTAL','1629')",
    "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('LOCALIDAD','')",
    "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('PROVINCIA','Buenos Aires')",
    "INSERT INTO TA_ESTADOS VALUES ('6','CORDOBA')",
    "INSERT INTO TA_ESTADOS VALUES ('7','Marte')",
};

// Builds the insert of one header row, with type FC and complement 0 fixed to match what Generar
// asks for. The values are pasted in as they are: no text may hold a single quote, and importe
// goes unquoted, so it must be a number with a decimal point. An argument of "" is stored as empty
// text, not NULL.
std::string Cabecera(const std::string& id, int secuencia, const std::string& iva,
                     const std::string& importe, const std::string& nombre,
                     const std::string& cuitCpte, const std::string& calle,
                     const std::string& calle1, const std::string& numero, const std::string& cp,
                     const std::string& cp1, const std::string& localidad,
                     const std::string& provincia, const std::string& patente) {
  return "INSERT INTO MV_COT_CAB (TC,IdComprobante,IDCOMPLEMENTO,Secuencia,Fecha_Emision,"
         "Destinatario_RazonSocial,IVA,Importe,CUIT_CPTE,CUIT_Empresa,Destinatario_Calle,"
         "Destinatario_Calle_1,Destinatario_Domicilio_Numero,Destinatario_CP,Destinatario_CP_1,"
         "Destinatario_Localidad,Destinatario_Provincia,Patente_Vehiculo) VALUES ('FC','" +
         id + "',0," + std::to_string(secuencia) + ",'2024-02-05 00:00:00','" + nombre + "','" +
         iva + "'," + importe + ",'" + cuitCpte + "','30-71234567-1','" + calle + "','" + calle1 +
         "','" + numero + "','" + cp + "','" + cp1 + "','" + localidad + "','" + provincia + "','" +
         patente + "')";
}

// Builds the insert of one goods line, tied to its header by type, identifier and complement. As
// cantidad is unquoted it must be a number, and no text may hold a single quote.
std::string Linea(const std::string& id, int secuencia, const std::string& arba,
                  const std::string& interno, const std::string& ud, const std::string& propia,
                  const std::string& cantidad, const std::string& descripcion) {
  return "INSERT INTO MV_COT_DET (TC,IdComprobante,IDCOMPLEMENTO,Secuencia,CodArt_ARBA,"
         "Codigo_Interno,UDMEDIDA,Propio_UnidadMedida,CANTIDAD,Descripcion) VALUES ('FC','" +
         id + "',0," + std::to_string(secuencia) + ",'" + arba + "','" + interno + "','" + ud +
         "','" + propia + "'," + cantidad + ",'" + descripcion + "')";
}

// Gives each test a fresh database with the company's settings, a fixed clock and a scripted
// component in place of the one that goes out over HTTP. Tests fill guion_ with the agency's
// answer before the call and read from it afterwards what was sent.
class CotTest : public PruebaConBase {
 protected:
  void SetUp() override {
    Preparar(kEmpresa);
    archivo_ = (carpeta_ / "COT.TXT").string();
    // A fixed time keeps whatever is taken from the clock the same in each run, which a byte for
    // byte comparison depends on.
    basic::SetClock(&reloj_);
    // A new component is made for each request, but all of them work on the fixture's guion_, so
    // what was sent can still be read once the component is gone.
    cot::Registrar("COT", [this] { return std::make_unique<cot::ComponenteGuionado>(guion_); });
  }
  // The registered factory holds a pointer to this fixture and the clock is one of its members;
  // both must be replaced before the fixture is destroyed, or the next test would reach a dead
  // object.
  void TearDown() override {
    cot::Registrar("COT", cot::CrearComponenteHttp);
    basic::SetClock(nullptr);
    Desmontar();
  }

  // generarArchivo on FC `id` complement 0: HayError, with Mensaje in `mensaje`.
  bool Generar(clsCotGestion& c, std::string id, std::string& mensaje) {
    // generarArchivo takes its arguments by reference and may alter them, so it gets copies and
    // archivo_ stays good for the checks that follow.
    std::string archivo = archivo_;
    std::string tc = "FC";
    double complemento = 0;
    bool hayError = false;
    c.generarArchivo(archivo, tc, id, complemento, mensaje, hayError);
    return hayError;
  }

  // Returns each row as its values joined by "|", in the order of the select. It reads through the
  // fixture's own connection, whichever one the code under test has been given.
  std::vector<std::string> Filas(const std::string& sql) {
    std::vector<std::string> filas;
    auto rs = cn_->Execute(sql);
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string fila;
      for (long i = 0; i < rs->Fields().Count(); ++i) {
        fila += (i ? "|" : "") + rs->Fields()[i].Value().ToString();
      }
      filas.push_back(fila);
    }
    return filas;
  }

  testsupport::PinnedClock reloj_{*basic::Date::FromParts(2024, 2, 6, 9, 30, 0)};
  std::string archivo_;
  cot::GuionCot guion_;
};

TEST_F(CotTest, TwoHeaderRowsAndTheirLinesMatchTheExpectedFile) {
  const std::string id = "000100001234A";
  // The two headers take different paths: the first has its street and postcode in the main
  // columns, the second leaves them blank and fills the _1 columns, has no town, and names
  // province 99, which TA_ESTADOS does not hold. "cajón" is likewise a unit outside the code
  // table.
  for (const auto& sql : {
           Cabecera(id, 1, "1", "1234.5", "Carnes | del Sur SA", "", "Ruta 8", "", "0", "1900", "",
                    "La Plata", "6", "AB 123 CD"),
           Cabecera(id, 2, "1", "100", "Almacén Norte", "", "", "Colón 1234", "12", "", "7600", "",
                    "99", "AA000AA"),
           Linea(id, 1, "101010", "A1", "kg", "KILOS", "3", "Media res"),
           Linea(id, 2, "101011", "A2", "cajón", "", "2.5", "Menudencias | varias"),
       }) {
    cn_->Execute(sql);
  }
  // The lines are the voucher's: each header row lists them.
  cn_->Execute(Linea(id, 3, "101012", "A3", "UNIDADES", "UD", "1", "Cuarto"));
  {
    // Older content is put at the target path so that the comparison also proves the file is
    // replaced, not appended to.
    std::ofstream viejo(archivo_);
    viejo << "viejo";
  }
  clsCotGestion c;
  std::string mensaje = "sin cambios";
  EXPECT_FALSE(Generar(c, id, mensaje));
  EXPECT_EQ(mensaje, "sin cambios");
  EXPECT_EQ(LeerBytes(archivo_),
            LeerBytes(fs::path(UTB_FIXTURES_DIR) / "taxfiles" / "COT_FC_000100001234A.TXT"));
  // Importe holds the amount of the last header row, 100, and not the sum of both rows, 1334.5.
  EXPECT_EQ(c.Importe, basic::Currency::FromInteger(100));
  EXPECT_THAT(c.SQL_CAB,
              HasSubstr("TC='FC' AND IDCOMPROBANTE='000100001234A' AND IDCOMPLEMENTO=0"));
}

// An amount of exactly 5000 already counts as reaching the threshold; the next test covers
// 4999.99, one cent under it.
TEST_F(CotTest, FinalConsumerAtTheThresholdIsAskedForNameAndDocument) {
  const std::string id = "000100000050B";
  cn_->Execute(Cabecera(id, 1, "3", "5000", "CONSUMIDOR FINAL", "111111", "Mitre", "", "5", "1", "",
                        "Quilmes", "6", "X"));
  cn_->Execute(Linea(id, 1, "1", "A1", "KG", "", "1", "Asado"));
  {
    testsupport::ScriptedPrompts prompts;
    // The replies run through each refusal. The generic name is refused in any case, and Yes asks
    // again; a document without digits, "abc", is refused the same way. The accepted name loses
    // its bar, which is the file's field separator, and the document keeps only its digits:
    // "20-12.345.678" becomes 2012345678.
    prompts
        .ExpectInputBox("Ingrese el nombre del cliente", "consumidor final",
                        "Nombre del Consumidor Final")
        .ExpectMsgBox("El nombre ingresado no es válido.¿Desea volver a ingresarlo?",
                      ui::kAnswerYes, ui::kYesNo + ui::kInformation, "Aviso al operador")
        .ExpectInputBox("Ingrese el nombre del cliente", "Juan | Pérez")
        .ExpectInputBox("Ingrese el número de DNI/CUIT/CUIL del cliente", "abc",
                        "Documento del Consumidor Final")
        .ExpectMsgBox("Debe informar el documento.¿Desea volver a ingresarlo?", ui::kAnswerYes)
        .ExpectInputBox("Ingrese el número de DNI/CUIT/CUIL del cliente", "20-12.345.678");
    clsCotGestion c;
    std::string mensaje;
    EXPECT_FALSE(Generar(c, id, mensaje));
  }
  // The file is in Windows-1252, so it is converted before it is compared with the accented text
  // here. The two blanks in "Juan  Pérez" are those that stood on either side of the removed bar.
  const std::string archivo = basic::FromWindows1252(LeerBytes(archivo_));
  EXPECT_THAT(archivo, HasSubstr("|E|1|DNI|2012345678| |Juan  Pérez|0|Mitre|5| |"));

  // No to the name: an error, and no file.
  testsupport::ScriptedPrompts prompts;
  // An empty name answered with No stops the run. The file written by the first half of the test
  // is still there at this point, so its absence below shows that a failed run also takes away
  // earlier output.
  prompts.ExpectInputBox("Ingrese el nombre del cliente", "")
      .ExpectMsgBox(HasSubstr("El nombre ingresado no es válido."), ui::kAnswerNo);
  clsCotGestion c;
  std::string mensaje;
  EXPECT_TRUE(Generar(c, id, mensaje));
  EXPECT_EQ(mensaje, "El nombre ingresado no es válido.");
  EXPECT_FALSE(fs::exists(archivo_));
}

TEST_F(CotTest, FinalConsumerBelowTheThresholdIsNotAsked) {
  const std::string id = "000100000051B";
  cn_->Execute(Cabecera(id, 1, "3", "4999.99", "CONSUMIDOR FINAL", "", "Mitre", "", "5", "1", "",
                        "Quilmes", "6", "X"));
  cn_->Execute(Linea(id, 1, "1", "A1", "KG", "", "1", "Asado"));
  clsCotGestion c;
  std::string mensaje;
  EXPECT_FALSE(Generar(c, id, mensaje));
  // With no question asked, the name stays as stored and the blank document is filled with a fixed
  // number. The amount is written in cents over fourteen digits: 4999.99 becomes 499999, padded to
  // 00000000499999.
  EXPECT_THAT(LeerBytes(archivo_), HasSubstr("|E|1|DNI|20222222223| |CONSUMIDOR FINAL|0|"));
  EXPECT_THAT(LeerBytes(archivo_), HasSubstr("|0|00000000499999\r\n"));
}

TEST_F(CotTest, FailuresLeaveNoFileAndTheObjectWorksAgain) {
  const std::string id = "000100000060A";
  cn_->Execute(Cabecera(id, 1, "1", "10", "Cliente", "", "Mitre", "", "5", "1", "", "Q", "6", "X"));
  cn_->Execute(Linea(id, 1, "1", "A1", "KG", "", "1", "Asado"));
  // The same object is used for every step, so anything a failed run left behind in it would spoil
  // the successful run further down.
  clsCotGestion c;
  std::string mensaje;

  // No header row.
  std::ofstream(archivo_) << "viejo";
  // The old file is removed even though there is nothing to write, so nobody can submit the file
  // of another voucher by mistake.
  EXPECT_TRUE(Generar(c, "000100000099A", mensaje));
  EXPECT_EQ(mensaje, "No hay datos de transporte para el comprobante FC 000100000099A");
  EXPECT_FALSE(fs::exists(archivo_));

  // Below the minimum.
  c.ImporteMinimoCOT = basic::Currency::FromInteger(11);
  {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox("El importe es menor al requerido", ui::kAnswerOk,
                         ui::kOkOnly + ui::kCritical, "Aviso al Operador");
    // The voucher's 10 is under the minimum of 11. The text is shown to the operator and also
    // returned to the caller.
    EXPECT_TRUE(Generar(c, id, mensaje));
  }
  EXPECT_EQ(mensaje, "El importe es menor al requerido");
  EXPECT_FALSE(fs::exists(archivo_));

  // The same object, run again after the failure.
  c.ImporteMinimoCOT = basic::Currency();
  // A default Currency is zero, so the minimum no longer stops a voucher of 10.
  EXPECT_FALSE(Generar(c, id, mensaje));
  EXPECT_TRUE(fs::exists(archivo_));

  // An unknown voucher type of the row.
  cn_->Execute("UPDATE MV_COT_CAB SET IdComprobante='000100000060Z' WHERE IdComprobante='" + id +
               "'");
  // The header row is moved to letter Z so that it is found and the run gets as far as the type:
  // FC with Z has no code. The message names only the type, not the letter.
  EXPECT_TRUE(Generar(c, "000100000060Z", mensaje));
  EXPECT_EQ(mensaje, "El tipo de comprobante FC no tiene código de ARBA");
  EXPECT_FALSE(fs::exists(archivo_));
}

// ---- Presentar ----------------------------------------------------------------

class PresentarTest : public CotTest {
 protected:
  // Adds the settings of the production and test services. COTMODPRO is left out, so a test goes
  // to the test service unless it inserts that key itself. The submission needs the file to exist;
  // its content is a mere placeholder, as the component is scripted.
  void SetUp() override {
    CotTest::SetUp();
    cn_->Execute("INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('COT_PASS','secreta')");
    cn_->Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('COT_URL','https://cot.example/p')");
    cn_->Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES "
        "('COT_URL_PRUEBA','https://cot.example/t')");
    cn_->Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('COT_USUARIO_PRUEBA','20111111112')");
    std::ofstream(archivo_) << "01|30123456789\r\n";
  }
  // Submits with a new object each time, so no state passes from one call to the next. The error
  // flag starts as False and is returned by reference; the complement travels as text here, unlike
  // the number that generarArchivo takes.
  bool Presentar(std::string& mensaje) {
    clsCotGestion c;
    std::string archivo = archivo_, tc = "FC", id = "000100001234A", comp = "0";
    basic::Variant error(false);
    c.Presentar(archivo, mensaje, error, tc, id, comp);
    return error.AsBool();
  }
};

TEST_F(PresentarTest, ProductionAcceptedStoresTheCode) {
  // This row alone switches the submission to production, and it works with both key and value in
  // lower case.
  cn_->Execute("INSERT INTO TA_CONFIGURACION (CLAVE,VALOR) VALUES ('cotmodpro','si')");
  std::string mensaje = "del llamador";
  EXPECT_FALSE(Presentar(mensaje));
  EXPECT_EQ(mensaje, "del llamador");
  // In production the user is the company's CUIT setting without its hyphens: 30-12345678-9 is
  // sent as 30123456789.
  EXPECT_EQ(guion_.usuario, "30123456789");
  EXPECT_EQ(guion_.password, "secreta");
  EXPECT_EQ(guion_.direccion, "https://cot.example/p");
  EXPECT_EQ(guion_.archivo, archivo_);
  EXPECT_EQ(guion_.archivoError, "");
  // The accepted code is stored under type, identifier and complement. It is the one the script
  // answers with by default, as this test sets none.
  EXPECT_THAT(Filas("SELECT TC,IDCOMPROBANTE,IDCOMPLEMENTO,NROCOT FROM V_MV_CPTE_COT"),
              ::testing::ElementsAre("FC|000100001234A|0|123456789012"));
}

TEST_F(PresentarTest, TestServiceAndRejections) {
  guion_.tipoError = "ARCHIVO";
  guion_.codigoError = "E10";
  guion_.mensajeError = "Formato";
  guion_.validaciones = {{"REG", "V1", "Falta patente"}, {"REG", "V2", "Fecha"}};
  std::string mensaje;
  EXPECT_TRUE(Presentar(mensaje));
  // The agency's error comes first and each validation follows on its own line, with its three
  // parts joined by " | " and no line break at the end.
  EXPECT_EQ(mensaje,
            "Error ARCHIVO:E10 Formato\r\nError Validacion:REG | V1 | Falta patente\r\n"
            "Error Validacion:REG | V2 | Fecha");
  // The test service has a user setting of its own, takes a password that is not the COT_PASS
  // setting, and is given a file for the error answer, which production is not.
  EXPECT_EQ(guion_.usuario, "20111111112");
  EXPECT_EQ(guion_.password, "731865");
  EXPECT_EQ(guion_.direccion, "https://cot.example/t");
  EXPECT_THAT(guion_.archivoError, HasSubstr("prueba_cot_error.xml"));
  EXPECT_TRUE(Filas("SELECT * FROM V_MV_CPTE_COT").empty());

  // Validation errors alone follow the caller's text.
  guion_.codigoError.clear();
  guion_.validaciones = {{"REG", "V1", "Falta patente"}};
  mensaje = "Previo";
  EXPECT_TRUE(Presentar(mensaje));
  EXPECT_EQ(mensaje, "Previo\r\nError Validacion:REG | V1 | Falta patente");

  // An exception skips the validation errors.
  guion_.excepcion = "Timeout";
  guion_.traceback = "en PresentarRemito";
  EXPECT_TRUE(Presentar(mensaje));
  EXPECT_EQ(mensaje, "Timeout\r\nen PresentarRemito");
}

TEST_F(PresentarTest, ARefusedInsertKeepsTheCode) {
  // The voucher already has its row, so the insert made after the agency accepts is refused. By
  // then the code has been issued and cannot be dropped.
  cn_->Execute(
      "INSERT INTO V_MV_CPTE_COT (TC,IDCOMPROBANTE,IDCOMPLEMENTO,NROCOT) "
      "VALUES ('FC','000100001234A',0,'123456789012')");
  std::string mensaje;
  EXPECT_TRUE(Presentar(mensaje));
  EXPECT_THAT(mensaje, ::testing::StartsWith("Error al insertar COT en base de datos.\r\nCpte : FC "
                                             "000100001234A 0\r\nError : "));
  // The code closes the message, so the operator can write it down even though the table did not
  // take it.
  EXPECT_THAT(mensaje, ::testing::EndsWith("\r\nCOT : 123456789012"));
  // The failed statement is kept in AUX_ERR with the code in it, a second place to recover it
  // from.
  const auto aux = Filas("SELECT sql FROM AUX_ERR");
  ASSERT_EQ(aux.size(), 1u);
  EXPECT_THAT(aux[0], HasSubstr("'123456789012'"));
}

// The agency has issued the code and the database will not take it: another
// program takes it the moment the insert begins, writing, or reading (the
// insert's commit then cannot be made), and the lock time-out of the settings
// runs out. The code is in the message and in the error log, and the operator
// has it after that one wait: the error row is written only when the database
// is free at once (the other program let go as the wait ran out), never after
// a second wait. On the embedded engine and through ODBC, where the driver
// does the waiting itself, beside the program's clock.
TEST_F(PresentarTest, AnInsertThatMeetsALockKeepsTheCodeAfterOneWait) {
  // In seconds, the unit of the lock time-out; the clock counts milliseconds, hence the factors of
  // 1000 below.
  constexpr int64_t kEspera = 5;
  // Both temporary variables point to the test's folder so that the error log is written there.
  // The host must be set before the log's path is asked for, which the assertion on the parent
  // folder confirms.
  basic::testing::FakeHost host;
  host.env["TEMP"] = carpeta_.string();
  host.env["TMP"] = carpeta_.string();
  basic::SetHost(&host);
  const std::string kderr = app::RutaLogErrores();
  ASSERT_EQ(fs::path(kderr).parent_path(), carpeta_);
  // A clock that lets the other program go the moment the program's wait for
  // it runs out: when the program reads its clock at the end of the wait.
  struct Reloj : basic::testing::NappingClock {
    std::function<void()> alAgotarse;
    int64_t MonotonicMs() override {
      const int64_t ms = NappingClock::MonotonicMs();
      // The hook is emptied before it is called, so it runs once even if the clock is read again
      // from inside it or after it. It fires at the first reading of 5000 ms or more.
      if (ms >= kEspera * 1000 && alAgotarse) std::exchange(alAgotarse, nullptr)();
      return ms;
    }
  };
  struct Caso {
    const char* nombre;
    bool escribe;
    bool suelta;  // the other program lets go as the wait runs out
  };
  const Caso casos[] = {
      {"another program writing", true, false},
      {"another program reading", false, false},
      {"another program that lets go as the wait runs out", true, true},
  };
  // An empty string means there is no driver: that is reported as a failure, but the embedded
  // engine's cases still run.
  const std::string odbc = testsupport::CadenaOdbc(*db_);
  if (odbc.empty()) ADD_FAILURE() << "the SQLite ODBC driver is not installed";
  for (const std::string& cadena : {db_->ConnectionString(), odbc}) {
    if (cadena.empty()) continue;
    const bool embebido = cadena == db_->ConnectionString();
    for (const Caso& caso : casos) {
      // Through ODBC the wait is the driver's: nothing lets go at its end.
      if (caso.suelta && !embebido) continue;
      SCOPED_TRACE(cadena + ": " + caso.nombre);
      // Each case starts without a log, since the pattern below must match the whole file as a
      // single entry.
      fs::remove(kderr);
      testsupport::BloqueoAlEjecutar otro(db_->Path());
      // The program gets a connection of its own, apart from the fixture's cn_, so that the checks
      // at the end see only what was really committed.
      auto programa = std::make_shared<adodb::Connection>();
      programa->Open(cadena);
      programa->SetLockTimeout(kEspera);
      data::gDB_Dll().SetCnn(programa);
      std::string mensaje;
      {
        Reloj reloj;
        if (caso.suelta) reloj.alAgotarse = [&] { otro.Soltar(); };
        // The lock is taken when this statement begins and not now, so the settings can still be
        // read and the agency's answer obtained beforehand.
        otro.Armar("INSERT INTO V_MV_CPTE_COT", caso.escribe);
        EXPECT_TRUE(Presentar(mensaje));
        if (embebido) {
          // Exactly 5000 ms on the program's clock means one wait; a second full wait for the
          // error row would bring it to 10000.
          EXPECT_EQ(reloj.Ms(), kEspera * 1000);
        }
      }
      // Writing the error row without waiting must not leave the connection with another time-out
      // than the one it was given.
      EXPECT_EQ(programa->LockTimeout(), kEspera);
      // The lock has to be gone before the tables are read below, or those reads could meet it
      // themselves. Where the other program has already let go, this is a second release.
      otro.Soltar();
      EXPECT_THAT(mensaje, ::testing::StartsWith("Error al insertar COT en base de datos.\r\nCpte "
                                                 ": FC 000100001234A 0\r\nError : "));
      EXPECT_THAT(mensaje, ::testing::EndsWith("\r\nCOT : 123456789012"));
      std::ifstream log(kderr, std::ios::binary);
      std::stringstream lineas;
      lineas << log.rdbuf();
      // One entry takes one line: the line breaks of the message become blanks in the log, so
      // "datos.", CR, LF and "Cpte" read "datos. Cpte", and only the end of the entry has a CR LF.
      EXPECT_THAT(lineas.str(),
                  ::testing::MatchesRegex("[^\r\n]* Rutina: - Presentar Mensaje Ha ocurrido el "
                                          "Siguiente Error \\([-0-9]+\\) Error al insertar COT "
                                          "en base de datos\\. Cpte : FC 000100001234A 0 Error : "
                                          "[^\r\n]* COT : 123456789012 Respondió : \r\n"));
      // From another connection: no code stored; the error row only when the
      // database was free at once, with the code in its statement.
      EXPECT_TRUE(Filas("SELECT * FROM V_MV_CPTE_COT").empty());
      const auto aux = Filas("SELECT sql FROM AUX_ERR");
      if (caso.suelta) {
        ASSERT_EQ(aux.size(), 1u);
        EXPECT_THAT(aux[0], HasSubstr("'123456789012'"));
      } else {
        EXPECT_TRUE(aux.empty());
      }
      // All cases share one database, so the error row is cleared and the fixture's connection put
      // back before the next case counts rows.
      cn_->Execute("DELETE FROM AUX_ERR");
      data::gDB_Dll().SetCnn(cn_);
    }
  }
  // The host is local to this test and must be taken out before it goes out of scope.
  basic::SetHost(nullptr);
}

TEST_F(PresentarTest, AComponentThatFailsOrIsMissing) {
  // An error raised inside the component does not escape from Presentar: its text becomes the
  // message and the flag is set.
  guion_.fallaEn = "PresentarRemito";
  std::string mensaje;
  EXPECT_TRUE(Presentar(mensaje));
  EXPECT_EQ(mensaje, "Fallo del componente");

  // Registering no factory makes the component impossible to create, which gives Basic's usual
  // error text. It stays that way to the end of the test; TearDown registers the HTTP component
  // again.
  cot::Registrar("COT", nullptr);
  EXPECT_TRUE(Presentar(mensaje));
  EXPECT_EQ(mensaje, "ActiveX component can't create object");

  // The component is still missing, yet the message is about the file: its existence is checked
  // before the component is created.
  fs::remove(archivo_);
  EXPECT_TRUE(Presentar(mensaje));
  EXPECT_EQ(mensaje, "No existe el archivo " + archivo_);

  // The file is put back so that only the blank address can stop the run. The message names the
  // setting to fill in, and it too comes before the missing component is noticed.
  cn_->Execute("UPDATE TA_CONFIGURACION SET VALOR='' WHERE CLAVE='COT_URL_PRUEBA'");
  std::ofstream(archivo_) << "x";
  EXPECT_TRUE(Presentar(mensaje));
  EXPECT_THAT(mensaje, HasSubstr("COT_URL_PRUEBA"));
}

}  // namespace
}  // namespace taxfiles

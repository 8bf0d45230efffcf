// The replication end to end on embedded databases in one data folder: the
// company's database, three points of sale (one whose file is missing, one
// that takes no articles) and the group's database. A trigger on each target
// counts the rows each kind of statement reaches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/globals.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "demo_seed.h"
#include "groups/conexion_grupo.h"
#include "groups/mod_grupos_emp.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "platform/ui/prompts.h"
#include "soporte_grupos.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace groups {
namespace {

using basic::Variant;
using ::testing::HasSubstr;

// Counts the rows every INSERT, UPDATE and DELETE reaches on the two tables.
const char* const kContador = R"(
CREATE TABLE CONTADOR (OPERACION VARCHAR(10) PRIMARY KEY, N INTEGER NOT NULL);
INSERT INTO CONTADOR VALUES ('INSERT', 0), ('UPDATE', 0), ('DELETE', 0);
CREATE TRIGGER CUENTA_ART_I AFTER INSERT ON V_MA_ARTICULOS
  BEGIN UPDATE CONTADOR SET N = N + 1 WHERE OPERACION = 'INSERT'; END;
CREATE TRIGGER CUENTA_ART_U AFTER UPDATE ON V_MA_ARTICULOS
  BEGIN UPDATE CONTADOR SET N = N + 1 WHERE OPERACION = 'UPDATE'; END;
CREATE TRIGGER CUENTA_ART_D AFTER DELETE ON V_MA_ARTICULOS
  BEGIN UPDATE CONTADOR SET N = N + 1 WHERE OPERACION = 'DELETE'; END;
CREATE TRIGGER CUENTA_PRE_I AFTER INSERT ON V_MA_PRECIOS
  BEGIN UPDATE CONTADOR SET N = N + 1 WHERE OPERACION = 'INSERT'; END;
CREATE TRIGGER CUENTA_PRE_U AFTER UPDATE ON V_MA_PRECIOS
  BEGIN UPDATE CONTADOR SET N = N + 1 WHERE OPERACION = 'UPDATE'; END;
CREATE TRIGGER CUENTA_PRE_D AFTER DELETE ON V_MA_PRECIOS
  BEGIN UPDATE CONTADOR SET N = N + 1 WHERE OPERACION = 'DELETE'; END;
)";

const std::vector<std::string> kDestinos = {"PDV1", "PDV3", "GRUPO"};

using testing::Reiniciar;

std::string Cadena(const std::string& base) {
  return "PROVIDER=SQLOLEDB;Server=SQLITE;Database =" + base + ";UId=" + base + ";Pwd=;";
}

class ReplicacionTest : public ::testing::Test {
 protected:
  ReplicacionTest() {
    data::DB_Dll& db = data::gDB_Dll();
    db.gServidor = "SQLITE";
    db.gDBName = base_.Name();
    db.gUsuario = base_.Name();
    db.OpenServerADODB(false, adodb::adUseClient, base_.ConnectionString(), false, false);
    db.gEsAdmin = true;
    const std::string esquema = testsupport::ReadDemoFile("schema.sql") + kContador;
    for (const std::string& destino : kDestinos) {
      adodb::CreateSqliteDatabase(basic::JoinPath(base_.Folder(), destino + ".db"), esquema);
    }
    Principal(
        "INSERT INTO V_TA_TPV (CODIGO, DESCRIPCION, SERVER, DBNAME, USUARIO, PASSWORD, INTERNET, "
        "BAJA, OL_ExceptoArticulos, OL_ExceptoPrecios) VALUES "
        "('   1', 'Local Centro', 'SQLITE', 'PDV1', 'u1', 'secreto1', 0, 0, NULL, 0),"
        "('   2', 'Local Norte', 'SQLITE', 'PDV2', 'u2', 'secreto2', 0, 0, 0, NULL),"
        "('   3', 'Local Sur', 'SQLITE:1433', 'PDV3', 'u3', 'secreto3', 0, 0, 1, NULL),"
        "('   4', 'Local Cerrado', 'SQLITE', 'PDVX', 'u4', 'secreto4', 0, 1, 0, 0),"
        "('   5', 'Local Web', 'SQLITE', 'PDVX', 'u5', 'secreto5', 1, 0, 0, 0)");
    Ajuste("GRP_Deshabilitado", "0");
    Ajuste("GRP_Tablas", "", "|V_MA_ARTICULOS|V_MA_PRECIOS|");
    Ajuste("GRP_Tipos", "111");
    Ajuste("GRP_Server", "SQLITE");
    Ajuste("GRP_Base", "GRUPO");
    Ajuste("GRP_User", "GRUPO");
    // The article's identity in the main database is not the first.
    Principal("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('   A0', 'otro')");
    Principal(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, idrubro, Costo, Pesable, "
        "fhalta, Imagen, TRANSMISION, RECEPCION, OBSERVACIONES, "
        "DescripcionAdicional) VALUES ('   A1', 'AB''C', NULL, 12.5, 1, '16/03/2026 10:20:30', "
        "'a1.jpg', '15/03/2026', '14/03/2026', 'nota', 'extra')");
  }
  ~ReplicacionTest() override {
    Reiniciar(gDB_Grupo());
    Reiniciar(data::gDB_Remota());
    Reiniciar(data::gDB_Dll());
  }

  static void Principal(const std::string& sql) { data::gDB_Dll().gCnn().Execute(sql); }
  static void Ajuste(const std::string& clave, const std::string& valor,
                     const std::string& aux = "") {
    Principal("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '" + clave + "'");
    Principal("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, valoraux) VALUES ('" + clave +
              "', 'DATOS', '" + valor + "', '" + aux + "')");
  }
  // Runs a statement on a target's own file.
  static void EnDestino(const std::string& base, const std::string& sql) {
    adodb::Connection cn;
    cn.Open(Cadena(base));
    cn.Execute(sql);
  }
  // Rows reached on a target: "INSERT=n UPDATE=n DELETE=n".
  static std::string Escrituras(const std::string& base) {
    adodb::Connection cn;
    cn.Open(Cadena(base));
    auto rs = cn.Execute("SELECT OPERACION, N FROM CONTADOR ORDER BY OPERACION DESC");
    std::string texto;
    for (; !rs->Eof(); rs->MoveNext()) {
      texto += (texto.empty() ? "" : " ") + rs->Fields()[0].Value().ToString() + "=" +
               rs->Fields()[1].Value().ToString();
    }
    return texto;
  }
  // Every target's count, in kDestinos order.
  static std::vector<std::string> TodasLasEscrituras() {
    std::vector<std::string> todas;
    for (const std::string& destino : kDestinos) todas.push_back(Escrituras(destino));
    return todas;
  }
  // The first row of a query on a target, column by column.
  static std::map<std::string, Variant> Fila(const std::string& base, const std::string& sql) {
    adodb::Connection cn;
    cn.Open(Cadena(base));
    auto rs = cn.Execute(sql);
    std::map<std::string, Variant> fila;
    if (rs->Eof()) return fila;
    for (long i = 0; i < rs->Fields().Count(); ++i) {
      fila[rs->Fields()[i].Name()] = rs->Fields()[i].Value();
    }
    return fila;
  }
  // AUX_ERR's descriptions, in order.
  static std::vector<std::string> ErroresAux() {
    auto rs = data::gDB_Dll().gCnn().Execute("SELECT Descripcion FROM AUX_ERR ORDER BY id");
    std::vector<std::string> filas;
    for (; !rs->Eof(); rs->MoveNext()) filas.push_back(rs->Fields()[0].Value().ToString());
    return filas;
  }
  void Articulo(int32_t operacion, std::string tabla = "V_MA_ARTICULOS",
                const std::string& condicion = "") {
    ActualizaGEmpresas(tabla, operacion, "'   A1'", "", "", "", "", "", condicion);
  }
  void EsperaPuntoNorte() {
    prompts_.ExpectMsgBox("No se pudo conectar al Punto de ventas Local Norte", ui::kAnswerOk,
                          ui::kInformation, "Aviso al operador");
  }

  testsupport::FakeDbScope seams_;
  testsupport::TestDb base_;
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(ReplicacionTest, InsertReachesEachServedTargetOnceAndTheUnreachablePointIsTold) {
  EsperaPuntoNorte();
  Articulo(2);
  EXPECT_THAT(TodasLasEscrituras(),
              ::testing::ElementsAre("UPDATE=0 INSERT=1 DELETE=0", "UPDATE=0 INSERT=0 DELETE=0",
                                     "UPDATE=0 INSERT=1 DELETE=0"));
  for (const std::string destino : {"PDV1", "GRUPO"}) {
    auto fila = Fila(destino, "SELECT * FROM V_MA_ARTICULOS");
    SCOPED_TRACE(destino);
    EXPECT_EQ(fila["IdArticulo"], Variant("   A1"));
    EXPECT_EQ(fila["Descripcion"], Variant("AB'C"));  // the quote is kept
    EXPECT_TRUE(fila["idrubro"].IsNull());            // Null stays Null
    EXPECT_EQ(fila["Costo"], Variant(*basic::Currency::ParseInvariant("12.5")));
    EXPECT_EQ(fila["Pesable"], Variant(true));
    EXPECT_EQ(fila["fhalta"], Variant(*basic::Date::FromParts(2026, 3, 16, 10, 20, 30)));
    // Never inserted: the identity, the picture, the transfer stamps, the notes.
    EXPECT_EQ(fila["ID"], Variant(int32_t{1}));
    EXPECT_TRUE(fila["Imagen"].IsNull());
    EXPECT_TRUE(fila["TRANSMISION"].IsNull());
    EXPECT_TRUE(fila["RECEPCION"].IsNull());
    EXPECT_TRUE(fila["OBSERVACIONES"].IsNull());
    EXPECT_EQ(fila["DescripcionAdicional"], Variant("extra"));
  }
  // The unreachable point: one AUX_ERR row naming it, without any password.
  const auto errores = ErroresAux();
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_THAT(errores[0], HasSubstr("utbovrix/SQLITE (PDV2)"));
  EXPECT_THAT(errores[0], HasSubstr("No se pudo conectar al Punto de ventas Local Norte"));
  EXPECT_THAT(errores[0], ::testing::Not(HasSubstr("secreto")));
  // Its link state is kept in the main database.
  auto estado = data::gDB_Dll().gCnn().Execute(
      "SELECT CODIGO, CONECTADO FROM V_TA_TPV WHERE CODIGO IN ('   1', '   2') ORDER BY CODIGO");
  EXPECT_EQ(estado->Fields()[1].Value().ToInt64(), 1);
  estado->MoveNext();
  EXPECT_EQ(estado->Fields()[1].Value().ToInt64(), 0);
  // The main connection was only read.
  EXPECT_EQ(data::gDB_Dll().gDBName, base_.Name());
  EXPECT_TRUE(data::gDB_Dll().gOpenFlag);
}

TEST_F(ReplicacionTest, SettingsReachEveryActivePointAndUnlistedTablesOnlyTheGroup) {
  // Every exception column set: the settings go all the same.
  Principal(
      "UPDATE V_TA_TPV SET OL_ExceptoArticulos = 1, OL_ExceptoPrecios = 1, OL_ExceptoCuentas = 1, "
      "OL_ExceptoTablas = 1");
  // A server text with a protocol and a port names its host.
  Principal("UPDATE V_TA_TPV SET SERVER = 'tcp/SQLITE:1433' WHERE CODIGO = '   1'");
  Ajuste("PRUEBA", "valor de la casa");
  EsperaPuntoNorte();
  std::string tabla = "TA_CONFIGURACION";
  ActualizaGEmpresas(tabla, 2, "'PRUEBA'", "", "", "", "", "", "");
  for (const std::string destino : {"PDV1", "PDV3"}) {
    EXPECT_EQ(Fila(destino, "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'PRUEBA'")["VALOR"],
              Variant("valor de la casa"))
        << destino;
  }
  // Not a table of the group's list.
  EXPECT_TRUE(Fila("GRUPO", "SELECT * FROM TA_CONFIGURACION").empty());

  // A table no point of sale takes, shared with the group by its name. Its
  // identity is the target's own.
  EnDestino(
      "GRUPO",
      "INSERT INTO V_MV_CPTEACCIONES (TC, IdComprobante, IdComplemento) VALUES ('X', 'X', 0)");
  Principal(
      "INSERT INTO V_MV_CPTEACCIONES (TC, IdComprobante, IdComplemento, Tipo_accion, Usuario) "
      "VALUES ('FC', 'A0001', 0, 'A', 'admin')");
  tabla = "V_MV_CPTEACCIONES";
  ActualizaGEmpresas(tabla, 2, "'FC'", "'A0001'", "0", "", "", "", "");
  auto accion = Fila("GRUPO", "SELECT id, Usuario FROM V_MV_CPTEACCIONES WHERE TC = 'FC'");
  EXPECT_EQ(accion["Usuario"], Variant("admin"));
  EXPECT_EQ(accion["id"], Variant(int32_t{2}));
  EXPECT_TRUE(Fila("PDV1", "SELECT * FROM V_MV_CPTEACCIONES").empty());
}

TEST_F(ReplicacionTest, APointWithoutServerOrDatabaseIsUnreachable) {
  Principal("UPDATE V_TA_TPV SET CONECTADO = 9");
  Principal("UPDATE V_TA_TPV SET SERVER = ' ' WHERE CODIGO = '   1'");
  Principal("UPDATE V_TA_TPV SET DBNAME = NULL WHERE CODIGO = '   3'");
  Principal("UPDATE V_TA_TPV SET OL_ExceptoArticulos = 0");
  prompts_.ExpectMsgBox("No se pudo conectar al Punto de ventas Local Centro", ui::kAnswerOk,
                        ui::kInformation, "Aviso al operador");
  EsperaPuntoNorte();
  prompts_.ExpectMsgBox("No se pudo conectar al Punto de ventas Local Sur", ui::kAnswerOk,
                        ui::kInformation, "Aviso al operador");
  Articulo(2);
  EXPECT_EQ(ErroresAux().size(), 3u);
  EXPECT_THAT(TodasLasEscrituras(),
              ::testing::ElementsAre("UPDATE=0 INSERT=0 DELETE=0", "UPDATE=0 INSERT=0 DELETE=0",
                                     "UPDATE=0 INSERT=1 DELETE=0"));
  // Only the point with both reached the connection test, which records its state.
  auto estado = data::gDB_Dll().gCnn().Execute("SELECT CONECTADO FROM V_TA_TPV ORDER BY CODIGO");
  std::vector<int64_t> conectado;
  for (; !estado->Eof(); estado->MoveNext())
    conectado.push_back(estado->Fields()[0].Value().ToInt64());
  EXPECT_THAT(conectado, ::testing::ElementsAre(9, 0, 9, 9, 9));
}

TEST_F(ReplicacionTest, UpdateSetsOnlyTheDifferingColumnsAndAnIdenticalRowGetsNothing) {
  EsperaPuntoNorte();
  Articulo(2);
  // The next save brings what the insert leaves out but the update sets (the
  // picture and the transfer stamps); after that the rows are identical.
  EsperaPuntoNorte();
  Articulo(1);
  EsperaPuntoNorte();
  Articulo(1);
  EXPECT_EQ(Escrituras("PDV1"), "UPDATE=1 INSERT=1 DELETE=0");
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=1 INSERT=1 DELETE=0");

  // The target's own picture and notes are overwritten or kept as the lists say.
  EnDestino("PDV1", "UPDATE CONTADOR SET N = 0");
  Principal(
      "UPDATE V_MA_ARTICULOS SET Descripcion = 'Nueva O''Brien', idrubro = '', Costo = 0, "
      "Pesable = 0, OBSERVACIONES = 'otra nota', DescripcionAdicional = 'otra'");
  EsperaPuntoNorte();
  Articulo(2);
  EXPECT_EQ(Escrituras("PDV1"), "UPDATE=1 INSERT=0 DELETE=0");
  auto fila = Fila("PDV1", "SELECT * FROM V_MA_ARTICULOS");
  EXPECT_EQ(fila["Descripcion"], Variant("Nueva O'Brien"));
  EXPECT_EQ(fila["idrubro"], Variant(""));  // "" is not Null
  EXPECT_EQ(fila["Costo"], Variant(basic::Currency()));
  EXPECT_EQ(fila["Pesable"], Variant(false));
  EXPECT_EQ(fila["Imagen"], Variant("a1.jpg"));  // updated though never inserted
  EXPECT_EQ(fila["TRANSMISION"], Variant(*basic::Date::FromParts(2026, 3, 15)));
  EXPECT_TRUE(fila["OBSERVACIONES"].IsNull());
  EXPECT_EQ(fila["DescripcionAdicional"], Variant("extra"));

  // Null replaces a value as Null, never as 0.
  Principal("UPDATE V_MA_ARTICULOS SET Costo = NULL, idrubro = NULL");
  EsperaPuntoNorte();
  Articulo(2);
  fila = Fila("PDV1", "SELECT * FROM V_MA_ARTICULOS");
  EXPECT_TRUE(fila["Costo"].IsNull());
  EXPECT_TRUE(fila["idrubro"].IsNull());
  EXPECT_EQ(ErroresAux().size(), 5u);  // the unreachable point, once a call
}

TEST_F(ReplicacionTest, ABooleanHeldAsTextIsWrittenAsOneOrZero) {
  Principal("UPDATE V_MA_ARTICULOS SET Pesable = ''");
  EsperaPuntoNorte();
  Articulo(2);
  EXPECT_EQ(Fila("GRUPO", "SELECT Pesable FROM V_MA_ARTICULOS")["Pesable"], Variant(false));
  Principal("UPDATE V_MA_ARTICULOS SET Pesable = 'SI'");
  EsperaPuntoNorte();
  Articulo(2);
  EXPECT_EQ(Fila("GRUPO", "SELECT Pesable FROM V_MA_ARTICULOS")["Pesable"], Variant(true));
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=1 INSERT=1 DELETE=0");
}

TEST_F(ReplicacionTest, TheGroupsPermissionsAndTheDelete) {
  Ajuste("GRP_Tipos", "101");
  EsperaPuntoNorte();
  Articulo(2);  // missing in the group: inserted
  Principal("UPDATE V_MA_ARTICULOS SET Descripcion = 'Cambiada'");
  EsperaPuntoNorte();
  Articulo(2);  // existing: the group keeps its row
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=0 INSERT=1 DELETE=0");
  EXPECT_EQ(Escrituras("PDV1"), "UPDATE=1 INSERT=1 DELETE=0");
  EXPECT_EQ(Fila("GRUPO", "SELECT Descripcion FROM V_MA_ARTICULOS")["Descripcion"],
            Variant("AB'C"));

  // Another article stays where it is: the delete reaches the key's row only.
  for (const std::string destino : {"PDV1", "GRUPO"}) {
    EnDestino(destino,
              "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('   B2', 'x')");
  }
  EsperaPuntoNorte();
  Articulo(3);
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=0 INSERT=2 DELETE=1");
  EXPECT_EQ(Escrituras("PDV1"), "UPDATE=1 INSERT=2 DELETE=1");
  EXPECT_EQ(Fila("GRUPO", "SELECT COUNT(*) AS N FROM V_MA_ARTICULOS")["N"], Variant(int32_t{1}));

  // Without the third permission nothing is deleted in the group.
  Ajuste("GRP_Tipos", "110");
  EnDestino("GRUPO", "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('   A1', 'x')");
  EsperaPuntoNorte();
  Articulo(3);
  EXPECT_EQ(Fila("GRUPO", "SELECT COUNT(*) AS N FROM V_MA_ARTICULOS")["N"], Variant(int32_t{2}));
}

// Each target holds another article beside the saved one: the update and
// the delete reach the saved article's row alone.
TEST_F(ReplicacionTest, TheUpdateAndTheDeleteLeaveTheTargetsOtherRowsAsTheyWere) {
  const std::vector<std::string> destinos = {"PDV1", "GRUPO"};
  EsperaPuntoNorte();
  Articulo(2);
  const std::string otro = "SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = '   B2'";
  std::map<std::string, std::map<std::string, Variant>> antes;
  for (const std::string& destino : destinos) {
    EnDestino(destino,
              "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, Costo, Pesable, Imagen) "
              "VALUES ('   B2', 'de la casa', 7, 0, 'b2.jpg')");
    antes[destino] = Fila(destino, otro);
    ASSERT_FALSE(antes[destino].empty()) << destino;
  }

  Principal(
      "UPDATE V_MA_ARTICULOS SET Descripcion = 'Cambiada', Costo = 99, Pesable = 0 "
      "WHERE IdArticulo = '   A1'");
  EsperaPuntoNorte();
  Articulo(2);
  for (const std::string& destino : destinos) {
    SCOPED_TRACE(destino);
    EXPECT_EQ(
        Fila(destino,
             "SELECT Descripcion FROM V_MA_ARTICULOS WHERE IdArticulo = '   A1'")["Descripcion"],
        Variant("Cambiada"));
    EXPECT_TRUE(Fila(destino, otro) == antes[destino]);
  }

  EsperaPuntoNorte();
  Articulo(3);
  for (const std::string& destino : destinos) {
    SCOPED_TRACE(destino);
    EXPECT_TRUE(Fila(destino, "SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = '   A1'").empty());
    EXPECT_TRUE(Fila(destino, otro) == antes[destino]);
  }
}

// A table whose rows are told apart by six key columns: two rows of the
// group share the first five and differ in the sixth, and the update and the
// delete of one of them leave the other as it was.
TEST_F(ReplicacionTest, TheSixthKeyValueSelectsTheRowToo) {
  const std::string tabla =
      "CREATE TABLE TA_CAI (ID INTEGER PRIMARY KEY AUTOINCREMENT, cuenta VARCHAR(20) NULL, "
      "cai VARCHAR(20) NULL, vencimiento DATETIME NULL, tc VARCHAR(4) NULL, "
      "Sucursal VARCHAR(4) NULL, Letra VARCHAR(1) NULL, Descripcion VARCHAR(40) NULL)";
  const auto filas = [](const char* a, const char* b) {
    return std::string(
               "INSERT INTO TA_CAI (cuenta, cai, vencimiento, tc, Sucursal, Letra, Descripcion) "
               "VALUES ('1.1.4.1', '74123', '2026-12-31 00:00:00', 'FC', '0001', 'A', '") +
           a + "'), ('1.1.4.1', '74123', '2026-12-31 00:00:00', 'FC', '0001', 'B', '" + b + "')";
  };
  Principal(tabla);
  Principal(filas("nueva A", "nueva B"));
  EnDestino("GRUPO", tabla);
  EnDestino("GRUPO", filas("vieja A", "vieja B"));
  Ajuste("GRP_Tablas", "", "|TA_CAI|");
  const auto descripciones = [] {
    adodb::Connection cn;
    cn.Open(Cadena("GRUPO"));
    auto rs = cn.Execute("SELECT Letra, Descripcion FROM TA_CAI ORDER BY Letra");
    std::vector<std::string> texto;
    for (; !rs->Eof(); rs->MoveNext())
      texto.push_back(rs->Fields()[0].Value().ToString() + " " +
                      rs->Fields()[1].Value().ToString());
    return texto;
  };
  const auto replicar = [](int32_t operacion) {
    std::string nombre = "TA_CAI";
    ActualizaGEmpresas(nombre, operacion, "'1.1.4.1'", "'74123'", "'31/12/2026'", "'FC'", "'0001'",
                       "'B'", "");
  };

  replicar(2);
  EXPECT_THAT(descripciones(), ::testing::ElementsAre("A vieja A", "B nueva B"));
  replicar(3);
  EXPECT_THAT(descripciones(), ::testing::ElementsAre("A vieja A"));
  EXPECT_TRUE(ErroresAux().empty());
}

TEST_F(ReplicacionTest, TheAdminPrefixIsRemovedAndWrittenBack) {
  std::string tabla = "@ADMIN_V_MA_ARTICULOS";
  EsperaPuntoNorte();
  ActualizaGEmpresas(tabla, 2, "'   A1'", "", "", "", "", "", "");
  EXPECT_EQ(tabla, "V_MA_ARTICULOS");
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=0 INSERT=1 DELETE=0");
}

TEST_F(ReplicacionTest, TheConditionWithAndWithoutWhereSelectsTheRowWithTheKeys) {
  Principal(
      "INSERT INTO V_MA_PRECIOS (IDLISTA, TipoLista, IDARTICULO, PRECIO) VALUES "
      "(1, 'V', '   A1', 100), (2, 'V', '   A1', 200)");
  // Prices reach the point that takes no articles, not the one that takes no prices.
  Principal("UPDATE V_TA_TPV SET OL_ExceptoPrecios = 1 WHERE CODIGO = '   1'");
  for (const std::string condicion :
       {"WHERE IDLISTA = 1 AND TipoLista = 'V'", "IDLISTA = 2 AND TipoLista = 'V'"}) {
    SCOPED_TRACE(condicion);
    EsperaPuntoNorte();
    std::string tabla = "V_MA_PRECIOS";
    // The article is the third key; the first two come from the condition.
    ActualizaGEmpresas(tabla, 2, "", "", "'   A1'", "", "", "", condicion);
  }
  EXPECT_EQ(Escrituras("PDV1"), "UPDATE=0 INSERT=0 DELETE=0");
  EXPECT_EQ(Escrituras("PDV3"), "UPDATE=0 INSERT=2 DELETE=0");
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=0 INSERT=2 DELETE=0");
  auto rs = Fila("GRUPO", "SELECT SUM(PRECIO) AS S FROM V_MA_PRECIOS");
  EXPECT_EQ(rs["S"].ToInt64(), 300);
}

TEST_F(ReplicacionTest, ACallWithoutKeyOrConditionReachesNoTarget) {
  struct Caso {
    std::string tabla;
    std::string valor1, valor2;
  };
  const std::vector<Caso> casos = {
      {"V_MA_ARTICULOS", "", ""},            // nothing selects the row
      {"V_MA_ARTICULOS", "  ", ""},          // blanks select nothing either
      {"V_MA_ARTICULOS", "'   A1'", "'x'"},  // a second key the table lacks
      {"V_TA_STATUS", "'1'", ""},            // a table without key rule
  };
  for (const auto& c : casos) {
    prompts_.ExpectMsgBox("No se puede replicar " + c.tabla + " sin clave ni condición.",
                          ui::kAnswerOk, ui::kInformation, "Aviso al operador");
    std::string tabla = c.tabla;
    for (int32_t operacion : {2}) {
      ActualizaGEmpresas(tabla, operacion, c.valor1, c.valor2, "", "", "", "", "");
    }
  }
  EXPECT_THAT(TodasLasEscrituras(), ::testing::Each("UPDATE=0 INSERT=0 DELETE=0"));
  EXPECT_EQ(ErroresAux().size(), casos.size());

  // An operation outside 1 to 3: nothing written, nothing told.
  std::string tabla = "V_MA_ARTICULOS";
  for (int32_t operacion : {0, 4, -1}) {
    ActualizaGEmpresas(tabla, operacion, "'   A1'", "", "", "", "", "", "");
  }
  EXPECT_THAT(TodasLasEscrituras(), ::testing::Each("UPDATE=0 INSERT=0 DELETE=0"));
  EXPECT_EQ(ErroresAux().size(), casos.size());
}

TEST_F(ReplicacionTest, ARefusedStatementIsToldRecordedAndTheNextTargetServed) {
  // The point already holds another article of that description, which it
  // keeps unique: it refuses the insert.
  EnDestino("PDV1", "CREATE UNIQUE INDEX UX_DESCRIPCION ON V_MA_ARTICULOS (Descripcion)");
  EnDestino("PDV1",
            "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('   Z9', 'AB''C')");
  prompts_.ExpectMsgBox(HasSubstr("Error en base de datos "), ui::kAnswerOk, ui::kInformation,
                        "Atencion");
  EsperaPuntoNorte();
  Articulo(2);
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=0 INSERT=1 DELETE=0");
  const auto errores = ErroresAux();
  ASSERT_EQ(errores.size(), 2u);
  EXPECT_THAT(errores[0], HasSubstr("utbovrix/SQLITE (PDV1)"));
  auto sql = data::gDB_Dll().gCnn().Execute("SELECT sql FROM AUX_ERR ORDER BY id");
  EXPECT_THAT(sql->Fields()[0].Value().ToString(),
              ::testing::StartsWith("INSERT INTO V_MA_ARTICULOS("));

  // A row no longer in the main database: no INSERT is sent at all.
  Principal("DELETE FROM V_MA_ARTICULOS");
  for (const std::string destino : {"PDV1", "GRUPO"}) {
    EnDestino(destino, "DELETE FROM V_MA_ARTICULOS");
    EnDestino(destino, "UPDATE CONTADOR SET N = 0");
  }
  prompts_.ExpectMsgBox(HasSubstr("Error en base de datos No se encontró la fila"), ui::kAnswerOk,
                        ui::kInformation, "Atencion");
  EsperaPuntoNorte();
  prompts_.ExpectMsgBox(HasSubstr("Error en base de datos No se encontró la fila"), ui::kAnswerOk,
                        ui::kInformation, "Atencion");
  Articulo(2);
  EXPECT_THAT(TodasLasEscrituras(), ::testing::Each("UPDATE=0 INSERT=0 DELETE=0"));
  EXPECT_EQ(ErroresAux().size(), 5u);
}

TEST_F(ReplicacionTest, ATargetWithoutTheTableIsReportedAndGivenUp) {
  EnDestino("GRUPO", "DROP TABLE V_MA_ARTICULOS");
  EsperaPuntoNorte();
  prompts_.ExpectMsgBox(HasSubstr("La tabla V_MA_ARTICULOS no existe en la base de datos GRUPO"),
                        ui::kAnswerIgnore);
  Articulo(2);
  EXPECT_EQ(Escrituras("PDV1"), "UPDATE=0 INSERT=1 DELETE=0");
  const auto errores = ErroresAux();
  ASSERT_EQ(errores.size(), 2u);
  EXPECT_THAT(errores[1], HasSubstr("(GRUPO)"));
}

TEST_F(ReplicacionTest, ATargetWithOtherColumnsIsReportedRecordedAndLeft) {
  EnDestino("PDV1", "ALTER TABLE V_MA_ARTICULOS ADD EXTRA VARCHAR(5) NULL");
  // Missing there: the copy asks the main database for a column it lacks.
  prompts_.ExpectMsgBox(::testing::_, ui::kAnswerIgnore, ui::kAbortRetryIgnore + ui::kCritical);
  EsperaPuntoNorte();
  Articulo(2);
  EXPECT_EQ(Escrituras("PDV1"), "UPDATE=0 INSERT=0 DELETE=0");
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=0 INSERT=1 DELETE=0");
  // Present there: the update finds no such column in the main row.
  EnDestino("PDV1", "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('   A1', 'x')");
  prompts_.ExpectMsgBox(::testing::_, ui::kAnswerIgnore, ui::kAbortRetryIgnore + ui::kCritical);
  EsperaPuntoNorte();
  Articulo(2);
  EXPECT_EQ(Escrituras("PDV1"), "UPDATE=0 INSERT=1 DELETE=0");
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=1 INSERT=1 DELETE=0");  // the picture and stamps
  const auto errores = ErroresAux();
  ASSERT_EQ(errores.size(), 4u);
  EXPECT_THAT(errores[0], HasSubstr("(PDV1)"));
  EXPECT_THAT(errores[2], HasSubstr("(PDV1)"));
}

TEST_F(ReplicacionTest, RetryRepeatsTheFailingStepAndAbortEndsTheCall) {
  EnDestino("PDV1", "DROP TABLE V_MA_ARTICULOS");
  const auto falta = HasSubstr("La tabla V_MA_ARTICULOS no existe en la base de datos PDV1");
  prompts_.ExpectMsgBox(falta, ui::kAnswerRetry);
  prompts_.ExpectMsgBox(falta, ui::kAnswerAbort);
  Articulo(2);
  // Neither the next point nor the group was reached.
  EXPECT_EQ(Escrituras("GRUPO"), "UPDATE=0 INSERT=0 DELETE=0");
  const auto errores = ErroresAux();
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_THAT(errores[0], HasSubstr("utbovrix/SQLITE (PDV1)"));
}

}  // namespace
}  // namespace groups

namespace groups {
namespace {

// The demo as the generator leaves it: both points of sale and the group are
// reachable and take a saved article without a word to the operator.
TEST(ReplicacionDemo, ASavedArticleReachesBothPointsAndTheGroup) {
  testsupport::FakeDbScope seams;
  basic::testing::ScratchFolder carpeta;
  demo::GenerateOptions opciones;
  opciones.folder = carpeta.path().string();
  opciones.demo_dir = UTB_DEMO_DIR;
  opciones.seed.base_date = *basic::Date::FromParts(2026, 3, 16);
  demo::Generate(opciones);
  basic::SetDataFolder(opciones.folder);

  testsupport::ScriptedPrompts prompts;  // nothing may be shown
  data::DB_Dll& db = data::gDB_Dll();
  db.gServidor = "SQLITE";
  db.gDBName = "demo";
  db.OpenServerADODB(false, adodb::adUseClient, demo::SqliteConnectionString("demo"), false, false);
  auto primero = db.gCnn().Execute("SELECT IdArticulo FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  const std::string id = primero->Fields()[0].Value().ToString();
  std::string tabla = "V_MA_ARTICULOS";
  ActualizaGEmpresas(tabla, 2, data::SqlValue(id, data::kTipoTexto), "", "", "", "", "", "");

  for (const std::string& base : demo::GroupDatabases()) {
    adodb::Connection cn;
    cn.Open(demo::SqliteConnectionString(base));
    auto rs = cn.Execute("SELECT IdArticulo FROM V_MA_ARTICULOS");
    ASSERT_FALSE(rs->Eof()) << base;
    EXPECT_EQ(rs->Fields()[0].Value().ToString(), id) << base;
  }
  auto errores = db.gCnn().Execute("SELECT COUNT(*) FROM AUX_ERR");
  EXPECT_EQ(errores->Fields()[0].Value().ToInt64(), 0);

  testing::Reiniciar(gDB_Grupo());
  testing::Reiniciar(data::gDB_Remota());
  testing::Reiniciar(db);
  basic::SetDataFolder("");
}

// AUX_ERR's Proceso names the program and the target's server, so that the
// rows of one point of sale or of the group can be found.
TEST_F(ReplicacionTest, AnErrorRowsProcessNamesTheProgramAndTheTargetsServer) {
  EnDestino("GRUPO", "DROP TABLE V_MA_ARTICULOS");
  EsperaPuntoNorte();
  prompts_.ExpectMsgBox(HasSubstr("La tabla V_MA_ARTICULOS no existe en la base de datos GRUPO"),
                        ui::kAnswerIgnore);
  Articulo(2);
  auto rs = data::gDB_Dll().gCnn().Execute("SELECT Proceso FROM AUX_ERR ORDER BY id");
  std::vector<std::string> procesos;
  for (; !rs->Eof(); rs->MoveNext()) procesos.push_back(rs->Fields()[0].Value().ToString());
  EXPECT_THAT(procesos, ::testing::ElementsAre("utbovrix/SQLITE", "utbovrix/SQLITE"));
}

}  // namespace
}  // namespace groups

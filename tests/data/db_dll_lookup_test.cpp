// DB_Dll: one-value look-ups and schema checks on a real embedded database,
// and the look-ups' handling of a lost connection on the fake engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "platform/basic/text.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace data {

// Declared outside the unnamed namespace on purpose: inside it the name would have internal
// linkage and would not refer to the function in namespace data.
void ReiniciaDbDll(DB_Dll& db);

namespace {

using basic::Variant;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testsupport::ScriptedPrompts;

// gDB_Dll open on a fresh demo database with a few rows of its own.
class DbDllLookupTest : public ::testing::Test {
 protected:
  // gDB_Dll is shared by all tests in the program, so it is reset before being pointed at this
  // test's database. The connection has to be open before the rows go in. EXPECT is used because
  // the ASSERT macros return from the function, which a constructor does not allow.
  DbDllLookupTest() {
    ReiniciaDbDll(gDB_Dll());
    DB_Dll& db = gDB_Dll();
    db.gDBName = base_.Name();
    db.gEsAdmin = true;
    db.OpenServerADODB(false, adodb::adUseClient, base_.ConnectionString(), false, false);
    EXPECT_TRUE(db.gOpenFlag);
    db.EjecutaConsultaSQL(
        "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('EMPRESA', 'DATOS', "
        "'Frigorifico "
        "O''Higgins'), ('PUESTO', 'DATOS', '  7 '), ('DECIMALES', 'OTROS', '2,5')");
    // The numbers are deliberately out of step: the highest IdTropa (205) is neither in the last
    // row nor the one with the latest date, and 150 is the sole row of 2025. The tests for
    // highest, lowest and conditions rely on these values.
    for (const char* fila : {"(101, 1, 2026, '25/12/2026')", "(205, 2, 2026, '26/12/2026')",
                             "(150, 3, 2025, '27/12/2026')"}) {
      db.EjecutaConsultaSQL(
          std::string(
              "INSERT INTO V_MV_TROPA (IdTropa, IdPlanillaMatanza, Anio, FechaDte) VALUES ") +
          fila);
    }
    // The inserts above give nothing back that is checked, so the connection's error list is what
    // shows that they went through.
    EXPECT_EQ(db.gCnn().Errors().Count(), 0);
  }
  // The body of a destructor runs before the members are destroyed, so the shared object is reset
  // while base_ and prompts_ still exist.
  ~DbDllLookupTest() override { ReiniciaDbDll(gDB_Dll()); }

  testsupport::TestDb base_;
  ScriptedPrompts prompts_;
};

// One call to DatosTabla and its expected answer. tipo is a Variant because the kind of the
// searched value may be given as a number or as a quote character.
struct DatosCaso {
  const char* nombre;
  std::string tabla, valor, devuelto, campo;
  Variant tipo;
  std::string condicion;
  bool usa_trim;
  Variant esperado;
};

TEST_F(DbDllLookupTest, DatosTablaGivesTheColumnOfTheFirstMatchingRow) {
  // The kind decides how valor enters the statement. As text it is quoted, and " EMPRESA " still
  // matches because usa_trim is set; "150 cabezas" is read as the number 150; "101 + 0" goes in as
  // written and the engine works it out to 101. The value found is not trimmed, so PUESTO gives "
  // 7 " with its spaces.
  const std::vector<DatosCaso> casos = {
      {"text", "TA_CONFIGURACION", "EMPRESA", "VALOR", "CLAVE", 8, "", true,
       Variant("Frigorifico O'Higgins")},
      {"quote as text kind", "TA_CONFIGURACION", " EMPRESA ", "VALOR", "CLAVE", "'", "", true,
       Variant("Frigorifico O'Higgins")},
      {"a quote in the value", "TA_CONFIGURACION", "Frigorifico O'Higgins", "CLAVE", "VALOR", 8, "",
       false, Variant("EMPRESA")},
      {"no row", "TA_CONFIGURACION", "NO EXISTE", "VALOR", "CLAVE", 8, "", true, Variant("")},
      {"condition", "TA_CONFIGURACION", "PUESTO", "VALOR", "CLAVE", 8, "GRUPO = 'DATOS'", true,
       Variant("  7 ")},
      {"condition rules the row out", "TA_CONFIGURACION", "PUESTO", "VALOR", "CLAVE", 8,
       "GRUPO = 'OTROS'", true, Variant("")},
      {"blank condition", "TA_CONFIGURACION", "PUESTO", "GRUPO", "CLAVE", 8, "  ", true,
       Variant("DATOS")},
      {"number", "V_MV_TROPA", "205", "IdPlanillaMatanza", "IdTropa", 3, "", false, Variant("2")},
      {"number taken from text", "V_MV_TROPA", "150 cabezas", "Anio", "IdTropa", 4, "", false,
       Variant("2025")},
      {"date", "V_MV_TROPA", "26/12/2026", "IdTropa", "FechaDte", 7, "", false, Variant("205")},
      {"unchanged", "V_MV_TROPA", "101 + 0", "IdPlanillaMatanza", "IdTropa", 2, "", false,
       Variant("1")},
  };
  for (const DatosCaso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // The answer is text even for numeric columns (205 gives "2", not 2), and a search without a
    // match gives empty text rather than an Empty Variant.
    EXPECT_EQ(gDB_Dll().DatosTabla(caso.tabla, caso.valor, caso.devuelto, caso.campo, caso.tipo,
                                   caso.condicion, caso.usa_trim, false),
              caso.esperado);
  }
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(DbDllLookupTest, NumbersAreWrittenWithAPointWhateverTheProfile) {
  // With this profile a number turned into text the regional way would carry a comma, which SQL
  // would take as a separator. The row with IdTropa 3 is there to catch a value cut down to 3:
  // searching for 3.5 must miss it, searching for 3 must find it.
  basic::ScopedRegional planta(basic::RegionalProfile::Plant());
  gDB_Dll().EjecutaConsultaSQL(
      "INSERT INTO V_MV_TROPA (IdTropa, IdPlanillaMatanza, Anio) VALUES (3, 9, 1)");
  // "3.5" read as a number is 3.5, written "3.5": no row has it.
  EXPECT_EQ(gDB_Dll().DatosTabla("V_MV_TROPA", "3.5", "IdPlanillaMatanza", "IdTropa", 5, "", false,
                                 false),
            Variant(""));
  EXPECT_EQ(
      gDB_Dll().DatosTabla("V_MV_TROPA", "3", "IdPlanillaMatanza", "IdTropa", 5, "", false, false),
      Variant("9"));
}

// A failure that is reported gives an Empty Variant, which callers can tell apart from the empty
// text of a search without a match.
TEST_F(DbDllLookupTest, DatosTablaOnAClosedConnectionGivesEmpty) {
  DB_Dll& db = gDB_Dll();
  db.gCnn().Close();
  db.gOpenFlag = false;
  prompts_.ExpectMsgBox(HasSubstr("Ha ocurrido el Siguiente Error (3709)"), ui::kAnswerAbort, 18);
  EXPECT_TRUE(
      db.DatosTabla("TA_CONFIGURACION", "EMPRESA", "VALOR", "CLAVE", 8, "", true, false).IsEmpty());
}

// With the last argument true a bad column or table looks just like a missing row: empty text and
// no box. A caller that passes true cannot tell the two apart.
TEST_F(DbDllLookupTest, DatosTablaIgnoringErrorsIsSilentAndGivesEmptyText) {
  EXPECT_EQ(
      gDB_Dll().DatosTabla("TA_CONFIGURACION", "EMPRESA", "NO_HAY", "CLAVE", 8, "", true, true),
      Variant(""));
  EXPECT_EQ(gDB_Dll().DatosTabla("NO_HAY_TABLA", "EMPRESA", "VALOR", "CLAVE", 8, "", true, true),
            Variant(""));
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(DbDllLookupTest, AnUnknownColumnShowsTheGeneralErrorBox) {
  prompts_.ExpectMsgBox(::testing::_, ui::kAnswerAbort, 18, "Aviso al Operador");
  EXPECT_EQ(
      gDB_Dll().DatosTabla("TA_CONFIGURACION", "EMPRESA", "NO_HAY", "CLAVE", 8, "", true, false),
      Variant());
}

// One existence check, run through both functions. When valor and campo are empty, condicion alone
// selects the rows.
struct ExisteCaso {
  const char* nombre;
  std::string valor, campo;
  Variant tipo;
  std::string condicion;
  bool esperado;
};

TEST_F(DbDllLookupTest, TheExistenceChecksFindTheRow) {
  // The condition is accepted with or without its own "where". "CLAVE = 'NADA'" matches no row,
  // which shows that a condition given alone is really applied and does not merely test whether
  // the table has rows.
  const std::vector<ExisteCaso> casos = {
      {"text", "EMPRESA", "CLAVE", 8, "", true},
      {"text trimmed", "  EMPRESA ", "CLAVE", 8, "", true},
      {"missing", "NADA", "CLAVE", 8, "", false},
      {"a quote in the value", "Frigorifico O'Higgins", "VALOR", 8, "", true},
      {"condition with where", "", "", 8, " where GRUPO = 'OTROS'", true},
      {"condition", "", "", 8, "CLAVE = 'NADA'", false},
  };
  for (const ExisteCaso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    EXPECT_EQ(gDB_Dll().ExisteEnTabla("TA_CONFIGURACION", caso.valor, caso.campo, nullptr,
                                      caso.tipo, caso.condicion, true),
              caso.esperado);
    // This variant is handed a value already trimmed, so the case with spaces around EMPRESA says
    // nothing about trimming inside ExisteEnTablaST.
    EXPECT_EQ(gDB_Dll().ExisteEnTablaST("TA_CONFIGURACION", basic::Trim(caso.valor), caso.campo,
                                        nullptr, caso.tipo, caso.condicion, true),
              caso.esperado);
  }
  EXPECT_TRUE(gDB_Dll().ExisteEnTabla("V_MV_TROPA", "150", "IdTropa", nullptr, 3, "", true));
  EXPECT_TRUE(
      gDB_Dll().ExisteEnTabla("V_MV_TROPA", "27/12/2026", "FechaDte", nullptr, 7, "", true));
  EXPECT_FALSE(
      gDB_Dll().ExisteEnTabla("V_MV_TROPA", "29/12/2026", "FechaDte", nullptr, 7, "", true));
  // A date with a time of day matches the stored moment on the embedded engine.
  gDB_Dll().EjecutaConsultaSQL(
      "INSERT INTO V_MV_TROPA (IdTropa, IdPlanillaMatanza, Anio, FechaDte) VALUES "
      "(160, 4, 2026, '28/12/2026 14:30:05')");
  EXPECT_TRUE(gDB_Dll().ExisteEnTabla("V_MV_TROPA", "28/12/2026 14:30:05", "FechaDte", nullptr, 7,
                                      "", true));
  // One second away from the stored moment is enough to miss, so the time of day takes part in the
  // comparison and is not dropped.
  EXPECT_FALSE(gDB_Dll().ExisteEnTabla("V_MV_TROPA", "28/12/2026 14:30:06", "FechaDte", nullptr, 7,
                                       "", true));
  EXPECT_TRUE(prompts_.Records().empty());
}

// A caller that passes its own recordset can read the row found without a second query. It stays
// open after a negative answer too, so the open state does not tell whether a row was found; the
// returned bool does.
TEST_F(DbDllLookupTest, AGivenRecordsetIsLeftOpenOnTheRow) {
  adodb::Recordset rs;
  ASSERT_TRUE(gDB_Dll().ExisteEnTabla("V_MV_TROPA", "205", "IdTropa", &rs, 3, "", true));
  ASSERT_EQ(rs.State(), adodb::adStateOpen);
  EXPECT_EQ(rs.Fields()["IdPlanillaMatanza"].Value().ToLong(), 2);
  // Opened again on the next check.
  EXPECT_FALSE(gDB_Dll().ExisteEnTablaST("V_MV_TROPA", "999", "IdTropa", &rs, 3, "", true));
  EXPECT_EQ(rs.State(), adodb::adStateOpen);
}

TEST_F(DbDllLookupTest, HighestAndLowestWithAndWithoutACondition) {
  DB_Dll& db = gDB_Dll();
  // Highest and lowest come back as Double whatever the column type, hence 205.0 and not 205.
  EXPECT_EQ(db.BuscaMaximo("V_MV_TROPA", "IdTropa"), Variant(205.0));
  EXPECT_EQ(db.BuscaMinimo("V_MV_TROPA", "IdTropa"), Variant(101.0));
  std::string condicion = "Anio = 2026";
  EXPECT_EQ(db.BuscaMaximo("V_MV_TROPA", "IdTropa", Variant(), &condicion), Variant(205.0));
  // Of 101, 150 and 205 this leaves the first two, so the highest becomes 150 and the lowest stays
  // 101.
  condicion = "IdTropa < 200 ";
  EXPECT_EQ(db.BuscaMaximo("V_MV_TROPA", "IdTropa", 3, &condicion), Variant(150.0));
  EXPECT_EQ(db.BuscaMinimo("V_MV_TROPA", "IdTropa", Variant(), &condicion), Variant(101.0));
  // Tipo 7 gives the text of the value.
  EXPECT_EQ(db.BuscaMaximo("V_MV_TROPA", "FechaDte", 7), Variant("27/12/2026"));
  // No rows: 0.
  condicion = "IdTropa > 1000";
  EXPECT_EQ(db.BuscaMaximo("V_MV_TROPA", "IdTropa", Variant(), &condicion), Variant(0.0));
  // The fixture puts no rows in V_TA_CAJAS, so the highest code is 0. The condition is passed by
  // value here, not through a pointer as in BuscaMaximo.
  EXPECT_EQ(db.BuscaUltimoCodigo("V_TA_CAJAS", "IdCajas", 8, ""), 0.0);
  EXPECT_EQ(db.BuscaUltimoCodigo("V_MV_TROPA", "IdTropa", 3, "Anio = 2025"), 150.0);
  // No error handling: a bad column reaches the caller.
  EXPECT_THROW(db.BuscaMinimo("V_MV_TROPA", "NO_HAY"), basic::RuntimeError);
}

TEST_F(DbDllLookupTest, TheArticleViewSkipsCodesBeginningWithZeroOnce) {
  DB_Dll& db = gDB_Dll();
  db.EjecutaConsultaSQL("INSERT INTO V_MA_ARTICULOS (IdArticulo) VALUES ('0900'), ('0100')");
  // Every code begins with a zero: the second look-up finds none, and there is no third.
  std::string condicion;
  // The plain highest is 0900, which begins with a zero, so the filter is added and the search
  // repeated. The filter is written into the caller's string, so a caller that uses condicion
  // again carries it along. With an empty condition it goes in without "and".
  EXPECT_EQ(db.BuscaMaximo("V_MA_ARTICULOS", "IdArticulo", Variant(), &condicion), Variant(0.0));
  EXPECT_EQ(condicion, " substring(ltrim(idarticulo),1,1)<>'0'");

  // Leading spaces sort before digits, so the plain highest is still 0900 and the filter is needed
  // again. It looks at the first character after the spaces, which lets "  750" through as 750 and
  // drops 0899. The lower-case table name below must trigger the same rule.
  db.EjecutaConsultaSQL("INSERT INTO V_MA_ARTICULOS (IdArticulo) VALUES ('  750'), ('0899')");
  condicion = "idrubro IS NULL";
  EXPECT_EQ(db.BuscaMaximo("v_ma_articulos", "IdArticulo", Variant(), &condicion), Variant(750.0));
  EXPECT_EQ(condicion, "idrubro IS NULL and substring(ltrim(idarticulo),1,1)<>'0'");
}

// ---- Schema checks -------------------------------------------------------

TEST_F(DbDllLookupTest, TablesAndColumnsAreFoundWithoutRegardToCase) {
  DB_Dll& db = gDB_Dll();
  // Spaces around the table name are dropped as well as case.
  EXPECT_TRUE(db.ExisteTablaDB(" ta_usuarios "));
  EXPECT_TRUE(db.ExisteTablaDB("ss_v_ta_cajas"));  // a view
  EXPECT_FALSE(db.ExisteTablaDB("TA_NO_EXISTE"));
  EXPECT_TRUE(db.ExisteCampoDB("ta_usuarios", "administrador"));
  EXPECT_TRUE(db.ExisteCampoDB("SS_V_TA_CAJAS", "IDCAJAS"));
  EXPECT_FALSE(db.ExisteCampoDB("TA_USUARIOS", "NO_HAY"));
  EXPECT_FALSE(db.ExisteCampoDB("TA_NO_EXISTE", "NOMBRE"));
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(DbDllLookupTest, AMissingColumnIsAddedOnce) {
  DB_Dll& db = gDB_Dll();
  // The column does not exist yet, so this call alters the table; the check after it finds the
  // name in lower case.
  EXPECT_TRUE(db.VerCampoDB("V_TA_CAJAS", "Saldo", true, "int", true, std::string("0")));
  EXPECT_TRUE(db.ExisteCampoDB("V_TA_CAJAS", "saldo"));
  // Asking again in another case must find the column already there. A second ALTER TABLE for the
  // same column would be refused by the engine, and the error count below would show it.
  EXPECT_TRUE(db.VerCampoDB("V_TA_CAJAS", "SALDO", true, "int", true, std::string("0")));
  EXPECT_EQ(db.gCnn().Errors().Count(), 0);
  // A missing table: True, and nothing changes.
  EXPECT_TRUE(db.VerCampoDB("TA_NO_EXISTE", "Saldo", true, "int", true));
  EXPECT_FALSE(db.ExisteTablaDB("TA_NO_EXISTE"));
  EXPECT_TRUE(prompts_.Records().empty());
}

// ---- On the fake engine -------------------------------------------------------

class DbDllLookupFakeTest : public ::testing::Test {
 protected:
  // The server and database names are set by hand because the lost-connection question quotes
  // them: PLANTA and CARNES appear in the text expected further down. The open made here counts as
  // the first one in the tests that count opens.
  DbDllLookupFakeTest() {
    ReiniciaDbDll(gDB_Dll());
    DB_Dll& db = gDB_Dll();
    db.gServidor = "PLANTA";
    db.gDBName = "CARNES";
    db.gEsAdmin = true;
    db.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(), false,
                       false);
    EXPECT_TRUE(db.gOpenFlag);
  }
  ~DbDllLookupFakeTest() override { ReiniciaDbDll(gDB_Dll()); }

  // Members are built before the constructor body runs, so the fake engine is in place when the
  // connection is opened.
  testsupport::FakeDbScope fake_;
  ScriptedPrompts prompts_;
};

TEST_F(DbDllLookupFakeTest, AddFieldWritesTheStatementsExactly) {
  // The constraint name is put together from table and column: PEDIDOS and PESO give
  // DF_PEDIDOS_PESO. Without a default, as in the second call, no constraint is written. The flag
  // chooses between Null and Not Null.
  gDB_Dll().AddField("PEDIDOS", "PESO", "decimal(10,3)", false, std::string("0"));
  gDB_Dll().AddField("T", "C", "int", true);
  EXPECT_THAT(fake_.Server().Statements(),
              ElementsAre("ALTER TABLE dbo.PEDIDOS ADD PESO decimal(10,3) Not Null  CONSTRAINT "
                          "DF_PEDIDOS_PESO DEFAULT (0)",
                          "ALTER TABLE dbo.T ADD C int Null "));
}

TEST_F(DbDllLookupFakeTest, OnOracleEveryColumnExists) {
  // The provider name is changed after opening, so the connection itself is the usual fake one and
  // just the answer of ExisteCampoDB changes. The single recorded call shows that the engine is
  // not asked at all.
  gDB_Dll().gProveedor = "OraOLEDB.Oracle.1";
  EXPECT_TRUE(gDB_Dll().ExisteCampoDB("CUALQUIERA", "NADA"));
  EXPECT_TRUE(fake_.Server().Calls().size() == 1u);  // only the open
}

TEST_F(DbDllLookupFakeTest, TheLookUpStatementsAreWrittenAsTheServerExpects) {
  // The same canned row answers all the SELECTs; this test looks at the text sent, not at the
  // results.
  fake_.Server().OnStatement("SELECT", adodb::FakeResult({"VALOR"}, {{Variant("x")}}));
  DB_Dll& db = gDB_Dll();
  db.DatosTabla("TA_CONFIGURACION", " EMPRESA ", "VALOR", "CLAVE", 8, "GRUPO = 'DATOS'", true,
                false);
  db.DatosTabla("V_MV_TROPA", "25/12/2026", "VALOR", "FechaDte", 7, "", false, false);
  db.ExisteEnTablaST("T", "O'Brien", "NOMBRE", nullptr, 8, "", true);
  // As a number, "12,5" is read up to the comma, so the statement compares with 12. The other
  // calls show a date written in ISO form whatever the input order, and a quote in a value doubled
  // rather than removed.
  db.ExisteEnTabla("T", "12,5", "PESO", nullptr, 5, "", true);
  EXPECT_THAT(
      fake_.Server().Statements(),
      ElementsAre(
          "SELECT TOP 1 * FROM TA_CONFIGURACION with(nolock)  WHERE LTRIM(RTRIM(CLAVE)) "
          "='EMPRESA'  AND GRUPO = 'DATOS'",
          "SELECT TOP 1 * FROM V_MV_TROPA with(nolock)  WHERE FechaDte = '2026-12-25T00:00:00' ",
          "SELECT * FROM T with(nolock)   WHERE NOMBRE ='O''Brien'",
          "SELECT TOP 1 * FROM T with(nolock)  WHERE PESO = 12"));
}

// A highest value that still begins with a zero after the article filter
// (here a column other than the code) is returned as it stands: the look-up
// is made twice, never more.
TEST_F(DbDllLookupFakeTest, TheArticleFilterIsAddedOnceEvenWhenTheValueStillBeginsWithZero) {
  fake_.Server().OnStatement("SELECT MAX", adodb::FakeResult({"MAYOR"}, {{Variant("0123")}}));
  std::string condicion = "idrubro = '1'";
  EXPECT_EQ(gDB_Dll().BuscaMaximo("V_MA_ARTICULOS", "Descripcion", Variant(), &condicion),
            Variant(123.0));
  EXPECT_EQ(condicion, "idrubro = '1' and substring(ltrim(idarticulo),1,1)<>'0'");
  EXPECT_THAT(
      fake_.Server().Statements(),
      ElementsAre("SELECT MAX(Descripcion) AS MAYOR FROM V_MA_ARTICULOS WHERE idrubro = '1'",
                  "SELECT MAX(Descripcion) AS MAYOR FROM V_MA_ARTICULOS WHERE idrubro = "
                  "'1' and substring(ltrim(idarticulo),1,1)<>'0'"));
  // Tipo 7 gives the text of the second look-up.
  EXPECT_EQ(gDB_Dll().BuscaMaximo("V_MA_ARTICULOS", "Descripcion", 7), Variant("0123"));
  // A third search in either call would push the count past four.
  EXPECT_EQ(fake_.Server().Statements().size(), 4u);
}

// Each instance's existence checks ask its own connection: a group company's
// or the statistics database's rows are found there, never in the main one.
TEST_F(DbDllLookupFakeTest, BothExistenceChecksAskTheInstancesOwnConnection) {
  // A second instance next to the shared one, opened on its own fake server. The canned answer is
  // registered on ESTAD alone, so a positive result has to come from there.
  DB_Dll otra;
  otra.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString("ESTAD"), false,
                       false);
  ASSERT_TRUE(otra.gOpenFlag);
  fake_.Server("ESTAD").OnStatement("SELECT", adodb::FakeResult({"A"}, {{Variant(1)}}));
  EXPECT_TRUE(otra.ExisteEnTablaST("T", "1", "A", nullptr, 3, "", true));
  EXPECT_TRUE(otra.ExisteEnTabla("T", "1", "A", nullptr, 3, "", true));
  EXPECT_EQ(fake_.Server("ESTAD").Statements().size(), 2u);
  EXPECT_TRUE(fake_.Server("PLANTA").Statements().empty());
}

TEST_F(DbDllLookupFakeTest, ACheckOnALostLinkReconnectsAndRepeats) {
  // The count of 1 makes the first SELECT fail as a lost link, and the repeated one gets the
  // canned row. Two opens are the fixture's own plus one reconnection, and no box is shown because
  // that reconnection works at once.
  fake_.Server().FailStatement("SELECT", basic::err::kUnspecified, adodb::FakeLinkLostDiagnostic(),
                               1);
  fake_.Server().OnStatement("SELECT", adodb::FakeResult({"A"}, {{Variant(1)}}));
  EXPECT_TRUE(gDB_Dll().ExisteEnTabla("T", "1", "A", nullptr, 3, "", true));
  EXPECT_EQ(fake_.Server().Opens(), 2);
  EXPECT_TRUE(prompts_.Records().empty());
}

TEST_F(DbDllLookupFakeTest, ACheckAsksAfterEachFailedReconnectAndNoEndsTheProgram) {
  // The text is compared in full, so the line breaks and the two names set in the fixture are part
  // of what is checked.
  const std::string pregunta =
      "\r\n\r\n\r\nSe perdio la conexion con la base de datos CARNES\r\n Servidor PLANTA\r\n\r\n"
      "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n";
  fake_.Server().LoseLink();
  // The opens keep failing, so the loop can end only through the operator's answer: Yes brings one
  // more attempt and the same question, No ends the program.
  fake_.Server().FailOpens(-1);
  prompts_.ExpectMsgBox(pregunta, ui::kAnswerYes, 20, "AVISO AL OPERADOR")
      .ExpectMsgBox(pregunta, ui::kAnswerNo, 20, "AVISO AL OPERADOR");
  // Attempts are counted from here because the fixture has already opened once.
  const int antes = fake_.Server().OpenAttempts();
  EXPECT_THROW(gDB_Dll().ExisteEnTablaST("T", "1", "A", nullptr, 3, "", true), basic::ProgramEnded);
  // Two attempts before the first question, one after Yes.
  EXPECT_EQ(fake_.Server().OpenAttempts() - antes, 3);
  // The program end is recorded exactly once, with exit code 0.
  EXPECT_THAT(fake_.process.ends, ElementsAre(0));
}

TEST_F(DbDllLookupFakeTest, DatosTablaOnALostLinkTriesTwiceThenAsks) {
  fake_.Server().LoseLink();
  // Both silent attempts fail and bring up the question; the third, made after Yes, works, and the
  // SELECT is then sent over the new connection.
  fake_.Server().FailOpens(2);
  prompts_.ExpectMsgBox(HasSubstr("Se perdio la conexion"), ui::kAnswerYes, 20,
                        "AVISO AL OPERADOR");
  fake_.Server().OnStatement("SELECT", adodb::FakeResult({"VALOR"}, {{Variant("SI")}}));
  const int antes = fake_.Server().OpenAttempts();
  // Even when errors are ignored, a lost link is reconnected.
  EXPECT_EQ(gDB_Dll().DatosTabla("TA_CONFIGURACION", "X", "VALOR", "CLAVE", 8, "", true, true),
            Variant("SI"));
  EXPECT_EQ(fake_.Server().OpenAttempts() - antes, 3);
}

TEST_F(DbDllLookupFakeTest, ACheckThatKeepsLosingTheLinkEndsInTheGeneralBox) {
  // Without a count the SELECT fails each time, while the opens succeed. No question is asked,
  // since that needs a failed reconnection, so a limit on the repeats is what stops the loop. The
  // check then answers false, the same as for a missing row.
  fake_.Server().FailStatement("SELECT", basic::err::kUnspecified, adodb::FakeLinkLostDiagnostic());
  prompts_.ExpectMsgBox(HasSubstr("General network error"), ui::kAnswerAbort, 18,
                        "Aviso al Operador");
  EXPECT_FALSE(gDB_Dll().ExisteEnTabla("T", "1", "A", nullptr, 3, "", true));
  // Three good reconnections, the third one ends in the box.
  EXPECT_EQ(fake_.Server().Opens(), 1 + 3);
  EXPECT_EQ(fake_.Server().Statements().size(), 3u);
}

}  // namespace
}  // namespace data

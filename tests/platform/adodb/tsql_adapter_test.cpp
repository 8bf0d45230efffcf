// The T-SQL adapter: statements as the system writes them, their SQLite
// form, and each one run on a database built from demo/schema.sql.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "engine_suite.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/recordset.h"
#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace adodb_test {
namespace {

using adodb::ColumnKind;
using adodb::SqlUnit;

// Reads in binary so that no line ending is translated on the way. A file that cannot be opened
// gives "" with no error raised here, the same result as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs of blanks and line breaks as one blank: the adapter keeps the
// statement's own spacing, which is not what these cases are about.
std::string Squeeze(const std::string& s) {
  // The blank is added when the text already has content that does not end in one, so leading
  // blanks vanish and a run leaves a single blank: " a \r\n b " becomes "a b ". Quoted text is
  // squeezed too, so a difference in the number of blanks inside a literal does not show in the
  // comparison.
  std::string out;
  for (char c : s) {
    const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  // The loop can leave one blank at the end, when the statement ended in blanks; this takes it
  // off.
  return basic::Trim(out);
}

// Flattens a translation into one line that a case can hold as its expected text. Units are joined
// by " ; " and those without SQL of their own appear as a marker, so a transaction around one
// delete reads "<begin> ; DELETE FROM ... ; <commit>". The order of the units is kept, so the
// comparison also covers how a batch was split.
std::string Show(const adodb::Translation& t) {
  std::string out;
  for (const auto& u : t.units) {
    if (!out.empty()) out += " ; ";
    switch (u.kind) {
      case SqlUnit::Kind::kBegin:
        out += "<begin>";
        break;
      case SqlUnit::Kind::kCommit:
        out += "<commit>";
        break;
      case SqlUnit::Kind::kRollback:
        out += "<rollback>";
        break;
      case SqlUnit::Kind::kIf:
        // The unit's SQL is a query that yields 1 or 0 for the condition. The guarded statement is
        // not part of it: it follows as the next unit, as the "guard" case shows.
        out += "<if> " + Squeeze(u.sql);
        break;
      case SqlUnit::Kind::kBlockBegin:
        out += "<block>";
        break;
      case SqlUnit::Kind::kBlockEnd:
        out += "<end>";
        break;
      case SqlUnit::Kind::kStatement:
        out += Squeeze(u.sql);
        break;
    }
  }
  return out;
}

// Gives each test its own folder with two fresh databases, an open connection to the first, and a
// map of its column kinds. Translate uses the map to show the adapter's output as text, while
// cn.Execute takes the original T-SQL, so a test can check both the wording of a translation and
// that the statement runs. SetUp has to set the data folder, create the files, open the connection
// and read the schema in that order, since each step relies on the one before.
class TsqlAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The connection string below names a database but no path, so the folder must be set before
    // the connection is opened.
    basic::SetDataFolder(folder_.str());
    adodb::CreateSqliteDatabase(basic::JoinPath(folder_.str(), "demo.db"),
                                ReadFile(std::string(UTB_DEMO_DIR) + "/schema.sql"));
    // A second database beside the first, for the cases that name a table in another one, such as
    // ESTAD.dbo.TA_X and ESTAD..TA_X.
    adodb::CreateSqliteDatabase(basic::JoinPath(folder_.str(), "ESTAD.db"),
                                "CREATE TABLE TA_X (ID INTEGER, FECHA DATETIME);");
    cn.Open("PROVIDER=SQLOLEDB;Server=SQLITE;Database =demo;UId=sa;Pwd=;");
    // The column kinds, read through the layer's own schema rowset.
    auto columns = cn.OpenSchema(adodb::adSchemaColumns);
    // One row for each column of the schema. The loop reduces its ADO type to the few kinds the
    // adapter asks about.
    while (!columns->Eof()) {
      const int type = static_cast<int>(columns->Fields()["DATA_TYPE"].Value().ToInt64());
      // What is neither text nor a date, numbers for instance, stays kOther. That differs from
      // kUnknown, which Translate answers for a column it does not find.
      ColumnKind kind = ColumnKind::kOther;
      if (type == adodb::adVarChar || type == adodb::adLongVarChar || type == adodb::adChar)
        kind = ColumnKind::kText;
      if (type == adodb::adDBTimeStamp) kind = ColumnKind::kDate;
      // Table and column names are stored in upper case and looked up the same way, because the
      // statements spell them freely: idtropa, IdTropa and IDTROPA must reach the same entry.
      kinds_[basic::ToUpper(columns->Fields()["TABLE_NAME"].Value().AsString())]
            [basic::ToUpper(columns->Fields()["COLUMN_NAME"].Value().AsString())] = kind;
      columns->MoveNext();
    }
  }
  // The data folder is a setting outside the fixture, so it is put back to "" to keep this test's
  // temporary folder from leaking into the next test.
  void TearDown() override { basic::SetDataFolder(""); }

  // Translates without running anything. "demo" is passed as the current database, which is why
  // demo.dbo.TA_MENU comes out as plain TA_MENU while ESTAD.dbo.TA_X keeps its database as a
  // qualifier. The callback lets the adapter ask for a column's kind, on which the choice between
  // + and || and the rewriting of date texts depend.
  adodb::Translation Translate(const std::string& tsql) {
    return adodb::TranslateTsql(
        tsql, "demo", [this](const std::vector<std::string>& tables, const std::string& column) {
          // The tables are tried in the order given and the first one that has the column decides,
          // so a column name shared by two tables takes the kind of the earlier one. Tables absent
          // from the map are skipped rather than treated as an error.
          for (const auto& t : tables) {
            auto table = kinds_.find(basic::ToUpper(t));
            if (table == kinds_.end()) continue;
            auto c = table->second.find(basic::ToUpper(column));
            if (c != table->second.end()) return c->second;
          }
          // None of the tables has the column, so its kind is left open instead of being reported
          // as kOther.
          return ColumnKind::kUnknown;
        });
  }

  // Declared before cn and therefore destroyed after it: the connection is gone by the time the
  // folder object is destroyed.
  TempFolder folder_;
  adodb::Connection cn;
  // Upper-case table name, then upper-case column name, to the kind of the column. SetUp fills it
  // once, so a column added later by an ALTER TABLE case is not in it.
  std::map<std::string, std::map<std::string, ColumnKind>> kinds_;
};

// The cases share one database and run in the order listed, so a later case sees what earlier ones
// wrote: the batch case inserts the TA_MENU row 'M1' and the script case after it deletes that
// row. A new case that inserts rows or adds a column has to fit with those around it.
TEST_F(TsqlAdapterTest, StatementsOfTheSystemBecomeSqliteAndRun) {
  struct Case {
    const char* what;
    // Handed unchanged both to Translate and to the connection.
    std::string tsql;
    // Expected text in the form Show gives: single blanks, units joined by " ; ", markers such as
    // <begin> for units without SQL. Letter case is compared exactly, so a keyword written in
    // lower case is expected in lower case.
    std::string sqlite;
  };
  // Many cases come in pairs, one rewritten and one that must stay. CLAVE + GRUPO are text columns
  // and get ||, while a.kgD + a.kgI keeps its +. In one UPDATE the date column's '16/03/2026
  // 9:05:07' becomes '2026-03-16 09:05:07', while '01/02/2026' compared with CODIGO stays as text.
  // A compared function result such as RTRIM(NOMBRE) gets COLLATE SQLSRV, because in SQLite the
  // result of a function or of || does not carry its column's collation; a bare column needs no
  // such addition.
  const std::vector<Case> cases = {
      {"table hint", "SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'A'",
       "SELECT VALOR, valoraux FROM TA_CONFIGURACION WHERE CLAVE = 'A'"},
      {"hint with blank", "SELECT * FROM TA_USUARIOS WITH (NOLOCK) WHERE NOMBRE = 'x'",
       "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'x'"},
      {"bare hint", "SELECT * FROM TA_USUARIOS (nolock) WHERE NOMBRE = 'x'",
       "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'x'"},
      {"hint on a join",
       "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso  FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU "
       "ON "
       "TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'u ') AND (TA_MENU.Proceso "
       "LIKE '%p%')",
       "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso FROM TA_TAREAS INNER JOIN TA_MENU ON "
       "TA_TAREAS.TAREA = TA_MENU.Clave "
       "WHERE (TA_TAREAS.USUARIO = 'u ') AND (TA_MENU.Proceso LIKE '%p%')"},
      {"bare hint after an alias",
       "SELECT MAX(Proceso) FROM TA_MENU T (NOLOCK) WHERE LEN(Clave) > 0",
       "SELECT MAX(Proceso) FROM TA_MENU T WHERE LEN(Clave) > 0"},
      {"TOP n",
       "SELECT TOP 1  * FROM TA_USUARIOS with(nolock)  WHERE LTRIM(RTRIM(NOMBRE)) ='admin' ",
       "SELECT * FROM TA_USUARIOS WHERE (LTRIM(RTRIM(NOMBRE)) COLLATE SQLSRV) ='admin' LIMIT 1"},
      {"top in lower case", "select  top 1 * from AUX_ERR  with(nolock) ",
       "select * from AUX_ERR LIMIT 1"},
      {"TOP (n) with ORDER BY", "SELECT TOP (5) IdArticulo FROM V_MA_ARTICULOS ORDER BY IdArticulo",
       "SELECT IdArticulo FROM V_MA_ARTICULOS ORDER BY IdArticulo LIMIT (5)"},
      {"DISTINCT TOP n", "SELECT DISTINCT TOP 3 IdArticulo FROM V_MA_ARTICULOS ORDER BY IdArticulo",
       "SELECT DISTINCT IdArticulo FROM V_MA_ARTICULOS ORDER BY IdArticulo LIMIT 3"},
      {"TOP in a subquery",
       "SELECT Id FROM V_MV_TROPA WHERE Id IN (SELECT TOP 2 Id FROM V_MV_TROPA ORDER BY FechaDte "
       "DESC)",
       "SELECT Id FROM V_MV_TROPA WHERE Id IN (SELECT Id FROM V_MV_TROPA ORDER BY FechaDte DESC "
       "LIMIT 2 )"},
      {"isnull", "SELECT isnull(a.dientes,0) as dientes FROM V_MV_TROPA_ROMANEO a",
       "SELECT ifnull(a.dientes,0) as dientes FROM V_MV_TROPA_ROMANEO a"},
      {"DELETE without FROM", "DELETE TA_CONFIG_FORM WHERE FORMULARIO = 'F' AND USUARIO= 'u'",
       "DELETE FROM TA_CONFIG_FORM WHERE FORMULARIO = 'F' AND USUARIO= 'u'"},
      {"DELETE with FROM", "DELETE FROM TA_CONFIG_FORM WHERE id = 1",
       "DELETE FROM TA_CONFIG_FORM WHERE id = 1"},
      {"owner prefix",
       "ALTER TABLE dbo.V_MA_ARTICULOS ADD PESO decimal(10,3) Not Null  CONSTRAINT "
       "DF_V_MA_ARTICULOS_PESO DEFAULT (0)",
       "ALTER TABLE V_MA_ARTICULOS ADD PESO decimal(10,3) Not Null CONSTRAINT "
       "DF_V_MA_ARTICULOS_PESO DEFAULT (0)"},
      {"brackets", "SELECT [Clave], [dbo].[TA_MENU].[Nombre] FROM [dbo].[TA_MENU]",
       "SELECT \"Clave\", \"TA_MENU\".\"Nombre\" FROM \"TA_MENU\""},
      {"dates in a range",
       "SELECT Id,IdTropa FROM V_MV_TROPA  WHERE (FechaDte>='01/03/2026' AND "
       "FechaDte<='16/03/2026') AND "
       "FECHAHORAFINROMANEO<>'' and idenvio is null ",
       "SELECT Id,IdTropa FROM V_MV_TROPA WHERE (FechaDte>='2026-03-01 00:00:00' AND "
       "FechaDte<='2026-03-16 00:00:00') AND "
       "FECHAHORAFINROMANEO<>'' and idenvio is null"},
      {"date set, text kept",
       "UPDATE V_TA_TPV SET CONECTADO = 0, ULTIMA_DETECCION = '16/03/2026 9:05:07' WHERE CODIGO = "
       "'01/02/2026'",
       "UPDATE V_TA_TPV SET CONECTADO = 0, ULTIMA_DETECCION = '2026-03-16 09:05:07' WHERE CODIGO = "
       "'01/02/2026'"},
      {"dates by column in an insert",
       "INSERT INTO AUX_ERR (Proceso,Fecha,Descripcion) VALUES ('p','16/03/2026 "
       "10:00:00','31/12/2026')",
       "INSERT INTO AUX_ERR (Proceso,Fecha,Descripcion) VALUES ('p','2026-03-16 "
       "10:00:00','31/12/2026')"},
      {"dates in an insert naming the lot's columns",
       "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, FechaDte, codigodestino, "
       "FECHAHORAFINROMANEO, idEnvio) VALUES (900, 1, 2, 2026, '16/03/2026', '01/02', '16/03/2026 "
       "12:00:00', NULL)",
       "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, FechaDte, codigodestino, "
       "FECHAHORAFINROMANEO, idEnvio) VALUES (900, 1, 2, 2026, '2026-03-16 00:00:00', '01/02', "
       "'2026-03-16 12:00:00', NULL)"},
      {"dates in every row of a multi-row insert",
       "INSERT INTO AUX_ERR (Proceso,Fecha,Descripcion) VALUES ('a','16/03/2026','01/02/2026'), "
       "('b','17/03/2026 10:00','02/02/2026'),('c', '18/03/26 9:05:07', '03/02/2026')",
       "INSERT INTO AUX_ERR (Proceso,Fecha,Descripcion) VALUES ('a','2026-03-16 "
       "00:00:00','01/02/2026'), ('b','2026-03-17 10:00:00','02/02/2026'),('c', '2026-03-18 "
       "09:05:07', '03/02/2026')"},
      {"dates in every row of an insert naming the lot's columns",
       "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, FechaDte, codigodestino, "
       "FECHAHORAFINROMANEO, idEnvio) VALUES (901, 1, 2, 2026, '16/03/2026', '01/02', NULL, NULL), "
       "(902, 1, 2, 2026, '17/03/26', '01/02', '17/03/2026 12:00', NULL)",
       "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Anio, FechaDte, codigodestino, "
       "FECHAHORAFINROMANEO, idEnvio) VALUES (901, 1, 2, 2026, '2026-03-16 00:00:00', '01/02', "
       "NULL, "
       "NULL), (902, 1, 2, 2026, '2026-03-17 00:00:00', '01/02', '2026-03-17 12:00:00', NULL)"},
      {"two-digit years compared and set",
       "UPDATE V_TA_TPV SET ULTIMA_DETECCION = '16/03/26 9:05' WHERE ULTIMA_DETECCION < "
       "'01/01/99 00:00:00'",
       "UPDATE V_TA_TPV SET ULTIMA_DETECCION = '2026-03-16 09:05:00' WHERE ULTIMA_DETECCION < "
       "'1999-01-01 00:00:00'"},
      {"date between",
       "SELECT COUNT(*) FROM V_MV_TROPA WHERE FechaDte BETWEEN '01/03/2026' AND '2026-03-16'",
       "SELECT COUNT(*) FROM V_MV_TROPA WHERE FechaDte BETWEEN '2026-03-01 00:00:00' AND "
       "'2026-03-16 00:00:00'"},
      {"quoted text untouched",
       "SELECT 'with(nolock) TOP 5 isnull( dbo.x [y] DELETE T WHERE 01/02/2026 a+b' AS X",
       "SELECT 'with(nolock) TOP 5 isnull( dbo.x [y] DELETE T WHERE 01/02/2026 a+b' AS X"},
      {"quote inside text", "SELECT 'O''Brien' + NOMBRE FROM TA_USUARIOS",
       "SELECT 'O''Brien' || NOMBRE FROM TA_USUARIOS"},
      {"string + with literals", "SELECT NOMBRE + ' - ' + SISTEMA AS X FROM TA_USUARIOS",
       "SELECT ((NOMBRE || ' - ' || SISTEMA) COLLATE SQLSRV) AS X FROM TA_USUARIOS"},
      {"string + of text columns", "SELECT CLAVE + GRUPO FROM TA_CONFIGURACION",
       "SELECT CLAVE || GRUPO FROM TA_CONFIGURACION"},
      {"string + of functions",
       "SELECT LTRIM(a.categoria) + '/' + RTRIM(a.conformacion) FROM V_MV_TROPA_ROMANEO a",
       "SELECT LTRIM(a.categoria) || '/' || RTRIM(a.conformacion) FROM V_MV_TROPA_ROMANEO a"},
      {"numeric + kept",
       "SELECT a.kgD + a.kgI, b.IdTropa + 1 FROM V_MV_TROPA_ROMANEO a, V_MV_TROPA b",
       "SELECT a.kgD + a.kgI, b.IdTropa + 1 FROM V_MV_TROPA_ROMANEO a, V_MV_TROPA b"},
      {"batch without ;",
       "INSERT INTO TA_MENU (Clave, Proceso) VALUES ('M1', 'p') UPDATE TA_MENU SET Nombre = 'n' "
       "WHERE Clave = 'M1' "
       "SELECT Nombre FROM TA_MENU",
       "INSERT INTO TA_MENU (Clave, Proceso) VALUES ('M1', 'p') ; UPDATE TA_MENU SET Nombre = 'n' "
       "WHERE Clave = 'M1' ; "
       "SELECT Nombre FROM TA_MENU"},
      {"script of the runner",
       "BEGIN TRANSACTION \r\r\rDELETE TA_MENU WHERE Clave = 'M1'\r\rINSERT INTO TA_MENU (Clave) "
       "VALUES ('M2')\rCOMMIT TRANSACTION",
       "<begin> ; DELETE FROM TA_MENU WHERE Clave = 'M1' ; INSERT INTO TA_MENU (Clave) VALUES "
       "('M2') ; <commit>"},
      {"options ignored", "SET NOCOUNT ON SET DATEFORMAT dmy SELECT 1", "SELECT 1"},
      {"INSERT ... SELECT", "INSERT INTO TA_TAREAS (USUARIO, TAREA) SELECT 'u', Clave FROM TA_MENU",
       "INSERT INTO TA_TAREAS (USUARIO, TAREA) SELECT 'u', Clave FROM TA_MENU"},
      {"UNION in lower case",
       "SELECT b.id, a.kgD FROM V_MV_TROPA_ROMANEO a INNER JOIN V_MV_TROPA b ON a.idtropa = "
       "b.IdTropa Union"
       " select  b.id, a.kg  as kgD FROM V_MV_TROPA_CUARTEODESP a INNER JOIN V_MV_TROPA b ON "
       "a.idtropa = b.IdTropa",
       "SELECT b.id, a.kgD FROM V_MV_TROPA_ROMANEO a INNER JOIN V_MV_TROPA b ON a.idtropa = "
       "b.IdTropa Union"
       " select b.id, a.kg as kgD FROM V_MV_TROPA_CUARTEODESP a INNER JOIN V_MV_TROPA b ON "
       "a.idtropa = b.IdTropa"},
      {"three-part name", "SELECT ID FROM ESTAD.dbo.TA_X with(nolock)",
       "SELECT ID FROM \"ESTAD\".TA_X"},
      {"empty owner", "SELECT ID FROM ESTAD..TA_X", "SELECT ID FROM \"ESTAD\".TA_X"},
      {"own database", "SELECT Clave FROM demo.dbo.TA_MENU", "SELECT Clave FROM TA_MENU"},
      {"CONVERT with a type", "SELECT CONVERT(varchar(10), FechaDte, 103) FROM V_MV_TROPA",
       "SELECT CONVERT('varchar(10)', FechaDte, 103) FROM V_MV_TROPA"},
      {"date text compared with text",
       "SELECT Id FROM V_MV_TROPA WHERE CONVERT(varchar(10), FechaDte, 103) = '16/03/2026'",
       "SELECT Id FROM V_MV_TROPA WHERE CONVERT('varchar(10)', FechaDte, 103) = '16/03/2026'"},
      {"server date", "select  getDate() as fecha", "select getdate() as fecha"},
      {"LEN and SUBSTRING",
       "SELECT MAX(IdArticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE "
       "substring(ltrim(idarticulo),1,1)<>'0' AND LEN(idrubro) > 0",
       "SELECT MAX(IdArticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE "
       "(substring(ltrim(idarticulo),1,1) COLLATE SQLSRV)<>'0' AND LEN(idrubro) > 0"},
      {"text results compared, ordered and grouped",
       "SELECT USUARIO, COUNT(*) AS N FROM TA_TAREAS WHERE ISNULL(TAREA, '') + '/' = 'x/' OR "
       "UPPER(USUARIO) IN ('a') GROUP BY RTRIM(USUARIO) ORDER BY LEFT(USUARIO, 2)",
       "SELECT USUARIO, COUNT(*) AS N FROM TA_TAREAS WHERE ((ifnull(TAREA, '') || '/') COLLATE "
       "SQLSRV) = 'x/' OR (UPPER(USUARIO) COLLATE SQLSRV) IN ('a') GROUP BY (RTRIM(USUARIO) "
       "COLLATE SQLSRV) ORDER BY (\"left\"(USUARIO, 2) COLLATE SQLSRV)"},
      {"unnamed select items keep their form, named ones take the collation",
       "SELECT TOP 1 RTRIM(NOMBRE), UPPER(SISTEMA) AS S, NOMBRE + 'x' FROM TA_USUARIOS",
       "SELECT RTRIM(NOMBRE), (UPPER(SISTEMA) COLLATE SQLSRV) AS S, NOMBRE || 'x' FROM "
       "TA_USUARIOS LIMIT 1"},
      {"an explicit collation is kept",
       "SELECT NOMBRE FROM TA_USUARIOS WHERE RTRIM(NOMBRE) COLLATE Latin1_General_CS_AS = 'a'",
       "SELECT NOMBRE FROM TA_USUARIOS WHERE RTRIM(NOMBRE) COLLATE BINARY = 'a'"},
      {"guard",
       "IF NOT EXISTS (SELECT 1 FROM TA_MENU WHERE Clave = 'G') INSERT INTO TA_MENU (Clave) VALUES "
       "('G')",
       "<if> SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM TA_MENU WHERE Clave = 'G') THEN 1 ELSE 0 "
       "END ; "
       "INSERT INTO TA_MENU (Clave) VALUES ('G')"},
      {"comment", "SELECT Clave -- la clave\nFROM TA_MENU /* todas */",
       "SELECT Clave FROM TA_MENU"},
  };
  for (const auto& c : cases) {
    // The checks below are the same lines for all cases, so the case's name and statement are
    // attached to any failure.
    SCOPED_TRACE(std::string(c.what) + ": " + c.tsql);
    EXPECT_EQ(Show(Translate(c.tsql)), c.sqlite);
    // Runs the T-SQL itself, not the text compared above, so the connection's own path through the
    // adapter is exercised as well. A throw is recorded and the loop goes on to the next case.
    EXPECT_NO_THROW(cn.Execute(c.tsql));
    // An error left in the collection without an exception also counts as a failure.
    if (cn.Errors().Count() > 0) ADD_FAILURE() << cn.Errors()[0].Description();
    // Emptied so that an error of this case is not reported again under the next one.
    cn.Errors().Clear();
  }
}

// Dates written by the system in any of its forms, several rows to a
// statement, are stored alike: ordered and found by a range.
TEST_F(TsqlAdapterTest, DatesOfEveryRowAndFormAreStoredForOrderAndRange) {
  // Proceso numbers the rows by date, but they are inserted as 1, 3, 2, 4, so the order read back
  // has to come from Fecha and not from insertion. The forms are mixed on purpose: four-digit and
  // two-digit years, with and without a time. Row 'x' is the first instant after the range.
  cn.Execute(
      "INSERT INTO AUX_ERR (Proceso, Fecha) VALUES ('1', '05/03/2026'), ('3', '16/03/26 9:05'), "
      "('2', '10/03/2026 18:30'), ('4', '31/03/26 23:59:59'), ('x', '01/04/2026')");
  // The bounds become 2026-03-01 00:00:00 and 2026-03-31 23:59:59. BETWEEN includes both ends, so
  // row 4, exactly on the upper bound, is found, while 'x' at 2026-04-01 00:00:00 is not.
  auto rs = cn.Execute(
      "SELECT Proceso, Fecha FROM AUX_ERR WHERE Fecha BETWEEN '01/03/26' AND '31/03/2026 "
      "23:59:59' ORDER BY Fecha");
  std::vector<std::string> rows;
  for (; !rs->Eof(); rs->MoveNext()) {
    // The value is read as a date and written out again, so the test also shows that the stored
    // form can be read back. A date given without a time comes back at 00:00:00.
    rows.push_back(rs->Fields()[0].Value().ToString() + " " +
                   rs->Fields()[1].Value().AsDate().ToIso());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"1 2026-03-05 00:00:00", "2 2026-03-10 18:30:00",
                                            "3 2026-03-16 09:05:00", "4 2026-03-31 23:59:59"}));
}

// Each statement must be refused with the same runtime error number; what tells the causes apart
// is the native number left in the connection's error collection.
TEST_F(TsqlAdapterTest, WhatItCannotUnderstandIsACommandError) {
  struct Case {
    const char* tsql;
    // In these cases 105 goes with an unclosed quote or bracket, 113 with an unclosed comment, 242
    // with a day that does not exist (31 February), and 102 with the remaining syntax that is not
    // accepted.
    long native;
  };
  const std::vector<Case> cases = {
      {"SELECT 'abc FROM TA_MENU", 105},
      {"SELECT [Clave FROM TA_MENU", 105},
      {"SELECT (1 FROM TA_MENU", 102},
      {"SELECT 1) FROM TA_MENU", 102},
      {"SELECT TOP 10 PERCENT * FROM TA_MENU", 102},
      {"SELECT TOP * FROM TA_MENU", 102},
      {"DECLARE @x INT", 102},
      {"SET @x = 1", 102},
      {"SELECT * FROM TA_MENU /* sin cerrar", 113},
      {"UPDATE V_TA_TPV SET ULTIMA_DETECCION = '31/02/2026'", 242},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tsql);
    try {
      cn.Execute(c.tsql);
      // Reached when Execute returns normally. It records the failure without leaving the test, so
      // the error collection is still checked below.
      ADD_FAILURE() << "accepted";
    } catch (const basic::RuntimeError& e) {
      EXPECT_EQ(e.Number(), basic::err::kCommandError);
    }
    // An ASSERT because the next line reads item 0, which needs an entry to exist. Nothing empties
    // the collection between cases here, so a count of exactly 1 also requires that a failing
    // Execute replaces the errors of the previous one instead of adding to them.
    ASSERT_EQ(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors()[0].NativeError(), c.native);
  }
}

// Calls the date routine directly, with no database or connection. It has three outcomes: a
// recognised date gives the full stored form, a text that is not in a date form gives "", and a
// date form with impossible values throws.
TEST(DateLiterals, TheSystemsDateTextsBecomeTheStoredForm) {
  struct Case {
    const char* text;
    // Either "" or the complete year-to-seconds form with zero-padded parts. The fixed width is
    // what makes comparing the stored texts the same as comparing the moments.
    const char* iso;
  };
  // Slashed dates are day first, so 5/1/2026 is 5 January. The two-digit years fix where the
  // century turns: 29 gives 2029 and 30 gives 1930, with 00 as 2000 and 99 as 1999. Years of one
  // or three digits are not taken as dates. Fractions of a second are dropped, and the hour in
  // "25/12/2026 25" has no minutes, so that text is not a date form at all.
  const std::vector<Case> cases = {
      {"25/12/2026", "2026-12-25 00:00:00"},
      {"5/1/2026", "2026-01-05 00:00:00"},
      {"25/12/2026 7:08", "2026-12-25 07:08:00"},
      {"25/12/2026 17:08:09", "2026-12-25 17:08:09"},
      {"2026-12-25", "2026-12-25 00:00:00"},
      {"2026-12-25T17:08:09.123", "2026-12-25 17:08:09"},
      {"20261225", "2026-12-25 00:00:00"},
      {"29/02/2024", "2024-02-29 00:00:00"},
      {"12/2026", ""},
      {"25/12/26", "2026-12-25 00:00:00"},
      {"25/12/29 7:08", "2029-12-25 07:08:00"},
      {"1/1/30 17:08:09", "1930-01-01 17:08:09"},
      {"31/12/99 23:59", "1999-12-31 23:59:00"},
      {"25/12/00", "2000-12-25 00:00:00"},
      {"25/12/026", ""},
      {"25/12/2", ""},
      {"1234", ""},
      {"abc", ""},
      {"25/12/2026 25", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adodb::NormalizeDateLiteral(c.text), c.iso) << c.text;
  }
  // The form is right but the day does not exist, since 2026 is not a leap year; 29/02/2024 in the
  // list above is accepted. Raised here as AdapterError, an impossible date reaches a caller of
  // Execute as a runtime error with native number 242.
  EXPECT_THROW(adodb::NormalizeDateLiteral("29/02/2026"), adodb::AdapterError);
  // Hours end at 23, so 24:00:00 is refused and not carried over to the next day.
  EXPECT_THROW(adodb::NormalizeDateLiteral("25/12/2026 24:00:00"), adodb::AdapterError);
}

}  // namespace
}  // namespace adodb_test

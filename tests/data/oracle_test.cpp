/*
 * Checks the translation of SQL Server style statements into Oracle's as plain text, with no
 * connection involved. TraducirOracle is given whole statements and single words, and
 * TraducirOracleSimple is held to its narrower job of limiting rows. PlanScriptOracle turns a
 * script into an ordered list of steps, which is compared with a list built by the helpers
 * Ejecutar and Transaccion.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/oracle_sql.h"
#include "platform/basic/regional.h"

namespace data {
namespace {

// The expected text is compared exactly, spaces included, which is why some results carry a double
// or a trailing space around IS NULL.
struct Case {
  std::string sql;
  std::string oracle;
};

TEST(Oracle, TranslatesStatements) {
  // The profile object lives until the end of the test, so the loop at the bottom translates under
  // it.
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  // Some rows pin down less obvious rules. CHARINDEX swaps its first two arguments, at each
  // nesting level, while a third stays last. Code 103 becomes a date format only as a whole
  // argument, so TO_CHAR(1103, 1) is untouched. A time without seconds gains ":00". An empty text
  // in SET stays an assignment and only one compared after WHERE becomes IS NULL. A quote left
  // open at the end does not spoil the date translated before it.
  const std::vector<Case> cases = {
      // TOP n limits the ordered result.
      {"SELECT TOP 10 A FROM T WHERE X = 1 ORDER BY A",
       "SELECT * FROM (SELECT A FROM T WHERE X = 1 ORDER BY A) WHERE ROWNUM <= 10"},
      {"select distinct top (3) A from T;",
       "SELECT * FROM (select distinct A from T) WHERE ROWNUM <= 3;"},
      {"SELECT A FROM T WHERE B IN (SELECT TOP 1 B FROM U ORDER BY C)",
       "SELECT A FROM T WHERE B IN (SELECT * FROM (SELECT B FROM U ORDER BY C) WHERE ROWNUM <= 1)"},
      {"SELECT A AS TOPE FROM T WHERE X = 'TOP 5'", "SELECT A AS TOPE FROM T WHERE X = 'TOP 5'"},
      // Functions, whole words only.
      {"SELECT LEN(A), (LEN  (B)), MYLEN(C) FROM T",
       "SELECT LENGTH(A), (LENGTH(B)), MYLEN(C) FROM T"},
      {"SELECT SUBSTRING(A,1,2), ISNULL(B,0) FROM T", "SELECT SUBSTR(A,1,2), NVL(B,0) FROM T"},
      {"SELECT CHARINDEX('-', CODIGO) FROM T", "SELECT InStr(CODIGO, '-') FROM T"},
      {"SELECT charindex(',', A, 3), CHARINDEX(CHARINDEX('a', B), C) FROM T",
       "SELECT InStr(A, ',', 3), InStr(C, InStr(B, 'a')) FROM T"},
      {"SELECT CONVERT(NVARCHAR, FECHA, 103), CONVERT(INT, CODIGO) FROM T",
       "SELECT TO_CHAR( FECHA, 'DD/MM/YYYY'), TO_NUMBER( CODIGO) FROM T"},
      {"SELECT TO_CHAR(SYSDATE(), 103), TO_CHAR(1103, 1) FROM T",
       "SELECT TO_CHAR(SYSDATE(), 'DD/MM/YYYY'), TO_CHAR(1103, 1) FROM T"},
      // Names and quoted text.
      {"SELECT [Nombre Campo] FROM T", "SELECT \"Nombre Campo\" FROM T"},
      {"SELECT A FROM T WHERE B = '[x] LEN(y)'", "SELECT A FROM T WHERE B = '[x] LEN(y)'"},
      // Dates.
      {"SELECT A FROM T WHERE F = '25/12/2026'",
       "SELECT A FROM T WHERE F = TO_DATE('25/12/2026','DD/MM/YYYY')"},
      {"SELECT A FROM T WHERE F >= '05/01/2026 10:30'",
       "SELECT A FROM T WHERE F >= TO_DATE('05/01/2026 10:30:00','DD/MM/YYYY HH24:MI:SS')"},
      {"SELECT A FROM T WHERE F = TO_DATE('25/12/2026','DD/MM/YYYY') AND N = 'abc'",
       "SELECT A FROM T WHERE F = TO_DATE('25/12/2026','DD/MM/YYYY') AND N = 'abc'"},
      {"SELECT A FROM T WHERE N = 'it''s' AND F = '01/02/2026' AND M = 'open",
       "SELECT A FROM T WHERE N = 'it''s' AND F = TO_DATE('01/02/2026','DD/MM/YYYY') AND M = "
       "'open"},
      // Empty texts after WHERE, on "=" only.
      {"WHERE CODIGO = ''", "WHERE CODIGO  IS NULL "},
      {"UPDATE T SET A = '' WHERE B='' AND C >= '' AND D <> ''",
       "UPDATE T SET A = '' WHERE B IS NULL  AND C >= '' AND D <> ''"},
      {"SELECT A FROM T WHERE B <= '' OR C != '' OR D = '' OR E = 'x'",
       "SELECT A FROM T WHERE B <= '' OR C != '' OR D  IS NULL  OR E = 'x'"},
      {"SELECT A FROM T WHERE B = 'x = '''", "SELECT A FROM T WHERE B = 'x = '''"},
      // Quoted text is data, whatever it spells.
      {"SELECT 'SELECT TOP 1 CHARINDEX(a, b) ISNULL(c)' FROM T",
       "SELECT 'SELECT TOP 1 CHARINDEX(a, b) ISNULL(c)' FROM T"},
  };
  for (const auto& c : cases) EXPECT_EQ(TraducirOracle(c.sql), c.oracle) << c.sql;
}

TEST(Oracle, SingleWords) {
  // TOP without a number limits nothing and stays as it is, and an empty text gives an empty text.
  const std::vector<Case> cases = {
      {"len", "LENGTH"}, {"LEN", "LENGTH"}, {"LENGTH", "LENGTH"}, {"TOP", "TOP"}, {"", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(TraducirOracle(c.sql), c.oracle) << c.sql;
    // A lone LEN is renamed here too, although the smaller translation leaves LEN(A) alone inside
    // a statement.
    EXPECT_EQ(TraducirOracleSimple(c.sql), c.oracle) << c.sql;
  }
}

TEST(Oracle, TheSmallerTranslationOnlyLimitsRows) {
  // Brackets and the comparison with an empty text come through as written; the full translation
  // would change both.
  EXPECT_EQ(TraducirOracleSimple("SELECT TOP 1 * FROM TA_TAREAS WHERE [X] = ''"),
            "SELECT * FROM (SELECT * FROM TA_TAREAS WHERE [X] = '') WHERE ROWNUM <= 1");
  EXPECT_EQ(TraducirOracleSimple("SELECT LEN(A) FROM T"), "SELECT LEN(A) FROM T");
}

using Paso = PasoScriptOracle;

// An empty condicion stands for a statement without a guard. With a guard, condicion holds the
// counting query and negada marks an IF NOT EXISTS.
Paso Ejecutar(std::string sentencia, std::string condicion = {}, bool negada = false) {
  Paso p;
  p.tipo = Paso::Tipo::Ejecutar;
  p.sentencia = std::move(sentencia);
  p.condicion = std::move(condicion);
  p.condicion_negada = negada;
  return p;
}

// For steps that are calls on the connection: no statement or condition is filled in.
Paso Transaccion(Paso::Tipo tipo) {
  Paso p;
  p.tipo = tipo;
  return p;
}

TEST(OracleScript, RunsTransactionsAsConnectionCalls) {
  // SET NOCOUNT ON yields no step, and the stray extra carriage return after BEGIN TRANSACTION
  // does no harm. The GO on a line of its own inside the quoted value must not cut the INSERT. LEN
  // as a column name stays, while LEN(B), a call, is translated.
  const std::string script =
      "SET NOCOUNT ON\r\nBEGIN TRANSACTION \r\r\nINSERT INTO T (A,B) VALUES (1,'x\r\nGO y')\r\n"
      "GO\r\nUPDATE T SET LEN = LEN(B)\r\nCOMMIT TRANSACTION";
  EXPECT_EQ(
      PlanScriptOracle(script),
      (std::vector<Paso>{
          Transaccion(Paso::Tipo::Iniciar), Ejecutar("INSERT INTO T (A,B) VALUES (1,'x\r\nGO y')"),
          Ejecutar("UPDATE T SET LEN = LENGTH(B)"), Transaccion(Paso::Tipo::Confirmar)}));
}

TEST(OracleScript, StatementsAreCutOnWholeKeywordsOutsideQuotesAndParentheses) {
  // No line break or GO separates these statements, so keywords alone must cut them. DROP inside
  // quotes, UPDATE as the tail of FECHA_UPDATE and DELETE inside the parentheses do not count;
  // CREATE and ROLLBACK do. The leading comment leaves no step.
  const std::string script =
      "-- leading text\nDELETE FROM T WHERE N = 'DROP ME' AND FECHA_UPDATE = 1 "
      "CREATE TABLE U (A INT, B INT REFERENCES V ON DELETE CASCADE) ROLLBACK TRANS";
  EXPECT_EQ(
      PlanScriptOracle(script),
      (std::vector<Paso>{Ejecutar("DELETE FROM T WHERE N = 'DROP ME' AND FECHA_UPDATE = 1"),
                         Ejecutar("CREATE TABLE U (A INT, B INT REFERENCES V ON DELETE CASCADE)"),
                         Transaccion(Paso::Tipo::Deshacer)}));
}

TEST(OracleScript, CommentsNeitherCutNorSwallowStatements) {
  // A lone carriage return has to end the "--" comment, or the INSERT would be lost with it. The
  // apostrophe in "don't" opens no text, and the word update inside either comment starts no
  // statement.
  const std::string script =
      "-- insert the row, don't update\rINSERT INTO T VALUES (1) /* then\r update */\r"
      "UPDATE T SET A = 2";
  EXPECT_EQ(PlanScriptOracle(script), (std::vector<Paso>{Ejecutar("INSERT INTO T VALUES (1)"),
                                                         Ejecutar("UPDATE T SET A = 2")}));
}

TEST(OracleScript, AnExistenceGuardStaysTheGuardOfItsStatement) {
  // A guard covers one statement only, so the last INSERT has no condition. The guard's own query
  // is translated as well: A = '' becomes IS NULL inside the counting query.
  const std::string script =
      "IF NOT EXISTS (SELECT * FROM T WHERE A = '') INSERT INTO T (A) VALUES (1)\n"
      "IF EXISTS (SELECT 1 FROM U) DROP TABLE U\n"
      "INSERT INTO V VALUES (2)";
  EXPECT_EQ(
      PlanScriptOracle(script),
      (std::vector<Paso>{
          Ejecutar("INSERT INTO T (A) VALUES (1)",
                   "SELECT COUNT(*) FROM DUAL WHERE EXISTS (SELECT * FROM T WHERE A  IS NULL )",
                   true),
          Ejecutar("DROP TABLE U", "SELECT COUNT(*) FROM DUAL WHERE EXISTS (SELECT 1 FROM U)"),
          Ejecutar("INSERT INTO V VALUES (2)")}));
}

}  // namespace
}  // namespace data

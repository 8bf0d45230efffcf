#pragma once
// Statements written in the SQL Server dialect, translated for an Oracle
// connection. The translations work on the statement's words and never
// change quoted text.
#include <string>
#include <string_view>
#include <vector>

namespace data {

// A statement, or a single keyword, in the Oracle dialect:
// - SELECT TOP n ... becomes SELECT * FROM (SELECT ...) WHERE ROWNUM <= n,
//   so that ORDER BY still applies before the limit;
// - LEN( becomes LENGTH(, SUBSTRING( SUBSTR(, ISNULL( NVL(, and
//   CHARINDEX(a, b) InStr(b, a);
// - [name] becomes "name";
// - a quoted date becomes TO_DATE('dd/mm/yyyy','DD/MM/YYYY') (with the time
//   of day when it has one);
// - CONVERT(NVARCHAR, x) becomes TO_CHAR( x), CONVERT(INT, x) TO_NUMBER( x),
//   and the style 103 of TO_CHAR 'DD/MM/YYYY';
// - after the first WHERE, "= ''" becomes " IS NULL " (Oracle stores the
//   empty text as NULL).
// The single word LEN becomes LENGTH; other single words are unchanged.
std::string TraducirOracle(std::string_view valor);

// The smaller translation of the task access check: the single word LEN and
// the TOP n limit only.
std::string TraducirOracleSimple(std::string_view sql);

// One step of a script run on an Oracle connection.
struct PasoScriptOracle {
  enum class Tipo { Iniciar, Confirmar, Deshacer, Ejecutar };
  Tipo tipo = Tipo::Ejecutar;
  std::string sentencia;  // Ejecutar: the translated statement
  // A guarded statement runs only when this query's count is above 0 (or,
  // with condicion_negada, when it is 0). Empty for an unguarded statement.
  std::string condicion;
  bool condicion_negada = false;

  friend bool operator==(const PasoScriptOracle&, const PasoScriptOracle&) = default;
};

// A SQL Server script cut into the steps that run it on Oracle: batch
// separators and SET NOCOUNT removed, transaction statements mapped to the
// connection's transaction calls, every other statement translated with
// TraducirOracle. An IF [NOT] EXISTS (...) guard stays the guard of the
// statement that follows it.
std::vector<PasoScriptOracle> PlanScriptOracle(std::string_view script);

}  // namespace data

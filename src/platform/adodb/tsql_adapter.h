#pragma once
// The T-SQL adapter of the embedded engine: turns the SQL Server statements
// the system writes into SQLite statements, token by token, never touching
// quoted text except a date literal standing where a date is expected.
//
// clang-format off
//   table hints           FROM T with(nolock) / WITH (NOLOCK) / (nolock)  -> FROM T
//   TOP                   SELECT TOP 5 ... / TOP (5) ...                 -> SELECT ... LIMIT 5
//   isnull(               isnull(a, 0)                                   -> ifnull(a, 0)
//   DELETE without FROM   DELETE T WHERE ...                             -> DELETE FROM T WHERE ...
//   owners                dbo.T, [dbo].[T]                               -> T, "T"
//   three-part names      OTRA.dbo.T, OTRA..T                            -> "OTRA".T (attached)
//   brackets              [Nombre Campo]                                 -> "Nombre Campo"
//   dates                 FECHA >= '25/12/2026'                          -> FECHA >= '2026-12-25 00:00:00'
//   string +              'A' + NOMBRE                                   -> 'A' || NOMBRE
//   text results          RTRIM(NOMBRE) = 'x'                            -> (RTRIM(NOMBRE) COLLATE SQLSRV) = 'x'
//   batches               several statements with or without ";"         -> one unit each
//   transactions          BEGIN/COMMIT/ROLLBACK TRAN[SACTION]            -> units of their own
//   ignored               SET NOCOUNT ..., SET DATEFORMAT ..., other SET options
//   collations            COLLATE Latin1_General_CI_AI / ..._CI_AS       -> COLLATE SQLSRV_AI / SQLSRV
//   types as arguments    CONVERT(varchar(10), F, 103), DATEPART(yy, F)  -> convert('varchar(10)', F, 103), ...
//   guards                IF [NOT] EXISTS (...) statement                -> a condition unit
// clang-format on
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace adodb {

// What the adapter knows of a column's declared type.
enum class ColumnKind { kUnknown, kText, kDate, kOther };

// Answers the declared kind of `column` in one of `tables` (the tables and
// aliases' tables of the statement, as written; a qualified column names its
// table first). kUnknown when none of them has it. A column written "#3"
// asks for the third column of the table (INSERT without a column list).
using ColumnKindLookup =
    std::function<ColumnKind(const std::vector<std::string>& tables, const std::string& column)>;

struct SqlUnit {
  enum class Kind {
    kStatement,  // `sql` runs as it stands
    kBegin,      // BEGIN TRAN[SACTION]
    kCommit,     // COMMIT [TRAN[SACTION]]
    kRollback,   // ROLLBACK [TRAN[SACTION]]
    kIf,  // `sql` is a SELECT giving 1 or 0: when 0, the next statement or BEGIN ... END block is
          // skipped
    kBlockBegin,
    kBlockEnd,
  };
  Kind kind = Kind::kStatement;
  std::string sql;
};

struct Translation {
  std::vector<SqlUnit> units;
  // Databases named by three-part names, to attach before running.
  std::vector<std::string> databases;
};

// A statement the adapter cannot understand. `native` is SQL Server's number
// for the fault (102 syntax, 242 out-of-range date).
class AdapterError : public std::runtime_error {
 public:
  AdapterError(long native, const std::string& message)
      : std::runtime_error(message), native_(native) {}
  long Native() const { return native_; }

 private:
  long native_;
};

// `main_database` is the name of the open database: three-part names that
// name it stay in the main database. `lookup` may be empty (no column types
// known: a string + needs a literal operand to become ||, and dates in a
// comparison are always converted). With `text_collation` (a database that
// knows our SQLSRV collation) the text that functions such as RTRIM or UPPER
// and string concatenations make from columns is compared under SQLSRV too,
// as the server compares it under the database's collation; an unnamed
// select-list item keeps its written form (and so its column name).
Translation TranslateTsql(std::string_view tsql, const std::string& main_database,
                          const ColumnKindLookup& lookup, bool text_collation = true);

// The index of the last unit of the statement or BEGIN ... END block that
// starts at `i`: what an IF whose condition fails skips. A guarded IF is
// skipped with what it guards; units.size() when the units end first.
size_t SkipGuardedUnit(const std::vector<SqlUnit>& units, size_t i);

// dd/mm/yyyy [hh:mm[:ss]] (or dd/mm/yy: 00-29 are 20xx, 30-99 are 19xx),
// yyyy-mm-dd [hh:mm[:ss]] or yyyymmdd as
// 'YYYY-MM-DD HH:MM:SS'; "" when the text is none of them. Throws AdapterError
// 242 for a date of that shape that does not exist (31/02/2026).
std::string NormalizeDateLiteral(std::string_view text);

}  // namespace adodb

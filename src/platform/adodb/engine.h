#pragma once
// The engine interface: what a database engine implements behind Connection
// and Recordset, and how a connection string chooses its engine.
//
// Engines: "sqlite" (embedded, the default for a server named SQLITE and for
// local database files), "odbc" (unixODBC: SQL Server, Oracle, DSN and
// "DRIVER=" strings) and "fake" (tests). Every engine registers a factory
// under its name; Connection::Open asks EngineNameFor which one to create.
//
// Every member that fails throws EngineError carrying the number to raise and
// the engine's diagnostics in order; the connection turns it into its Errors
// collection and a basic::RuntimeError. Informational messages are not
// diagnostics and never reach the collection.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/row_store.h"
#include "platform/basic/variant.h"

namespace adodb {

struct Diagnostic {
  std::string sql_state;  // "23000", "42S02", "08S01", ...
  long native_error = 0;  // the server's number (SQL Server's numbering where we map it)
  std::string description;
  std::string source;
};

class EngineError : public std::runtime_error {
 public:
  // `number` is the error raised to the caller (basic::err::k...).
  EngineError(long number, std::vector<Diagnostic> diagnostics);
  EngineError(long number, Diagnostic diagnostic);

  long Number() const { return number_; }
  const std::vector<Diagnostic>& Diagnostics() const { return diagnostics_; }

 private:
  long number_;
  std::vector<Diagnostic> diagnostics_;
};

// One column of a result.
struct Column {
  std::string name;
  int type = 200;         // ADO type code (adVarChar, adInteger, ... see constants.h)
  long defined_size = 0;  // characters for text, bytes otherwise
  // Where the column comes from, when the engine knows (used to write rows
  // back). Without keys a recordset finds its row again by all its values and
  // refuses a change that would reach more than one row; with an empty
  // base_table it falls back to the one table named after FROM.
  std::string base_table;
  std::string base_column;
  bool key = false;  // part of the table's primary key
  bool nullable = true;
  bool auto_increment = false;
};

// One row-returning result, fully fetched. Values have the Variant kind of
// their column type (Currency for money and decimals, Date for dates, ...).
struct ResultSet {
  std::vector<Column> columns;
  RowStore rows;
};

// What running a statement or a batch gave.
struct Outcome {
  // Row-returning results in the order the statements produced them.
  std::vector<ResultSet> results;
  // Rows changed by the INSERT, UPDATE and DELETE statements together; -1
  // when none ran.
  long records_affected = -1;
};

struct OpenRequest {
  ConnectionString connection_string;       // as parsed from the caller's text
  std::string user;                         // Open's user argument ("" = take the string's)
  std::string password;                     // Open's password argument ("" = take the string's)
  long connection_timeout = 15;             // seconds
  long command_timeout = 30;                // seconds, 0 = no limit
  long lock_timeout = kLockTimeoutDefault;  // seconds to wait for another's lock
};

class Engine {
 public:
  virtual ~Engine() = default;

  virtual void Open(const OpenRequest& request) = 0;
  // Never throws; closing a closed engine does nothing.
  virtual void Close() = 0;

  // Runs one statement or a whole batch (with or without ";"). `parameters`
  // bind "?" markers in order (only for a single statement).
  virtual Outcome Execute(const std::string& sql, const std::vector<basic::Variant>& parameters,
                          long timeout_seconds) = 0;

  virtual void BeginTrans() = 0;
  // A transaction that holds, from its start, every lock its commit needs
  // (the embedded engine's exclusive lock); others begin an ordinary one.
  virtual void BeginTransExclusive() { BeginTrans(); }
  // How long a statement waits for a lock another connection holds before it
  // fails with kTimeout (engines whose server decides do not wait
  // themselves), and how long a refused rollback is asked again.
  virtual void SetLockTimeout(long /*seconds*/) {}
  virtual void CommitTrans() = 0;
  virtual void RollbackTrans() = 0;
  // A transaction begun on this engine has not been ended by its caller yet:
  // it is open, or the engine ended it on its own (a failure inside it, a
  // lost link) and refuses everything until the caller ends it, or its
  // rollback was refused and is still owed.
  virtual bool InTransaction() { return false; }
  // A rollback the engine refused, and that nothing could make (not even
  // dropping the session), is still owed: the transaction's work is held by
  // the server, uncommitted, with its locks.
  virtual bool RollbackOwed() { return false; }
  // Before Close: a transaction its caller did not end is rolled back. Throws
  // EngineError (kTextoTransaccionRetenida, errors.h), the engine staying open with the
  // rollback owed, when nothing can end it.
  virtual void EndBeforeClose() {}

  // adSchemaTables (20): columns TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
  // TABLE_TYPE ("TABLE", "VIEW", "SYSTEM TABLE"); restrictions catalog,
  // schema, table name, table type.
  // adSchemaColumns (4): columns TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME,
  // COLUMN_NAME, ORDINAL_POSITION, COLUMN_HASDEFAULT, COLUMN_DEFAULT,
  // IS_NULLABLE, DATA_TYPE (ADO type code), CHARACTER_MAXIMUM_LENGTH,
  // NUMERIC_PRECISION, NUMERIC_SCALE; restrictions catalog, schema, table
  // name, column name.
  // An Empty or Null restriction (or a missing one) means any; names compare
  // without regard to case.
  virtual ResultSet Schema(long schema, const std::vector<basic::Variant>& restrictions) = 0;

  virtual std::string DefaultDatabase() = 0;
  virtual void SetDefaultDatabase(const std::string& name) = 0;
};

// SQLite's own message (of the embedded engine, or of a SQLite database
// reached through its ODBC driver) with the texts of three faults that reach
// the operator in Spanish: another program's lock ("database is locked"), a
// full disk ("database or disk is full"), a database that cannot be written
// ("attempt to write a readonly database"). Anything else is kept as it is.
std::string TextoSqlite(std::string mensaje);
// The text of another program's lock.
extern const char* const kTextoBaseBloqueada;

using EngineFactory = std::function<std::unique_ptr<Engine>()>;

// The odbc engine's factory, defined in its own odbc_*.cpp; the registry
// offers it under "odbc" whenever such a file is part of the library.
std::unique_ptr<Engine> CreateOdbcEngine();

// Registers (or replaces) the engine created under `name`. "sqlite" and
// (see above) "odbc" are built in; tests register "fake".
void RegisterEngine(std::string name, EngineFactory factory);
// Nullptr when nothing is registered under `name`.
std::unique_ptr<Engine> CreateEngine(const std::string& name);

// The engine for a parsed connection string:
//   Server (or Data Source) "SQLITE", any case        -> "sqlite" on
//   basic::DataFolder()/<Database>.db Provider Microsoft.Jet.OLEDB.*                    -> "sqlite"
//   on the Data Source file Provider SQLOLEDB, SQLNCLI*, MSOLEDBSQL, OraOLEDB.*, MSDAORA, MSDASQL,
//   or no provider with "DRIVER=" or "DSN="           -> "odbc"
//   Provider FAKE                                      -> "fake"
// Throws EngineError -2147467259 for an unknown provider.
std::string EngineNameFor(const ConnectionString& cs);

// The database file the embedded engine opens for `cs` (see above); the
// database name is found case-insensitively in the data folder.
std::string SqliteDatabasePath(const ConnectionString& cs);

}  // namespace adodb

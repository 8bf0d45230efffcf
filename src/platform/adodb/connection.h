#pragma once
// Connection: our ADO connection. It parses the OLE DB connection string the
// system builds, chooses the engine (engine.h), runs statements and batches,
// transactions and schema queries, and keeps the Errors collection.
//
// Failures raise basic::RuntimeError with the original numbers: 3704 closed,
// 3705 already open, 3709 no open connection, -2147467259 unspecified or link
// failure, -2147217900 command text, -2147217865 no such table, -2147217873
// integrity violation, -2147217843 login refused, -2147217871 time-out.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/adodb/constants.h"
#include "platform/adodb/errors.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/variant.h"

namespace adodb {

class Engine;
class Recordset;
struct ResultSet;
struct Outcome;

namespace detail {
struct ConnectionCore;
}

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens with `connection_string`, or with the ConnectionString property
  // when it is empty. Non-empty `user` / `password` override the string's.
  // Raises 3705 when already open; a malformed string, an unknown provider or
  // a missing database file raise -2147467259 with the reason in Errors.
  void Open(const std::string& connection_string = "", const std::string& user = "",
            const std::string& password = "", long options = adOptionUnspecified);
  // Raises 3704 when closed. Recordsets already open keep their rows. A
  // transaction left open is rolled back first; when nothing can end it (its
  // rollback refused and its session impossible to drop), Close raises that
  // error (kTextoTransaccionRetenida) and the connection stays open, owing
  // the rollback, which every later call makes first.
  void Close();
  long State() const;

  const std::string& ConnectionString() const;
  // Raises 3705 while open.
  void SetConnectionString(const std::string& value);
  // The engine chosen at the last Open ("sqlite", "odbc", "fake"), "" before.
  const std::string& EngineName() const;
  // The string's Provider value ("SQLOLEDB", "OraOLEDB.Oracle.1", ...).
  std::string Provider() const;

  long CommandTimeout() const;
  void SetCommandTimeout(long seconds);
  // Seconds a statement waits for a lock held by another connection before
  // it fails with the lock message (the embedded engine; at most the
  // command time-out; 0: it fails at once), and for how long a refused
  // rollback is asked again (every engine).
  long LockTimeout() const;
  void SetLockTimeout(long seconds);
  long ConnectionTimeout() const;
  void SetConnectionTimeout(long seconds);
  long CursorLocation() const;
  void SetCursorLocation(long location);
  long IsolationLevel() const;
  void SetIsolationLevel(long level);
  // Raises 3704 when closed.
  std::string DefaultDatabase() const;
  void SetDefaultDatabase(const std::string& name);

  // Runs one statement or a whole batch (with or without ";"). Returns the
  // first row-returning result as an open recordset (forward-only,
  // read-only), or a closed recordset when no statement returned rows.
  // `records_affected` receives the rows changed by the batch (-1 when no
  // statement changed rows). Raises 3709 when closed.
  std::shared_ptr<Recordset> Execute(const std::string& sql, long* records_affected = nullptr,
                                     long options = adOptionUnspecified);

  // A refused CommitTrans is rolled back before its error is raised; a
  // transaction the engine ended on its own (a failure inside it, a lost
  // link) refuses every statement until RollbackTrans (which succeeds) or
  // CommitTrans (which fails) ends it.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  // A transaction begun here has not been ended by its caller yet (see
  // Engine::InTransaction); false when closed.
  bool InTransaction() const;
  // A rollback the engine refused could not be made, nor the session
  // dropped: the transaction's work is still held by the server, not
  // committed, with its locks (see Engine::RollbackOwed); false when closed.
  bool RollbackOwed() const;

  // adSchemaTables (20) or adSchemaColumns (4); restrictions in the order
  // catalog, schema, table (, column / table type); Empty means any.
  std::shared_ptr<Recordset> OpenSchema(long schema,
                                        const std::vector<basic::Variant>& restrictions = {});

  adodb::Errors& Errors();
  const adodb::Errors& Errors() const;
  // How many operations of this connection and its recordsets have failed
  // at the engine so far (each raised error once, whoever handled it), and
  // the last of them: a caller compares the count to tell whether anything
  // failed since it looked, even where the failure was passed over.
  long FailureCount() const;
  const std::optional<basic::RuntimeError>& LastFailure() const;

  // The shared state recordsets keep to reach the engine after the caller's
  // Connection object is gone.
  const std::shared_ptr<detail::ConnectionCore>& Core() const { return core_; }

 private:
  std::shared_ptr<detail::ConnectionCore> core_;
};

// Creates a new embedded database file at `path`, with our functions and
// collation available, and runs `schema_sql` on it as it stands (SQLite's own
// dialect, no adapter). Raises -2147467259 when the file already exists or
// the script fails (the half-built file is then removed). Text columns of our
// schemas declare "COLLATE SQLSRV": case- and trailing-blank-insensitive,
// accent-sensitive, as SQL Server's default collation.
void CreateSqliteDatabase(const std::string& path, const std::string& schema_sql);

}  // namespace adodb

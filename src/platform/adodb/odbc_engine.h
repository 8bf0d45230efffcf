#pragma once
// The odbc engine: SQL Server through FreeTDS, Oracle and any other database
// through its unixODBC driver.
//
// The system's OLE DB strings are translated here:
//   "PROVIDER=SQLOLEDB;Server=PLANTA\VEXO;Database =CARNES;UId=sa;Pwd=x;"
//   -> "DRIVER={FreeTDS};SERVER=PLANTA\VEXO;DATABASE=CARNES;UID=sa;PWD={x};
//       TDS_Version=7.4;ClientCharset=UTF-8;"
// The Oracle providers go to the configured Oracle driver (DBQ = the data
// source); MSDASQL, or a string without provider that names DRIVER= or DSN=,
// passes its pairs through. Values holding ";", braces, "=" or outer blanks
// are braced, a "}" inside written twice.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/engine.h"

namespace adodb {

// The unixODBC drivers that serve the OLE DB providers (names as registered in
// odbcinst.ini). Defaults: "FreeTDS" for SQL Server and "Oracle" for Oracle;
// the environment variables UTB_ODBC_SQLSERVER_DRIVER and
// UTB_ODBC_ORACLE_DRIVER change them for a workstation.
struct OdbcDrivers {
  std::string sql_server;
  std::string oracle;
};
OdbcDrivers GetOdbcDrivers();
// Empty members return to the defaults above.
void SetOdbcDrivers(OdbcDrivers drivers);

// The ODBC connection string for a parsed OLE DB string. Non-empty `user` and
// `password` (Open's arguments) replace the string's. Throws EngineError
// -2147467259 for a provider the engine does not serve.
std::string ToOdbcConnectionString(const ConnectionString& cs, const std::string& user = "",
                                   const std::string& password = "");
// The same from the text (a malformed string throws as ConnectionString::Parse).
std::string ToOdbcConnectionString(std::string_view ole_db, const std::string& user = "",
                                   const std::string& password = "");

// The TCP port of a named SQL Server instance, asked of the server's browser
// service within `timeout_seconds`; nullopt when it does not answer in time
// or does not know the instance.
std::optional<int> ResolveInstancePort(const std::string& host, const std::string& instance,
                                       long timeout_seconds, int browser_port = 1434);

// One ODBC attribute value, braced when it must be (or always when `always`).
std::string OdbcQuote(std::string_view value, bool always = false);

// A driver's message without the "[unixODBC][FreeTDS][SQL Server]" prefixes.
std::string StripDriverPrefixes(std::string_view message);

// The number raised for a failure whose first diagnostic carries `sql_state`
// (`opening`: the failure happened while connecting). Link failures (class
// 08) give -2147467259.
long OdbcErrorNumber(std::string_view sql_state, long native_error, bool opening);

// The diagnostic records of a failing call as they enter the Errors
// collection: informational records and warnings (SQL state class 01, such
// as the server's "Changed database context" or a PRINT before the fault)
// are left out, the others keep their order, so the first one is the fault.
std::vector<Diagnostic> FailureDiagnostics(std::vector<Diagnostic> records);

}  // namespace adodb

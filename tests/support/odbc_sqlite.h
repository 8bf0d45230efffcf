#pragma once
// The SQLite ODBC driver standing in for SQL Server: the system's ODBC engine
// reaches a test database's file through unixODBC and Debian's SQLite driver,
// with our functions and collation loaded into the driver's connection, so
// the statements the system writes for SQL Server run there as they run on
// the embedded engine. The driver is registered in an odbcinst.ini of the
// test program's own (under its temporary folder), so nothing depends on the
// machine's registration.
#include <string>

namespace testsupport {

class TestDb;

// The connection string that opens `db`'s database file through the driver;
// "" when the driver or our SQLite extension is not installed (the caller
// skips the test).
std::string CadenaOdbc(const TestDb& db);

}  // namespace testsupport

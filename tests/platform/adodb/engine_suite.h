#pragma once
// One suite of behaviour every engine must show through Connection and
// Recordset. An engine's test file instantiates it with its own target:
//
//   INSTANTIATE_TEST_SUITE_P(Odbc, EngineSuite,
//                            ::testing::Values(EngineTarget{"odbc", MakeOdbcDb, MissingOdbcDb}),
//                            EngineTargetName);
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/adodb/connection.h"

namespace adodb_test {

struct EngineTarget {
  std::string name;
  // Creates a new database in `folder` on which `schema_sql` (plain SQLite
  // statements, no collation or function of ours) has run, and returns the
  // connection string that opens it.
  std::function<std::string(const std::string& folder, const std::string& schema_sql)>
      make_database;
  // A connection string naming a database in `folder` that does not exist.
  std::function<std::string(const std::string& folder)> missing_database;
  // The engine reports SQL Server's native numbers (2627, 515, 547, 208, 207, 102).
  bool server_numbers = true;
};

std::string EngineTargetName(const ::testing::TestParamInfo<EngineTarget>& info);
inline void PrintTo(const EngineTarget& target, std::ostream* os) { *os << target.name; }

// The suite's tables, in SQLite's dialect.
const std::string& EngineSuiteSchema();

// A temporary folder removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// A fresh folder per test with a database built from EngineSuiteSchema(),
// and `cn` open on it.
class EngineSuite : public ::testing::TestWithParam<EngineTarget> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The rows of `sql` as text, one string per row with the columns joined by "|" (Null as
  // "<null>").
  std::vector<std::string> Rows(const std::string& sql);
  long Count(const std::string& table);
  // The database file the connection is open on.
  std::string DatabaseFile() const;

  std::unique_ptr<TempFolder> folder_;
  std::string connection_string_;
  adodb::Connection cn;
};

}  // namespace adodb_test

#pragma once
// A fresh embedded database for a test: a temporary folder that becomes the
// program's data folder (where the embedded engine finds <name>.db), a
// database built from demo/schema.sql under the given name, optionally the
// statistics database beside it and the demo data in both. Everything is
// removed with the object, and the data folder is pointed back at its default.
#include <cstdint>
#include <string>

namespace testsupport {

struct TestDbOptions {
  std::string name = "demo";    // database name: <folder>/<name>.db
  bool statistics = false;      // also build the statistics database
  std::string statistics_name;  // "" = the demo's statistics database name
  bool seed = false;            // fill with the demo generator's small data
  uint64_t seed_value = 1;
  std::string base_date = "2026-03-16";  // the demo data's last day, YYYY-MM-DD
  std::string user;                      // "" = the database name (as start-up leaves gUsuario)
  std::string password;
};

class TestDb {
 public:
  explicit TestDb(TestDbOptions options = {});
  ~TestDb();
  TestDb(const TestDb&) = delete;
  TestDb& operator=(const TestDb&) = delete;

  const std::string& Folder() const { return folder_; }
  const std::string& Name() const { return options_.name; }
  const std::string& StatisticsName() const { return statistics_name_; }
  // Full paths of the database files.
  std::string Path() const;
  std::string StatisticsPath() const;
  // The OLE DB string the system builds for this database:
  // "PROVIDER=SQLOLEDB;Server=SQLITE;Database =<name>;UId=<user>;Pwd=<password>;"
  std::string ConnectionString() const;
  std::string StatisticsConnectionString() const;

 private:
  TestDbOptions options_;
  std::string folder_;
  std::string statistics_name_;
};

// The text of a file of demo/ ("schema.sql", "stats_schema.sql").
std::string ReadDemoFile(const std::string& name);

}  // namespace testsupport

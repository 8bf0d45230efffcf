/*
 * Gives each test its own SQLite files in a new temporary folder, built from the demo schemas and
 * seeded on request, and deletes them at the end. The constructor points the program's data folder
 * there before building, since the connection strings carry a database name without a folder. That
 * setting is shared by the whole program: the end of one TestDb resets it for any other still
 * alive.
 */
#include "support/test_db.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/engine.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

std::string NewFolder() {
  static std::atomic<int> counter{0};
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    // The process id keeps parallel test programs apart, the counter the databases of one program.
    const fs::path p =
        base / ("utb-db-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(p, ec)) return p.string();
    // A folder that already exists gives false without an error, and the loop tries the next
    // number; real failures throw.
    if (ec) throw basic::RuntimeError(basic::err::kPathNotFound, ec.message());
  }
}

void Build(const std::string& folder, const std::string& name, const std::string& schema,
           void (*seed)(adodb::Connection&, const demo::SeedOptions&),
           const demo::SeedOptions* options) {
  adodb::CreateSqliteDatabase(basic::JoinPath(folder, name + ".db"), schema);
  // Null options leave the tables as the schema made them.
  if (!options) return;
  adodb::Connection cn;
  cn.Open(demo::SqliteConnectionString(name));
  seed(cn, *options);
  cn.Close();
}

// Points the folders back at their defaults and removes the test's folder.
void RemoveFolder(const std::string& folder) {
  basic::SetDataFolder("");
  // The error code keeps remove_all from throwing, as this runs in a destructor and in a catch
  // block.
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace

std::string ReadDemoFile(const std::string& name) {
  return demo::ReadTextFile(std::string(UTB_DEMO_DIR) + "/" + name);
}

TestDb::TestDb(TestDbOptions options)
    : options_(std::move(options)),
      folder_(NewFolder()),
      statistics_name_(options_.statistics_name.empty() ? demo::kStatisticsDatabase
                                                        : options_.statistics_name) {
  basic::SetDataFolder(folder_);
  try {
    demo::SeedOptions seed;
    seed.seed = options_.seed_value;
    const auto base = basic::Date::ParseIso(options_.base_date);
    // Checked even when no seeding is asked for, so a malformed date always throws.
    if (!base) throw basic::RuntimeError(basic::err::kInvalidProcedureCall, "base_date");
    seed.base_date = *base;
    const demo::SeedOptions* seeding = options_.seed ? &seed : nullptr;
    Build(folder_, options_.name, ReadDemoFile("schema.sql"), &demo::SeedMain, seeding);
    if (options_.statistics)
      Build(folder_, statistics_name_, ReadDemoFile("stats_schema.sql"), &demo::SeedStatistics,
            seeding);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the folder is removed here.
    RemoveFolder(folder_);
    throw;
  }
}

TestDb::~TestDb() { RemoveFolder(folder_); }

std::string TestDb::Path() const { return basic::JoinPath(folder_, options_.name + ".db"); }

std::string TestDb::StatisticsPath() const {
  // Built from the name alone; the file exists only if options.statistics was set.
  return basic::JoinPath(folder_, statistics_name_ + ".db");
}

std::string TestDb::ConnectionString() const {
  // Carries the user and password of the options, unlike the seeding connection in Build().
  return demo::SqliteConnectionString(options_.name, options_.user, options_.password);
}

std::string TestDb::StatisticsConnectionString() const {
  return demo::SqliteConnectionString(statistics_name_, options_.user, options_.password);
}

}  // namespace testsupport

#pragma once
// The demo database: an administrator and an operator, the settings start-up
// reads, a business unit and a cash box, two weeks of slaughter lots of the
// three species with their weighing rows, and delivery notes with frozen and
// chilled stock. The same seed and base date give the same rows, byte for
// byte; the large size gives 10,000 lots for the benchmarks.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/basic/date.h"

namespace adodb {
class Connection;
}

namespace demo {

// The statistics database that start-up opens beside the main one.
inline constexpr const char* kStatisticsDatabase = "KDEstadisticas";

// The demo's application users and their passwords.
inline constexpr const char* kAdminUser = "admin";
inline constexpr const char* kAdminPassword = "admin";
inline constexpr const char* kOperatorUser = "operador";
inline constexpr const char* kOperatorPassword = "operador";

inline constexpr long kSmallLots = 56;
inline constexpr long kLargeLots = 10000;

struct SeedOptions {
  uint64_t seed = 1;
  bool large = false;
  // The large size divided by this: the same shape with fewer rows of each
  // kind (1, the default, builds it whole).
  long large_divisor = 1;
  // Lots of the large size (before the divisor); the other kinds of rows
  // keep their numbers.
  long large_lots = kLargeLots;
  // The last of the fourteen slaughter days.
  basic::Date base_date;
  // Called now and then while lots are written: (lots written, lots in all).
  std::function<void(long, long)> progress;
};

// How many rows of a kind the options ask for: `small` in the ordinary demo,
// `large` divided by the options' divisor (at least one) in the large one.
inline long Rows(const SeedOptions& options, long small, long large) {
  return options.large ? std::max(1L, large / std::max(1L, options.large_divisor)) : small;
}

// Fills a main database built from demo/schema.sql, in one transaction.
void SeedMain(adodb::Connection& cn, const SeedOptions& options);
// Fills a statistics database built from demo/stats_schema.sql.
void SeedStatistics(adodb::Connection& cn, const SeedOptions& options);

struct GenerateOptions {
  std::string folder;
  std::string name = "demo";
  std::string statistics_name = kStatisticsDatabase;
  std::string demo_dir;  // folder of schema.sql and stats_schema.sql
  bool force = false;    // replace existing files
  SeedOptions seed;
};

// Creates <folder>/<name>.db and <folder>/<statistics_name>.db and fills
// them. Raises basic::RuntimeError when a file exists and `force` is off, or
// when anything fails (half-written files are then removed).
void Generate(const GenerateOptions& options);

// The points of sale's and the group's databases that the demo's V_TA_TPV
// rows and GRP_* settings name; Generate builds them beside the main one from
// the same schema and fills them with SeedGroupDatabase (the users only: the
// rows arrive by replication).
const std::vector<std::string>& GroupDatabases();
void SeedGroupDatabase(adodb::Connection& cn, const SeedOptions& options);

// The OLE DB string the system builds for an embedded database of that name.
std::string SqliteConnectionString(const std::string& name, const std::string& user = "",
                                   const std::string& password = "");

// The whole text of a file (schema scripts); raises 53 when it cannot be read.
std::string ReadTextFile(const std::string& path);

}  // namespace demo

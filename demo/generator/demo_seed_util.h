#pragma once
// What the parts of the demo generator share: the generator of numbers, the
// SQL literals and the many-rows-a-statement inserter.
#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/basic/date.h"

namespace demo::seed {

// A small generator of our own (splitmix64): the standard distributions may
// differ between libraries, and the demo must not.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // An integer in [low, high].
  long Between(long low, long high) {
    return low + static_cast<long>(Next() % static_cast<uint64_t>(high - low + 1));
  }
  bool Percent(long p) { return Between(0, 99) < p; }
  template <typename T, size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<size_t>(Between(0, static_cast<long>(N) - 1))];
  }

 private:
  uint64_t state_;
};

// SQL literals.
inline std::string Text(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}
inline std::string Num(long n) { return std::to_string(n); }
inline std::string When(const basic::Date& d) { return Text(d.ToIso()); }
// A weight given in grams, written with its three decimals.
inline std::string Kg(long grams) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld.%03ld", grams / 1000, grams % 1000);
  return buf;
}
inline const std::string kNull = "NULL";

// Collects rows of one table and writes them many to a statement.
class Inserter {
 public:
  Inserter(adodb::Connection& cn, std::string table, std::string columns)
      : cn_(cn), head_("INSERT INTO " + table + " (" + columns + ") VALUES ") {}
  ~Inserter() = default;

  void Row(std::initializer_list<std::string> values) {
    sql_ += rows_ == 0 ? head_ : ",";
    sql_ += '(';
    bool first = true;
    for (const auto& v : values) {
      if (!first) sql_ += ',';
      sql_ += v;
      first = false;
    }
    sql_ += ')';
    if (++rows_ == kRowsPerStatement) Flush();
  }
  void Flush() {
    if (rows_ == 0) return;
    cn_.Execute(sql_);
    sql_.clear();
    rows_ = 0;
  }

 private:
  static constexpr int kRowsPerStatement = 20;
  adodb::Connection& cn_;
  std::string head_;
  std::string sql_;
  int rows_ = 0;
};

}  // namespace demo::seed

namespace demo {

// The tables of the subsystems the program's start-up never opens, filled
// after the main road's rows (demo_seed_<part>.cpp).
void SeedArticleTables(adodb::Connection& cn, const SeedOptions& options);
void SeedQueryTables(adodb::Connection& cn, const SeedOptions& options);
void SeedProductInfoTables(adodb::Connection& cn, const SeedOptions& options);
void SeedGroupTables(adodb::Connection& cn, const SeedOptions& options);
void SeedTaxTables(adodb::Connection& cn, const SeedOptions& options);

}  // namespace demo

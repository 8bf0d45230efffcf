// The typed literals on the embedded engine: what SqlLiteral and SqlDate
// write is stored as the value it came from, and a date literal finds the
// rows whose date was written in the engine's own form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "support/test_db.h"

namespace data {
namespace {

using basic::Variant;

// The constructor builds a new database and table for each test, because GoogleTest makes one
// fixture object per test. Rows inserted by one test are therefore not seen by the other, and both
// can use ID 1.
class SqlLiteralDbTest : public ::testing::Test {
 protected:
  SqlLiteralDbTest() {
    cnn_.Open(base_.ConnectionString());
    cnn_.Execute(
        "CREATE TABLE T_LITERALES (ID INTEGER NOT NULL, F DATETIME NULL, M MONEY NULL, "
        "B BIT NULL, D FLOAT NULL, N DECIMAL(18,4) NULL, S VARCHAR(30) NULL, E SMALLINT NULL)");
  }

  // The condition goes into the WHERE clause as written, so a literal under test is read by the
  // engine itself. COUNT(*) gives one row even when nothing matches, which is why Eof is not
  // checked before the field is read.
  long Contar(const std::string& condicion) {
    auto rs = cnn_.Execute("SELECT COUNT(*) FROM T_LITERALES WHERE " + condicion);
    return static_cast<long>(rs->Fields()[0].Value().ToInt64());
  }

  // Declared before cnn_, so it is constructed first and destroyed last: the connection goes away
  // while its database still exists.
  testsupport::TestDb base_;
  adodb::Connection cnn_;
};

TEST_F(SqlLiteralDbTest, EveryTypeIsStoredAsTheValueItCameFrom) {
  // The plant's profile reads a decimal comma. A literal that followed it would write 0.1 as 0,1,
  // and the comma would split it into two values of the INSERT.
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  // The values stand in the column order shared by the INSERT and the SELECT below. The second row
  // keeps NULL and the empty string apart: S holds "" while the other empty columns hold NULL.
  const std::vector<std::vector<Variant>> filas = {
      {Variant(int32_t{1}), Variant(*basic::Date::FromParts(2026, 3, 16, 10, 20, 30)),
       Variant(*basic::Currency::ParseInvariant("1234.5678")), Variant(true), Variant(0.1),
       Variant(*basic::Currency::ParseInvariant("-0.0001")), Variant("AB'C"), Variant(int16_t{-7})},
      {Variant(int32_t{2}), Variant(basic::Null), Variant(basic::Null), Variant(false),
       Variant(1.23456789), Variant(basic::Null), Variant(""), Variant(basic::Null)},
  };
  for (const auto& fila : filas) {
    std::string valores;
    for (const auto& v : fila) valores += (valores.empty() ? "" : ", ") + SqlLiteral(v);
    cnn_.Execute("INSERT INTO T_LITERALES (ID, F, M, B, D, N, S, E) VALUES (" + valores + ")");
  }
  auto rs = cnn_.Execute("SELECT ID, F, M, B, D, N, S, E FROM T_LITERALES ORDER BY ID");
  // ORDER BY ID returns the rows in the order of filas, so both are walked in step. The ASSERT
  // stops the test before a missing row is read.
  for (const auto& fila : filas) {
    ASSERT_FALSE(rs->Eof());
    for (size_t i = 0; i < fila.size(); ++i) {
      EXPECT_EQ(rs->Fields()[static_cast<long>(i)].Value(), fila[i])
          << "row " << fila[0].ToInt64() << " column " << i;
    }
    rs->MoveNext();
  }
  EXPECT_TRUE(rs->Eof());
}

TEST_F(SqlLiteralDbTest, DateLiteralsCompareInsertAndUpdateAsDates) {
  // A row written with the adapter's other date forms is found by SqlDate.
  cnn_.Execute("INSERT INTO T_LITERALES (ID, F) VALUES (1, '16/03/2026 10:20:30')");
  const basic::Date fecha = *basic::Date::FromParts(2026, 3, 16, 10, 20, 30);
  struct Case {
    std::string condicion;
    long filas;
  };
  // The table holds a single row, so each count is 1 or 0. The shifts of one second show that the
  // time takes part in the comparison, and BETWEEN runs from midnight of the 16th to midnight of
  // the 17th.
  const std::vector<Case> cases = {
      {"F = " + SqlDate(fecha), 1},
      {"F <> " + SqlDate(fecha), 0},
      {"F > " + SqlDate(fecha.AddSeconds(-1)), 1},
      {"F < " + SqlDate(fecha.AddSeconds(1)), 1},
      {"F >= " + SqlDate(fecha.AddSeconds(1)), 0},
      {"F BETWEEN " + SqlDate(fecha.DateOnly()) + " AND " + SqlDate(fecha.AddDays(1).DateOnly()),
       1},
      {SqlDate(fecha) + " = F", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(Contar(c.condicion), c.filas) << c.condicion;

  const basic::Date otra = *basic::Date::FromParts(2025, 12, 31, 23, 59, 59);
  cnn_.Execute("UPDATE T_LITERALES SET F = " + SqlDate(otra) + " WHERE ID = 1");
  // The reverse of the first insert: here SqlDate wrote the value and the day-first text finds it.
  EXPECT_EQ(Contar("F = '31/12/2025 23:59:59'"), 1);
  auto rs = cnn_.Execute("SELECT F FROM T_LITERALES WHERE ID = 1");
  EXPECT_EQ(rs->Fields()[0].Value(), Variant(otra));

  // Stored in the engine's own form, so text comparisons and the ordering agree too.
  cnn_.Execute("INSERT INTO T_LITERALES (ID, F) VALUES (2, " + SqlDate(fecha) + ")");
  // LIKE compares the stored text. SqlDate writes a T between date and time, so no match here
  // means the engine turned the literal into its own form, with a space, before storing it.
  EXPECT_EQ(Contar("F LIKE '%T%'"), 0);
  EXPECT_EQ(Contar("F LIKE '2026-03-16 10:20:30'"), 1);
}

}  // namespace
}  // namespace data

// The collations of the embedded engine: SQLSRV ignores case and trailing
// blanks; SQLSRV_AI also reads the accented letters of Spanish as their base
// letters.
#include <gtest/gtest.h>

#include <string>

#include "platform/adodb/sqlite_engine.h"

namespace adodb_test {
namespace {

TEST(Collation, ComparesAsTheServersDefaultDoes) {
  const struct {
    std::string a;
    std::string b;
    bool accent_insensitive;
    int expected;
  } kCasos[] = {
      {"abc  ", "ABC", false, 0},
      {"Jos\xC3\xA9", "JOS\xC3\x89", false, 0},
      {"Jos\xC3\xA9", "JOSE", false, 1},
      {"Jos\xC3\xA9", "JOSE", true, 0},
      {"\xC3\xB1"
       "and\xC3\xBA ",
       "NANDU", true, 0},
      {"\xC3\x91", "O", true, -1},
      {"\xC3\xA1"
       "bc",
       "abd", true, -1},
      {"ab", "abc", true, -1},
      {"b", "a", true, 1},
      {"\xC3\x97", "X", true, 1},  // the sign of multiplication is no letter
      {"ca\xC3\xB1"
       "a",
       "CANA", true, 0},
      {"", "   ", true, 0},
  };
  for (const auto& caso : kCasos) {
    EXPECT_EQ(adodb::CompareSqlServer(caso.a, caso.b, caso.accent_insensitive), caso.expected)
        << caso.a << " / " << caso.b;
    EXPECT_EQ(adodb::CompareSqlServer(caso.b, caso.a, caso.accent_insensitive), -caso.expected)
        << caso.b << " / " << caso.a;
  }
}

}  // namespace
}  // namespace adodb_test

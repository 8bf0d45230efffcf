// The case-insensitive comparison orders texts exactly as comparing their
// lower-case forms does, without building them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/basic/text.h"

namespace basic {
namespace {

TEST(CompareNoCase, OrdersAsTheLowerCaseForms) {
  // The C3 entries probe the edges of UTF-8 folding: a lead byte with nothing after it, and × (C3
  // 97) and ÷ (C3 B7), which lie 0x20 apart as É and é do but are no case pair.
  const std::vector<std::string> textos = {
      "",      "a",        "A",        "ab",    "AB",       "abc",          "Ñandú",
      "ñANDÚ", "ÑANDU",    "\xC3",     "a\xC3", "\xC3\x97", "\xC3\xB7",     "É",
      "é",     "\xC3\x9F", "\xC3\xBF", "zz",    "Z",        "\xC3\xC3\x89", "\xC3\xC3\xA9",
      "Peña",  "PEÑA",     "pena",     "1",     "10",       " a",           "a "};
  for (const auto& a : textos) {
    for (const auto& b : textos) {
      const int esperado = ToLower(a).compare(ToLower(b));
      // compare() promises only a sign, so it is reduced to -1, 0 or 1 before the exact match
      // below.
      const int signo = esperado < 0 ? -1 : (esperado > 0 ? 1 : 0);
      EXPECT_EQ(CompareNoCase(a, b), signo) << "'" << a << "' vs '" << b << "'";
      EXPECT_EQ(EqualsNoCase(a, b), signo == 0) << "'" << a << "' vs '" << b << "'";
    }
  }
}

}  // namespace
}  // namespace basic

/*
 * Checks a fixed-point amount whose raw value is a 64-bit count of ten-thousandths, so 2.675 is
 * raw 26750. Text enters through the parsers and leaves through the fixed, invariant and grouped
 * writers, with arithmetic and conversions exercised in between. Two rules recur: a tie goes to
 * the even neighbour, and a computed result outside the 64-bit range raises RuntimeError number 6.
 * Text that is out of range or malformed gives nullopt instead of an error.
 */
#include "platform/basic/currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"

namespace basic {
namespace {

struct ParseCase {
  const char* text;
  std::optional<int64_t> raw;  // nullopt: not an amount
};

TEST(CurrencyTest, ParseInThePlantProfile) {
  // This profile takes the comma as decimal mark and the dot as grouping mark. Ties show in the
  // fifth decimal: 1,23455 is 12345.5 ten-thousandths and goes to 12346, 1,23465 is 12346.5 and
  // also goes to 12346, while 1,234650001 lies past the half and gives 12347.
  const std::vector<ParseCase> cases = {
      {"2,675", 26750},
      {"110,125", 1101250},
      {"  -2,675 ", -26750},
      {"+7", 70000},
      {"1.234,5", 12345000},
      {"1.234.567", 12345670000},
      {",5", 5000},
      {"3,", 30000},
      {"1,23456", 12346},  // fifth decimal rounds half to even
      {"1,23455", 12346},
      {"1,23465", 12346},
      {"1,234650001", 12347},
      {"0,00005", 0},
      {"922337203685477,5807", std::numeric_limits<int64_t>::max()},
      {"-922337203685477,5807", -std::numeric_limits<int64_t>::max()},
      {"922337203685477,5808", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"-", std::nullopt},
      {"1,2,3", std::nullopt},
      {".5", std::nullopt},  // a grouping mark cannot start a number
  };
  for (const auto& c : cases) {
    auto parsed = Currency::Parse(c.text, RegionalProfile::Plant());
    // Stops the test on a mismatch, so the expected value read below is present whenever the
    // parsed one is.
    ASSERT_EQ(parsed.has_value(), c.raw.has_value()) << c.text;
    if (parsed) {
      EXPECT_EQ(parsed->raw(), *c.raw) << c.text;
    }
  }
}

TEST(CurrencyTest, ParseFollowsTheProfileInForce) {
  // The one-argument Parse reads the profile in force, which this object sets until the test ends;
  // it needs a name, since a temporary would be gone before the next line.
  ScopedRegional invariant(RegionalProfile::Invariant());
  EXPECT_EQ(Currency::Parse("1,234.5")->raw(), 12345000);
  EXPECT_EQ(Currency::ParseInvariant("2.675")->raw(), 26750);
  EXPECT_FALSE(Currency::ParseInvariant("1,5").has_value());
}

struct FixedCase {
  int64_t raw;
  int decimals;
  const char* fixed;
};

TEST(CurrencyTest, ToFixedRoundsHalfToEven) {
  // With 2 decimals, raw 1101250 is 11012.5 hundredths and goes to the even 11012, while 26750 is
  // 267.5 and goes to 268. Raw -49 rounds to zero and must lose its minus sign. The minimum must
  // print although its magnitude does not fit in an int64_t.
  const std::vector<FixedCase> cases = {
      {26750, 2, "2.68"},
      {1101250, 2, "110.12"},
      {26650, 2, "2.66"},
      {-26750, 2, "-2.68"},
      {-1101250, 2, "-110.12"},
      {25000, 0, "2"},
      {35000, 0, "4"},
      {-25000, 0, "-2"},
      {12345, 4, "1.2345"},
      {12345, 3, "1.234"},
      {-49, 2, "0.00"},
      {0, 2, "0.00"},
      {std::numeric_limits<int64_t>::max(), 4, "922337203685477.5807"},
      {std::numeric_limits<int64_t>::max(), 2, "922337203685477.58"},
      {std::numeric_limits<int64_t>::min(), 4, "-922337203685477.5808"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Currency::FromRaw(c.raw).ToFixed(c.decimals), c.fixed) << c.raw << "/" << c.decimals;
    // The same text put after what a writer already holds.
    std::string linea = "12,";
    // AppendFixed must keep what the string already holds and add only the amount.
    Currency::FromRaw(c.raw).AppendFixed(linea, c.decimals);
    EXPECT_EQ(linea, std::string("12,") + c.fixed) << c.raw << "/" << c.decimals;
  }
}

TEST(CurrencyTest, TextToTextNeverGoesThroughADouble) {
  // A double holds 15-16 significant digits; these need 19.
  auto amount = Currency::Parse("922337203685477,5807", RegionalProfile::Plant());
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->ToInvariantString(), "922337203685477.5807");
  // The arguments of Format are the number of decimals, the decimal mark and the grouping mark.
  EXPECT_EQ(Currency::Parse("-123456789012345,6789")->Format(4, ',', '.'),
            "-123.456.789.012.345,6789");
}

TEST(CurrencyTest, ArithmeticBeyondTheRangeRaisesOverflow) {
  const Currency max = Currency::FromRaw(std::numeric_limits<int64_t>::max());
  const Currency min = Currency::FromRaw(std::numeric_limits<int64_t>::min());
  EXPECT_EQ((Currency::FromRaw(26750) + Currency::FromRaw(-1250)).raw(), 25500);
  EXPECT_EQ((Currency::FromRaw(26750) * 3).raw(), 80250);
  Currency sum = max;
  sum -= Currency::FromRaw(1);
  EXPECT_EQ(sum.raw(), std::numeric_limits<int64_t>::max() - 1);
  // Negating the minimum overflows because the two's complement range has one more negative value
  // than positive ones. FromInteger fails on scaling: 922337203685478 times 10000 is
  // 9223372036854780000, above the maximum 9223372036854775807.
  const std::vector<std::function<void()>> overflows = {
      [&] { (void)(max + Currency::FromRaw(1)); },
      [&] { (void)(min - Currency::FromRaw(1)); },
      [&] { (void)(-min); },
      [&] { (void)(max * 2); },
      [&] {
        Currency total = max;
        total += Currency::FromRaw(1);
      },
      [] { (void)Currency::FromInteger(922337203685478); },
      [&] { (void)max.Round(3); },  // ...477.5807 rounds up past the largest amount
  };
  for (size_t i = 0; i < overflows.size(); ++i) {
    try {
      overflows[i]();
      // Reached only when the operation did not throw; the index is the only clue to which lambda
      // it was.
      ADD_FAILURE() << "case " << i;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 6) << "case " << i;
    }
  }
}

TEST(CurrencyTest, FormatGroupsThousands) {
  EXPECT_EQ(Currency::FromRaw(12345678900).Format(2, ',', '.'), "1.234.567,89");
  // Zero decimals drop the decimal mark as well, and three integer digits take no grouping mark.
  EXPECT_EQ(Currency::FromRaw(1234000).Format(0, ',', '.'), "123");
  EXPECT_EQ(Currency::FromRaw(-10000000).Format(2, ',', '.'), "-1.000,00");
}

TEST(CurrencyTest, InvariantStringDropsTrailingZeros) {
  EXPECT_EQ(Currency::FromRaw(12345000).ToInvariantString(), "1234.5");
  EXPECT_EQ(Currency::FromInteger(5).ToInvariantString(), "5");
  EXPECT_EQ(Currency::FromRaw(-2500).ToInvariantString(), "-0.25");
  EXPECT_EQ(Currency().ToInvariantString(), "0");
}

TEST(CurrencyTest, RoundingToIntegerAndDecimals) {
  EXPECT_EQ(Currency::FromRaw(25000).RoundToInteger(), 2);
  EXPECT_EQ(Currency::FromRaw(35000).RoundToInteger(), 4);
  EXPECT_EQ(Currency::FromRaw(-25000).RoundToInteger(), -2);
  // One ten-thousandth past the tie is enough to round up: 2.5001 gives 3, where 2.5 gives 2.
  EXPECT_EQ(Currency::FromRaw(25001).RoundToInteger(), 3);
  // Round keeps the four-decimal scale, so 2.68 comes back as raw 26800, not 268.
  EXPECT_EQ(Currency::FromRaw(26750).Round(2).raw(), 26800);
  EXPECT_EQ(Currency::FromRaw(26650).Round(2).raw(), 26600);
}

TEST(CurrencyTest, FromDoubleTakesTheNearestAmount) {
  EXPECT_EQ(Currency::FromDouble(2.675).raw(), 26750);
  EXPECT_EQ(Currency::FromDouble(-0.1).raw(), -1000);
  EXPECT_EQ(Currency::FromDouble(0.00005).raw(), 0);  // half to even
  EXPECT_EQ(Currency::FromDouble(0.00015).raw(), 2);
  EXPECT_EQ(Currency::FromDouble(-922337203685477.0).raw(), -9223372036854770000);
  // 1e15 would need raw 1e19, beyond the 64-bit limit of about 9.22e18; NaN and infinity have no
  // amount at all and must raise the same error.
  for (double bad : {1e15, -1e15, std::nan(""), HUGE_VAL}) {
    try {
      Currency::FromDouble(bad);
      ADD_FAILURE() << bad;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 6) << bad;
    }
  }
}

// The product of two amounts is exact and rounded half to even on the fourth
// decimal, whatever the signs.
TEST(CurrencyTest, ProductOfTwoAmountsRoundsHalfToEven) {
  struct Caso {
    const char* a;
    const char* b;
    const char* producto;
  };
  // Raw values multiply to a scale of 10^8 and are brought back by 10000: 3 times 5000 is 15000,
  // or 1.5, which goes to 2. In the last row the raw product exceeds 64 bits although the result
  // fits, so the intermediate needs a wider range.
  const Caso casos[] = {
      {"100", "30", "3000"},
      {"157.3", "100", "15730"},
      {"0.0001", "0.5", "0"},       // 0.00005: half, even neighbour 0
      {"0.0003", "0.5", "0.0002"},  // 0.00015: half, even neighbour 0.0002
      {"0.0001", "0.5001", "0.0001"},
      {"-0.0003", "0.5", "-0.0002"},
      {"-2.5", "-2.5", "6.25"},
      {"1.2345", "-1", "-1.2345"},
      {"922337203685477.5807", "1", "922337203685477.5807"},
  };
  for (const Caso& c : casos) {
    // Dereferenced unchecked, so each factor in the table must be text that ParseInvariant
    // accepts.
    const Currency a = *Currency::ParseInvariant(c.a);
    const Currency b = *Currency::ParseInvariant(c.b);
    EXPECT_EQ((a * b).ToInvariantString(), c.producto) << c.a << " x " << c.b;
  }
  const Currency grande = *Currency::ParseInvariant("100000000000");
  try {
    (void)(grande * grande);
    ADD_FAILURE() << "no overflow";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), 6);
  }
}

}  // namespace
}  // namespace basic

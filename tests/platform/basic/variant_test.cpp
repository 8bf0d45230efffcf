/*
 * Checks Variant, a value that carries its own type and converts to others on request.
 * Construction fixes the type, and the To functions then convert or raise a RuntimeError: 94 for
 * Null, a type mismatch for text that cannot be read, 6 for a value out of range. Text conversions
 * depend on the regional profile, so the fixture holds the Plant profile for each test, with a
 * decimal comma and points between thousands.
 */
#include "platform/basic/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"

namespace basic {
namespace {

// Returns 0 when nothing is raised, so a conversion that wrongly succeeds shows up as 0 against
// the expected number. Exceptions of other types pass through and fail the test.
long ErrorNumberOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.Number();
  }
  return 0;
}

class VariantTest : public ::testing::Test {
 protected:
  // Being a member, it stays in force through the test body and is undone when the fixture is
  // destroyed.
  ScopedRegional plant_{RegionalProfile::Plant()};
};

TEST_F(VariantTest, EmptyNullAndEmptyTextAreDistinct) {
  // Three ways of holding nothing: no value, the Null marker and text of length zero. None equals
  // another.
  Variant empty, null(Null), text("");
  EXPECT_EQ(empty.Type(), VarType::Empty);
  EXPECT_EQ(null.Type(), VarType::Null);
  EXPECT_EQ(text.Type(), VarType::String);
  EXPECT_FALSE(empty == null);
  EXPECT_FALSE(empty == text);
  EXPECT_FALSE(null == text);
  // The width of the integer picks the type, hence the explicit casts: 16 bits give Integer, 32
  // Long and 64 LongLong.
  EXPECT_EQ(Variant(int16_t{1}).Type(), VarType::Integer);
  EXPECT_EQ(Variant(int32_t{1}).Type(), VarType::Long);
  EXPECT_EQ(Variant(int64_t{1}).Type(), VarType::LongLong);
  EXPECT_EQ(Variant(1.0).Type(), VarType::Double);
  EXPECT_EQ(Variant(true).Type(), VarType::Boolean);
  EXPECT_EQ(Variant(Currency()).Type(), VarType::Currency);
  EXPECT_EQ(Variant(Date()).Type(), VarType::Date);
}

TEST_F(VariantTest, ToStringOfEveryKind) {
  struct Case {
    Variant value;
    const char* text;
  };
  // Doubles show at most 15 significant digits, so 0.1 + 0.2 reads 0,3. Exponent form starts at
  // 1E+15 and again below 0,0001. Currency keeps ten-thousandths in an integer: raw 26750 is
  // 2,675. The 64-bit value is one beyond 2^53 in size, which a double could not hold, so its last
  // digit shows that it is not printed through one.
  const std::vector<Case> cases = {
      {Variant(), ""},
      {Variant(""), ""},
      {Variant("  texto "), "  texto "},
      {Variant(true), "Verdadero"},
      {Variant(false), "Falso"},
      {Variant(int16_t{-32768}), "-32768"},
      {Variant(int32_t{2147483647}), "2147483647"},
      {Variant(int64_t{-9007199254740993}), "-9007199254740993"},
      {Variant(123.5), "123,5"},
      {Variant(-0.25), "-0,25"},
      {Variant(0.0), "0"},
      {Variant(0.1 + 0.2), "0,3"},
      {Variant(1.0 / 3.0), "0,333333333333333"},
      {Variant(100000000000000.0), "100000000000000"},
      {Variant(1e15), "1E+15"},
      {Variant(1.5e20), "1,5E+20"},
      {Variant(0.0001), "0,0001"},
      {Variant(0.00001), "1E-05"},
      {Variant(-1.25e-7), "-1,25E-07"},
      {Variant(Currency::FromRaw(1235000)), "123,5"},
      {Variant(Currency::FromRaw(26750)), "2,675"},
      {Variant(Currency::FromInteger(7)), "7"},
      {Variant(Currency::FromRaw(-1)), "-0,0001"},
      {Variant(*Date::FromParts(2026, 3, 5)), "05/03/2026"},
      {Variant(*Date::FromParts(2026, 3, 5, 9, 7, 3)), "05/03/2026 09:07:03"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToString(), c.text) << c.text;
}

TEST_F(VariantTest, ToStringUsesTheProfileInForce) {
  // Replaces the fixture's profile until the end of this test.
  ScopedRegional invariant(RegionalProfile::Invariant());
  EXPECT_EQ(Variant(123.5).ToString(), "123.5");
  EXPECT_EQ(Variant(Currency::FromRaw(26750)).ToString(), "2.675");
}

TEST_F(VariantTest, NullAndMismatchRaise) {
  EXPECT_EQ(ErrorNumberOf([] { Variant(Null).ToString(); }), 94);
  EXPECT_EQ(ErrorNumberOf([] { Variant(Null).ToDouble(); }), 94);
  EXPECT_EQ(ErrorNumberOf([] { Variant("abc").ToDouble(); }), err::kTypeMismatch);
  // Empty text is a mismatch, whereas a Variant without a value converts to 0.
  EXPECT_EQ(ErrorNumberOf([] { Variant("").ToLong(); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorNumberOf([] { Variant("abc").ToCurrency(); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorNumberOf([] { Variant("31/02/2024").ToDate(); }), err::kTypeMismatch);
  EXPECT_EQ(ErrorNumberOf([] { Variant("quizás").ToBool(); }), err::kTypeMismatch);
  // AsString only hands over text that is already there; unlike ToString it does not convert a
  // number.
  EXPECT_EQ(ErrorNumberOf([] { Variant(1.0).AsString(); }), err::kTypeMismatch);
  // Above 2147483647, the largest 32-bit integer.
  EXPECT_EQ(ErrorNumberOf([] { Variant(3e9).ToLong(); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { Variant(1e300).ToCurrency(); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { Variant("1e400").ToDouble(); }), 6);
  EXPECT_EQ(ErrorNumberOf([] { Variant(1e300).ToDate(); }), 6);
  // NaN compares false with both ends of a range, so a plain test for "too small or too large"
  // would let it through.
  EXPECT_EQ(ErrorNumberOf([] { Variant(std::nan("")).ToDate(); }), 6);
  // Counted in days, as dates are here, three million lies past the year 9999.
  EXPECT_EQ(ErrorNumberOf([] { Variant(int32_t{3000000}).ToDate(); }), 6);
}

TEST_F(VariantTest, NumbersFromText) {
  struct Case {
    const char* text;
    double value;
  };
  // Surrounding blanks are ignored and the point separates thousands, so " -1.234,5 " is -1234.5.
  // True and false are read as words in Spanish and in English, and true counts as -1.
  const std::vector<Case> cases = {{"123,5", 123.5}, {" -1.234,5 ", -1234.5}, {"1,5E3", 1500},
                                   {"+7", 7},        {"Verdadero", -1},       {"false", 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Variant(c.text).ToDouble(), c.value) << c.text;
  EXPECT_EQ(Variant("2,5").ToLong(), 2);  // half to even
  EXPECT_EQ(Variant("3,5").ToLong(), 4);
  EXPECT_EQ(Variant(-2.5).ToLong(), -2);
  EXPECT_EQ(Variant(true).ToLong(), -1);
  EXPECT_EQ(Variant().ToLong(), 0);
  // Raw 25000 is 2.5, which goes to the even neighbour 2, as with text and doubles.
  EXPECT_EQ(Variant(Currency::FromRaw(25000)).ToInt64(), 2);
}

TEST_F(VariantTest, CurrencyFromTextIsExact) {
  // The largest amount possible: 19 digits, more than a double can keep. The text has to be turned
  // into the raw integer directly to be exact.
  EXPECT_EQ(Variant("922337203685477,5807").ToCurrency().raw(),
            std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Variant("2,675").ToCurrency().raw(), 26750);
  // The double nearest to 2.675 lies slightly below it, so the amount must be rounded to four
  // decimals and not cut off.
  EXPECT_EQ(Variant(2.675).ToCurrency().raw(), 26750);
  EXPECT_EQ(Variant(int32_t{-3}).ToCurrency().raw(), -30000);
  EXPECT_EQ(Variant("1,5E2").ToCurrency().raw(), 1500000);
}

TEST_F(VariantTest, IsNumericAndIsDate) {
  struct Case {
    Variant value;
    bool numeric;
    bool date;
  };
  const std::vector<Case> cases = {
      {Variant(), true, false},
      {Variant(Null), false, false},
      {Variant(""), false, false},
      {Variant("12,5"), true, false},
      {Variant("1.000"), true, false},
      {Variant("12abc"), false, false},
      {Variant(true), true, false},
      {Variant(1.5), true, false},
      {Variant("31/01/2024"), false, true},
      {Variant(Date()), false, true},
      {Variant("31/02/2024"), false, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Rows are labelled by index because the value cannot serve for all of them: ToString raises
    // on Null.
    EXPECT_EQ(cases[i].value.IsNumeric(), cases[i].numeric) << i;
    EXPECT_EQ(cases[i].value.IsDateLike(), cases[i].date) << i;
  }
}

TEST_F(VariantTest, DatesAndBooleans) {
  EXPECT_EQ(Variant("05/03/2026 09:07:03").ToDate(), *Date::FromParts(2026, 3, 5, 9, 7, 3));
  // The whole part counts days and the fraction is the time, so .5 is noon.
  EXPECT_EQ(Variant(45351.5).ToDate(), *Date::FromParts(2024, 2, 29, 12));
  EXPECT_DOUBLE_EQ(Variant(*Date::FromParts(2024, 2, 29, 12)).ToDouble(), 45351.5);
  EXPECT_TRUE(Variant("True").ToBool());
  EXPECT_FALSE(Variant("Falso").ToBool());
  // Compared with zero before any rounding; rounded half to even, 0,5 would become 0 and read as
  // false.
  EXPECT_TRUE(Variant("0,5").ToBool());
  EXPECT_FALSE(Variant(int16_t{0}).ToBool());
  // One raw unit is 0,0001, the smallest amount that is not zero.
  EXPECT_TRUE(Variant(Currency::FromRaw(1)).ToBool());
}

}  // namespace
}  // namespace basic

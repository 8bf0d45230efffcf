/*
 * Checks a date and time counted in days from 30 December 1899, with the time of day as a fraction
 * in its OLE serial form. Dates are built from parts, serials or ISO text, moved by months, days
 * or seconds, and compared or written back. Parts and text that name no real date give an empty
 * optional.
 */
#include "platform/basic/date.h"

#include <gtest/gtest.h>

#include <vector>

namespace basic {
namespace {

// Dereferences without a check, so pass only parts that form a real date; invalid ones go straight
// to FromParts.
Date D(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return *Date::FromParts(y, m, d, h, mi, s);
}

TEST(DateTest, DayZeroAndSerials) {
  EXPECT_EQ(Date().ToIso(), "1899-12-30 00:00:00");
  // 30 December is day 0 and 31 December day 1, which makes 1 January 1900 day 2.
  EXPECT_EQ(D(1900, 1, 1).days(), 2);
  EXPECT_EQ(D(2024, 2, 29).days(), 45351);
  EXPECT_EQ(Date::FromSerial(45351).ToIsoDate(), "2024-02-29");
  EXPECT_EQ(D(1800, 1, 1).ToIsoDate(), "1800-01-01");
}

TEST(DateTest, OleSerialRoundTrips) {
  const std::vector<Date> dates = {D(2024, 3, 5, 9, 7, 3), D(1899, 12, 29, 6),
                                   D(1800, 7, 1, 23, 59, 59), D(9999, 12, 31, 23, 59, 59)};
  for (const Date& d : dates) EXPECT_EQ(Date::FromOleSerial(d.ToOleSerial()), d) << d.ToIso();
  // Before day zero the fraction still counts forward from midnight.
  EXPECT_EQ(Date::FromOleSerial(-1.25), D(1899, 12, 29, 6));
  // The whole part picks the day and the fraction's size adds time to it: -1.25 is day -1, 29
  // December, plus a quarter day, so 06:00.
  EXPECT_DOUBLE_EQ(D(1899, 12, 29, 6).ToOleSerial(), -1.25);
  EXPECT_EQ(Date::FromOleSerial(45351.5), D(2024, 2, 29, 12));
}

TEST(DateTest, FromPartsRejectsWhatIsNoDate) {
  struct Case {
    int y, m, d, h, mi, s;
  };
  // 1900 is no leap year, being a century not divisible by 400, whereas 2000 below is one. Year 99
  // is refused rather than read as 1999.
  const std::vector<Case> bad = {
      {2024, 2, 30, 0, 0, 0}, {2023, 2, 29, 0, 0, 0}, {2024, 13, 1, 0, 0, 0},
      {2024, 0, 1, 0, 0, 0},  {2024, 4, 31, 0, 0, 0}, {2024, 1, 1, 24, 0, 0},
      {2024, 1, 1, 0, 60, 0}, {2024, 1, 1, 0, 0, 60}, {99, 1, 1, 0, 0, 0},
      {10000, 1, 1, 0, 0, 0}, {1900, 2, 29, 0, 0, 0}};
  for (const Case& c : bad) {
    EXPECT_FALSE(Date::FromParts(c.y, c.m, c.d, c.h, c.mi, c.s)) << c.y << "-" << c.m << "-" << c.d;
  }
  EXPECT_TRUE(Date::FromParts(2000, 2, 29));
}

TEST(DateTest, AddMonthsClampsToTheMonthsEnd) {
  struct Case {
    Date from;
    int months;
    Date expected;
  };
  // The day is cut to the target month's length and the time is kept: 31 January 2024 less 13
  // months lands in December 2022, which has a 31st.
  const std::vector<Case> cases = {
      {D(2024, 1, 31), 1, D(2024, 2, 29)},
      {D(2024, 2, 29), 12, D(2025, 2, 28)},
      {D(2023, 1, 31), 1, D(2023, 2, 28)},
      {D(2024, 3, 31), -1, D(2024, 2, 29)},
      {D(2024, 1, 15, 8, 30), 13, D(2025, 2, 15, 8, 30)},
      {D(2024, 1, 31), -13, D(2022, 12, 31)},
      {D(2024, 5, 31), 1, D(2024, 6, 30)},
      {D(2024, 12, 1), 1, D(2025, 1, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from.AddMonths(c.months), c.expected) << c.from.ToIso() << " + " << c.months;
  }
}

TEST(DateTest, DayAndSecondArithmetic) {
  EXPECT_EQ(D(2024, 2, 28).AddDays(1), D(2024, 2, 29));
  EXPECT_EQ(D(2024, 3, 1).AddDays(-1), D(2024, 2, 29));
  EXPECT_EQ(D(2024, 12, 31, 23, 59, 59).AddSeconds(1), D(2025, 1, 1));
  EXPECT_EQ(D(2025, 1, 1).AddSeconds(-1), D(2024, 12, 31, 23, 59, 59));
  EXPECT_EQ(D(2024, 3, 5, 9, 7, 3).DateOnly(), D(2024, 3, 5));
}

TEST(DateTest, PartsAndWeekday) {
  Date d = D(2026, 3, 5, 9, 7, 3);
  EXPECT_EQ(d.year(), 2026);
  EXPECT_EQ(d.month(), 3);
  EXPECT_EQ(d.day(), 5);
  EXPECT_EQ(d.hour(), 9);
  EXPECT_EQ(d.minute(), 7);
  EXPECT_EQ(d.second(), 3);
  EXPECT_EQ(d.weekday(), 5);                // a Thursday
  EXPECT_EQ(Date().weekday(), 7);           // 30/12/1899, a Saturday
  // Day -6: weekdays must stay within 1 (Sunday) to 7 (Saturday) for negative day counts too.
  EXPECT_EQ(D(1899, 12, 24).weekday(), 1);  // a Sunday before day zero
}

TEST(DateTest, ParseIso) {
  EXPECT_EQ(Date::ParseIso("2024-02-29"), D(2024, 2, 29));
  EXPECT_EQ(Date::ParseIso(" 2024-02-29 10:11:12 "), D(2024, 2, 29, 10, 11, 12));
  // Fractions of a second are accepted and dropped, but a point with no digits after it is refused
  // below.
  EXPECT_EQ(Date::ParseIso("2024-02-29T10:11:12.345"), D(2024, 2, 29, 10, 11, 12));
  EXPECT_EQ(Date::ParseIso("2024-02-29 10:11"), D(2024, 2, 29, 10, 11));
  for (const char* bad : {"", "2024-02-30", "2024-2-29", "29/02/2024", "2024-02-29 25:00:00",
                          "2024-02-29x", "2024-02-29 10:11:12."}) {
    EXPECT_FALSE(Date::ParseIso(bad)) << bad;
  }
}

}  // namespace
}  // namespace basic

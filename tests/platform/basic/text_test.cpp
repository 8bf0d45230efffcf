/*
 * Checks the text functions: numbers and dates read from text, dates written out, comparison and
 * trimming, characters counted in UTF-8, and conversion to and from Windows-1252. Date reading and
 * FormatDate follow the regional profile in force, which a test sets with a ScopedRegional for the
 * length of its scope. LeadingNumber and FormatDateDMY give the same result under whichever of the
 * profiles used here is active. Most tests are tables, with one row for each rule or edge case.
 */
#include "platform/basic/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"

namespace basic {
namespace {

TEST(TextTest, LeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that cannot continue the number, and text with no number
  // gives 0. D marks an exponent as E does, so 2D2 is 200, while an exponent without digits is
  // dropped. Hexadecimal values of up to four digits are signed 16-bit, so &HFFFF is -1 but
  // &H10000 is 65536. A value too small for a double becomes 0.
  const std::vector<Case> cases = {
      {"", 0},        {"abc", 0},         {"-", 0},
      {".", 0},       {"12", 12},         {"  12", 12},
      {"12kg", 12},   {"12,5", 12},  // "," is no decimal point for this parse
      {"12.5", 12.5}, {"1.2.3", 1.2},     {".5", 0.5},
      {"5.", 5},      {"-7.25", -7.25},   {"+3", 3},
      {"--3", 0},     {" - 3", -3},       {"1 2 3", 123},  // blanks anywhere are skipped
      {"\t4\r\n", 4}, {"1e3", 1000},      {"1.5E-2", 0.015},
      {"2D2", 200},   {"3e", 3},          {"3e+", 3},
      {"7 teeth", 7}, {"&H1F", 31},       {"&hff", 255},
      {"&HFFFF", -1}, {"&H10000", 65536}, {"&HFFFFFFFF", -1},
      {"&O17", 15},   {"&HZ", 0},         {"&X1", 0},
      {"1e-400", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << c.text;
}

TEST(TextTest, LeadingNumberIgnoresTheRegionalProfile) {
  // The Plant profile uses a decimal comma, yet the point must still be read as the decimal mark.
  ScopedRegional plant(RegionalProfile::Plant());
  EXPECT_DOUBLE_EQ(LeadingNumber("123.5"), 123.5);
}

TEST(TextTest, LeadingNumberTooLargeIsOverflow) {
  // The first exceeds the range of a double. The second needs 33 bits, one more than a hexadecimal
  // value may have. Both raise error 6, unlike 1e-400, which quietly gives 0.
  for (const char* text : {"1e400", "&H100000000"}) {
    try {
      LeadingNumber(text);
      ADD_FAILURE() << text;
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), 6) << text;
    }
  }
}

TEST(TextTest, DateTest) {
  ScopedRegional plant(RegionalProfile::Plant());
  struct Case {
    const char* text;
    const char* iso;  // nullptr: not a date
  };
  // Two-digit years up to 29 fall in the 2000s and from 30 in the 1900s; three digits are refused.
  // Both separators must be the same, so 31/01-2024 fails. A T before the time is accepted after a
  // year-first date but not after a day-first one. A time alone is not a date.
  const std::vector<Case> cases = {
      {"31/01/2024", "2024-01-31 00:00:00"},
      {"1/2/2024", "2024-02-01 00:00:00"},
      {"5/3/26", "2026-03-05 00:00:00"},
      {"01/01/29", "2029-01-01 00:00:00"},
      {"01/01/30", "1930-01-01 00:00:00"},
      {"31/12/99", "1999-12-31 00:00:00"},
      {"29-02-2024", "2024-02-29 00:00:00"},
      {"29.02.2024", "2024-02-29 00:00:00"},
      {" 29/02/2024 ", "2024-02-29 00:00:00"},
      {"05/03/2026 09:07", "2026-03-05 09:07:00"},
      {"05/03/2026 9:07:03", "2026-03-05 09:07:03"},
      {"2024-01-31", "2024-01-31 00:00:00"},
      {"2024/01/31", "2024-01-31 00:00:00"},
      {"2024-01-31 23:59:59", "2024-01-31 23:59:59"},
      {"2024-01-31T08:00", "2024-01-31 08:00:00"},
      {"31/02/2024", nullptr},
      {"29/02/2023", nullptr},
      {"2024-13-01", nullptr},
      {"13/13/2024", nullptr},
      {"00/01/2024", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"hoy", nullptr},
      {"12", nullptr},
      {"12/2024", nullptr},
      {"31/01", nullptr},
      {"31/01/2024x", nullptr},
      {"31/01-2024", nullptr},
      {"31/01/024", nullptr},
      {"31/01/20245", nullptr},
      {"123/01/2024", nullptr},
      {"31/01/2024 25:00", nullptr},
      {"31/01/2024 10:60", nullptr},
      {"05/03/2026 9:7", nullptr},  // minutes take two digits
      {"05/03/2026 9:07:3", nullptr},
      {"31/01/2024T10:00", nullptr},
      {"10:30", nullptr},
  };
  for (const auto& c : cases) {
    auto date = ParseDate(c.text);
    if (c.iso == nullptr) {
      EXPECT_FALSE(date) << c.text;
    } else {
      // Stops the test on a missing date, because the next line dereferences it.
      ASSERT_TRUE(date) << c.text;
      EXPECT_EQ(date->ToIso(), c.iso) << c.text;
    }
  }
}

TEST(TextTest, DateTestReadsMonthFirstInSuchAProfile) {
  ScopedRegional us(RegionalProfile::Invariant());
  EXPECT_EQ(ParseDate("01/31/2024")->ToIsoDate(), "2024-01-31");
  // Day and month are not swapped to rescue a date: 31 is no month, so the text is refused.
  EXPECT_FALSE(ParseDate("31/01/2024"));
}

TEST(TextTest, FormatDate) {
  ScopedRegional plant(RegionalProfile::Plant());
  // At midnight the time is left out; the next date has one and shows it in full.
  EXPECT_EQ(FormatDate(*Date::FromParts(2026, 3, 5)), "05/03/2026");
  EXPECT_EQ(FormatDate(*Date::FromParts(2026, 3, 5, 9, 7, 3)), "05/03/2026 09:07:03");
  EXPECT_EQ(FormatDateDMY(*Date::FromParts(2026, 3, 5, 9, 7, 3)), "05/03/2026");
  // Takes over from the profile above. Locals are destroyed in reverse order, so the two are
  // undone from the inside out.
  ScopedRegional us(RegionalProfile::Invariant());
  EXPECT_EQ(FormatDate(*Date::FromParts(2026, 3, 5)), "03/05/2026");
  EXPECT_EQ(FormatDateDMY(*Date::FromParts(2026, 3, 5)), "05/03/2026");
}

TEST(TextTest, CaseInsensitiveComparison) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  // Accented letters fold like plain ones. The signs × and ÷ are 0x20 apart, just as capital and
  // small letters are in that range, but they are not letters and must stay different.
  const std::vector<Case> cases = {
      {"GRABAR", "grabar", 0},
      {"Año", "AÑO", 0},
      {"ÁÉÍÓÚÜ", "áéíóúü", 0},
      {"abc", "abd", -1},
      {"b", "A", 1},
      {"ab", "abc", -1},
      {"", "", 0},
      {"×", "÷", -1},
      {"PC|USER", "pc|user", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareNoCase(c.a, c.b), c.order) << c.a << " " << c.b;
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.order == 0) << c.a << " " << c.b;
  }
  EXPECT_EQ(ToUpper("señor ñandú"), "SEÑOR ÑANDÚ");
  EXPECT_EQ(ToLower("SEÑOR ÑANDÚ"), "señor ñandú");
}

TEST(TextTest, TrimRemovesBlanksOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim("  a "), "  a");
  // Tabs are not blanks here, so they survive.
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("   "), "");
  for (const char* texto : {"  a b  ", "\ta\t", "   ", "", "a", " a", "a "}) {
    // The view must agree with the copying version, also on text that is empty or all blanks.
    EXPECT_EQ(TrimmedView(texto), Trim(texto)) << '"' << texto << '"';
  }
}

TEST(TextTest, CharactersAreCountedNotBytes) {
  // Seven bytes in UTF-8, where ñ and ú take two each, but five characters. Cutting by bytes could
  // split a letter.
  EXPECT_EQ(CharLength("ñandú"), 5u);
  EXPECT_EQ(LeftChars("ñandú", 2), "ña");
  EXPECT_EQ(LeftChars("abc", 10), "abc");
  EXPECT_EQ(LeftChars("abc", 0), "");
}

TEST(TextTest, Windows1252) {
  struct Case {
    const char* utf8;
    const char* cp1252;
  };
  // A character with no Windows-1252 code gives one question mark however many bytes it has: three
  // for each of 日本, four for the emoji. The literal "a\xFF" is closed before the b because b is a
  // hexadecimal digit and would join the escape; \x61 stands for a for the same reason.
  const std::vector<Case> cases = {
      {"abc", "abc"},
      {"Año ñandú", "A\xF1o \xF1\x61nd\xFA"},
      {"€ 5", "\x80 5"},
      {"“x” – …", "\x93x\x94 \x96 \x85"},
      {"Œœ Ÿ", "\x8C\x9C \x9F"},
      {"日本", "??"},
      {"😀", "?"},
      {"a\xFF"
       "b",
       "a?b"},  // a byte that is not UTF-8
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToWindows1252(c.utf8), c.cp1252) << c.utf8;
    // The byte E9 followed by a comma is not valid UTF-8, so converting the whole line again would
    // turn it into a question mark.
    std::string linea = "x\xE9,";  // bytes already encoded stay as they are
    AppendWindows1252(linea, c.utf8);
    EXPECT_EQ(linea, std::string("x\xE9,") + c.cp1252) << c.utf8;
  }
  for (const auto& c : cases) {
    std::string back = FromWindows1252(c.cp1252);
    // A question mark may stand for a lost character, so those rows cannot be turned back.
    if (std::string(c.cp1252).find('?') == std::string::npos) {
      EXPECT_EQ(back, c.utf8) << c.utf8;
    }
  }
  // Every byte survives a trip through UTF-8.
  std::string all;
  // The range includes bytes to which Windows-1252 assigns no character, such as 0x81; they too
  // must come back unchanged.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(ToWindows1252(FromWindows1252(all)), all);
}

}  // namespace
}  // namespace basic

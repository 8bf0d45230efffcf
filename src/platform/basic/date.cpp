/*
 * Does calendar work on a date held as a day count from 30/12/1899 and a second of the day. Year,
 * month and day are not stored: DaysFromCivil and CivilFromDays convert them, counting from 1970,
 * so kEpochOffset is applied at each crossing. ParseIso reads the fields and leaves their
 * validation to FromParts. Construction from parts or serials, and the arithmetic, end in
 * FromSerial, which brings the seconds into range. FromParts and FromOleSerial check the year
 * range; FromSerial and the additions do not.
 */
#include "platform/basic/date.h"

#include <cmath>
#include <cstdio>

#include "platform/basic/runtime_error.h"

namespace basic {

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Days from 1970-01-01 to 1899-12-30.
constexpr int64_t kEpochOffset = -25569;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day at the end and keeps it out of the month
  // lengths before it.
  y -= m <= 2;
  // Rounds down for negative years too, so yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 01/01/1970 the shifted year is 1969: era 4, yoe 369, doy 306 and doe 135080, so 584388 +
  // 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month;
  int day;
};

// The inverse of DaysFromCivil, through the same March-based years and 400-year eras; the two must
// change together.
Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing, as doe / 365 alone would run into the next year too
  // early.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the following calendar
  // year.
  return Civil{yoe + era * 400 + (m <= 2), m, d};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `count` digits at `pos`.
bool ReadDigits(std::string_view s, size_t& pos, size_t count, int& value) {
  // On failure `pos` stays where it was, but `value` may hold part of the number, so callers must
  // give up.
  if (pos + count > s.size()) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!IsDigit(s[pos + i])) return false;
    value = value * 10 + (s[pos + i] - '0');
  }
  pos += count;
  return true;
}

}  // namespace

std::optional<Date> Date::FromParts(int year, int month, int day, int hour, int minute,
                                    int second) {
  if (year < 100 || year > 9999 || month < 1 || month > 12) return std::nullopt;
  // The month is already known to be valid here; 29/02/2023 fails because that February has 28
  // days.
  if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  return FromSerial(DaysFromCivil(year, month, day) - kEpochOffset,
                    hour * 3600 + minute * 60 + second);
}

Date Date::FromSerial(int64_t days, int32_t seconds_of_day) {
  int64_t extra = seconds_of_day / kSecondsPerDay;
  int64_t seconds = seconds_of_day % kSecondsPerDay;
  // The remainder takes the sign of the dividend, so -1 second becomes 86399 of the day before.
  // Keeping seconds within 0 to 86399 is what the time accessors and the member-wise comparison
  // rely on.
  if (seconds < 0) {
    seconds += kSecondsPerDay;
    --extra;
  }
  Date d;
  d.days_ = days + extra;
  d.seconds_ = static_cast<int32_t>(seconds);
  return d;
}

// The runtime's double form keeps the day in the whole part and the time in
// the fraction; before day zero the fraction still counts forward from
// midnight (-1.25 is 29/12/1899 06:00).
// A serial beyond the years 100 to 9999 raises 6 (overflow).
Date Date::FromOleSerial(double serial) {
  constexpr double kFirst = -657434.0;  // 01/01/0100
  constexpr double kLast = 2958466.0;   // 01/01/10000
  // The lower bound is a day further out because negative fractions count forward: -657434.75 is
  // still 01/01/0100, at 18:00. The negated test also refuses NaN.
  if (!(serial > kFirst - 1 && serial < kLast)) throw RuntimeError(6, "Overflow");
  double whole = std::trunc(serial);
  double fraction = std::fabs(serial - whole);
  int64_t days = static_cast<int64_t>(whole);
  int64_t seconds = std::llround(fraction * kSecondsPerDay);
  if (seconds >= kSecondsPerDay) {
    seconds -= kSecondsPerDay;
    days += serial < 0 ? -1 : 1;
  }
  return FromSerial(days, static_cast<int32_t>(seconds));
}

double Date::ToOleSerial() const {
  double fraction = static_cast<double>(seconds_) / kSecondsPerDay;
  // Before day zero the fraction is subtracted, mirroring FromOleSerial: day -1 at 06:00 gives
  // -1.25.
  return days_ < 0 ? static_cast<double>(days_) - fraction : static_cast<double>(days_) + fraction;
}

std::optional<Date> Date::ParseIso(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Each length test comes before the character it protects, and field widths are fixed, so
  // "2026-1-5" is refused.
  if (!ReadDigits(text, pos, 4, y) || pos >= text.size() || text[pos++] != '-' ||
      !ReadDigits(text, pos, 2, mo) || pos >= text.size() || text[pos++] != '-' ||
      !ReadDigits(text, pos, 2, d)) {
    return std::nullopt;
  }
  if (pos < text.size()) {
    if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
    ++pos;
    if (!ReadDigits(text, pos, 2, h) || pos >= text.size() || text[pos++] != ':' ||
        !ReadDigits(text, pos, 2, mi)) {
      return std::nullopt;
    }
    // Seconds may be left out, but an hour needs its minutes.
    if (pos < text.size()) {
      if (text[pos++] != ':' || !ReadDigits(text, pos, 2, s)) return std::nullopt;
      if (pos < text.size()) {
        // The fraction needs at least one digit and is cut, not rounded. Any other ending, such as
        // a "Z", is refused.
        if (text[pos] != '.') return std::nullopt;
        ++pos;
        if (pos >= text.size()) return std::nullopt;
        for (; pos < text.size(); ++pos) {
          if (!IsDigit(text[pos])) return std::nullopt;
        }
      }
    }
  }
  return FromParts(y, mo, d, h, mi, s);
}

std::string Date::ToIso() const {
  char buffer[32];
  // Zero padding makes these texts sort in date order for four-digit years.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year(), month(), day(),
                hour(), minute(), second());
  return buffer;
}

std::string Date::ToIsoDate() const {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year(), month(), day());
  return buffer;
}

// Each accessor repeats the whole conversion; code that needs several fields can call
// CivilFromDays once, as AddMonths does.
int Date::year() const { return static_cast<int>(CivilFromDays(days_ + kEpochOffset).year); }
int Date::month() const { return CivilFromDays(days_ + kEpochOffset).month; }
int Date::day() const { return CivilFromDays(days_ + kEpochOffset).day; }

int Date::weekday() const {
  // Day zero (30/12/1899) was a Saturday.
  int64_t r = (days_ + 6) % 7;
  // Brings dates well before day zero back into 0 to 6: day -8 leaves -2, which becomes 5, a
  // Friday.
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

Date Date::AddSeconds(int64_t n) const {
  int64_t total = seconds_ + n;
  int64_t days = total / kSecondsPerDay;
  int64_t rest = total % kSecondsPerDay;
  // Going back 20 seconds from second 10 leaves -10, which becomes 86390 of the previous day.
  // Whole days are split off first so that the rest fits in 32 bits.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  return FromSerial(days_ + days, static_cast<int32_t>(rest));
}

Date Date::AddMonths(int n) const {
  Civil c = CivilFromDays(days_ + kEpochOffset);
  // Counts months from year 0, so year changes need no special case: 31/01/2024 plus one is 24289,
  // which is year 2024, month 2, and the day is clamped to 29. Clamping loses the original day, so
  // two steps of one month can differ from one step of two.
  int64_t index = c.year * 12 + (c.month - 1) + n;
  // Division rounded down, so that the month stays within 1 to 12 for a negative index.
  int64_t year = index >= 0 ? index / 12 : (index - 11) / 12;
  int month = static_cast<int>(index - year * 12) + 1;
  int last = DaysInMonth(static_cast<int>(year), month);
  int day = c.day > last ? last : c.day;
  return FromSerial(DaysFromCivil(year, month, day) - kEpochOffset, seconds_);
}

int Date::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month out of range has 0 days, so no day can be valid in it.
  if (month < 1 || month > 12) return 0;
  if (month == 2) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  return kDays[month - 1];
}

}  // namespace basic

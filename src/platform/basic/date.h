#pragma once
// Date and time of day, to the second, as the original runtime's Date
// (no time zone). Day and month arithmetic clamp to the month's end.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace basic {

class Date {
 public:
  // 30/12/1899 00:00:00, the runtime's day zero.
  constexpr Date() = default;

  // Nullopt when the parts do not make a real date and time.
  static std::optional<Date> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                       int second = 0);
  // Days since 30/12/1899 (may be negative) and seconds into the day.
  static Date FromSerial(int64_t days, int32_t seconds_of_day = 0);
  // The runtime's double form: whole days since 30/12/1899 plus the fraction
  // of the day (rounded to the second). A serial outside the years 100 to
  // 9999 raises RuntimeError 6.
  static Date FromOleSerial(double serial);
  double ToOleSerial() const;

  // "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS" with an
  // optional fraction of a second (ignored). Blanks around are allowed.
  static std::optional<Date> ParseIso(std::string_view text);
  // "YYYY-MM-DD HH:MM:SS" (the form stored in the embedded database).
  std::string ToIso() const;
  // "YYYY-MM-DD"
  std::string ToIsoDate() const;

  int year() const;
  int month() const;
  int day() const;
  int hour() const { return seconds_ / 3600; }
  int minute() const { return (seconds_ / 60) % 60; }
  int second() const { return seconds_ % 60; }
  // 1 = Sunday ... 7 = Saturday, as the runtime's Weekday.
  int weekday() const;

  int64_t days() const { return days_; }
  int32_t seconds_of_day() const { return seconds_; }
  Date DateOnly() const { return FromSerial(days_, 0); }

  Date AddDays(int64_t n) const { return FromSerial(days_ + n, seconds_); }
  Date AddSeconds(int64_t n) const;
  // Same day of the month n months later, clamped to that month's last day
  // (31/01 + 1 month = 28/02 or 29/02).
  Date AddMonths(int n) const;
  static int DaysInMonth(int year, int month);

  friend constexpr auto operator<=>(const Date&, const Date&) = default;
  friend constexpr bool operator==(const Date&, const Date&) = default;

 private:
  int64_t days_ = 0;
  int32_t seconds_ = 0;
};

}  // namespace basic

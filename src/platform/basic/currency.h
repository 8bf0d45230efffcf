#pragma once
// Fixed-point money: a 64-bit count of ten-thousandths, as the original
// runtime's Currency. Text goes to Currency and back without ever passing
// through a double.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/runtime_error.h"

namespace basic {

struct RegionalProfile;

class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t ten_thousandths) {
    Currency c;
    c.raw_ = ten_thousandths;
    return c;
  }
  static constexpr Currency FromInteger(int64_t units) {
    return FromRaw(Checked(units, kScale, '*'));
  }
  // The double as written to 15 significant digits (2.675 is 2.675, not
  // 2.67499999...), rounded half to even on the fourth decimal. Only for
  // values that arrive as doubles (never on the way from text to text). A value
  // beyond the range of an amount, or not a number, raises RuntimeError 6.
  static Currency FromDouble(double value);

  // Invariant text: optional sign, digits, optional "." and decimals; more
  // than four decimals are rounded half to even. Blanks around are allowed.
  static std::optional<Currency> ParseInvariant(std::string_view text);
  // Text in the regional profile: decimal and grouping separators of the
  // profile ("1.234,5" reads as 1234.5 with the plant's profile).
  static std::optional<Currency> Parse(std::string_view text);
  static std::optional<Currency> Parse(std::string_view text, const RegionalProfile& profile);

  constexpr int64_t raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / kScale; }

  // Rounded to `decimals` (0..4) places, half to even.
  Currency Round(int decimals) const;
  // Integer part after rounding half to even (the runtime's CLng of a Currency).
  int64_t RoundToInteger() const;

  // "-1234.5" style: "." as decimal point, no grouping, trailing zeros of the
  // decimals removed (no decimal point at all for whole values).
  std::string ToInvariantString() const;
  // Exactly `decimals` decimals after rounding half to even, "." separator,
  // no grouping ("2.68").
  std::string ToFixed(int decimals) const;
  // The text of ToFixed appended to `out`, with no string of its own (for
  // writers that put many amounts into one text).
  void AppendFixed(std::string& out, int decimals) const;
  // As ToFixed with the decimal separator of `decimal_sep` and, when
  // `grouping_sep` is not 0, thousands grouped with it.
  std::string Format(int decimals, char decimal_sep, char grouping_sep = 0) const;

  friend constexpr auto operator<=>(Currency a, Currency b) = default;
  friend constexpr bool operator==(Currency a, Currency b) = default;
  // Arithmetic beyond the range of an amount raises RuntimeError 6.
  friend constexpr Currency operator+(Currency a, Currency b) {
    return FromRaw(Checked(a.raw_, b.raw_, '+'));
  }
  friend constexpr Currency operator-(Currency a, Currency b) {
    return FromRaw(Checked(a.raw_, b.raw_, '-'));
  }
  friend constexpr Currency operator-(Currency a) { return FromRaw(Checked(0, a.raw_, '-')); }
  friend constexpr Currency operator*(Currency a, int64_t n) {
    return FromRaw(Checked(a.raw_, n, '*'));
  }
  // The product of two amounts, exact, rounded half to even to four
  // decimals; beyond the range of an amount raises RuntimeError 6.
  friend Currency operator*(Currency a, Currency b) { return Multiply(a, b); }
  static Currency Multiply(Currency a, Currency b);
  Currency& operator+=(Currency b) { return *this = *this + b; }
  Currency& operator-=(Currency b) { return *this = *this - b; }

 private:
  static constexpr int64_t Checked(int64_t a, int64_t b, char op) {
    int64_t result = 0;
    bool overflow = op == '+'   ? __builtin_add_overflow(a, b, &result)
                    : op == '-' ? __builtin_sub_overflow(a, b, &result)
                                : __builtin_mul_overflow(a, b, &result);
    if (overflow) throw RuntimeError(6, "Overflow");
    return result;
  }

  int64_t raw_ = 0;
};

}  // namespace basic

#pragma once
// The scaled decimal number of the JSON reader: a 96-bit magnitude, a sign and
// a power-of-ten scale of 0 to 28, as the runtime's Decimal. Texts are read
// and written with "." as the decimal point whatever the regional profile.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/basic/currency.h"

namespace json {

class Decimal {
 public:
  static constexpr int kMaxScale = 28;

  constexpr Decimal() = default;
  static Decimal FromInt(int64_t value);

  // Invariant text: optional sign, digits with an optional ".", an optional
  // exponent after "e" or "E" (signed). More than 28 decimals are rounded half
  // to even. Raises RuntimeError 13 "Type mismatch" for a text that is no
  // number and 6 "Overflow" beyond 79,228,162,514,264,337,593,543,950,335.
  static Decimal Parse(std::u16string_view text);
  static Decimal Parse(std::string_view text);

  bool Negative() const { return negative_; }
  int Scale() const { return scale_; }
  bool IsZero() const { return low_ == 0 && high_ == 0; }

  // Half to even at four decimals; 6 "Overflow" beyond an amount's range.
  basic::Currency ToCurrency() const;
  // Half to even; 6 "Overflow" beyond a 32-bit integer.
  int32_t ToLong() const;
  bool ToBool() const { return !IsZero(); }
  // "." as the point, no trailing zeros, no point for whole values
  // (-12.50e1 gives "-125", 1.50 gives "1.5").
  std::string ToString() const;
  double ToDouble() const;

  friend bool operator==(const Decimal& a, const Decimal& b);

  // The number from its parts (a magnitude of at most 96 bits, a scale of 0
  // to 28), and back.
  static Decimal Make(bool negative, unsigned __int128 magnitude, int scale);
  unsigned __int128 Magnitude() const {
    return (static_cast<unsigned __int128>(high_) << 64) | low_;
  }

 private:
  template <typename Char>
  static Decimal ParseText(std::basic_string_view<Char> text);

  void SetMagnitude(unsigned __int128 m) {
    low_ = static_cast<uint64_t>(m);
    high_ = static_cast<uint32_t>(m >> 64);
  }

  // The 96-bit magnitude in two parts, so that a value stays small.
  uint64_t low_ = 0;
  uint32_t high_ = 0;
  bool negative_ = false;
  uint8_t scale_ = 0;
};

}  // namespace json

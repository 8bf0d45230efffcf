/*
 * Turns number text into a sign, a 96-bit magnitude and a scale, and converts that form to
 * currency, integer, text and double. ParseText first tries a single pass over short plain
 * numbers; what that pass does not accept goes to Scan, which separates digits from exponent, and
 * is then rounded to fit. Narrowing to currency or integer rounds through DivRound, and failures
 * leave as RuntimeError.
 */
#include "productinfo/json/decimal.h"

#include <algorithm>
#include <string>

#include "platform/basic/runtime_error.h"

namespace json {

namespace {

using U128 = unsigned __int128;

constexpr U128 kMax96 = (U128(1) << 96) - 1;

[[noreturn]] void TypeMismatch() {
  throw basic::RuntimeError(basic::err::kTypeMismatch, "Type mismatch");
}
[[noreturn]] void Overflow() { throw basic::RuntimeError(6, "Overflow"); }

U128 Pow10(int n) {
  U128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// Divides by 10^n rounding half to even (n up to 38).
U128 DivRound(U128 value, int n) {
  if (n <= 0) return value;
  if (n > 38) return 0;
  const U128 p = Pow10(n);
  U128 q = value / p;
  const U128 r = value % p;
  const U128 half = p / 2;
  // A tie goes to the even quotient: with n = 1, 25 gives 2 and 35 gives 4.
  if (r > half || (r == half && (q & 1))) ++q;
  return q;
}

// The number as a run of significant digits (no leading zeros) times a power
// of ten.
struct Digits {
  bool negative = false;
  std::string digits;
  int64_t exponent = 0;
};

template <typename Char>
Digits Scan(std::basic_string_view<Char> text) {
  Digits d;
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
  bool any = false;
  bool point = false;
  int64_t fraction = 0;
  for (; i < n; ++i) {
    const Char c = text[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (point) ++fraction;
      // Leading zeros are left out of the digits but still counted in fraction: "0.05" gives
      // digits "5" and exponent -2.
      if (c != '0' || !d.digits.empty()) d.digits += static_cast<char>(c);
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) TypeMismatch();
  int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool digits = false;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      digits = true;
      // Further exponent digits are consumed but not counted, so the value stays below 10^10 and
      // cannot overflow.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (!digits) TypeMismatch();
    if (negative) exponent = -exponent;
  }
  if (i != n) TypeMismatch();
  d.exponent = exponent - fraction;
  return d;
}

}  // namespace

Decimal Decimal::FromInt(int64_t value) {
  Decimal d;
  d.negative_ = value < 0;
  // Negated as unsigned, since INT64_MIN has no positive int64_t; it gives 2^63.
  d.SetMagnitude(value < 0 ? U128(uint64_t(0) - uint64_t(value)) : U128(uint64_t(value)));
  return d;
}

Decimal Decimal::Make(bool negative, unsigned __int128 magnitude, int scale) {
  Decimal d;
  // Zero drops its sign, so that "-0" and "0" compare equal in operator==.
  d.negative_ = negative && magnitude != 0;
  d.SetMagnitude(magnitude);
  d.scale_ = static_cast<uint8_t>(scale);
  return d;
}

template <typename Char>
Decimal Decimal::ParseText(std::basic_string_view<Char> text) {
  // The common short forms ("-12", "1234.50") at once: at most 18 digits fit
  // a 64-bit magnitude exactly, and need no rounding.
  {
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    uint64_t magnitude = 0;
    int digits = 0;
    int scale = -1;  // none until a point
    // Stops after a 19th digit, which still fits 64 bits; the check below then leaves the text to
    // Scan.
    for (; i < text.size() && digits <= 18; ++i) {
      const Char c = text[i];
      if (c >= '0' && c <= '9') {
        magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
        ++digits;
        if (scale >= 0) ++scale;
      } else if (c == '.' && scale < 0 && digits > 0) {
        scale = 0;
      } else {
        break;
      }
    }
    if (i == text.size() && digits > 0 && digits <= 18)
      return Make(negative, magnitude, std::max(scale, 0));
  }
  const Digits d = Scan(text);
  const int64_t len = static_cast<int64_t>(d.digits.size());
  const int64_t scale = d.exponent < 0 ? -d.exponent : 0;
  // Zero returns before the exponent check, so "0e99" is 0 and not an overflow.
  if (len == 0) return Make(false, 0, static_cast<int>(std::min<int64_t>(scale, kMaxScale)));
  // 96 bits hold at most 29 decimal digits; the limit also keeps the Pow10 product below within
  // 128 bits.
  if (d.exponent > 0 && len + d.exponent > 29) Overflow();
  // Digits dropped from the right (rounding half to even): those beyond 28
  // decimals, then as many as make the rest fit in 96 bits while decimals remain.
  int64_t drop = std::max<int64_t>({0, scale - kMaxScale, std::min<int64_t>(scale, len - 29)});
  // Each turn rounds afresh from the original digits, so nothing is rounded twice.
  // "7.9228162514264337593543950336" is one above the limit at scale 28; dropping one digit gives
  // 7922816251426433759354395034 at scale 27.
  for (; drop <= scale; ++drop) {
    const int64_t keep = len - drop;
    U128 mag = 0;
    for (int64_t i = 0; i < keep; ++i) mag = mag * 10 + static_cast<unsigned>(d.digits[i] - '0');
    // keep is negative when the value lies wholly past the last decimal kept: "1e-40" starts at
    // drop 12, keep -11, and becomes 0 at scale 28.
    if (drop > 0 && keep >= 0) {
      const char round = d.digits[keep];
      bool sticky = false;
      for (int64_t i = keep + 1; i < len && !sticky; ++i) sticky = d.digits[i] != '0';
      if (round > '5' || (round == '5' && (sticky || (mag & 1)))) ++mag;
    }
    if (d.exponent > 0) mag *= Pow10(static_cast<int>(d.exponent));
    if (mag <= kMax96) return Make(d.negative, mag, static_cast<int>(scale - drop));
  }
  Overflow();
}

Decimal Decimal::Parse(std::u16string_view text) { return ParseText(text); }
Decimal Decimal::Parse(std::string_view text) { return ParseText(text); }

basic::Currency Decimal::ToCurrency() const {
  U128 mag = scale_ > 4 ? DivRound(Magnitude(), scale_ - 4) : Magnitude() * Pow10(4 - scale_);
  // The negative side reaches one further, to -2^63, which the unsigned negation below yields
  // without signed overflow.
  if (mag > U128(INT64_MAX) + (negative_ ? 1 : 0)) Overflow();
  const int64_t raw =
      negative_ ? static_cast<int64_t>(uint64_t(0) - uint64_t(mag)) : static_cast<int64_t>(mag);
  return basic::Currency::FromRaw(raw);
}

int32_t Decimal::ToLong() const {
  const U128 mag = DivRound(Magnitude(), scale_);
  if (mag > U128(INT32_MAX) + (negative_ ? 1 : 0)) Overflow();
  return negative_ ? static_cast<int32_t>(int64_t(0) - static_cast<int64_t>(mag))
                   : static_cast<int32_t>(mag);
}

std::string Decimal::ToString() const {
  std::string digits;
  U128 m = Magnitude();
  // Digits come out lowest first, at least one even for zero, and are padded past the scale so
  // that a whole digit exists: 5 at scale 3 becomes "5000", reversed "0005", and gives "0.005".
  do {
    digits += static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  } while (m != 0);
  while (static_cast<int>(digits.size()) <= scale_) digits += '0';
  std::reverse(digits.begin(), digits.end());
  std::string out = negative_ ? "-" : "";
  const std::size_t whole = digits.size() - scale_;
  out.append(digits, 0, whole);
  std::string fraction = digits.substr(whole);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

double Decimal::ToDouble() const {
  const double v = static_cast<double>(Magnitude()) / static_cast<double>(Pow10(scale_));
  return negative_ ? -v : v;
}

// Compares the parts, not the value: 1.5 (15, scale 1) and 1.50 (150, scale 2) differ.
bool operator==(const Decimal& a, const Decimal& b) {
  return a.low_ == b.low_ && a.high_ == b.high_ && a.negative_ == b.negative_ &&
         a.scale_ == b.scale_;
}

}  // namespace json

/*
 * Reads, rounds, multiplies and prints money held as a signed count of ten-thousandths. Text goes
 * through ParseSigned, which takes off blanks and the sign, to ParseMagnitude, which gathers the
 * digits; a double is first printed as decimal text and then takes the same path. Output is built
 * by AppendFixed, and Format then swaps the separator and inserts the grouping. Ties go to the
 * even neighbour throughout. Text that is malformed or too large gives nullopt, while doubles and
 * products out of range throw.
 */
#include "platform/basic/currency.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"

namespace basic {

namespace {

// The limit is the same for both signs, so the negation in ParseSigned cannot overflow; the lowest
// int64_t value therefore cannot be read from text.
constexpr uint64_t kMaxMagnitude = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Divides `value` by 10^digits, rounding half to even. `digits` is 0..4.
int64_t DivideHalfEven(int64_t value, int digits) {
  int64_t divisor = 1;
  for (int i = 0; i < digits; ++i) divisor *= 10;
  if (divisor == 1) return value;
  int64_t q = value / divisor;
  int64_t r = value % divisor;  // same sign as value
  // The remainder is below 10^4, so doubling it cannot overflow. With one digit dropped, 25 gives
  // q 2 and a tie, and stays 2; 35 gives q 3, odd, and becomes 4; -35 becomes -4.
  int64_t twice = (r < 0 ? -r : r) * 2;
  if (twice > divisor || (twice == divisor && (q % 2 != 0))) q += (value < 0 ? -1 : 1);
  return q;
}

// Reads an unsigned amount written as integer digits (grouping characters in
// them ignored when `grouping` is not 0), an optional `decimal` character and
// decimal digits. Digits past the fourth decimal round half to even. Nullopt
// when the text is not of that form or the amount does not fit.
std::optional<uint64_t> ParseMagnitude(std::string_view s, char decimal, char grouping) {
  uint64_t units = 0;
  bool any_digit = false;
  size_t i = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      // Tested before multiplying, so that units * 10 + digit stays within the whole units an
      // amount can hold.
      if (units > (kMaxMagnitude / Currency::kScale - (c - '0')) / 10) return std::nullopt;
      units = units * 10 + static_cast<uint64_t>(c - '0');
      any_digit = true;
    } else if (grouping != 0 && c == grouping && any_digit) {
      // Only a digit must come first; group sizes are not checked, so with "." as grouping "1.23"
      // reads as 123.
      continue;
    } else {
      break;
    }
  }
  uint64_t fraction = 0;  // ten-thousandths
  int fraction_digits = 0;
  int first_dropped = -1;  // the fifth decimal
  bool dropped_nonzero_after = false;
  if (i < s.size() && s[i] == decimal) {
    ++i;
    for (; i < s.size(); ++i) {
      char c = s[i];
      if (c < '0' || c > '9') break;
      any_digit = true;
      if (fraction_digits < 4) {
        fraction = fraction * 10 + static_cast<uint64_t>(c - '0');
        ++fraction_digits;
      } else if (first_dropped < 0) {
        first_dropped = c - '0';
      } else if (c != '0') {
        // Remembers that the dropped part is more than an exact half, however many decimals
        // follow.
        dropped_nonzero_after = true;
      }
    }
  }
  // Text left over means a stray character. A digit on either side of the separator is enough:
  // ".5" and "5." pass, "." alone does not.
  if (i != s.size() || !any_digit) return std::nullopt;
  // Scales short fractions to ten-thousandths: ".5" holds 5 here and becomes 5000.
  for (int k = fraction_digits; k < 4; ++k) fraction *= 10;
  uint64_t raw = units * Currency::kScale + fraction;
  // "1.00005" is a tie on the even 10000 and stays; "1.00015" is a tie on 10001 and becomes 10002;
  // "1.000051" is past the half and becomes 10001.
  if (first_dropped > 5 || (first_dropped == 5 && (dropped_nonzero_after || raw % 2 != 0))) {
    ++raw;
  }
  // The check on the whole units leaves room for a fraction or a round-up that passes the limit;
  // the unsigned sum holds it until this test.
  if (raw > kMaxMagnitude) return std::nullopt;
  return raw;
}

std::optional<Currency> ParseSigned(std::string_view text, char decimal, char grouping) {
  std::string_view s = TrimBlanks(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
    s = TrimBlanks(s);
  }
  auto magnitude = ParseMagnitude(s, decimal, grouping);
  if (!magnitude) return std::nullopt;
  int64_t raw = static_cast<int64_t>(*magnitude);
  return Currency::FromRaw(negative ? -raw : raw);
}

}  // namespace

// The double is first taken to 15 significant digits, the precision a
// double carries, so 2.675 and 0.00015 (held as 2.67499999... and
// 0.000149999...) are the amounts written, then rounded half to even.
Currency Currency::FromDouble(double value) {
  // Written as a negated comparison so that NaN, which fails every comparison, is refused too.
  if (!(std::fabs(value) < 9.2233720368547758e14)) throw RuntimeError(6, "Overflow");
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
  // buffer: d.dddddddddddddde[+-]xx
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 14);
  // The exponent's sign is at index 17, after one digit, the point, fourteen digits and the "e".
  int exponent = std::atoi(buffer + 17);
  std::string plain;
  if (exponent < 0) {
    // 0.00015 has exponent -4, so three zeros go before the digits; the parser then sees a tie on
    // 1, which is odd, and gives 0.0002.
    plain = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    // The range check keeps the exponent at 14 or less, so the fifteen digits always cover the
    // whole part.
    plain = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<size_t>(exponent) + 1);
  }
  auto amount = ParseInvariant(plain);
  // Rounding to fifteen digits can lift a value just under the limit beyond it, which only the
  // parser notices.
  if (!amount) throw RuntimeError(6, "Overflow");
  return value < 0 ? -*amount : *amount;
}

std::optional<Currency> Currency::ParseInvariant(std::string_view text) {
  return ParseSigned(text, '.', 0);
}

std::optional<Currency> Currency::Parse(std::string_view text) { return Parse(text, Regional()); }

std::optional<Currency> Currency::Parse(std::string_view text, const RegionalProfile& profile) {
  return ParseSigned(text, profile.decimal, profile.grouping);
}

Currency Currency::Multiply(Currency a, Currency b) {
  // The raw product carries the scale twice and can need more than 64 bits; one division by kScale
  // restores it.
  const __int128 product = static_cast<__int128>(a.raw_) * b.raw_;
  __int128 quotient = product / kScale;
  const __int128 remainder = product % kScale;
  const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
  // The direction comes from the product because the quotient may be 0: -0.0001 * 0.6 has raw
  // product -6000, quotient 0, and rounds to -1.
  if (twice > kScale || (twice == kScale && quotient % 2 != 0)) quotient += product < 0 ? -1 : 1;
  if (quotient > INT64_MAX || quotient < INT64_MIN) throw RuntimeError(6, "Overflow");
  return FromRaw(static_cast<int64_t>(quotient));
}

Currency Currency::Round(int decimals) const {
  if (decimals >= 4) return *this;
  if (decimals < 0) decimals = 0;
  int drop = 4 - decimals;
  int64_t factor = 1;
  for (int i = 0; i < drop; ++i) factor *= 10;
  // 2.675 to two places is 26750 / 100, a tie on 267, so 268 * 100 gives 2.68. The multiplication
  // is checked because rounding up near the limit can leave the range.
  return FromRaw(Checked(DivideHalfEven(raw_, drop), factor, '*'));
}

int64_t Currency::RoundToInteger() const { return DivideHalfEven(raw_, 4); }

std::string Currency::ToInvariantString() const {
  // Four decimals guarantee a point, which stops the zero stripping before it reaches the whole
  // part: "100.0000" ends as "100".
  std::string text = ToFixed(4);
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::string Currency::ToFixed(int decimals) const { return Format(decimals, '.', 0); }

void Currency::AppendFixed(std::string& out, int decimals) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  const int64_t scaled = DivideHalfEven(raw_, 4 - decimals);
  // Negated as unsigned, so the lowest int64_t value has a magnitude too.
  const uint64_t magnitude =
      scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  // At most 20 digits, the sign and the decimal point.
  char texto[24];
  char* fin = texto + sizeof texto;
  char* p = fin;
  uint64_t resto = magnitude;
  for (int i = 0; i < decimals; ++i) {
    *--p = static_cast<char>('0' + resto % 10);
    resto /= 10;
  }
  if (decimals > 0) *--p = '.';
  // Runs at least once so that a whole part of zero is written: a scaled 5 with two decimals gives
  // "0.05".
  do {
    *--p = static_cast<char>('0' + resto % 10);
    resto /= 10;
  } while (resto != 0);
  // The sign follows the rounded value, so -0.004 with two decimals is "0.00", without a minus.
  if (scaled < 0) *--p = '-';
  out.append(p, static_cast<size_t>(fin - p));
}

std::string Currency::Format(int decimals, char decimal_sep, char grouping_sep) const {
  if (decimals < 0) decimals = 0;
  if (decimals > 4) decimals = 4;
  std::string text;
  AppendFixed(text, decimals);
  if (decimals > 0) text[text.size() - static_cast<size_t>(decimals) - 1] = decimal_sep;
  if (grouping_sep != 0) {
    const size_t desde = text[0] == '-' ? 1 : 0;
    const size_t hasta = text.size() - (decimals > 0 ? static_cast<size_t>(decimals) + 1 : 0);
    // Works from the right, so an insertion never shifts the places still to be visited:
    // "-1234567" gets a separator before 567, then before 234, and none straight after the sign.
    for (size_t i = hasta; i > desde + 3; i -= 3) text.insert(i - 3, 1, grouping_sep);
  }
  return text;
}

}  // namespace basic

#include "platform/basic/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace basic {

namespace {

// The [[noreturn]] on these three lets a visitor or accessor end in such a call without returning
// a value.
[[noreturn]] void TypeMismatch() { throw RuntimeError(err::kTypeMismatch, "Type mismatch"); }
[[noreturn]] void InvalidUseOfNull() { throw RuntimeError(94, "Invalid use of Null"); }
[[noreturn]] void Overflow() { throw RuntimeError(6, "Overflow"); }

// Merges several lambdas into one callable for std::visit. An exact parameter type wins over a
// conversion, so bool, int16_t and the wider integers each reach their own lambda.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// A Double as the runtime's CStr writes it: rounded to 15 significant
// digits, trailing zeros dropped, the profile's decimal separator; plain
// notation for magnitudes from 1E-4 up to below 1E15, otherwise scientific
// as "1,5E+20" / "1E-05" (exponent sign always, at least two digits).
std::string FormatDouble(double value, char decimal) {
  // Negative zero compares equal to 0 as well, so it never prints as "-0".
  if (value == 0) return "0";
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[64];
  // One digit before the point and 14 after make the 15 significant digits. Rounding happens here,
  // before the exponent is read, so 999999999999999.9 becomes 1.00000000000000e+15 and prints as
  // "1E+15".
  std::snprintf(buffer, sizeof buffer, "%.14e", value);
  // buffer: [-]d.dddddddddddddde[+-]xx
  std::string text = buffer;
  size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  bool negative = text[0] == '-';
  std::string digits;
  for (size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  if (exponent >= 15 || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += decimal;
      out += digits.substr(1);
    }
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "E%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    out += exp_text;
  } else if (exponent < 0) {
    // For 0.00123 the exponent is -3 and the digits are "123": two zeros go after the separator,
    // giving "0,00123" with a decimal comma.
    out += '0';
    out += decimal;
    out += std::string(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    // The count of digits before the separator. 1500 has digits "15" and whole 4, so two zeros are
    // added back; 12.5 has digits "125" and whole 2, so it splits after "12".
    size_t whole = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out += digits + std::string(whole - digits.size(), '0');
    } else {
      out += digits.substr(0, whole);
      out += decimal;
      out += digits.substr(whole);
    }
  }
  return out;
}

// Text read as a number in the regional profile (the runtime's CDbl of a
// String): blanks around, an optional sign, digits with the profile's
// grouping character allowed between them, the profile's decimal separator,
// an optional exponent. Nullopt when the text is anything else.
std::optional<double> ParseNumberText(std::string_view text) {
  // The text is rebuilt in `number` in the form std::from_chars takes: "." as separator, no
  // grouping and no leading "+", which from_chars rejects.
  const RegionalProfile& profile = Regional();
  std::string s = Trim(text);
  std::string number;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') number += '-';
    ++i;
  }
  bool any_digit = false;
  // Grouping characters are dropped wherever they follow a digit, whatever the size of the groups.
  // Before the first digit one ends the loop.
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      number += s[i];
      any_digit = true;
    } else if (s[i] == profile.grouping && any_digit) {
      continue;
    } else {
      break;
    }
  }
  if (i < s.size() && s[i] == profile.decimal) {
    number += '.';
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      number += s[i];
      any_digit = true;
    }
  }
  // A digit on either side of the separator is enough, so ",5" and "5," both pass with a decimal
  // comma; a lone sign or separator does not.
  if (!any_digit) return std::nullopt;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    number += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool exponent_digit = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      number += s[i];
      exponent_digit = true;
    }
    // Stricter than LeadingNumber, which ignores an exponent without digits: "5E" is no number
    // here.
    if (!exponent_digit) return std::nullopt;
  }
  // The whole text must be used up, so "12kg" is refused, where LeadingNumber would give 12.
  if (i != s.size()) return std::nullopt;
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // Text in number form but out of range raises instead of returning nullopt, so "1E400" is never
  // tried as another kind of value.
  if (result.ec == std::errc::result_out_of_range) Overflow();
  if (result.ec != std::errc() || result.ptr != number.data() + number.size()) return std::nullopt;
  return value;
}

// Half to even, as the runtime's CLng and CInt.
int64_t RoundDouble(double value) {
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4.
  double r = std::nearbyint(value);
  // The upper bound is exclusive because that literal is 2^63 as a double, one more than int64_t
  // holds. The negated test also catches NaN, for which both comparisons are false.
  if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18)) Overflow();
  return static_cast<int64_t>(r);
}

// Both languages are accepted whatever the profile, in any case and with blanks around.
std::optional<bool> ParseBoolText(std::string_view text) {
  std::string s = Trim(text);
  if (EqualsNoCase(s, "True") || EqualsNoCase(s, "Verdadero")) return true;
  if (EqualsNoCase(s, "False") || EqualsNoCase(s, "Falso")) return false;
  return std::nullopt;
}

}  // namespace

VarType Variant::Type() const {
  // Indexed by the position of the active alternative, so this order must match the order of the
  // alternatives in v_. Change both together.
  static constexpr VarType kTypes[] = {
      VarType::Empty,    VarType::Null,   VarType::Boolean,  VarType::Integer, VarType::Long,
      VarType::LongLong, VarType::Double, VarType::Currency, VarType::Date,    VarType::String};
  return kTypes[v_.index()];
}

// Looks at the stored type only: Booleans, dates and numeric text do not count, unlike in
// IsNumeric.
bool Variant::IsNumber() const {
  return std::holds_alternative<int16_t>(v_) || std::holds_alternative<int32_t>(v_) ||
         std::holds_alternative<int64_t>(v_) || std::holds_alternative<double>(v_) ||
         std::holds_alternative<Currency>(v_);
}

bool Variant::IsNumeric() const {
  // Empty counts as numeric because it converts to 0. Null and Date fall through to false.
  if (IsEmpty() || IsNumber() || std::holds_alternative<bool>(v_)) return true;
  if (const auto* s = std::get_if<std::string>(&v_)) {
    // ParseNumberText raises on out-of-range text; the catch turns that into a plain "no", so the
    // test itself does not throw on it.
    try {
      return ParseNumberText(*s).has_value();
    } catch (const RuntimeError&) {
      return false;
    }
  }
  return false;
}

bool Variant::IsDateLike() const {
  if (std::holds_alternative<Date>(v_)) return true;
  // Text must pass the date test. Numbers are not date-like, although ToDate accepts them as
  // serials.
  if (const auto* s = std::get_if<std::string>(&v_)) return IsDate(*s);
  return false;
}

// Like the other As methods, this converts nothing: an Integer 0 or the text "False" raises a type
// mismatch. Use ToBool for those.
bool Variant::AsBool() const {
  if (const auto* b = std::get_if<bool>(&v_)) return *b;
  TypeMismatch();
}

// The reference points into v_, so it must not be used after this Variant is changed or destroyed.
const std::string& Variant::AsString() const {
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  TypeMismatch();
}

Currency Variant::AsCurrency() const {
  if (const auto* c = std::get_if<Currency>(&v_)) return *c;
  TypeMismatch();
}

Date Variant::AsDate() const {
  if (const auto* d = std::get_if<Date>(&v_)) return *d;
  TypeMismatch();
}

// CStr: Empty is ""; Null raises 94; Booleans read "Verdadero" / "Falso", as
// the runtime writes them on the plant's Spanish machines; whole numbers in
// plain digits; Doubles as FormatDouble above; Currency with up to four
// decimals, trailing zeros dropped; both with the profile's decimal separator
// and no grouping; Dates as FormatDate.
std::string Variant::ToString() const {
  const char decimal = Regional().decimal;
  return std::visit(Overloaded{
                        [](std::monostate) -> std::string { return ""; },
                        [](NullValue) -> std::string { InvalidUseOfNull(); },
                        [](bool b) -> std::string { return b ? "Verdadero" : "Falso"; },
                        [](int16_t i) -> std::string { return std::to_string(i); },
                        [](int32_t i) -> std::string { return std::to_string(i); },
                        [](int64_t i) -> std::string { return std::to_string(i); },
                        [decimal](double d) -> std::string { return FormatDouble(d, decimal); },
                        [decimal](Currency c) -> std::string {
                          // The invariant text has "." as its separator; only that character is
                          // swapped for the profile's.
                          std::string text = c.ToInvariantString();
                          size_t dot = text.find('.');
                          if (dot != std::string::npos) text[dot] = decimal;
                          return text;
                        },
                        [](Date d) -> std::string { return FormatDate(d); },
                        [](const std::string& s) -> std::string { return s; },
                    },
                    v_);
}

// True is -1, not 1, here and in the integer and Currency conversions.
double Variant::ToDouble() const {
  return std::visit(Overloaded{
                        [](std::monostate) -> double { return 0; },
                        [](NullValue) -> double { InvalidUseOfNull(); },
                        [](bool b) -> double { return b ? -1 : 0; },
                        [](int16_t i) -> double { return i; },
                        [](int32_t i) -> double { return i; },
                        [](int64_t i) -> double { return static_cast<double>(i); },
                        [](double d) -> double { return d; },
                        [](Currency c) -> double { return c.ToDouble(); },
                        [](Date d) -> double { return d.ToOleSerial(); },
                        [](const std::string& s) -> double {
                          // Number first, then truth words: "Verdadero" gives -1, and other text
                          // raises a type mismatch.
                          if (auto n = ParseNumberText(s)) return *n;
                          if (auto b = ParseBoolText(s)) return *b ? -1 : 0;
                          TypeMismatch();
                        },
                    },
                    v_);
}

int64_t Variant::ToInt64() const {
  return std::visit(Overloaded{
                        [](std::monostate) -> int64_t { return 0; },
                        [](NullValue) -> int64_t { InvalidUseOfNull(); },
                        [](bool b) -> int64_t { return b ? -1 : 0; },
                        [](int16_t i) -> int64_t { return i; },
                        [](int32_t i) -> int64_t { return i; },
                        [](int64_t i) -> int64_t { return i; },
                        [](double d) -> int64_t { return RoundDouble(d); },
                        [](Currency c) -> int64_t { return c.RoundToInteger(); },
                        [](Date d) -> int64_t { return RoundDouble(d.ToOleSerial()); },
                        [this](const std::string& s) -> int64_t {
                          if (auto c = Currency::Parse(s)) return c->RoundToInteger();
                          return RoundDouble(ToDouble());
                        },
                    },
                    v_);
}

int32_t Variant::ToLong() const {
  // Rounding comes before the range check, so 2147483647.5 becomes 2147483648 and overflows.
  int64_t value = ToInt64();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
    Overflow();
  }
  return static_cast<int32_t>(value);
}

Currency Variant::ToCurrency() const {
  auto from_integer = [](int64_t i) -> Currency {
    // Dividing the limits by the scale, rather than multiplying i, keeps the check itself from
    // overflowing.
    if (i > std::numeric_limits<int64_t>::max() / Currency::kScale ||
        i < std::numeric_limits<int64_t>::min() / Currency::kScale) {
      Overflow();
    }
    return Currency::FromInteger(i);
  };
  auto from_double = [](double d) -> Currency {
    // Written as a negated "less than" so that NaN raises overflow too, along with the infinities.
    if (!(std::fabs(d) < 922337203685477.0)) Overflow();
    return Currency::FromDouble(d);
  };
  return std::visit(Overloaded{
                        [](std::monostate) -> Currency { return Currency(); },
                        [](NullValue) -> Currency { InvalidUseOfNull(); },
                        [](bool b) -> Currency { return Currency::FromInteger(b ? -1 : 0); },
                        [&](int16_t i) -> Currency { return from_integer(i); },
                        [&](int32_t i) -> Currency { return from_integer(i); },
                        [&](int64_t i) -> Currency { return from_integer(i); },
                        [&](double d) -> Currency { return from_double(d); },
                        [](Currency c) -> Currency { return c; },
                        [&](Date d) -> Currency { return from_double(d.ToOleSerial()); },
                        [&](const std::string& s) -> Currency {
                          // Text goes to Currency directly, never through a double.
                          if (auto c = Currency::Parse(s)) return *c;
                          // Reached by truth words and by number forms that Currency::Parse
                          // declines; the range check still applies.
                          return from_double(ToDouble());
                        },
                    },
                    v_);
}

Date Variant::ToDate() const {
  // The generic lambda takes the types without one of their own: Boolean, the integers, Double and
  // Currency. Their value as a Double becomes the date serial, so True is serial -1.
  return std::visit(Overloaded{
                        [](std::monostate) -> Date { return Date(); },
                        [](NullValue) -> Date { InvalidUseOfNull(); },
                        [](Date d) -> Date { return d; },
                        [](const std::string& s) -> Date {
                          // The date test must come first. Where "." is the grouping character,
                          // "31.01.2024" would otherwise read as the number 31012024.
                          if (auto d = ParseDate(s)) return *d;
                          if (auto n = ParseNumberText(s)) return Date::FromOleSerial(*n);
                          TypeMismatch();
                        },
                        [this](const auto&) -> Date { return Date::FromOleSerial(ToDouble()); },
                    },
                    v_);
}

bool Variant::ToBool() const {
  if (const auto* s = std::get_if<std::string>(&v_)) {
    if (auto b = ParseBoolText(*s)) return *b;
    // Any nonzero number in text is True: "-1" and "0,5" are, "0" is not. Truth words were tried
    // above.
    if (auto n = ParseNumberText(*s)) return *n != 0;
    TypeMismatch();
  }
  // Null has no truth value, so it raises instead of reading as False.
  if (IsNull()) InvalidUseOfNull();
  if (const auto* b = std::get_if<bool>(&v_)) return *b;
  // Compares the stored integer exactly, without going through a double.
  if (const auto* c = std::get_if<Currency>(&v_)) return c->raw() != 0;
  // A date is False only at day 0 and midnight, so a time alone on day 0 is True.
  if (const auto* d = std::get_if<Date>(&v_)) return d->days() != 0 || d->seconds_of_day() != 0;
  // Left for Empty, the integers and Double; Empty becomes 0 and so False.
  return ToDouble() != 0;
}

}  // namespace basic

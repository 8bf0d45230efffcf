#include "platform/basic/text.h"

#include <charconv>
#include <cstdio>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"

namespace basic {

namespace {

// Latin-1 letters (U+00C0..U+00DE and U+00E0..U+00FE, less the signs × and ÷)
// are written in UTF-8 as 0xC3 followed by 0x80..0x9E (capitals) or
// 0xA0..0xBE (small letters): changing case moves the second byte by 0x20.
std::string ChangeCase(std::string_view s, bool upper) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      if (upper && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
      if (!upper && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char n = static_cast<unsigned char>(out[i + 1]);
      if (upper && n >= 0xA0 && n <= 0xBE && n != 0xB7) out[i + 1] = static_cast<char>(n - 0x20);
      if (!upper && n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 0x20);
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string ToUpper(std::string_view s) { return ChangeCase(s, true); }
std::string ToLower(std::string_view s) { return ChangeCase(s, false); }

namespace {

// Walks a text byte by byte as ToLower would write it, without copying it.
class Minusculas {
 public:
  explicit Minusculas(std::string_view s) : s_(s) {}
  bool Fin() const { return i_ >= s_.size(); }
  unsigned char Siguiente() {
    unsigned char c = static_cast<unsigned char>(s_[i_]);
    if (sigue_) {
      sigue_ = false;
      if (c >= 0x80 && c <= 0x9E && c != 0x97) c = static_cast<unsigned char>(c + 0x20);
    } else if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    } else if (c == 0xC3 && i_ + 1 < s_.size()) {
      sigue_ = true;
    }
    ++i_;
    return c;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  bool sigue_ = false;
};

}  // namespace

// As comparing ToLower(a) with ToLower(b), without building either.
int CompareNoCase(std::string_view a, std::string_view b) {
  Minusculas x(a);
  Minusculas y(b);
  while (!x.Fin() && !y.Fin()) {
    const unsigned char cx = x.Siguiente();
    const unsigned char cy = y.Siguiente();
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  if (x.Fin() && y.Fin()) return 0;
  return x.Fin() ? -1 : 1;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::string LTrim(std::string_view s) {
  size_t start = s.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(s.substr(start));
}

std::string RTrim(std::string_view s) {
  size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

std::string Trim(std::string_view s) { return std::string(TrimmedView(s)); }

std::string_view TrimmedView(std::string_view s) {
  // A plain scan: the library's search for one character looks each one up
  // in a set of one.
  size_t start = 0;
  size_t end = s.size();
  while (start < end && s[start] == ' ') ++start;
  while (end > start && s[end - 1] == ' ') --end;
  return s.substr(start, end - start);
}

// A character starts at every byte that is not a UTF-8 continuation byte.
size_t CharLength(std::string_view s) {
  size_t count = 0;
  for (char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string LeftChars(std::string_view s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) return std::string(s.substr(0, i));
      ++count;
    }
  }
  return std::string(s);
}

// The number taken from text (the runtime's Val):
//  - spaces, tabs, carriage returns and line feeds are skipped wherever they
//    stand ("1 2" is 12, " - 5" is -5);
//  - "&H" followed by hexadecimal digits, or "&O" followed by octal digits,
//    is an integer: up to four hexadecimal digits (six octal) it is a signed
//    16-bit value ("&HFFFF" is -1), beyond that a signed 32-bit value;
//  - otherwise an optional sign, digits, "." and decimals (always ".", the
//    regional profile plays no part), and an exponent "E" or "D" with an
//    optional sign and digits;
//  - reading stops at the first other character ("12,5" is 12, "12kg" is
//    12); text with no number at its start gives 0 ("", "abc", "-", ".").
//  - a number beyond the range of a double raises 6 (overflow).
double LeadingNumber(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
  }
  if (s.size() >= 2 && s[0] == '&') {
    char kind = static_cast<char>(s[1] & ~0x20);
    int base = kind == 'H' ? 16 : (kind == 'O' ? 8 : 0);
    if (base == 0) return 0;
    uint64_t value = 0;
    size_t digits = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      char c = s[i];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : 99;
      if (d >= base) break;
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      ++digits;
      if (value > 0xFFFFFFFFull) throw RuntimeError(6, "Overflow");
    }
    bool word = base == 16 ? digits <= 4 : value <= 0xFFFF;
    if (word) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
  }
  size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') number += '-';
    ++i;
  }
  bool any_digit = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    number += s[i++];
    any_digit = true;
  }
  if (i < s.size() && s[i] == '.') {
    number += '.';
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      number += s[i++];
      any_digit = true;
    }
  }
  if (!any_digit) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    bool exponent_digit = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') {
      exponent += s[j++];
      exponent_digit = true;
    }
    if (exponent_digit) number += exponent;
  }
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; only a number too large is an error.
    bool too_large = false;
    size_t e = number.find('e');
    if (e != std::string::npos) too_large = number.find('-', e) == std::string::npos;
    if (too_large) throw RuntimeError(6, "Overflow");
    return 0;
  }
  return value;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1..max_digits digits; returns how many were read.
size_t ReadNumber(std::string_view s, size_t& pos, size_t max_digits, int& value) {
  size_t start = pos;
  value = 0;
  while (pos < s.size() && IsDigit(s[pos]) && pos - start < max_digits) {
    value = value * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos < s.size() && IsDigit(s[pos])) return 0;  // too many digits
  return pos - start;
}

// "h:mm" or "h:mm:ss" (hours of one or two digits) to the end of `s`.
bool ParseTime(std::string_view s, int& h, int& mi, int& sec) {
  size_t pos = 0;
  sec = 0;
  if (ReadNumber(s, pos, 2, h) == 0 || pos >= s.size() || s[pos++] != ':') return false;
  if (ReadNumber(s, pos, 2, mi) != 2) return false;
  if (pos < s.size()) {
    if (s[pos++] != ':' || ReadNumber(s, pos, 2, sec) != 2) return false;
  }
  return pos == s.size();
}

}  // namespace

// The date test. A text is a date when, after blanks around are trimmed, it is
//  - three groups of digits separated twice by the same "/", "-" or ".":
//    - when the first group has four digits it is the year, then month and
//      day (ISO "2024-01-31", also "2024/01/31");
//    - otherwise day, month, year in the regional profile's order (day first
//      on the plant's machines): day and month of one or two digits, the year
//      of four digits or of two (00-29 are 2000-2029, 30-99 are 1930-1999);
//  - optionally followed by blanks or "T" (ISO form only) and a time of day
//    h:mm or h:mm:ss on the 24-hour clock;
//  - and the parts name a real day (31/02/2024, 2024-13-01 are not dates),
//    years 100 to 9999.
// Empty text, text with letters, a date without a year and a time alone are
// not dates.
std::optional<Date> ParseDate(std::string_view text) {
  std::string trimmed = Trim(text);
  std::string_view s = trimmed;
  while (!s.empty() && s.front() == '\t') s.remove_prefix(1);
  while (!s.empty() && s.back() == '\t') s.remove_suffix(1);
  if (s.empty()) return std::nullopt;

  size_t pos = 0;
  int a = 0, b = 0, c = 0;
  size_t len_a = ReadNumber(s, pos, 4, a);
  if (len_a == 0 || len_a == 3 || pos >= s.size()) return std::nullopt;
  char sep = s[pos];
  if (sep != '/' && sep != '-' && sep != '.') return std::nullopt;
  ++pos;
  size_t len_b = ReadNumber(s, pos, 2, b);
  if (len_b == 0 || pos >= s.size() || s[pos] != sep) return std::nullopt;
  ++pos;
  size_t len_c = ReadNumber(s, pos, 4, c);
  if (len_c == 0) return std::nullopt;

  int year, month, day;
  bool iso = len_a == 4;
  if (iso) {
    if (len_c > 2) return std::nullopt;
    year = a;
    month = b;
    day = c;
  } else {
    if (len_c != 2 && len_c != 4) return std::nullopt;
    year = len_c == 2 ? (c < 30 ? 2000 + c : 1900 + c) : c;
    bool day_first = Regional().day_first;
    day = day_first ? a : b;
    month = day_first ? b : a;
  }

  int h = 0, mi = 0, sec = 0;
  if (pos < s.size()) {
    char gap = s[pos];
    if (gap == 'T' && iso) {
      ++pos;
    } else if (gap == ' ') {
      while (pos < s.size() && s[pos] == ' ') ++pos;
    } else {
      return std::nullopt;
    }
    if (!ParseTime(s.substr(pos), h, mi, sec)) return std::nullopt;
  }
  return Date::FromParts(year, month, day, h, mi, sec);
}

std::string FormatDate(const Date& d) {
  const RegionalProfile& profile = Regional();
  int first = profile.day_first ? d.day() : d.month();
  int second = profile.day_first ? d.month() : d.day();
  char buffer[48];
  int n = std::snprintf(buffer, sizeof buffer, "%02d%c%02d%c%04d", first, profile.date_separator,
                        second, profile.date_separator, d.year());
  if (d.seconds_of_day() != 0) {
    std::snprintf(buffer + n, sizeof buffer - n, " %02d:%02d:%02d", d.hour(), d.minute(),
                  d.second());
  }
  return buffer;
}

std::string FormatDateDMY(const Date& d) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d.day(), d.month(), d.year());
  return buffer;
}

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F (0 where the byte is unused).
constexpr char32_t kHighTable[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

char32_t NextCodePoint(std::string_view s, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(s[pos]);
  size_t length = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
  if (length == 0 || pos + length > s.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < length; ++i) {
    unsigned char n = static_cast<unsigned char>(s[pos + i]);
    if ((n & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (n & 0x3F);
  }
  pos += length;
  return cp;
}

std::string ToWindows1252(std::string_view utf8) {
  std::string out;
  AppendWindows1252(out, utf8);
  return out;
}

void AppendWindows1252(std::string& out, std::string_view utf8) {
  out.reserve(out.size() + utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    // Plain ASCII goes across as it is, a run at a time.
    const size_t ascii = pos;
    while (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) < 0x80) ++pos;
    out.append(utf8.data() + ascii, pos - ascii);
    if (pos == utf8.size()) break;
    char32_t cp = NextCodePoint(utf8, pos);
    bool unused_byte = cp >= 0x80 && cp < 0xA0 && kHighTable[cp - 0x80] == 0;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || unused_byte) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    for (int i = 0; i < 32; ++i) {
      if (kHighTable[i] != 0 && kHighTable[i] == cp) {
        mapped = static_cast<char>(0x80 + i);
        break;
      }
    }
    out += mapped;
  }
}

std::string FromWindows1252(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size());
  for (char ch : cp1252) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else if (c < 0xA0) {
      // The five unused bytes map to the C1 controls of the same value.
      char32_t cp = kHighTable[c - 0x80];
      AppendUtf8(out, cp != 0 ? cp : c);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

}  // namespace basic

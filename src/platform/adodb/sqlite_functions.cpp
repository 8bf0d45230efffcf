// The T-SQL functions and the collation the embedded engine offers.
//
// This file is built twice: into the embedded engine, and into the loadable
// extension (sqlite_extension.cpp) that lets the sqlite3 shell read the
// program's databases. In the extension every SQLite call goes through the
// routine table the loading program hands over.
#ifdef UTB_SQLITE_EXTENSION
#include <sqlite3ext.h>
// Declares the routine-table pointer that SQLITE_EXTENSION_INIT1 defines in sqlite_extension.cpp.
// A second INIT1 here would define it twice. The pointer is filled only by SQLITE_EXTENSION_INIT2
// in the entry point, so in the extension build no SQLite call here may run before that.
SQLITE_EXTENSION_INIT3
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/adodb/sqlite_engine.h"
#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/date.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"

namespace adodb {
namespace {

// Drops spaces only; tabs and line ends stay. The result is a view into the caller's text, and a
// text of nothing but spaces becomes empty.
std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Characters of UTF-8 text (continuation bytes are not counted).
size_t CharCount(std::string_view s) {
  // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them and
  // something else for each byte that starts a character. "año" is four bytes and counts as 3.
  return static_cast<size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Byte offset of the character `chars` characters into `s` (s.size() past the end).
size_t ByteOffset(std::string_view s, size_t chars) {
  // Steps over one lead byte and then its continuation bytes for each character, so the offset
  // doesn't land inside a well-formed character. For "año" and 2 characters it returns 3: one byte
  // for the a, two for the ñ.
  size_t i = 0;
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --chars;
  }
  return i;
}

// The view points into memory owned by SQLite and holds only while the value lives and isn't
// converted to another type; copy it to keep it longer. The text is asked for before the byte
// count because that call may convert the value, and the count must be that of the converted text.
// NULL gives an empty view, so callers that must tell NULL from '' test the type first.
std::string_view Text(sqlite3_value* v) {
  const unsigned char* p = sqlite3_value_text(v);
  return p ? std::string_view(reinterpret_cast<const char*>(p),
                              static_cast<size_t>(sqlite3_value_bytes(v)))
           : std::string_view();
}

// Most of the functions below call this first, to give NULL as soon as one argument is NULL, as
// T-SQL does.
bool AnyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  }
  return false;
}

void ResultText(sqlite3_context* ctx, const std::string& s) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes before this returns. Callers pass temporaries and
  // local strings, so SQLITE_STATIC would leave the result pointing at freed memory.
  sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// Reads a date argument in two steps: ISO text first, the form these functions themselves return,
// then whatever NormalizeDateLiteral can turn into ISO text. Both NULL and unreadable text give
// nullopt, so callers rule out NULL beforehand and treat nullopt as a conversion error.
std::optional<basic::Date> DateArg(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_NULL) return std::nullopt;
  std::string_view text = Text(v);
  if (auto d = basic::Date::ParseIso(text)) return d;
  // An AdapterError ends here as "not a date": an exception must not travel up through SQLite's C
  // code, which calls these functions.
  try {
    std::string iso = NormalizeDateLiteral(text);
    if (!iso.empty()) return basic::Date::ParseIso(iso);
  } catch (const AdapterError&) {
  }
  return std::nullopt;
}

void DateError(sqlite3_context* ctx) {
  sqlite3_result_error(
      ctx, "Conversion failed when converting date and/or time from character string.", -1);
}

// ---------------------------------------------------------------- text

void GetDate(sqlite3_context* ctx, int, sqlite3_value**) {
  // SQLite has no date type, so dates pass between these functions as ISO text. The time comes
  // from the replaceable clock of basic::GetClock, not from SQLite's own.
  ResultText(ctx, basic::GetClock().Now().ToIso());
}

// Trailing spaces don't count but leading ones do, and the length is in characters: ' ab  ' gives
// 3.
void Len(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  sqlite3_result_int64(ctx,
                       static_cast<sqlite3_int64>(CharCount(TrimTrailingBlanks(Text(argv[0])))));
}

// Finds the needle whatever its case by upper-casing both texts, and answers with a position in
// characters counted from 1, or 0 when it isn't found. A start below 1 is taken as 1; one past the
// end makes the search fail and gives 0.
void CharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::string needle = basic::ToUpper(Text(argv[0]));
  const std::string hay = basic::ToUpper(Text(argv[1]));
  sqlite3_int64 start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
  if (start < 1) start = 1;
  // std::string::find would report an empty needle as found at once, so that case is answered with
  // 0 beforehand.
  if (needle.empty()) return sqlite3_result_int64(ctx, 0);
  const size_t from = ByteOffset(hay, static_cast<size_t>(start - 1));
  const size_t pos = hay.find(needle, from);
  if (pos == std::string::npos) return sqlite3_result_int64(ctx, 0);
  // The search works in bytes, so the characters before the match are counted to get the position.
  // Looking for 'a' in 'ñandú' matches at byte 2; one character precedes it, so the answer is 2.
  sqlite3_result_int64(
      ctx, static_cast<sqlite3_int64>(CharCount(std::string_view(hay).substr(0, pos)) + 1));
}

// Registered under the name of a SQLite built-in, which it replaces on the connection; the same
// goes for lower.
void Upper(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  ResultText(ctx, basic::ToUpper(Text(argv[0])));
}

void Lower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  ResultText(ctx, basic::ToLower(Text(argv[0])));
}

void Left(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string_view s = Text(argv[0]);
  // A negative count becomes 0 and gives an empty text. It must be clamped before the cast to
  // size_t, where it would turn into a huge number and return the whole text.
  const sqlite3_int64 n = std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1]));
  ResultText(ctx, std::string(s.substr(0, ByteOffset(s, static_cast<size_t>(n)))));
}

void Right(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string_view s = Text(argv[0]);
  const size_t total = CharCount(s);
  const size_t n = static_cast<size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1])));
  // Skips the characters in front of the wanted tail: for 'año' and 2, total is 3, one character
  // is skipped and 'ño' remains. The test against total keeps the unsigned subtraction from
  // wrapping when more characters are asked for than there are.
  ResultText(ctx, std::string(s.substr(ByteOffset(s, n >= total ? 0 : total - n))));
}

void Replicate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  std::string_view s = Text(argv[0]);
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  if (n < 0) return sqlite3_result_null(ctx);
  // Bounds the result to 8,192,000 bytes before anything is built. The product is taken in double
  // because the integer product of a large count could overflow and slip under the limit.
  if (static_cast<double>(n) * static_cast<double>(s.size()) > 8000.0 * 1024) {
    return sqlite3_result_error_toobig(ctx);
  }
  std::string out;
  for (sqlite3_int64 i = 0; i < n; ++i) out += s;
  ResultText(ctx, out);
}

void Space(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
  // A negative count gives NULL, as in Replicate; zero gives an empty text.
  if (n < 0) return sqlite3_result_null(ctx);
  if (n > 8000) return sqlite3_result_error_toobig(ctx);
  ResultText(ctx, std::string(static_cast<size_t>(n), ' '));
}

// STR(number [, length [, decimals]]): right-aligned in `length` (10), "*" when it does not fit.
void Str(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const double value = sqlite3_value_double(argv[0]);
  const int length = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
  const int decimals = argc > 2 ? std::clamp(sqlite3_value_int(argv[2]), 0, 16) : 0;
  if (length <= 0 || length > 8000) return sqlite3_result_null(ctx);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string s = buffer;
  // Replacing a text that is too long by exactly `length` asterisks also keeps the subtraction
  // below from going negative. STR(3.14159, 6, 2) gives '3.14' behind two spaces; STR(12345, 3)
  // gives '***'.
  if (static_cast<int>(s.size()) > length) s = std::string(static_cast<size_t>(length), '*');
  ResultText(ctx, std::string(static_cast<size_t>(length) - s.size(), ' ') + s);
}

// ---------------------------------------------------------------- dates

std::string DatePartName(std::string_view part) {
  std::string p = basic::ToLower(basic::Trim(part));
  if (p == "yy" || p == "yyyy" || p == "year") return "year";
  if (p == "mm" || p == "m" || p == "month") return "month";
  if (p == "dd" || p == "d" || p == "day") return "day";
  if (p == "hh" || p == "hour") return "hour";
  if (p == "mi" || p == "n" || p == "minute") return "minute";
  if (p == "ss" || p == "s" || p == "second") return "second";
  if (p == "dw" || p == "w" || p == "weekday") return "weekday";
  if (p == "dy" || p == "y" || p == "dayofyear") return "dayofyear";
  if (p == "qq" || p == "q" || p == "quarter") return "quarter";
  return "";
}

void DatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::string part = DatePartName(Text(argv[0]));
  auto d = DateArg(argv[1]);
  // The date is checked before the part, so when both are wrong the date error is the one
  // reported.
  if (!d) return DateError(ctx);
  sqlite3_int64 v = 0;
  if (part == "year")
    v = d->year();
  else if (part == "month")
    v = d->month();
  else if (part == "day")
    v = d->day();
  else if (part == "hour")
    v = d->hour();
  else if (part == "minute")
    v = d->minute();
  else if (part == "second")
    v = d->second();
  else if (part == "weekday")
    v = d->weekday();
  else if (part == "quarter")
    v = (d->month() - 1) / 3 + 1;
  else if (part == "dayofyear") {
    // Days since January 1 of the same year, plus one so that January 1 itself is day 1. February
    // 1 is 31 days later and gives 32.
    v = d->DateOnly().days() - basic::Date::FromParts(d->year(), 1, 1)->days() + 1;
  } else {
    return sqlite3_result_error(ctx, "Invalid parameter 1 specified for datepart.", -1);
  }
  sqlite3_result_int64(ctx, v);
}

// One body serves year (0), month (1) and day (2). The part is a template argument because each
// registered function needs its own plain function pointer, and the table passes no user data to
// tell them apart.
template <int kPart>
void DateComponent(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  auto d = DateArg(argv[0]);
  if (!d) return DateError(ctx);
  sqlite3_result_int64(ctx, kPart == 0 ? d->year() : kPart == 1 ? d->month() : d->day());
}

void DateAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::string part = DatePartName(Text(argv[0]));
  const sqlite3_int64 n = sqlite3_value_int64(argv[1]);
  auto d = DateArg(argv[2]);
  if (!d) return DateError(ctx);
  basic::Date r;
  // Years and quarters are added as 12 and 3 months, hours and minutes as seconds. Day, day of
  // year and weekday all add plain days.
  if (part == "year")
    r = d->AddMonths(static_cast<int>(n * 12));
  else if (part == "quarter")
    r = d->AddMonths(static_cast<int>(n * 3));
  else if (part == "month")
    r = d->AddMonths(static_cast<int>(n));
  else if (part == "day" || part == "dayofyear" || part == "weekday")
    r = d->AddDays(n);
  else if (part == "hour")
    r = d->AddSeconds(n * 3600);
  else if (part == "minute")
    r = d->AddSeconds(n * 60);
  else if (part == "second")
    r = d->AddSeconds(n);
  else
    return sqlite3_result_error(ctx, "Invalid parameter 1 specified for dateadd.", -1);
  ResultText(ctx, r.ToIso());
}

void DateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::string part = DatePartName(Text(argv[0]));
  auto a = DateArg(argv[1]);
  auto b = DateArg(argv[2]);
  if (!a || !b) return DateError(ctx);
  // SQL Server counts the boundaries crossed.
  const int64_t seconds_a = a->days() * 86400 + a->seconds_of_day();
  const int64_t seconds_b = b->days() * 86400 + b->seconds_of_day();
  sqlite3_int64 v = 0;
  // Each date is reduced to a running count of the unit and the counts are subtracted, so elapsed
  // time doesn't matter. From 2023-12-31 to 2024-01-01 is 1 year, and 1 quarter too (8096 - 8095).
  // From 10:59:59 to 11:00:00 on one day is 1 hour, though only a second passed. The result is
  // negative when the second date is the earlier one.
  if (part == "year")
    v = b->year() - a->year();
  else if (part == "quarter")
    v = (b->year() * 4 + (b->month() - 1) / 3) - (a->year() * 4 + (a->month() - 1) / 3);
  else if (part == "month")
    v = (b->year() * 12 + b->month()) - (a->year() * 12 + a->month());
  else if (part == "day" || part == "dayofyear" || part == "weekday")
    v = b->days() - a->days();
  else if (part == "hour")
    v = seconds_b / 3600 - seconds_a / 3600;
  else if (part == "minute")
    v = seconds_b / 60 - seconds_a / 60;
  else if (part == "second")
    v = seconds_b - seconds_a;
  else
    return sqlite3_result_error(ctx, "Invalid parameter 1 specified for datediff.", -1);
  sqlite3_result_int64(ctx, v);
}

// CONVERT(type, value [, style]) for the types and styles the system uses:
// text of a date in styles 103 (dd/mm/yyyy), 101 (mm/dd/yyyy), 108 (hh:mm:ss),
// 112 (yyyymmdd), 120/121 (ISO); dates from text; numbers from text.
void Convert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  // Only the value decides a NULL result; a NULL style is read as 0 further down.
  if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string type = basic::ToLower(basic::Trim(Text(argv[0])));
  long length = -1;
  // Splits a length off the type name: "varchar(10)" becomes "varchar" with length 10. No length,
  // or "max", leaves -1, which means no cut. Only the character types use the length.
  if (auto open = type.find('('); open != std::string::npos) {
    std::string inside = type.substr(open + 1, type.find(')') - open - 1);
    length = inside == "max" ? -1 : std::atol(inside.c_str());
    type = basic::Trim(type.substr(0, open));
  }
  const int style =
      argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? sqlite3_value_int(argv[2]) : 0;
  if (type == "datetime" || type == "smalldatetime" || type == "date" || type == "datetime2") {
    std::optional<basic::Date> d;
    std::string_view text = Text(argv[1]);
    // Style 101 is read here with the month first, without going through DateArg. Every other
    // style leaves the order of day and month to DateArg.
    if (style == 101) {
      // mm/dd/yyyy
      int m = 0, dd = 0, y = 0;
      if (std::sscanf(std::string(text).c_str(), "%d/%d/%d", &m, &dd, &y) == 3)
        d = basic::Date::FromParts(y, m, dd);
    } else {
      d = DateArg(argv[1]);
    }
    if (!d) return DateError(ctx);
    ResultText(ctx, (type == "date" ? d->DateOnly() : *d).ToIso());
    return;
  }
  // The search for "char" covers char, varchar, nchar and nvarchar at once.
  if (type.find("char") != std::string::npos || type == "text" || type == "ntext") {
    std::string out;
    std::optional<basic::Date> d;
    // Only text that parses as ISO is formatted as a date, and only when a style was given. Other
    // text and numbers go through unchanged instead of raising an error.
    if (style != 0 && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
      d = basic::Date::ParseIso(Text(argv[1]));
    if (d) {
      char buffer[32];
      switch (style) {
        case 103:
          std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d->day(), d->month(), d->year());
          break;
        case 101:
          std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d->month(), d->day(), d->year());
          break;
        case 108:
          std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", d->hour(), d->minute(),
                        d->second());
          break;
        case 112:
          std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", d->year(), d->month(), d->day());
          break;
        default:
          std::snprintf(buffer, sizeof buffer, "%s", d->ToIso().c_str());
      }
      out = buffer;
    } else {
      out = std::string(Text(argv[1]));
    }
    // The length counts characters, so the cut goes through ByteOffset and doesn't split an
    // accented letter. It comes after formatting: varchar(5) with style 108 turns 14:30:00 into
    // '14:30'.
    if (length >= 0) out = out.substr(0, ByteOffset(out, static_cast<size_t>(length)));
    ResultText(ctx, out);
    return;
  }
  if (type == "int" || type == "bigint" || type == "smallint" || type == "tinyint" ||
      type == "bit") {
    // sqlite3_value_numeric_type first tries to read text as a number, so '12' is no longer TEXT
    // here and passes. What still counts as TEXT, such as 'abc', would otherwise be silently read
    // as 0.
    if (sqlite3_value_numeric_type(argv[1]) == SQLITE_TEXT) {
      return sqlite3_result_error(
          ctx, "Conversion failed when converting the varchar value to data type int.", -1);
    }
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[1]));
    return;
  }
  if (type == "float" || type == "real") {
    sqlite3_result_double(ctx, sqlite3_value_double(argv[1]));
    return;
  }
  // decimal, numeric, money: the value as it stands (numeric text stays exact).
  if (sqlite3_value_numeric_type(argv[1]) == SQLITE_TEXT) {
    return sqlite3_result_error(ctx, "Error converting data type varchar to numeric.", -1);
  }
  sqlite3_result_value(ctx, argv[1]);
}

// The row id of the last insert made on the connection running the query, or 0 if it has made
// none. It changes between statements, which is why it isn't registered as deterministic.
void ScopeIdentity(sqlite3_context* ctx, int, sqlite3_value**) {
  sqlite3_result_int64(ctx, sqlite3_last_insert_rowid(sqlite3_context_db_handle(ctx)));
}

// Adapts SQLite's collation callback to CompareSqlServer. SQLite gives lengths in bytes and
// doesn't promise a closing zero, so the views are built from the lengths. The user pointer is
// only tested for null, never read.
int CollateSqlServer(void* accent_insensitive, int la, const void* a, int lb, const void* b) {
  return CompareSqlServer(std::string_view(static_cast<const char*>(a), static_cast<size_t>(la)),
                          std::string_view(static_cast<const char*>(b), static_cast<size_t>(lb)),
                          accent_insensitive != nullptr);
}

// The base letter of an accented capital of Spanish, given the second byte
// of its UTF-8 form (0xC3 is the first); 0 for any other.
char BaseLetter(unsigned char second) {
  switch (second) {
    case 0x80:
    case 0x81:
      return 'A';
    case 0x88:
    case 0x89:
      return 'E';
    case 0x8C:
    case 0x8D:
      return 'I';
    case 0x91:
      return 'N';
    case 0x92:
    case 0x93:
      return 'O';
    case 0x99:
    case 0x9A:
    case 0x9C:
      return 'U';
    default:
      return 0;
  }
}

// Walks a text byte by byte as it reads upper-cased with the accented
// capitals of Spanish as their base letters, without building that text.
class FoldedUpper {
 public:
  explicit FoldedUpper(std::string_view s) : s_(s) {}
  // The waiting byte counts as unread text. Without that test, a text ending in a two-byte letter
  // that has no base here would lose its last byte.
  bool Done() const { return pending_ < 0 && i_ >= s_.size(); }
  // Call only while Done() is false, since the text is read without a further bounds check. A
  // two-byte letter with a base comes out as one byte; another one comes out as two, the second
  // held in pending_ for the next call.
  unsigned char Next() {
    if (pending_ >= 0) {
      const auto c = static_cast<unsigned char>(pending_);
      pending_ = -1;
      return c;
    }
    unsigned char c = static_cast<unsigned char>(s_[i_++]);
    if (c < 0x80) return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
    // A byte other than 0xC3, or a 0xC3 that ends the text, goes out unchanged.
    if (c != 0xC3 || i_ >= s_.size()) return c;
    // A Latin-1 letter: its small form moves to the capital by 0x20.
    unsigned char second = static_cast<unsigned char>(s_[i_++]);
    // 0xB7 is left out because it is the division sign, and the range stops before 0xBF (ÿ), whose
    // capital isn't 0x20 below. For é the bytes are C3 A9: A9 becomes 89, and BaseLetter gives
    // 'E'.
    if (second >= 0xA0 && second <= 0xBE && second != 0xB7)
      second = static_cast<unsigned char>(second - 0x20);
    if (const char base = BaseLetter(second)) return static_cast<unsigned char>(base);
    // A second 0xC3 (not UTF-8) may itself start an accented capital, taken
    // as it stands.
    if (second == 0xC3 && i_ < s_.size()) {
      // The bytes C3 C3 81 come out as C3 and then 'A': the first goes out now and the letter
      // waits.
      if (const char base = BaseLetter(static_cast<unsigned char>(s_[i_]))) {
        ++i_;
        pending_ = static_cast<unsigned char>(base);
        return c;
      }
    }
    pending_ = second;
    return c;
  }

 private:
  // A view, so the text must outlive the walk.
  std::string_view s_;
  size_t i_ = 0;
  // An int, so that -1 can't be confused with any byte value from 0 to 255.
  int pending_ = -1;  // the second byte of a letter left as it is, when one waits
};

// Orders by the first differing byte of the folded texts, compared unsigned. When one text is the
// beginning of the other, the shorter comes first.
int CompareFoldedUpper(std::string_view a, std::string_view b) {
  FoldedUpper x(a);
  FoldedUpper y(b);
  while (!x.Done() && !y.Done()) {
    const unsigned char cx = x.Next();
    const unsigned char cy = y.Next();
    if (cx != cy) return cx < cy ? -1 : 1;
  }
  // Both ends are tested together first; otherwise equal texts would come out as -1.
  if (x.Done() && y.Done()) return 0;
  return x.Done() ? -1 : 1;
}

// `args` is the exact number of arguments, so a function with optional ones needs a row for each
// count it accepts.
struct FunctionDef {
  const char* name;
  int args;
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
  bool deterministic;
};

}  // namespace

// Both collations go through here, so their order is decided in one place. 'Ana ' and 'ANA'
// compare equal either way; 'José' and 'JOSE' only when accents are ignored. SQLite indexes on
// columns with these collations are stored in this order, so a change to it makes existing ones
// inconsistent until they are rebuilt.
int CompareSqlServer(std::string_view a, std::string_view b, bool accent_insensitive) {
  int c;
  if (accent_insensitive) {
    c = CompareFoldedUpper(TrimTrailingBlanks(a), TrimTrailingBlanks(b));
  } else {
    c = basic::CompareNoCase(TrimTrailingBlanks(a), TrimTrailingBlanks(b));
  }
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Stops at the first failure, leaving the functions registered so far in place on the connection.
int RegisterSqliteFunctions(sqlite3* db) {
  static const FunctionDef kFunctions[] = {
      {"getdate", 0, GetDate, false},
      {"len", 1, Len, true},
      {"charindex", 2, CharIndex, true},
      {"charindex", 3, CharIndex, true},
      {"upper", 1, Upper, true},
      {"lower", 1, Lower, true},
      {"left", 2, Left, true},
      {"right", 2, Right, true},
      {"replicate", 2, Replicate, true},
      {"space", 1, Space, true},
      {"str", 1, Str, true},
      {"str", 2, Str, true},
      {"str", 3, Str, true},
      {"datepart", 2, DatePart, true},
      {"year", 1, DateComponent<0>, true},
      {"month", 1, DateComponent<1>, true},
      {"day", 1, DateComponent<2>, true},
      {"dateadd", 3, DateAdd, true},
      {"datediff", 3, DateDiff, true},
      {"convert", 2, Convert, true},
      {"convert", 3, Convert, true},
      {"scope_identity", 0, ScopeIdentity, false},
  };
  for (const auto& f : kFunctions) {
    // SQLITE_DETERMINISTIC promises the same result for the same arguments, which lets SQLite
    // compute a constant call once and accept the function in indexes. getdate and scope_identity
    // can't promise that.
    const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
    int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                        nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  // Static because SQLite keeps this pointer for as long as the collation is registered; a local
  // would leave it dangling. Its address being non-null is what selects accent-insensitive
  // comparison, while SQLSRV passes nullptr.
  static int accent_insensitive = 1;
  int rc =
      sqlite3_create_collation_v2(db, "SQLSRV", SQLITE_UTF8, nullptr, CollateSqlServer, nullptr);
  if (rc != SQLITE_OK) return rc;
  return sqlite3_create_collation_v2(db, "SQLSRV_AI", SQLITE_UTF8, &accent_insensitive,
                                     CollateSqlServer, nullptr);
}

}  // namespace adodb

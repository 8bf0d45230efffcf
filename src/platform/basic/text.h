#pragma once
// Text helpers shared by the whole program: case-insensitive comparison, the
// leading-number parse, the date test, Windows-1252 encoding.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/date.h"

namespace basic {

// Case-insensitive comparison as the system makes it (ASCII and the Latin-1
// letters of Spanish: á é í ó ú ñ ü in either case).
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
std::string Trim(std::string_view s);              // blanks only, as the runtime's Trim
std::string_view TrimmedView(std::string_view s);  // the part of `s` that Trim keeps
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Length in characters (not bytes) of UTF-8 text, and its first `n`
// characters (the runtime's Len and Left).
size_t CharLength(std::string_view s);
std::string LeftChars(std::string_view s, size_t n);

// "The number taken from text" (the runtime's Val): the rules are written
// next to the implementation.
double LeadingNumber(std::string_view text);

// The date test ("is this text a date?"), returning the date when it is one.
// The rules are written next to the implementation.
std::optional<Date> ParseDate(std::string_view text);
inline bool IsDate(std::string_view text) { return ParseDate(text).has_value(); }
// dd/mm/yyyy in the regional profile, with " hh:mm:ss" when the time is not
// midnight (the runtime's CStr of a Date).
std::string FormatDate(const Date& d);
// dd/mm/yyyy always.
std::string FormatDateDMY(const Date& d);

// The code point of the UTF-8 sequence at `pos`, which moves past it; a
// malformed byte decodes as U+FFFD and advances by one.
char32_t NextCodePoint(std::string_view s, size_t& pos);

// UTF-8 to Windows-1252; characters that code page cannot hold become "?".
std::string ToWindows1252(std::string_view utf8);
// The same bytes appended to `out`.
void AppendWindows1252(std::string& out, std::string_view utf8);
// Windows-1252 to UTF-8.
std::string FromWindows1252(std::string_view cp1252);

}  // namespace basic

/*
 * Turns connection string text into an ordered list of key and value pairs, and back. Parse walks
 * the text once with a single index and hands each pair to Set, which settles duplicates. Lookups
 * scan the list from the front, and ToString writes it out in order, quoting the values that Parse
 * would otherwise split or trim.
 */
#include "platform/adodb/connection_string.h"

#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace adodb {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

[[noreturn]] void Malformed(const std::string& why, std::string_view text) {
  throw basic::RuntimeError(basic::err::kUnspecified,
                            "Malformed connection string (" + why + "): " + std::string(text),
                            "ADODB.Connection");
}

}  // namespace

ConnectionString ConnectionString::Parse(std::string_view text) {
  ConnectionString cs;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Key: up to "=".
    while (i < n && (IsBlank(text[i]) || text[i] == ';')) ++i;
    if (i >= n) break;
    size_t key_start = i;
    while (i < n && text[i] != '=' && text[i] != ';') ++i;
    // Meeting ";" or the end before "=" rejects the text: "Server;Database=X" fails naming Server.
    // The end is tested first so that text[i] is not read past it.
    if (i >= n || text[i] == ';') {
      Malformed(basic::Trim(text.substr(key_start, i - key_start)) + " has no \"=\"", text);
    }
    std::string key = basic::Trim(text.substr(key_start, i - key_start));
    if (key.empty()) Malformed("a value without a key", text);
    ++i;  // '='
    while (i < n && IsBlank(text[i])) ++i;
    std::string value;
    if (i < n && (text[i] == '"' || text[i] == '\'')) {
      const char quote = text[i++];
      bool closed = false;
      while (i < n) {
        if (text[i] == quote) {
          // A doubled quote adds one quote character and the value goes on, so "a""b" gives a"b. A
          // quote that is the last character has no successor to check and closes the value.
          if (i + 1 < n && text[i + 1] == quote) {
            value += quote;
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        value += text[i++];
      }
      if (!closed) Malformed("unterminated quote in the value of " + key, text);
      while (i < n && IsBlank(text[i])) ++i;
      if (i < n && text[i] != ';') Malformed("text after the quoted value of " + key, text);
    } else {
      size_t value_start = i;
      while (i < n && text[i] != ';') ++i;
      value = basic::Trim(text.substr(value_start, i - value_start));
    }
    if (i < n) ++i;  // ';'
    cs.Set(key, std::move(value));
  }
  return cs;
}

std::optional<std::string> ConnectionString::Get(std::string_view key) const {
  for (const auto& [k, v] : items_) {
    if (basic::EqualsNoCase(k, basic::Trim(key))) return v;
  }
  return std::nullopt;
}

std::optional<std::string> ConnectionString::GetAny(
    std::initializer_list<std::string_view> keys) const {
  // The order of `keys` decides, not the order in the string: asked for Pwd, then Password, it
  // returns Pwd even when Password was written first.
  for (auto key : keys) {
    if (auto v = Get(key)) return v;
  }
  return std::nullopt;
}

void ConnectionString::Set(std::string_view key, std::string value) {
  // A match keeps its first spelling and place, so "UId=a;uid=b" leaves one item, UId with value
  // b.
  for (auto& [k, v] : items_) {
    if (basic::EqualsNoCase(k, key)) {
      v = std::move(value);
      return;
    }
  }
  items_.emplace_back(basic::Trim(key), std::move(value));
}

void ConnectionString::Remove(std::string_view key) {
  std::erase_if(items_, [&](const auto& item) { return basic::EqualsNoCase(item.first, key); });
}

std::string ConnectionString::QuoteValue(std::string_view value) {
  // Blanks at either end need quotes because Parse trims an unquoted value.
  const bool outer_blank = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  const bool has_semicolon = value.find(';') != std::string_view::npos;
  const bool has_double = value.find('"') != std::string_view::npos;
  const bool has_single = value.find('\'') != std::string_view::npos;
  if (!outer_blank && !has_semicolon && !has_double && !has_single) return std::string(value);
  // Prefer the quote character that does not occur; double it otherwise.
  const char quote = has_double && !has_single ? '\'' : '"';
  // For a"b the quote is ' and nothing is doubled; a"b'c holds both kinds, so it becomes "a""b'c".
  std::string out(1, quote);
  for (char c : value) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

std::string ConnectionString::ToString() const {
  std::string out;
  for (const auto& [k, v] : items_) {
    out += k;
    out += '=';
    out += QuoteValue(v);
    out += ';';
  }
  return out;
}

}  // namespace adodb

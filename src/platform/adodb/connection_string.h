#pragma once
// OLE DB connection strings as the system builds them:
//   "PROVIDER=SQLOLEDB;Server=PLANTA\VEXO;Database =CARNES;UId=sa;Pwd=x;"
// Pairs are separated by ";". Keys are compared without regard to case and
// blanks around keys and values are ignored (the system writes "Database =").
// A value may be quoted with "..." or '...'; inside, the quote character is
// written twice. Empty pairs (";;") are skipped; a later key replaces an
// earlier one.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace adodb {

class ConnectionString {
 public:
  ConnectionString() = default;

  // Throws basic::RuntimeError -2147467259 naming the fault for a malformed
  // string (a pair without "=", an empty key, an unterminated quote, text
  // after a closing quote).
  static ConnectionString Parse(std::string_view text);

  // Nullopt when the key is absent.
  std::optional<std::string> Get(std::string_view key) const;
  // The first of several synonymous keys that is present ("UId", "User Id", ...).
  std::optional<std::string> GetAny(std::initializer_list<std::string_view> keys) const;
  // "" when absent.
  std::string Value(std::string_view key) const { return Get(key).value_or(std::string()); }
  bool Has(std::string_view key) const { return Get(key).has_value(); }

  // Replaces the value of an existing key (keeping its spelling and place) or appends it.
  void Set(std::string_view key, std::string value);
  void Remove(std::string_view key);

  // Keys as written (trimmed) with their values, in order.
  const std::vector<std::pair<std::string, std::string>>& Items() const { return items_; }

  // "KEY=VALUE;" pairs; a value holding ";", a quote or outer blanks is quoted
  // (doubling the quote character inside).
  std::string ToString() const;
  // Quotes one value as ToString does (unchanged when no quoting is needed).
  static std::string QuoteValue(std::string_view value);

  // Common synonyms.
  std::string Provider() const { return Value("Provider"); }
  std::string Server() const {
    return GetAny({"Server", "Data Source", "Address", "Addr"}).value_or("");
  }
  std::string Database() const { return GetAny({"Database", "Initial Catalog"}).value_or(""); }
  std::string User() const { return GetAny({"UId", "User Id", "User", "UserName"}).value_or(""); }
  std::string Password() const { return GetAny({"Pwd", "Password"}).value_or(""); }

 private:
  std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace adodb

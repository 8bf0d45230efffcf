#pragma once
// The original runtime's Variant: Empty, Null and "" are three different
// values. Conversions follow the runtime's rules through the regional profile.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/basic/currency.h"
#include "platform/basic/date.h"

namespace basic {

// The runtime's VarType codes.
enum class VarType : int {
  Empty = 0,
  Null = 1,
  Integer = 2,  // 16-bit
  Long = 3,     // 32-bit
  Double = 5,
  Currency = 6,
  Date = 7,
  String = 8,
  Boolean = 11,
  LongLong = 20,  // 64-bit
};

struct NullValue {
  friend constexpr bool operator==(NullValue, NullValue) { return true; }
};
inline constexpr NullValue Null{};

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(NullValue) : v_(NullValue{}) {}
  Variant(bool b) : v_(b) {}
  Variant(int16_t i) : v_(i) {}
  Variant(int32_t i) : v_(i) {}
  Variant(int64_t i) : v_(i) {}
  Variant(double d) : v_(d) {}
  Variant(Currency c) : v_(c) {}
  Variant(Date d) : v_(d) {}
  Variant(std::string s) : v_(std::move(s)) {}
  Variant(std::string_view s) : v_(std::string(s)) {}
  Variant(const char* s) : v_(std::string(s)) {}

  // Makes the value the text `text`, reusing the storage of a text it
  // already holds (for readers that fill one Variant again and again).
  void AssignText(std::string_view text) {
    if (auto* s = std::get_if<std::string>(&v_)) {
      s->assign(text);
    } else {
      v_ = std::string(text);
    }
  }

  // Makes the value `v` in place, without a Variant in between (for readers
  // that fill one Variant again and again).
  void Assign(NullValue) { v_ = NullValue{}; }
  void Assign(bool b) { v_ = b; }
  void Assign(int16_t i) { v_ = i; }
  void Assign(int32_t i) { v_ = i; }
  void Assign(int64_t i) { v_ = i; }
  void Assign(double d) { v_ = d; }
  void Assign(Currency c) { v_ = c; }
  void Assign(Date d) { v_ = d; }

  static Variant Integer(int16_t i) { return Variant(i); }
  static Variant Long(int32_t i) { return Variant(i); }

  VarType Type() const;
  bool IsEmpty() const { return v_.index() == 0; }
  bool IsNull() const { return v_.index() == 1; }
  bool IsString() const { return std::holds_alternative<std::string>(v_); }
  bool IsNumber() const;  // Integer, Long, LongLong, Double, Currency (not Boolean)
  // The runtime's IsNumeric: numbers, Booleans, Empty, and text that reads as a number
  // in the regional profile.
  bool IsNumeric() const;
  // The runtime's IsDate: a Date, or text that the date test accepts.
  bool IsDateLike() const;

  // Direct access; the caller knows the kind (undefined otherwise: throws
  // RuntimeError 13).
  bool AsBool() const;
  const std::string& AsString() const;
  Currency AsCurrency() const;
  Date AsDate() const;

  // The runtime's conversions (CStr, CDbl, CLng, CCur, CDate, CBool).
  // Empty converts as "" or 0; Null raises RuntimeError 94 (invalid use of
  // Null); text that does not convert raises 13. CStr writes numbers in the
  // regional profile (decimal ","), no grouping, and dates as dd/mm/yyyy with
  // " hh:mm:ss" when there is a time. The exact rules stand in variant.cpp.
  std::string ToString() const;
  double ToDouble() const;
  int64_t ToInt64() const;  // rounded half to even, as CLng
  int32_t ToLong() const;   // CLng, overflow raises 6
  Currency ToCurrency() const;
  Date ToDate() const;
  bool ToBool() const;

  friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

  using Storage = std::variant<std::monostate, NullValue, bool, int16_t, int32_t, int64_t, double,
                               Currency, Date, std::string>;
  const Storage& storage() const { return v_; }

 private:
  Storage v_;
};

}  // namespace basic

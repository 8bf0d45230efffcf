// The JSON reader's decimal numbers: reading, rounding and conversions.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/basic/runtime_error.h"
#include "productinfo/json/decimal.h"

namespace {

using json::Decimal;

// The runtime error number a call raises, or nullopt.
template <typename F>
std::optional<long> Raises(F&& f) {
  // Only basic::RuntimeError is turned into a number; an exception of another type passes through
  // to the caller.
  try {
    f();
  } catch (const basic::RuntimeError& e) {
    return e.Number();
  }
  // A call that returns normally gives nullopt, which equals no number, so an expected error that
  // never comes fails the comparison.
  return std::nullopt;
}

// A value that needs more than 96 bits loses decimals by rounding half to even. Without its point,
// 9.2345678901234567890123456785 is above 79228162514264337593543950335, so one decimal goes and
// the tie 8|5 stays at the even 8, while 1.2345678901234567890123456789 fits and keeps all 28
// decimals.
TEST(DecimalJSON, ReadsInvariantTextAndWritesItBack) {
  struct {
    const char* texto;
    const char* escrito;  // nullptr: raises
    // Compared only when escrito is null: 6 for a value out of range, 13 for text that is no
    // number.
    long error;
  } casos[] = {
      {"-12.50e1", "-125", 0},
      {"1.50", "1.5", 0},
      {"+7", "7", 0},
      {".5", "0.5", 0},
      {"5.", "5", 0},
      {"1E+3", "1000", 0},
      {"1e-3", "0.001", 0},
      {"-0.0", "0", 0},
      {"0.0000000000000000000000000001", "0.0000000000000000000000000001", 0},
      // 29 decimals: rounded half to even at 28.
      {"0.00000000000000000000000000015", "0.0000000000000000000000000002", 0},
      {"0.00000000000000000000000000025", "0.0000000000000000000000000002", 0},
      {"0.000000000000000000000000000251", "0.0000000000000000000000000003", 0},
      // Too many significant digits for 96 bits: the last decimals go.
      {"1.2345678901234567890123456789", "1.2345678901234567890123456789", 0},
      {"9.2345678901234567890123456785", "9.234567890123456789012345678", 0},
      {"9.2345678901234567890123456795", "9.23456789012345678901234568", 0},
      {"79228162514264337593543950335", "79228162514264337593543950335", 0},
      {"7.9228162514264337593543950335e28", "79228162514264337593543950335", 0},
      {"79228162514264337593543950336", nullptr, 6},
      {"1e29", nullptr, 6},
      {"1e999999999999", nullptr, 6},
      {"", nullptr, 13},
      {"-", nullptr, 13},
      {"1.2.3", nullptr, 13},
      {"1-2", nullptr, 13},
      {"1e", nullptr, 13},
      {"e5", nullptr, 13},
      {"1,5", nullptr, 13},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    if (c.escrito) {
      // Comparing text rather than values also checks the written form: 1.50 loses its trailing
      // zero and -0.0 its sign.
      EXPECT_EQ(Decimal::Parse(std::string_view(c.texto)).ToString(), c.escrito);
    } else {
      EXPECT_EQ(Raises([&] { Decimal::Parse(std::string_view(c.texto)); }), c.error);
    }
  }
}

TEST(DecimalJSON, Conversions) {
  auto D = [](const char* t) { return Decimal::Parse(std::string_view(t)); };
  struct {
    const char* texto;
    std::optional<int64_t> moneda_raw;  // nullopt: Overflow
    std::optional<int32_t> largo;       // nullopt: Overflow
    // True for a nonzero value even where the other two conversions round it to 0, as with
    // 0.00005.
    bool logico;
  } casos[] = {
      {"1234.5", 12345000, 1234, true},
      {"0.00005", 0, 0, true},
      {"0.00015", 2, 0, true},
      {"-2.5", -25000, -2, true},
      {"3.5", 35000, 4, true},
      {"0", 0, 0, false},
      {"2147483647", 21474836470000, 2147483647, true},
      {"2147483648", 21474836480000, std::nullopt, true},
      {"-2147483648", -21474836480000, -2147483647 - 1, true},
      {"922337203685477.5807", INT64_MAX, std::nullopt, true},
      {"922337203685477.5808", std::nullopt, std::nullopt, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    const Decimal d = D(c.texto);
    // This asks whether a value is expected, not whether it is nonzero: an expected raw of 0 takes
    // this branch.
    if (c.moneda_raw)
      EXPECT_EQ(d.ToCurrency().raw(), *c.moneda_raw);
    else
      EXPECT_EQ(Raises([&] { d.ToCurrency(); }), 6);
    if (c.largo)
      EXPECT_EQ(d.ToLong(), *c.largo);
    else
      EXPECT_EQ(Raises([&] { d.ToLong(); }), 6);
    EXPECT_EQ(d.ToBool(), c.logico);
  }
}

}  // namespace

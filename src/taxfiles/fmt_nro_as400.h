#pragma once
// FmtNroAS400: the fixed-width number of the tax-agency files: a zero-padded
// integer part, optionally with a leading "-", followed by a fixed count of
// implied decimals.
#include <cstdint>
#include <string>
#include <string_view>

namespace taxfiles {

// `valor` is a number as the regional conversion writes it (optional "-",
// digits, the regional decimal separator and decimals). The integer part is
// written with at least `enteros` digits (a wider one keeps all its digits),
// the decimals cut (never rounded) or completed with zeros to `decimales`.
// Without the regional separator in the text the whole text is read as a
// number and brought to the nearest whole number, halves away from zero. A
// negative count raises basic::RuntimeError 5.
std::string FormatearNroAS400(std::string_view valor, int16_t enteros, int16_t decimales);

}  // namespace taxfiles

/*
 * Turns a number in text form into the digits of a fixed-width field. The text is split at the
 * regional decimal separator: the left side goes through a double and is zero-padded, while the
 * right side stays text, so its decimals are cut or completed without rounding. Text lacking the
 * separator is rounded to a whole number and gets zero decimals.
 */
#include "taxfiles/fmt_nro_as400.h"

#include <cmath>
#include <cstdio>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace taxfiles {

namespace {

// The number written with `digitos` zero placeholders: at least that many
// digits, zeros on the left, a leading "-" for a negative value (a value
// that rounds to zero keeps its sign, as "-0" does).
std::string ConCeros(double valor, bool negativo, int digitos) {
  const double entero = std::round(std::fabs(valor));
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", entero);
  std::string cifras = buf;
  // The sign is outside this count: -5 with three digits gives "-005", four characters.
  if (cifras.size() < static_cast<size_t>(digitos)) {
    cifras.insert(0, static_cast<size_t>(digitos) - cifras.size(), '0');
  }
  return negativo ? "-" + cifras : cifras;
}

bool EmpiezaConMenos(std::string_view texto) {
  for (char c : texto) {
    if (c == ' ' || c == '\t') continue;
    return c == '-';
  }
  return false;
}

}  // namespace

std::string FormatearNroAS400(std::string_view valor, int16_t enteros, int16_t decimales) {
  if (enteros < 0 || decimales < 0) {
    throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                              "Invalid procedure call or argument");
  }
  const char separador = basic::Regional().decimal == ',' ? ',' : '.';
  const size_t pos = valor.find(separador);
  std::string parteEntera;
  std::string parteDecimal;
  if (pos != std::string_view::npos) {
    const std::string_view textoEntero = valor.substr(0, pos);
    const double numero = basic::LeadingNumber(textoEntero);
    // Zero has no sign to test, so "-0,50" needs a look at its text; with three digits and two
    // decimals it gives "-00050".
    parteEntera =
        ConCeros(numero, numero < 0 || (numero == 0 && EmpiezaConMenos(textoEntero)), enteros);
    parteDecimal = std::string(valor.substr(pos + 1));
    const size_t largo = basic::Trim(parteDecimal).size();
    const auto pedidos = static_cast<size_t>(decimales);
    // With two decimals, "5" becomes "50" and "349" becomes "34".
    if (largo < pedidos) {
      parteDecimal.append(pedidos - largo, '0');
    } else {
      parteDecimal.resize(pedidos);
    }
  } else {
    const double numero = basic::LeadingNumber(valor);
    parteEntera = ConCeros(numero, numero < 0, enteros);
    parteDecimal.assign(static_cast<size_t>(decimales), '0');
  }
  return parteEntera + basic::Trim(parteDecimal);
}

}  // namespace taxfiles

/*
 * Translates the short texts of a slaughter row into code strings by fixed tables and comparisons.
 * The functions share no state and do not call one another; each normalises its own input and
 * falls back to a default, an empty text or nullopt when nothing matches. Only the classification
 * combines several inputs: category and species pick a row, and that row decides how the teeth
 * count is read.
 */
#include "bovrix/code_tables.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/basic/text.h"

namespace bovrix {

namespace {

// The letter as the tables compare it: trimmed, upper case.
std::string Letra(std::string_view especie) { return basic::ToUpper(basic::Trim(especie)); }

// How a row turns the teeth count into a code. Fijo ignores the count and returns the row's
// codigo; the other kinds leave codigo empty and print the category taken from the input.
enum class Bandas { Adultos, Jovenes, Mej, Fijo };

struct FilaClasificacion {
  std::string_view clave;
  Bandas bandas;
  std::string_view codigo;  // the fixed code, or the category shown after the band
};

// Each key is the category followed by the species letter, in upper case because the lookup
// upper-cases its input before comparing: "no" and "b" find "NOB".
constexpr std::array<FilaClasificacion, 14> kClasificacion{{
    {"BYB", Bandas::Adultos, ""},
    {"VAB", Bandas::Adultos, ""},
    {"NOB", Bandas::Adultos, ""},
    {"TOB", Bandas::Adultos, ""},
    {"NTB", Bandas::Jovenes, ""},
    {"THB", Bandas::Jovenes, ""},
    {"TMB", Bandas::Jovenes, ""},
    {"VQB", Bandas::Jovenes, ""},
    {"MEJB", Bandas::Mej, ""},
    {"BRO", Bandas::Fijo, "02.03"},
    {"CPO", Bandas::Fijo, "02.04"},
    {"CRO", Bandas::Fijo, "02.01"},
    {"COO", Bandas::Fijo, "02.05"},
    {"OVO", Bandas::Fijo, "02.02"},
}};

// Computed from the table, so a longer key added there widens the length check by itself; today
// "MEJB" makes it 4.
constexpr std::size_t kLargoClaveClasificacion = [] {
  std::size_t largo = 0;
  for (const auto& fila : kClasificacion) largo = std::max(largo, fila.clave.size());
  return largo;
}();

// The digits of the number are the ones shown in the code, in ascending order: 12 gives "1-2-0",
// while 21 has no row and gives nullopt.
constexpr std::array<std::pair<double, std::string_view>, 8> kContusiones{{
    {0, "0"},
    {1, "1-0-0"},
    {2, "0-2-0"},
    {3, "0-0-3"},
    {12, "1-2-0"},
    {13, "1-0-3"},
    {23, "0-2-3"},
    {123, "1-2-3"},
}};

}  // namespace

std::string ObtenerCodigoEspecieBovrix(std::string_view especie) {
  const std::string letra = Letra(especie);
  if (letra == "P") return "3";
  if (letra == "O") return "2";
  return "1";
}

std::string ObtenerCodigoDespieceBovrix(std::string_view especie) {
  return Letra(especie) == "O" ? "32" : "2";
}

std::string ObtenerCodigoClasificacionBovrix(std::string_view categoria, std::string_view dientes,
                                             std::string_view especie) {
  const std::string_view cat = basic::TrimmedView(categoria);
  const std::string_view esp = basic::TrimmedView(especie);
  // Upper-casing keeps a text's length, and no key is longer than this: the
  // article codes of the other rows end here without a look at the table.
  if (cat.size() + esp.size() > kLargoClaveClasificacion) return "";
  const std::string c = basic::ToUpper(cat);
  const std::string clave = c + basic::ToUpper(esp);
  for (const auto& fila : kClasificacion) {
    if (fila.clave != clave) continue;
    const double n = basic::LeadingNumber(basic::TrimmedView(dientes));
    switch (fila.bandas) {
      case Bandas::Adultos:
        // The bands have upper limits only, tested from the lowest: for category NO, 2 teeth give
        // "6D - NO", 7 give "8D - NO" and 9 give ">8D - NO".
        if (n <= 6) return "6D - " + c;
        if (n <= 8) return "8D - " + c;
        return ">8D - " + c;
      case Bandas::Jovenes:
        if (n <= 2) return "2D - " + c;
        // Above 4 teeth these categories have no code, so the result is empty, as for an unknown
        // key.
        if (n <= 4) return "4D - " + c;
        return "";
      case Bandas::Mej:
        return n <= 2 ? "2D - MEJ" : "";
      case Bandas::Fijo:
        return std::string(fila.codigo);
    }
  }
  return "";
}

std::string NombreCodigoDestinoBovrix(std::string_view codigoEnvio) {
  const std::string codigo = basic::Trim(codigoEnvio);
  // These codes are the numbers that open the entries of the form's destination combo; a new
  // destination has to be added in both places. The comparison is by text, so "0106" is not "106".
  if (codigo == "106") return "Consumo Interno";
  if (codigo == "104") return "Patagonia";
  if (codigo == "107") return "General";
  return "** SIN DESTINO **";
}

std::optional<std::string> CodigoContusionesBovrix(std::string_view contusiones) {
  const double valor = basic::LeadingNumber(basic::Trim(contusiones));
  for (const auto& [numero, codigo] : kContusiones) {
    // Exact comparison of doubles is sound here, since small whole numbers are represented
    // exactly; 1.5 matches no row.
    if (valor == numero) return std::string(codigo);
  }
  return std::nullopt;
}

}  // namespace bovrix

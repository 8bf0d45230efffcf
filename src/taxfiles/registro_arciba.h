#pragma once
// RegistroArciba: one line of the city tax agency's perceptions and
// retentions file, built from one row of the sales VAT book and the
// counterparty's tax number and VAT condition. 228 bytes in Windows-1252,
// ending in CR LF. Amounts stay fixed-point from the row to the text.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/currency.h"
#include "platform/basic/date.h"

namespace taxfiles {

// The columns of one selected row of LibroIvaVentas with what is joined to it.
struct FilaLibroIva {
  std::optional<basic::Date> Fecha;
  std::optional<basic::Date> fechasubdiario;
  std::string TC;
  std::string Sucursal;
  std::string Numero;
  std::string letra;
  std::string CabNombre;
  std::string DOCUMENTO_TIPO;
  std::string SituacionIB;
  std::string Convenio;
  std::string CodCpteAfip;
  basic::Currency LIVA_TOTAL;
  basic::Currency Liva_ImpIva;
  basic::Currency Liva_ImpIva2;
  basic::Currency Liva_ImpIva3;
  basic::Currency Liva_ImpIva4;
  basic::Currency Liva_Ret_IBtos;
  basic::Currency Liva_Ret_Perc;
  basic::Currency LIVA_ImpNetoNGrav;
  basic::Currency liva_impnetograv;
};

class RegistroArciba {
 public:
  static constexpr size_t kLargo = 228;
  static constexpr size_t kCampos = 24;

  // Fills the record from the row. False when the row cannot be written
  // (an amount that is negative or has more than 13 integer digits, a rate
  // below 0 or of 100 or more, no taxable net); Problemas() then says why.
  // A row that is written may still carry problems worth the operator's eye
  // (no tax number, a tax number or voucher number cut to its field, no
  // date); they are in Problemas() too.
  bool Armar(const FilaLibroIva& fila, std::string_view cuit, std::string_view condicionIva);

  // The whole line, kLargo bytes, CR LF included (valid after Armar).
  std::string Linea() const;
  // Field `numero` (1 to 24), in Windows-1252, padded to its width.
  const std::string& Campo(size_t numero) const { return campos_.at(numero - 1); }
  const std::vector<std::string>& Problemas() const { return problemas_; }

 private:
  void Fijar(size_t numero, std::string_view utf8);
  void Problema(std::string motivo) { problemas_.push_back(std::move(motivo)); }

  std::array<std::string, kCampos> campos_;
  std::vector<std::string> problemas_;
};

// The width of each field, in order.
extern const std::array<size_t, RegistroArciba::kCampos> kAnchosArciba;

// 16 characters: 13 integer digits, "," and two decimals rounded half away
// from zero (100.996 gives 0000000000101,00); nullopt for a negative amount
// or one of 10^13 or more.
std::optional<std::string> TextoImporteArciba(basic::Currency importe);

// The amount rounded to two decimals, halves upward, taken from the shortest
// decimal text of the double (12.345 gives 12.35, -12.345 gives -12.34).
double redondear(double n);

// The jurisdiction code of a province index "0" to "23" ("2" gives "908");
// "" for any other text.
std::string obtenerJurisdiccion(std::string_view codPcia);

}  // namespace taxfiles

/*
 * Turns one row of a VAT book into a 24-field fixed-width record for a retention or a perception.
 * Armar decides first which of the two it is, fills the fields in order through Fijar, some of
 * them copied from earlier ones, and logs the problems it meets; Linea then joins the fields.
 * Amounts stay whole numbers, with 128-bit products and quotients, so no binary fraction gets into
 * them. Free helpers round a double to hundredths and turn a province number into a jurisdiction
 * code.
 */
#include "taxfiles/registro_arciba.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/routines.h"
#include "platform/basic/regional.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace taxfiles {

// Widths in bytes, by field number less one; they add up to 228, the last two being the line end.
// A 16 for an amount is thirteen digits, a comma and two decimals.
const std::array<size_t, RegistroArciba::kCampos> kAnchosArciba = {
    1, 3, 10, 2, 1, 16, 10, 16, 16, 1, 11, 1, 11, 1, 30, 16, 16, 16, 5, 16, 16, 1, 10, 2};

namespace {

using Entero = __int128;

// n / d rounded half away from zero (d > 0).
Entero DividirRedondeando(Entero n, Entero d) {
  const Entero q = (2 * (n < 0 ? -n : n) + d) / (2 * d);
  return n < 0 ? -q : q;
}

// n / d rounded half upward, towards plus infinity (d > 0).
Entero DividirMitadArriba(Entero n, Entero d) {
  const Entero m = 2 * n + d;
  const Entero den = 2 * d;
  Entero q = m / den;
  // Integer division cuts towards zero, so a negative inexact quotient goes one down: -260 over
  // 100 has m = -420 and den = 200, giving -2 and then -3, while -250 gives exactly -2.
  if (m % den != 0 && m < 0) --q;
  return q;
}

std::string Digitos(int64_t n) { return std::to_string(n); }

// A whole, non-negative amount in hundredths written as "<enteros digits>,dd":
// the integer part as the fixed-width number with `enteros` digits and no
// decimals (for a whole, non-negative number that is its digits with zeros
// on the left), a comma and the two decimals.
std::string ConDosDecimales(int64_t centesimos, size_t enteros) {
  std::string entero = Digitos(centesimos / 100);
  if (entero.size() < enteros) entero.insert(0, enteros - entero.size(), '0');
  const auto dec = static_cast<char>(centesimos % 100);
  entero += ',';
  entero += static_cast<char>('0' + dec / 10);
  entero += static_cast<char>('0' + dec % 10);
  return entero;
}

std::string SinBlancos(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

bool SoloDigitos(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The name with ñ, á, é, í, ó and ú of either case written as their plain
// lower-case letter.
std::string PlegarNombre(std::string nombre) {
  static const char* const kPares[][2] = {{"ñ", "n"}, {"Ñ", "n"}, {"á", "a"}, {"Á", "a"},
                                          {"é", "e"}, {"É", "e"}, {"í", "i"}, {"Í", "i"},
                                          {"ó", "o"}, {"Ó", "o"}, {"ú", "u"}, {"Ú", "u"}};
  for (const auto& par : kPares) {
    const std::string_view de = par[0];
    size_t pos = 0;
    while ((pos = nombre.find(de, pos)) != std::string::npos) {
      nombre.replace(pos, de.size(), par[1]);
      pos += 1;
    }
  }
  return nombre;
}

std::string TipoComprobante(bool retencion, std::string_view tcCrudo, std::string_view afipCrudo) {
  const std::string tc = basic::ToUpper(SinBlancos(tcCrudo));
  const std::string afip = SinBlancos(afipCrudo);
  // FC is tested before the retention flag, so it gets "10" or "01" in both cases; every other
  // type is "09" in a perception. ND with code 202 is "11" in a retention and "09" otherwise.
  if (tc == "FC") return afip == "201" || afip == "206" || afip == "211" ? "10" : "01";
  if (!retencion) return "09";
  if (tc == "ND") return afip == "202" || afip == "207" ? "11" : "02";
  if (tc == "OPG") return "03";
  if (tc == "CB" || tc == "CBCT") return "07";
  return "09";
}

}  // namespace

namespace {

std::optional<std::string> TextoCentesimos(Entero centesimos) {
  // The limit is 13 integer digits, so 9999999999999,99 is the largest amount. Testing first also
  // keeps the narrowing to 64 bits exact.
  if (centesimos < 0 || centesimos >= Entero{10000000000000} * 100) return std::nullopt;
  return ConDosDecimales(static_cast<int64_t>(centesimos), 13);
}

// For the problems log: the value with two decimals in the regional form.
std::string TextoCentesimosLegible(Entero centesimos) {
  constexpr Entero kTope = INT64_MAX / 100;
  if (centesimos > kTope || centesimos < -kTope) return centesimos < 0 ? "-inf" : "inf";
  return basic::Currency::FromRaw(static_cast<int64_t>(centesimos) * 100)
      .Format(2, basic::Regional().decimal);
}

}  // namespace

std::optional<std::string> TextoImporteArciba(basic::Currency importe) {
  return TextoCentesimos(DividirRedondeando(importe.raw(), 100));
}

void RegistroArciba::Fijar(size_t numero, std::string_view utf8) {
  std::string& campo = campos_[numero - 1];
  bool ascii = true;
  for (char ch : utf8) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) {
    campo.assign(utf8);  // ASCII is the same in Windows-1252
  } else {
    campo = basic::ToWindows1252(utf8);
  }
  // Cuts or pads in bytes, which is why the conversion comes first: ñ is two bytes in UTF-8 and
  // one in Windows-1252.
  campo.resize(kAnchosArciba[numero - 1], ' ');
}

std::string RegistroArciba::Linea() const {
  std::string linea;
  linea.reserve(kLargo);
  for (const auto& campo : campos_) linea += campo;
  return linea;
}

// Every field is filled even when the result is false, which happens for an amount that can't be
// written, a zero net or a rate out of range. Other problems, such as a missing date, are only
// logged and leave the result true.
bool RegistroArciba::Armar(const FilaLibroIva& fila, std::string_view cuit,
                           std::string_view condicionIva) {
  problemas_.clear();
  bool escribible = true;
  auto importeEnCentesimos = [&](size_t numero, Entero centesimos, const char* nombre) {
    auto texto = TextoCentesimos(centesimos);
    if (!texto) {
      Problema(std::string(nombre) + (centesimos < 0 ? " negativo" : " de más de 13 cifras"));
      escribible = false;
      texto = std::string(16, ' ');
    }
    Fijar(numero, *texto);
  };
  auto importe = [&](size_t numero, basic::Currency valor, const char* nombre) {
    importeEnCentesimos(numero, DividirRedondeando(valor.raw(), 100), nombre);
  };

  const bool retencion = fila.Liva_Ret_IBtos.raw() < 0;
  const std::string letra = SinBlancos(fila.letra);
  Fijar(1, retencion ? "1" : "2");
  Fijar(2, "029");
  const std::string fecha = fila.fechasubdiario ? basic::FormatDateDMY(*fila.fechasubdiario) : "";
  if (!fila.fechasubdiario) Problema("Sin fecha de subdiario");
  Fijar(3, fecha);
  Fijar(4, TipoComprobante(retencion, fila.TC, fila.CodCpteAfip));
  Fijar(5, letra);
  std::string numero = basic::Trim(fila.Numero);
  if (SoloDigitos(numero) && numero.size() < 16) numero.insert(0, 16 - numero.size(), '0');
  if (!SoloDigitos(numero)) numero = fila.Numero;
  if (basic::CharLength(numero) > 16) Problema("Número de comprobante de más de 16 caracteres");
  Fijar(6, numero);
  Fijar(7, fecha);

  // Amounts, fixed-point all the way.
  const basic::Currency iva =
      fila.Liva_ImpIva + fila.Liva_ImpIva2 + fila.Liva_ImpIva3 + fila.Liva_ImpIva4;
  basic::Currency montoComprobante = fila.LIVA_TOTAL - fila.Liva_Ret_IBtos - fila.Liva_Ret_Perc;
  if (basic::EqualsNoCase(letra, "B")) montoComprobante -= iva;
  const basic::Currency base =
      fila.LIVA_TOTAL - iva - fila.Liva_Ret_IBtos - fila.Liva_Ret_Perc - fila.LIVA_ImpNetoNGrav;
  importe(8, montoComprobante, "Importe del comprobante");
  Fijar(9, "");

  // Counterparty.
  const std::string tipoDoc = basic::Trim(fila.DOCUMENTO_TIPO);
  const std::string campo10 = tipoDoc == "1" ? "3" : tipoDoc == "2" ? "2" : "1";
  Fijar(10, campo10);
  std::string documento(cuit);
  for (const char* c : {"-", "/", " ", "."}) {
    documento = vexo2::gFunciones().QuitarCaracteres(documento, c);
  }
  if (documento.empty()) Problema("Sin CUIT del cliente");
  if (basic::CharLength(documento) > 11) Problema("CUIT de más de 11 caracteres: " + documento);
  Fijar(11, documento);
  const std::string condicion = SinBlancos(condicionIva);
  std::string situacionIB;
  std::string convenio = basic::Trim(fila.Convenio);
  // The document type goes first, then the convenio flag, then the row's own situation; "5" in
  // condicion overrides only that last one. Otherwise a situation matching none leaves the field
  // blank.
  if (campo10 == "1" || campo10 == "2") {
    situacionIB = "4";
  } else if (app::ValorLogico(convenio, false)) {
    situacionIB = "2";
  } else {
    const std::string sit = SinBlancos(fila.SituacionIB);
    if (sit == "00") situacionIB = "1";
    if (sit == "01" || sit == "02") situacionIB = "4";
    if (condicion == "5") situacionIB = "5";
  }
  Fijar(12, situacionIB);
  // Copies field 11 as already cut to its width, so that field must be filled before this.
  Fijar(13, situacionIB == "4" ? std::string("00000000000") : Campo(11));
  std::string situacionIva = condicion == "1"   ? "1"
                             : condicion == "4" ? "3"
                             : condicion == "5" ? "4"
                                                : "";
  if (situacionIva == "4" && basic::EqualsNoCase(letra, "A")) situacionIva = "1";
  Fijar(14, situacionIva);
  Fijar(15, vexo2::gFunciones().CortarTexto(
                vexo2::gFunciones().NormalizarTexto(PlegarNombre(fila.CabNombre)), 30));

  importe(16, fila.LIVA_ImpNetoNGrav, "Otros conceptos");
  if (basic::EqualsNoCase(letra, "A") || basic::EqualsNoCase(letra, "M")) {
    importe(17, iva, "IVA");
  } else {
    Fijar(17, "0000000000000,00");
  }
  importe(18, base, "Base imponible");

  // The rate to two decimals (through four), then the amount on that rate.
  const basic::Currency retenido = retencion ? fila.Liva_Ret_Perc : fila.Liva_Ret_IBtos;
  int64_t alicuota = 0;  // hundredths of a percent
  bool alicuotaValida = false;
  if (fila.liva_impnetograv.raw() == 0) {
    Problema("Neto gravado en cero: no se puede calcular la alícuota");
    escribible = false;
  } else {
    // Gives the percentage in ten-thousandths: 30 on 1000 is 300000 * 1000000 / 10000000 = 30000,
    // then 300 hundredths, written "03,00". The product can pass 64 bits, hence the wide type.
    Entero n = Entero{retenido.raw()} * 100 * basic::Currency::kScale;
    Entero d = fila.liva_impnetograv.raw();
    if (d < 0) {
      n = -n;
      d = -d;
    }
    // Rounding twice is not the same as once: 2.34496 goes to 2.3450 and then 2.35, where a single
    // step would give 2.34.
    const Entero centesimas = DividirRedondeando(DividirRedondeando(n, d), 100);
    alicuotaValida = centesimas >= 0 && centesimas < 10000;
    if (alicuotaValida) {
      alicuota = static_cast<int64_t>(centesimas);
    } else {
      Problema("Alícuota fuera de rango: " + TextoCentesimosLegible(centesimas));
      escribible = false;
    }
  }
  Fijar(19, alicuotaValida ? ConDosDecimales(alicuota, 2) : "");
  // Uses the rounded rate, so the result can differ from the booked amount: 300 * 10000000 /
  // 1000000 = 3000 hundredths for 3% of 1000. An invalid rate counts as 0 here.
  importeEnCentesimos(20, DividirMitadArriba(Entero{alicuota} * base.raw(), Entero{1000000}),
                      "Monto retenido o percibido");
  Fijar(21, Campo(20));
  Fijar(22, "");
  Fijar(23, "");
  // The line end is a field of its own, so Linea adds nothing.
  Fijar(24, "\r\n");
  return escribible;
}

// Works on the shortest decimal text, not the binary value: 1.005 is stored slightly low but reads
// as "1.005", giving 1005 over 10 and so 1.01. Halves go upward, so -1.005 gives -1.
double redondear(double n) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  const std::string texto(buf, res.ptr);
  // The shortest text as an exact decimal: digits and a power of ten.
  const size_t e = texto.find_first_of("eE");
  std::string mantisa = texto.substr(0, e);
  int exponente = e == std::string::npos ? 0 : std::atoi(texto.c_str() + e + 1);
  const bool negativo = !mantisa.empty() && mantisa[0] == '-';
  if (negativo) mantisa.erase(0, 1);
  const size_t punto = mantisa.find('.');
  if (punto != std::string::npos) {
    exponente -= static_cast<int>(mantisa.size() - punto - 1);
    mantisa.erase(punto, 1);
  }
  // Hundredths, halves upward.
  const int escala = exponente + 2;
  // A scale of zero or more means at most two decimals, so n is already right; inf and nan also
  // leave here, their exponent being 0.
  if (escala >= 0 || mantisa.size() > 30) return n;
  // At most 30 digits over at least 10^31 is below a tenth of a hundredth, so zero; this also
  // keeps the divisor within 128 bits.
  if (-escala > 30) return 0.0;
  Entero valor = 0;
  for (char c : mantisa) valor = valor * 10 + (c - '0');
  if (negativo) valor = -valor;
  Entero divisor = 1;
  for (int k = 0; k < -escala; ++k) divisor *= 10;
  const Entero centesimos = DividirMitadArriba(valor, divisor);
  return static_cast<double>(centesimos) / 100.0;
}

std::string obtenerJurisdiccion(std::string_view codPcia) {
  // Indexed by province number; the codes don't follow its order: "2" gives "908" and "3" gives
  // "903".
  static constexpr const char* kCodigos[24] = {
      "901", "902", "908", "903", "904", "905", "906", "907", "909", "910", "911", "912",
      "913", "914", "915", "917", "916", "918", "919", "922", "920", "921", "924", "923"};
  int indice = -1;
  const auto res = std::from_chars(codPcia.data(), codPcia.data() + codPcia.size(), indice);
  // The whole text must be the number: "7a", "07" and "24" all give the empty text.
  if (res.ec != std::errc() || res.ptr != codPcia.data() + codPcia.size() || codPcia.empty() ||
      indice < 0 || indice > 23 || (codPcia.size() > 1 && codPcia[0] == '0')) {
    return "";
  }
  return kCodigos[indice];
}

}  // namespace taxfiles

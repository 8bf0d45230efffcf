#include "platform/vexo2/funciones.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/basic/text.h"

namespace vexo2 {

namespace {

// Words are separated by blanks, tabs and line breaks.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

std::string Funciones::ConvertirATexto(const basic::Variant& valor) const {
  if (valor.IsNull()) return "";
  return valor.ToString();
}

void Funciones::ConvertirATexto(const basic::Variant& valor, std::string& texto) const {
  const auto entero = [&texto](auto n) {
    char cifras[24];
    const auto fin = std::to_chars(cifras, cifras + sizeof cifras, n).ptr;
    texto.assign(cifras, fin);
  };
  const basic::Variant::Storage& v = valor.storage();
  if (valor.IsNull()) {
    texto.clear();
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    texto.assign(*s);
  } else if (const auto* i = std::get_if<int64_t>(&v)) {
    entero(*i);
  } else if (const auto* l = std::get_if<int32_t>(&v)) {
    entero(*l);
  } else if (const auto* n = std::get_if<int16_t>(&v)) {
    entero(*n);
  } else {
    texto = valor.ToString();
  }
}

basic::Currency Funciones::ConvertirAMoneda(std::string_view texto) const {
  if (auto amount = basic::Currency::Parse(texto)) return *amount;
  // A number in another form ("1,5E2") converts as the runtime's CCur does,
  // raising 6 when it is too large for an amount; anything else is 0.
  basic::Variant valor(texto);
  if (valor.IsNumeric() && !basic::Trim(texto).empty()) return valor.ToCurrency();
  return basic::Currency();
}

double Funciones::ConvertirADoble(std::string_view texto) const {
  basic::Variant valor(texto);
  if (basic::Trim(texto).empty() || !valor.IsNumeric()) return 0;
  return valor.ToDouble();
}

void Funciones::RestablecerEstado(int& valor) const { valor = 0; }

int Funciones::ContarPalabras(std::string_view texto) const {
  int words = 0;
  bool in_word = false;
  for (char c : texto) {
    if (IsBlank(c)) {
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      ++words;
    }
  }
  return words;
}

std::string Funciones::CompletarAncho(std::string_view texto, int ancho) const {
  size_t length = basic::CharLength(texto);
  if (ancho <= 0 || length >= static_cast<size_t>(ancho)) return std::string(texto);
  return std::string(static_cast<size_t>(ancho) - length, ' ') + std::string(texto);
}

std::string Funciones::CortarTexto(std::string_view texto, int ancho) const {
  return basic::LeftChars(texto, ancho < 0 ? 0 : static_cast<size_t>(ancho));
}

std::string Funciones::QuitarCaracteres(std::string_view texto, std::string_view c1,
                                        std::string_view c2, std::string_view c3) const {
  std::string result(texto);
  for (std::string_view c : {c1, c2, c3}) ReplaceAll(result, c, "");
  return result;
}

std::string Funciones::LimpiarListaCampos(std::string_view campos) const {
  return basic::RTrim(campos);
}

std::string Funciones::ReemplazarTexto(std::string_view texto, std::string_view anterior,
                                       std::string_view nuevo) const {
  std::string result(texto);
  ReplaceAll(result, anterior, nuevo);
  return result;
}

// The stored form of a code. Blanks around are dropped. A code that is a
// whole number (digits only: no sign, point or exponent) is right-aligned in
// `ancho` characters with blanks in front, as the suite's numeric code columns
// hold them ("1" with width 4 is "   1"); any other code ("UD", "A006", "-5")
// is kept as typed, trimmed, because the suite stores letter codes unpadded.
// A code longer than the width is kept whole, never cut; "" stays "". Applying
// it to its own result gives the same text.
std::string Funciones::PrepararTexto(std::string_view codigo, int ancho) const {
  std::string code = basic::Trim(codigo);
  const bool whole_number =
      !code.empty() && code.find_first_not_of("0123456789") == std::string::npos;
  return whole_number ? CompletarAncho(code, ancho) : code;
}

std::string Funciones::CompletarRuta(std::string_view carpeta) const {
  std::string ruta(carpeta);
  if (!ruta.empty() && ruta.back() != '/') ruta += '/';
  return ruta;
}

void Funciones::SepararRuta(std::string_view ruta, std::string& carpeta, std::string& nombre,
                            std::string& extension) const {
  const size_t separador = ruta.find_last_of("/\\");
  const size_t inicio = separador == std::string_view::npos ? 0 : separador + 1;
  carpeta.assign(ruta.substr(0, inicio));
  std::replace(carpeta.begin(), carpeta.end(), '\\', '/');
  const std::string_view archivo = ruta.substr(inicio);
  const size_t punto = archivo.rfind('.');
  nombre.assign(archivo.substr(0, punto));
  extension =
      punto == std::string_view::npos ? std::string() : std::string(archivo.substr(punto + 1));
}

// The stored form of a password. This is an obfuscation that keeps the
// password from being read at a glance in a settings file; it is NOT
// protection: anyone with this code can decode it.
//
// Each byte of the UTF-8 text is combined (exclusive or) with a running key
// byte, and the results are written as two upper-case hexadecimal digits,
// followed by a check byte (the sum of the plain bytes, combined with 0x5A).
// The stored form therefore holds only 0-9 and A-F: no "," no line break, no
// blank, nothing an INI file or a parameter string treats specially. ""
// is stored as "".
//
// Decoding text that is not such a form (odd length, other characters, a
// check byte that does not match) returns the text as it stands, so a
// password written by hand into a settings file still works.
namespace {

constexpr std::string_view kClaveKey = "Dorvial-Vexo2";

uint8_t KeyByte(size_t i) {
  return static_cast<uint8_t>(static_cast<uint8_t>(kClaveKey[i % kClaveKey.size()]) + 37 * i + 11);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string Funciones::CodificarClave(std::string_view clave) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string stored;
  uint8_t check = 0;
  auto put = [&](uint8_t byte) {
    stored += kHex[byte >> 4];
    stored += kHex[byte & 0x0F];
  };
  for (size_t i = 0; i < clave.size(); ++i) {
    uint8_t plain = static_cast<uint8_t>(clave[i]);
    check = static_cast<uint8_t>(check + plain);
    put(static_cast<uint8_t>(plain ^ KeyByte(i)));
  }
  if (!clave.empty()) put(static_cast<uint8_t>(check ^ 0x5A));
  return stored;
}

std::string Funciones::DecodificarClave(std::string_view codificada) const {
  if (codificada.empty()) return "";
  if (codificada.size() % 2 != 0 || codificada.size() < 4) return std::string(codificada);
  std::string plain;
  uint8_t check = 0;
  size_t count = codificada.size() / 2;
  for (size_t i = 0; i < count; ++i) {
    int high = HexValue(codificada[2 * i]);
    int low = HexValue(codificada[2 * i + 1]);
    if (high < 0 || low < 0) return std::string(codificada);
    uint8_t byte = static_cast<uint8_t>(high * 16 + low);
    if (i + 1 == count) {
      if (static_cast<uint8_t>(byte ^ 0x5A) != check) return std::string(codificada);
      break;
    }
    uint8_t decoded = static_cast<uint8_t>(byte ^ KeyByte(i));
    check = static_cast<uint8_t>(check + decoded);
    plain += static_cast<char>(decoded);
  }
  return plain;
}

bool Funciones::ProcesarValorEstado(std::string_view texto, std::string_view palabras) const {
  std::string value = basic::Trim(texto);
  size_t start = 0;
  while (start <= palabras.size()) {
    size_t end = palabras.find_first_of(",;", start);
    if (end == std::string_view::npos) end = palabras.size();
    if (basic::EqualsNoCase(basic::Trim(palabras.substr(start, end - start)), value)) return true;
    start = end + 1;
  }
  return false;
}

namespace {

// ASCII forms of U+00C0 to U+00FF ("" for the two signs that are no letter).
constexpr const char* kLatin1[64] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
    "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U", "U", "U", "Y", "TH", "ss",
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};
// Base letters of U+0100 to U+017F, one character each.
constexpr std::string_view kLatinA =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "IiJjJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "OoOoRrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";

}  // namespace

std::string Funciones::NormalizarTexto(std::string_view texto) const {
  std::string out;
  out.reserve(texto.size());
  size_t i = 0;
  while (i < texto.size()) {
    const char32_t cp = basic::NextCodePoint(texto, i);
    if (cp >= 0x20 && cp < 0x7F) {
      out += static_cast<char>(cp);
    } else if (cp < 0x20 || cp == 0x7F || cp == 0xA0) {
      out += ' ';
    } else if (cp >= 0xC0 && cp <= 0xFF) {
      out += kLatin1[cp - 0xC0];
    } else if (cp >= 0x100 && cp <= 0x17F) {
      out += kLatinA[cp - 0x100];
      if (cp == 0x152) out += 'E';
      if (cp == 0x153) out += 'e';
    } else if (cp == 0x2018 || cp == 0x2019 || cp == 0xB4) {
      out += '\'';
    } else if (cp == 0x201C || cp == 0x201D) {
      out += '"';
    } else if (cp == 0x2013 || cp == 0x2014) {
      out += '-';
    }
  }
  return out;
}

int Funciones::DiasDelMes(int mes, int anio) const {
  if (mes < 1 || mes > 12) {
    throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                              "Invalid procedure call or argument");
  }
  return basic::Date::DaysInMonth(anio, mes);
}

Funciones& gFunciones() {
  static Funciones instance;
  return instance;
}

}  // namespace vexo2

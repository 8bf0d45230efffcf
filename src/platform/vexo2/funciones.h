#pragma once
// Funciones: the utility library's text, number, path, password and form
// helpers. The members without a user interface live in funciones.cpp, the
// form members in funciones_ui.cpp.
#include <string>
#include <string_view>

#include "platform/basic/currency.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/variant.h"

class QWidget;
class QObject;

namespace vexo2 {

class Funciones {
 public:
  // A value as text (the runtime's CStr); Null and Empty give "".
  std::string ConvertirATexto(const basic::Variant& valor) const;
  // The same text into `texto`, reusing its storage (for readers that make
  // the texts of many rows one after the other).
  void ConvertirATexto(const basic::Variant& valor, std::string& texto) const;
  // Text in the regional profile as a fixed-point amount with four decimals;
  // "" and text that is not a number give 0; an amount beyond the range
  // raises 6 (overflow).
  basic::Currency ConvertirAMoneda(std::string_view texto) const;
  // Text in the regional profile as a number; "" and text that is not a
  // number give 0.
  double ConvertirADoble(std::string_view texto) const;
  // Called at the start of an error treatment; leaves `valor` at 0.
  void RestablecerEstado(int& valor) const;
  // Number of words (runs of characters between blanks, tabs or line
  // breaks); 0 for blank text.
  int ContarPalabras(std::string_view texto) const;
  // The text right-aligned in `ancho` characters with blanks in front; a
  // longer text is returned whole.
  std::string CompletarAncho(std::string_view texto, int ancho) const;
  // The first `ancho` characters of the text.
  std::string CortarTexto(std::string_view texto, int ancho) const;
  // The text with every occurrence of each given text removed ("" is none).
  std::string QuitarCaracteres(std::string_view texto, std::string_view c1,
                               std::string_view c2 = "", std::string_view c3 = "") const;
  // A query mask's column list ("|A|B|   ") without its trailing blanks, so
  // that its closing "|" is its last character.
  std::string LimpiarListaCampos(std::string_view campos) const;
  // The text with every occurrence of `anterior` replaced by `nuevo`.
  std::string ReemplazarTexto(std::string_view texto, std::string_view anterior,
                              std::string_view nuevo) const;
  // A code in its stored form: trimmed; a whole number (digits only) is
  // right-aligned in `ancho` characters ("1" with 4 gives "   1"), any
  // other code stays trimmed ("UD" gives "UD", "" gives "").
  std::string PrepararTexto(std::string_view codigo, int ancho = 0) const;
  // A folder with the path separator "/" at its end ("" stays "").
  std::string CompletarRuta(std::string_view carpeta) const;
  // The parts of a file path: the folder with its trailing "/" ("" when the
  // path names no folder), the file name without its extension, and the
  // extension without its point ("" when the name has no point). "/" and "\"
  // both separate folders; the folder comes back with "/".
  void SepararRuta(std::string_view ruta, std::string& carpeta, std::string& nombre,
                   std::string& extension) const;
  // Stored form of a password and back (see funciones.cpp).
  std::string CodificarClave(std::string_view clave) const;
  std::string DecodificarClave(std::string_view codificada) const;
  // The text cleaned for the tax-agency files: printable ASCII only. Letters
  // with an accent, tilde, cedilla or other mark become their base letter in
  // the same case ("Peña Ñandú" gives "Pena Nandu"; "ß", "æ" and "Œ" give
  // "ss", "ae" and "OE"), typographic quotes and dashes their ASCII form, tabs,
  // line breaks and other control characters a blank; anything else that has
  // no ASCII form is left out.
  std::string NormalizarTexto(std::string_view texto) const;
  // Days of month `mes` (1 to 12) of year `anio`: February has 29 in leap
  // years. A month outside 1 to 12 raises basic::RuntimeError 5.
  int DiasDelMes(int mes, int anio) const;
  // True when the text, trimmed, is one of the words of `palabras`
  // (separated by "," or ";"), without regard to case.
  bool ProcesarValorEstado(std::string_view texto, std::string_view palabras) const;

  // Members with a user interface (funciones_ui.cpp).
  // A date picked by the user, as dd/mm/yyyy text; "" when cancelled.
  std::string ElegirFecha(const std::string& fecha_inicial = "");
  // Once when a main form loads, and once when it unloads.
  void PrepararFormulario(QWidget* form, bool flag = false);
  void CerrarFormulario(QWidget* form, const std::string& texto = "");
  // Brings a main form back to its normal state when it was minimised.
  void RestaurarFormulario(QWidget* form, const std::string& texto = "");
  // Shows the error and returns the button pressed.
  int MostrarError(const basic::RuntimeError& error, int botones = 2,
                   const std::string& rutina = "");
  // True for a member of a control array.
  bool EsArregloControles(const QObject* control) const;
};

// The program-wide instance, created on first use.
Funciones& gFunciones();

}  // namespace vexo2

#pragma once
// SQL literal text, ADO field-type classes, object and file names taken
// apart, and the scanner that the statement rewriters use so that they never
// touch quoted text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/variant.h"

namespace data {

// ---- Literals ---------------------------------------------------------------

// Kinds of literal a caller asks for.
inline constexpr std::string_view kTipoNumero = "@";
inline constexpr std::string_view kTipoTexto = "'";

// A value as SQL literal text.
// "@": a number with "." as decimal separator and at most four decimals
//      (Null gives 0);
// "'": the value's ordinary text between single quotes, every quote inside
//      doubled (Null gives NULL);
// anything else: the value's text unchanged (Null gives NULL); callers pass
//      expressions this way.
std::string SqlValue(const basic::Variant& valor, std::string_view tipo);

// A date and time as 'YYYY-MM-DDTHH:MM:SS', quotes included: SQL Server reads
// that form one way under any date format and language, and the embedded
// engine stores it as its own 'YYYY-MM-DD HH:MM:SS'.
std::string SqlDate(const basic::Date& fecha);

// A value as the literal of its own type, for copying a stored value as it
// is: integers and doubles as their shortest exact text with "." (a double
// that is not finite raises RuntimeError 6), Currency exactly, a Boolean as
// 1 or 0, a date through SqlDate, text as SqlValue with "'" (quotes doubled,
// never dropped). Null and Empty give NULL.
std::string SqlLiteral(const basic::Variant& valor);

// ---- ADO field-type classes -------------------------------------------------

bool EsTipoFecha(long adoType);     // adDate, adFileTime, adDBDate, adDBTime, adDBTimeStamp, ...
bool EsTipoTexto(long adoType);     // adBSTR, adChar, adWChar, adVarChar, adLongVarChar, ...
bool EsTipoNumerico(long adoType);  // the integer, floating and decimal types
bool EsTipoMoneda(long adoType);    // adCurrency
bool EsTipoLogico(long adoType);    // adBoolean
// "'" for the date and text types, "" for the others.
std::string ComillaDeTipo(long adoType);
// An ADO type code held in a Variant; -1 (no class) when it holds no number.
long CodigoTipoAdo(const basic::Variant& qtype);

// ---- Names ------------------------------------------------------------------

// Part of a dotted name: unchanged without "."; with one ".", the text after
// it (part not 0) or before it (part 0); with more, the owner is stripped
// from `name` itself and that is returned.
std::string ParteDeNombre(std::string& name, int part);
// "[name]" when the name holds a blank and is not bracketed yet.
std::string ConCorchetes(const std::string& name);
// "tabla ->conexion" gives "tabla" (the text before "->" less the character
// just before the arrow). Raises RuntimeError 5 for a name starting with "->".
std::string SinConexion(const std::string& name);
// A bracketed name less its first and last character. Raises RuntimeError 5
// for the name "[".
std::string SinCorchetes(const std::string& name);
// The text after the first "." (written back to `name`).
std::string SinPropietario(std::string& name);
// The folder of a Windows path, without the closing "\"; "" without a "\".
std::string CarpetaDeArchivo(const std::string& path);

// ---- Scanner ----------------------------------------------------------------

// One piece of a statement. Quoted pieces are whole single-quoted literals
// (doubled quotes inside included); a literal that is never closed runs to
// the end of the text and is marked as such.
struct SqlToken {
  enum class Kind { Word, Quoted, Space, Symbol };
  Kind kind;
  std::string_view text;
  size_t pos = 0;
  bool unterminated = false;
};

// Letters, digits, "_", "@", "#", "$" and the bytes of non-ASCII letters make
// up words; blanks, tabs, line breaks and comments are spaces; every other
// character is a symbol of its own. Inside a name written in brackets or
// double quotes a single quote is a symbol and opens no literal.
std::vector<SqlToken> TokenizarSql(std::string_view sql);

bool EsCaracterDePalabra(char c);

// Index of the next token after `i` that is not a space (tokens.size() when
// none).
size_t SiguienteNoEspacio(const std::vector<SqlToken>& tokens, size_t i);
// Index of the ")" that closes the "(" at `open`; tokens.size() when the
// text ends first.
size_t CierreDeParentesis(const std::vector<SqlToken>& tokens, size_t open);

// The text without blanks, tabs and line breaks at either end.
std::string RecortarEspacios(std::string_view text);

// The text of a quoted literal without its quotes, doubled quotes undone.
std::string TextoDeLiteral(std::string_view quoted);

// Every whole word equal (case-insensitively) to `from` outside quoted text
// replaced by `to`.
std::string ReemplazarPalabra(std::string_view sql, std::string_view from, std::string_view to);

}  // namespace data

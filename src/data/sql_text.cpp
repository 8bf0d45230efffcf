/*
 * Turns values into SQL literals, sorts ADO type codes into classes, takes names apart and splits
 * statements into tokens. SqlLiteral chooses the form from the Variant's own type, leaving text to
 * SqlValue and dates to SqlDate. TokenizarSql is the base of the scanner half: ReemplazarPalabra
 * rebuilds a statement from its tokens, while SiguienteNoEspacio and CierreDeParentesis walk a
 * token list by index. Tokens are views into the scanned text, so that text must outlive them.
 */
#include "data/sql_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <variant>

#include "platform/basic/currency.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace data {

namespace {

std::string DuplicarComillas(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

template <size_t N>
bool EnLista(long code, const std::array<long, N>& list) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

// Codes 6 (currency) and 11 (Boolean) are in none of these lists; EsTipoMoneda and EsTipoLogico
// test them, so a currency column is not "numeric" here.
constexpr std::array<long, 6> kTiposFecha{7, 64, 133, 134, 135, 137};
constexpr std::array<long, 7> kTiposTexto{8, 129, 130, 200, 201, 202, 203};
constexpr std::array<long, 12> kTiposNumericos{2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131};

}  // namespace

std::string SqlValue(const basic::Variant& valor, std::string_view tipo) {
  if (basic::EqualsNoCase(tipo, kTipoNumero)) {
    if (valor.IsNull()) return "0";
    basic::Currency numero;
    // Numbers and Booleans convert directly; other types are parsed from their text by
    // ConvertirAMoneda.
    if (valor.IsNumber() || valor.Type() == basic::VarType::Boolean) {
      numero = valor.ToCurrency();
    } else {
      numero = vexo2::gFunciones().ConvertirAMoneda(valor.ToString());
    }
    return numero.ToInvariantString();
  }
  if (valor.IsNull()) return "NULL";
  if (basic::EqualsNoCase(tipo, kTipoTexto)) return "'" + DuplicarComillas(valor.ToString()) + "'";
  return valor.ToString();
}

std::string SqlDate(const basic::Date& fecha) {
  std::string iso = fecha.ToIso();  // YYYY-MM-DD HH:MM:SS
  // Index 10 is the blank between date and time, so this relies on ToIso giving the full form even
  // at midnight.
  iso[10] = 'T';
  return "'" + iso + "'";
}

std::string SqlLiteral(const basic::Variant& valor) {
  using basic::VarType;
  switch (valor.Type()) {
    case VarType::Empty:
    case VarType::Null:
      return "NULL";
    case VarType::Boolean:
      return valor.AsBool() ? "1" : "0";
    case VarType::Integer:
    case VarType::Long:
    case VarType::LongLong:
      return std::to_string(valor.ToInt64());
    case VarType::Double: {
      const double numero = std::get<double>(valor.storage());
      // to_chars would write "inf" or "nan" here, which SQL would read as a bare word instead of a
      // number.
      if (!std::isfinite(numero)) {
        throw basic::RuntimeError(6, "Overflow");
      }
      // The shortest round-trip form of a double needs at most 24 characters, as in
      // -2.2250738585072014e-308, so 32 are enough and the result's error code needs no test.
      std::array<char, 32> texto{};
      const auto fin = std::to_chars(texto.data(), texto.data() + texto.size(), numero);
      return std::string(texto.data(), fin.ptr);
    }
    case VarType::Currency:
      return valor.AsCurrency().ToInvariantString();
    case VarType::Date:
      return SqlDate(valor.AsDate());
    case VarType::String:
      return SqlValue(valor, kTipoTexto);
  }
  return SqlValue(valor, kTipoTexto);
}

bool EsTipoFecha(long adoType) { return EnLista(adoType, kTiposFecha); }
bool EsTipoTexto(long adoType) { return EnLista(adoType, kTiposTexto); }
bool EsTipoNumerico(long adoType) { return EnLista(adoType, kTiposNumericos); }
bool EsTipoMoneda(long adoType) { return adoType == 6; }
bool EsTipoLogico(long adoType) { return adoType == 11; }

std::string ComillaDeTipo(long adoType) {
  return EsTipoFecha(adoType) || EsTipoTexto(adoType) ? "'" : "";
}

long CodigoTipoAdo(const basic::Variant& qtype) {
  // Empty is told apart from the other non-numbers: it gives 0, they give -1. Neither code is in a
  // type list, so both end up without a class.
  if (qtype.IsEmpty()) return 0;
  if (qtype.IsNull() || !qtype.IsNumeric()) return -1;
  return static_cast<long>(qtype.ToInt64());
}

// ---- Names ------------------------------------------------------------------

std::string ParteDeNombre(std::string& name, int part) {
  const size_t first = name.find('.');
  if (first == std::string::npos) return name;
  // With one dot `name` is left alone: "dbo.T" gives "dbo" for part 0 and "T" otherwise. With
  // "a.b.c" `part` is ignored, and both the result and `name` become "b.c".
  if (name.find('.', first + 1) == std::string::npos) {
    return part != 0 ? name.substr(first + 1) : name.substr(0, first);
  }
  return SinPropietario(name);
}

std::string ConCorchetes(const std::string& name) {
  if (name.find(' ') != std::string::npos && (name.empty() || name.front() != '[')) {
    return "[" + name + "]";
  }
  return name;
}

std::string SinConexion(const std::string& name) {
  const size_t arrow = name.find("->");
  if (arrow == std::string::npos) return name;
  // With the arrow at 0, arrow - 1 would wrap to the largest size_t and substr would return the
  // whole name.
  if (arrow == 0) {
    throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                              "Invalid procedure call or argument", "StripConnect");
  }
  // In "tabla ->conexion" the arrow is at 6, so five characters are kept and the blank goes too.
  return name.substr(0, arrow - 1);
}

std::string SinCorchetes(const std::string& name) {
  if (name.empty() || name.front() != '[') return name;
  // For "[" alone, size() - 2 would wrap around. "[]" passes and gives an empty name.
  if (name.size() < 2) {
    throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                              "Invalid procedure call or argument", "StripBrackets");
  }
  return name.substr(1, name.size() - 2);
}

std::string SinPropietario(std::string& name) {
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name = name.substr(dot + 1);
  return name;
}

std::string CarpetaDeArchivo(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// ---- Scanner ----------------------------------------------------------------

bool EsCaracterDePalabra(char c) {
  // Where char is signed, non-ASCII bytes are negative; the cast makes the 0x80 test work, so
  // multi-byte letters stay inside one word.
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '@' || u == '#' || u == '$' || u >= 0x80;
}

namespace {
bool EsEspacio(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

namespace {

// Length of the comment ("-- ..." up to the line end, "/* ... */") that
// starts at `i`, 0 when none starts there. An unclosed "/*" runs to the end.
size_t LargoDeComentario(std::string_view sql, size_t i) {
  // The line break is left out of the length and becomes part of the next space token. compare
  // clips at the end of the text, so a lone final "-" is no comment.
  if (sql.compare(i, 2, "--") == 0) {
    const size_t fin = sql.find_first_of("\r\n", i);
    return (fin == std::string_view::npos ? sql.size() : fin) - i;
  }
  if (sql.compare(i, 2, "/*") == 0) {
    const size_t fin = sql.find("*/", i + 2);
    return (fin == std::string_view::npos ? sql.size() : fin + 2) - i;
  }
  return 0;
}

}  // namespace

// Each pass consumes at least one character and stores exactly what it consumed, so the token
// texts joined in order give back the input. Rewriters depend on this to leave the rest of a
// statement as it was.
std::vector<SqlToken> TokenizarSql(std::string_view sql) {
  std::vector<SqlToken> tokens;
  // Inside a delimited name ([...] or "...") a quote opens no literal and
  // "--" starts no comment.
  char cierre_de_nombre = 0;
  size_t i = 0;
  while (i < sql.size()) {
    const size_t start = i;
    SqlToken token{SqlToken::Kind::Symbol, {}, start, false};
    const char c = sql[i];
    const size_t comentario = cierre_de_nombre ? 0 : LargoDeComentario(sql, i);
    if (comentario > 0) {
      token.kind = SqlToken::Kind::Space;
      i += comentario;
    } else if (c == '\'' && !cierre_de_nombre) {
      token.kind = SqlToken::Kind::Quoted;
      ++i;
      // Assumed open until a closing quote is met, so running off the end leaves the mark set.
      token.unterminated = true;
      while (i < sql.size()) {
        if (sql[i] == '\'') {
          // A doubled quote must be tested before a closing one: 'a''b' is one literal, not two.
          if (i + 1 < sql.size() && sql[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          token.unterminated = false;
          break;
        }
        ++i;
      }
    } else if (EsCaracterDePalabra(c)) {
      token.kind = SqlToken::Kind::Word;
      while (i < sql.size() && EsCaracterDePalabra(sql[i])) ++i;
    } else if (EsEspacio(c)) {
      token.kind = SqlToken::Kind::Space;
      while (i < sql.size() && EsEspacio(sql[i])) ++i;
    } else {
      // Only the delimiters change the state; the name inside is still split into words. "[MI
      // TABLA]" gives "[", "MI", a space, "TABLA" and "]", so a word in brackets can still be
      // matched.
      if (cierre_de_nombre == 0 && c == '[') {
        cierre_de_nombre = ']';
      } else if (cierre_de_nombre == 0 && c == '"') {
        cierre_de_nombre = '"';
      } else if (c == cierre_de_nombre) {
        cierre_de_nombre = 0;
      }
      ++i;
    }
    token.text = sql.substr(start, i - start);
    tokens.push_back(token);
  }
  return tokens;
}

size_t SiguienteNoEspacio(const std::vector<SqlToken>& tokens, size_t i) {
  ++i;
  while (i < tokens.size() && tokens[i].kind == SqlToken::Kind::Space) ++i;
  return i;
}

// `open` must be the index of a "(" token, which brings depth to 1. Parentheses in literals or
// comments don't count, as those are not symbols: in "(a, ')')" the last one closes.
size_t CierreDeParentesis(const std::vector<SqlToken>& tokens, size_t open) {
  int depth = 0;
  for (size_t i = open; i < tokens.size(); ++i) {
    if (tokens[i].kind != SqlToken::Kind::Symbol) continue;
    if (tokens[i].text == "(") ++depth;
    if (tokens[i].text == ")" && --depth == 0) return i;
  }
  return tokens.size();
}

std::string RecortarEspacios(std::string_view text) {
  while (!text.empty() && EsEspacio(text.front())) text.remove_prefix(1);
  while (!text.empty() && EsEspacio(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string TextoDeLiteral(std::string_view quoted) {
  if (quoted.size() < 2) return {};
  std::string out;
  const std::string_view inner = quoted.substr(1, quoted.size() - 2);
  for (size_t i = 0; i < inner.size(); ++i) {
    out += inner[i];
    // The first quote of a pair is already copied, so the second is skipped: 'it''s' gives it's.
    if (inner[i] == '\'' && i + 1 < inner.size() && inner[i + 1] == '\'') ++i;
  }
  return out;
}

// Words are compared whole, so replacing "MA" leaves "MA_CUENTAS" alone. Comments are space tokens
// and pass through unchanged, and the inserted text is not scanned again.
std::string ReemplazarPalabra(std::string_view sql, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(sql.size());
  for (const SqlToken& t : TokenizarSql(sql)) {
    if (t.kind == SqlToken::Kind::Word && basic::EqualsNoCase(t.text, from)) {
      out += to;
    } else {
      out += t.text;
    }
  }
  return out;
}

}  // namespace data

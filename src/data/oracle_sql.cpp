/*
 * Rewrites SQL Server statements for Oracle by cutting them into tokens, changing some and joining
 * the text again. Each rule takes text and returns text, tokenizing for itself, so rules can be
 * chained and a later one sees what an earlier one wrote. TraducirOracle runs the full chain and
 * TraducirOracleSimple only the row limit, both with a shortcut for single words. PlanScriptOracle
 * first cleans a script, then finds the keywords that start statements, and last turns the
 * stretches between them into steps, passing queries and statements through TraducirOracle.
 */
#include "data/oracle_sql.h"

#include <cstdio>
#include <optional>

#include "data/sql_text.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace data {

namespace {

using Tokens = std::vector<SqlToken>;
using Kind = SqlToken::Kind;
// The largest size_t, so it fails the bounds test in EsPalabra and EsSimbolo. A result of
// AnteriorNoEspacio can therefore be handed to them unchecked.
constexpr size_t kNinguno = static_cast<size_t>(-1);

// An index past the end is simply no match, which lets the rules look several tokens ahead without
// testing the size each time.
bool EsPalabra(const Tokens& t, size_t i, std::string_view word) {
  return i < t.size() && t[i].kind == Kind::Word && basic::EqualsNoCase(t[i].text, word);
}

bool EsSimbolo(const Tokens& t, size_t i, std::string_view symbol) {
  return i < t.size() && t[i].kind == Kind::Symbol && t[i].text == symbol;
}

// Digits only, so TOP @n is not read as a limit. The number stays text and is never converted, so
// its size does not matter.
bool EsNumero(const Tokens& t, size_t i) {
  if (i >= t.size() || t[i].kind != Kind::Word) return false;
  for (char c : t[i].text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Starts at the token before `i`. Comments are Space tokens too, so they are stepped over like
// blanks.
size_t AnteriorNoEspacio(const Tokens& t, size_t i) {
  while (i > 0) {
    --i;
    if (t[i].kind != Kind::Space) return i;
  }
  return kNinguno;
}

// Joins the half-open range [from, to), cut at the end of the list. An empty range gives an empty
// text.
std::string Texto(const Tokens& t, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < t.size(); ++i) out += t[i].text;
  return out;
}

// ---- TOP n ------------------------------------------------------------------

struct LimiteTop {
  size_t select;  // the SELECT word
  size_t top;     // the TOP word
  size_t resto;   // first token of the select list
  std::string n;
};

// SELECT [DISTINCT | ALL] TOP n | TOP (n)
std::optional<LimiteTop> LeerTop(const Tokens& t, size_t i) {
  if (!EsPalabra(t, i, "SELECT")) return std::nullopt;
  size_t j = SiguienteNoEspacio(t, i);
  if (EsPalabra(t, j, "DISTINCT") || EsPalabra(t, j, "ALL")) j = SiguienteNoEspacio(t, j);
  if (!EsPalabra(t, j, "TOP")) return std::nullopt;
  size_t k = SiguienteNoEspacio(t, j);
  // Last token of the limit: the number itself, or the closing parenthesis in TOP (n). The select
  // list starts after it.
  size_t fin;
  std::string n;
  if (EsNumero(t, k)) {
    n = t[k].text;
    fin = k;
  } else if (EsSimbolo(t, k, "(") && EsNumero(t, SiguienteNoEspacio(t, k)) &&
             EsSimbolo(t, SiguienteNoEspacio(t, SiguienteNoEspacio(t, k)), ")")) {
    const size_t numero = SiguienteNoEspacio(t, k);
    n = t[numero].text;
    fin = SiguienteNoEspacio(t, numero);
  } else {
    return std::nullopt;
  }
  return LimiteTop{i, j, SiguienteNoEspacio(t, fin), n};
}

// The SELECT TOP n query (up to the end of the parenthesis that holds it, or
// of the text) becomes SELECT * FROM (query without TOP) WHERE ROWNUM <= n.
std::string ReglaTop(std::string sql) {
  // Each round rewrites the last SELECT TOP in the text and tokenizes again, because the indexes
  // no longer hold. An inner query is thus wrapped before the one around it, and every round
  // removes one TOP, so the loop ends.
  for (;;) {
    const Tokens t = TokenizarSql(sql);
    std::optional<LimiteTop> ultimo;
    for (size_t i = 0; i < t.size(); ++i) {
      if (auto m = LeerTop(t, i)) ultimo = m;
    }
    if (!ultimo) return sql;

    size_t fin = t.size();
    int depth = 0;
    for (size_t i = ultimo->select; i < t.size(); ++i) {
      if (EsSimbolo(t, i, "(")) ++depth;
      // At depth 0 this parenthesis was opened before the SELECT and closes the subquery that
      // holds it. In IN (SELECT TOP 1 (a) FROM t) the first ")" only brings the depth from 1 to 0;
      // the second one ends the query.
      if (EsSimbolo(t, i, ")") && depth-- == 0) {
        fin = i;
        break;
      }
    }
    // Blanks and a closing ";" stay outside the wrapped query.
    while (fin > ultimo->resto && (t[fin - 1].kind == Kind::Space || EsSimbolo(t, fin - 1, ";"))) {
      --fin;
    }
    // SELECT TOP 5 a FROM t ORDER BY a; becomes SELECT * FROM (SELECT a FROM t ORDER BY a) WHERE
    // ROWNUM <= 5; with the semicolon taken from the untouched tail.
    sql = Texto(t, 0, ultimo->select) + "SELECT * FROM (" + Texto(t, ultimo->select, ultimo->top) +
          Texto(t, ultimo->resto, fin) + ") WHERE ROWNUM <= " + ultimo->n + Texto(t, fin, t.size());
  }
}

// ---- Functions --------------------------------------------------------------

// name ( becomes nuevo(
std::string RenombrarFuncion(std::string_view sql, std::string_view name, std::string_view nuevo) {
  // The name counts only when "(" follows, so a column called LEN keeps its name. Blanks between
  // the two are dropped: LEN (x) gives LENGTH(x).
  const Tokens t = TokenizarSql(sql);
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const size_t paren = SiguienteNoEspacio(t, i);
    if (EsPalabra(t, i, name) && EsSimbolo(t, paren, "(")) {
      out += nuevo;
      out += "(";
      i = paren;
      continue;
    }
    out += t[i].text;
  }
  return out;
}

// CHARINDEX(buscado, texto[, inicio]) becomes InStr(texto, buscado[, inicio]).
std::string ReglaCharindex(std::string_view sql) {
  const Tokens t = TokenizarSql(sql);
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const size_t open = SiguienteNoEspacio(t, i);
    if (!EsPalabra(t, i, "CHARINDEX") || !EsSimbolo(t, open, "(")) {
      out += t[i].text;
      continue;
    }
    const size_t close = CierreDeParentesis(t, open);
    // CierreDeParentesis returns the size when the call is never closed. The arguments cannot be
    // told apart then, so only the name changes and their order stays.
    if (close == t.size()) {
      out += "InStr(";
      i = open;
      continue;
    }
    std::vector<std::string> args(1);
    int depth = 0;
    for (size_t k = open + 1; k < close; ++k) {
      if (EsSimbolo(t, k, "(")) ++depth;
      if (EsSimbolo(t, k, ")")) --depth;
      // Only commas at depth 0 separate arguments; deeper ones belong to an inner call. A comma in
      // quoted text is part of its Quoted token and does not split either.
      if (depth == 0 && EsSimbolo(t, k, ",")) {
        args.emplace_back();
      } else {
        args.back() += t[k].text;
      }
    }
    // The main loop jumps to `close`, so a CHARINDEX nested in an argument has to be translated
    // here.
    for (std::string& arg : args) arg = ReglaCharindex(arg);
    out += "InStr(";
    if (args.size() >= 2) {
      // The first two arguments change places and the rest keep theirs: CHARINDEX('a', b, 3) gives
      // InStr(b, 'a', 3).
      out += RecortarEspacios(args[1]) + ", " + RecortarEspacios(args[0]);
      for (size_t a = 2; a < args.size(); ++a) out += "," + args[a];
    } else {
      out += args[0];
    }
    out += ")";
    i = close;
  }
  return out;
}

// CONVERT(NVARCHAR, becomes TO_CHAR(, CONVERT(INT, TO_NUMBER(.
std::string ReglaConvert(std::string_view sql) {
  const Tokens t = TokenizarSql(sql);
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const size_t open = SiguienteNoEspacio(t, i);
    const size_t tipo = SiguienteNoEspacio(t, open);
    const size_t coma = SiguienteNoEspacio(t, tipo);
    // Only the part up to the comma is replaced; the value and the closing parenthesis are copied
    // by the next turns. A type with a length, such as NVARCHAR(20), has "(" where the comma is
    // expected, so that call stays as written.
    if (EsPalabra(t, i, "CONVERT") && EsSimbolo(t, open, "(") && EsSimbolo(t, coma, ",")) {
      if (EsPalabra(t, tipo, "NVARCHAR") || EsPalabra(t, tipo, "INT")) {
        out += EsPalabra(t, tipo, "INT") ? "TO_NUMBER(" : "TO_CHAR(";
        i = coma;
        continue;
      }
    }
    out += t[i].text;
  }
  return out;
}

// The style argument 103 of TO_CHAR becomes the format 'DD/MM/YYYY'.
std::string ReglaEstilo103(std::string_view sql) {
  const Tokens t = TokenizarSql(sql);
  std::string out;
  // Stack of the parentheses open at this point. Its top tells which call the current token
  // belongs to directly.
  std::vector<size_t> abiertos;
  for (size_t i = 0; i < t.size(); ++i) {
    if (EsSimbolo(t, i, "(")) abiertos.push_back(i);
    if (EsSimbolo(t, i, ")") && !abiertos.empty()) abiertos.pop_back();
    // 103 must be a whole argument of TO_CHAR itself: TO_CHAR( f, 103) changes, while id = 103 or
    // a 103 inside another call within TO_CHAR stays.
    if (EsPalabra(t, i, "103") && !abiertos.empty() &&
        EsPalabra(t, AnteriorNoEspacio(t, abiertos.back()), "TO_CHAR") &&
        EsSimbolo(t, AnteriorNoEspacio(t, i), ",")) {
      const size_t sigue = SiguienteNoEspacio(t, i);
      if (EsSimbolo(t, sigue, ")") || EsSimbolo(t, sigue, ",")) {
        out += "'DD/MM/YYYY'";
        continue;
      }
    }
    out += t[i].text;
  }
  return out;
}

// ---- Brackets, dates, empty texts ------------------------------------------

std::string ReglaCorchetes(std::string_view sql) {
  // Only bracket symbols change, not brackets in quoted text. Oracle matches a name in double
  // quotes with its exact case, so [Nombre] must be spelled as the database holds it.
  std::string out;
  for (const SqlToken& token : TokenizarSql(sql)) {
    if (token.kind == Kind::Symbol && (token.text == "[" || token.text == "]")) {
      out += '"';
    } else {
      out += token.text;
    }
  }
  return out;
}

// Midnight is taken as a date without time. 5 March 2024 gives TO_DATE('05/03/2024','DD/MM/YYYY');
// at 14:30 the text is '05/03/2024 14:30:00' with the longer format. The day comes first in both.
std::string LiteralFecha(const basic::Date& d) {
  char buffer[80];
  if (d.seconds_of_day() == 0) {
    std::snprintf(buffer, sizeof buffer, "TO_DATE('%02d/%02d/%04d','DD/MM/YYYY')", d.day(),
                  d.month(), d.year());
  } else {
    std::snprintf(buffer, sizeof buffer,
                  "TO_DATE('%02d/%02d/%04d %02d:%02d:%02d','DD/MM/YYYY HH24:MI:SS')", d.day(),
                  d.month(), d.year(), d.hour(), d.minute(), d.second());
  }
  return buffer;
}

// Quoted dates become TO_DATE(...); a literal already inside TO_DATE( stays.
// A quote that is never closed ends the conversion there.
std::string ReglaFechas(std::string_view sql) {
  const Tokens t = TokenizarSql(sql);
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind == Kind::Quoted && !t[i].unterminated) {
      const size_t antes = AnteriorNoEspacio(t, i);
      // True when the literal is the first argument of TO_DATE, which keeps text that was already
      // translated from being wrapped twice.
      const bool en_to_date = EsSimbolo(t, antes, "(") && antes != kNinguno &&
                              EsPalabra(t, AnteriorNoEspacio(t, antes), "TO_DATE");
      if (!en_to_date) {
        // ParseDate alone decides what is a date; the column it is compared with plays no part.
        if (auto fecha = basic::ParseDate(TextoDeLiteral(t[i].text))) {
          out += LiteralFecha(*fecha);
          continue;
        }
      }
    }
    out += t[i].text;
  }
  return out;
}

// After the first WHERE, "= ''" becomes " IS NULL " (">=", "<=", "<>" and
// "!=" stay).
std::string ReglaVacios(std::string_view sql) {
  const Tokens t = TokenizarSql(sql);
  std::string out;
  // Set at the first WHERE and not reset. In UPDATE t SET a = '' WHERE b = '' the assignment stays
  // and only the condition becomes IS NULL.
  bool tras_where = false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (EsPalabra(t, i, "WHERE")) tras_where = true;
    if (tras_where && EsSimbolo(t, i, "=")) {
      // Looks at the token directly before "=", since an operator such as ">=" arrives as two
      // symbols.
      const bool compuesto = i > 0 && (EsSimbolo(t, i - 1, "<") || EsSimbolo(t, i - 1, ">") ||
                                       EsSimbolo(t, i - 1, "!"));
      const size_t valor = SiguienteNoEspacio(t, i);
      if (!compuesto && valor < t.size() && t[valor].kind == Kind::Quoted &&
          t[valor].text == "''") {
        out += " IS NULL ";
        i = valor;
        continue;
      }
    }
    out += t[i].text;
  }
  return out;
}

// Blanks around LEN are lost when it matches; any other text comes back with its blanks.
std::string PalabraLen(std::string_view valor) {
  if (basic::EqualsNoCase(RecortarEspacios(valor), "LEN")) return "LENGTH";
  return std::string(valor);
}

}  // namespace

// The order of the rules matters. ReglaEstilo103 looks for the TO_CHAR that ReglaConvert writes,
// so it must follow it. Running after ReglaFechas also keeps its format literal out of the search
// for dates.
std::string TraducirOracle(std::string_view valor) {
  if (vexo2::gFunciones().ContarPalabras(valor) <= 1) return PalabraLen(valor);
  std::string sql = ReglaTop(std::string(valor));
  sql = RenombrarFuncion(sql, "LEN", "LENGTH");
  sql = ReglaCorchetes(sql);
  sql = ReglaFechas(sql);
  sql = ReglaCharindex(sql);
  sql = ReglaConvert(sql);
  sql = ReglaVacios(sql);
  sql = ReglaEstilo103(sql);
  sql = RenombrarFuncion(sql, "SUBSTRING", "SUBSTR");
  return RenombrarFuncion(sql, "ISNULL", "NVL");
}

std::string TraducirOracleSimple(std::string_view sql) {
  // The same limit as in TraducirOracle: one word or none goes only through PalabraLen.
  if (vexo2::gFunciones().ContarPalabras(sql) < 2) return PalabraLen(sql);
  return ReglaTop(std::string(sql));
}

// ---- Scripts ----------------------------------------------------------------

namespace {

bool EsPalabraTransaccion(const Tokens& t, size_t i) {
  return EsPalabra(t, i, "TRANSACTION") || EsPalabra(t, i, "TRANS") || EsPalabra(t, i, "TRAN");
}

// Batch separators, SET NOCOUNT, comments and carriage returns out (never
// inside quoted text).
std::string LimpiarScript(std::string_view script) {
  const Tokens t = TokenizarSql(script);
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const size_t nocount = SiguienteNoEspacio(t, i);
    const size_t modo = SiguienteNoEspacio(t, nocount);
    if (EsPalabra(t, i, "SET") && EsPalabra(t, nocount, "NOCOUNT") &&
        (EsPalabra(t, modo, "ON") || EsPalabra(t, modo, "OFF"))) {
      out += " ";
      i = modo;
      continue;
    }
    // GO is dropped wherever it stands as an unquoted word, not only on a line of its own.
    if (EsPalabra(t, i, "GO")) {
      out += " ";
      continue;
    }
    if (t[i].kind == Kind::Space) {
      // A comment goes: with the carriage returns made blanks it could
      // swallow the statements after it.
      if (t[i].text.substr(0, 2) == "--" || t[i].text.substr(0, 2) == "/*") {
        out += " ";
        continue;
      }
      for (char c : t[i].text) out += c == '\r' ? ' ' : c;
      continue;
    }
    out += t[i].text;
  }
  return out;
}

// The first three become transaction steps and Sentencia an Ejecutar step. The two guards make no
// step of their own; they put a condition on the statement after them.
enum class Clase { Iniciar, Confirmar, Deshacer, Sentencia, Guarda, GuardaNegada };

// A cut reaches from its `inicio` to the `inicio` of the next one, or to the end of the script.
struct Corte {
  Clase clase;
  size_t inicio;  // first token of the keyword
  size_t cuerpo;  // first token after the keyword
};

// The keyword that starts a statement at token i, if any.
std::optional<Corte> LeerCorte(const Tokens& t, size_t i) {
  if (t[i].kind != Kind::Word) return std::nullopt;
  const size_t j = SiguienteNoEspacio(t, i);
  // BEGIN alone, as in a BEGIN ... END block, is not a transaction and makes no cut.
  if ((EsPalabra(t, i, "BEGIN") && EsPalabraTransaccion(t, j)) ||
      (EsPalabra(t, i, "SET") && EsPalabra(t, j, "TRANSACTION"))) {
    return Corte{Clase::Iniciar, i, j + 1};
  }
  if (EsPalabra(t, i, "COMMIT") || EsPalabra(t, i, "ROLLBACK")) {
    const Clase clase = EsPalabra(t, i, "COMMIT") ? Clase::Confirmar : Clase::Deshacer;
    // The word after COMMIT or ROLLBACK is optional, so `cuerpo` skips it only when it is there.
    return Corte{clase, i, EsPalabraTransaccion(t, j) ? j + 1 : i + 1};
  }
  // SELECT is not in the list, so INSERT INTO a SELECT ... stays one statement.
  for (std::string_view kw : {"INSERT", "DELETE", "UPDATE", "CREATE", "DROP", "ALTER", "GRANT"}) {
    if (EsPalabra(t, i, kw)) return Corte{Clase::Sentencia, i, i + 1};
  }
  // Only an IF on EXISTS, or on the spelling EXIST, is a guard. Any other IF makes no cut.
  if (EsPalabra(t, i, "IF")) {
    const bool negada = EsPalabra(t, j, "NOT");
    const size_t exist = negada ? SiguienteNoEspacio(t, j) : j;
    if (EsPalabra(t, exist, "EXIST") || EsPalabra(t, exist, "EXISTS")) {
      return Corte{negada ? Clase::GuardaNegada : Clase::Guarda, i, exist + 1};
    }
  }
  return std::nullopt;
}

}  // namespace

// BEGIN TRAN IF NOT EXISTS (SELECT a FROM t) INSERT INTO t VALUES (1) COMMIT gives three steps:
// Iniciar, an Ejecutar for the INSERT with the count query as condition and `condicion_negada`
// true, and Confirmar.
std::vector<PasoScriptOracle> PlanScriptOracle(std::string_view script) {
  const std::string limpio = LimpiarScript(script);
  const Tokens t = TokenizarSql(limpio);

  std::vector<Corte> cortes;
  int depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (EsSimbolo(t, i, "(")) ++depth;
    // A stray ")" is ignored; a negative depth would hide every keyword after it.
    if (EsSimbolo(t, i, ")") && depth > 0) --depth;
    if (depth != 0) continue;
    if (auto corte = LeerCorte(t, i)) {
      cortes.push_back(*corte);
      // The loop's own increment then lands on `cuerpo`, so the parenthesis after EXISTS is still
      // counted in the depth.
      i = corte->cuerpo - 1;
    }
  }

  std::vector<PasoScriptOracle> pasos;
  std::optional<PasoScriptOracle> guarda;
  for (size_t c = 0; c < cortes.size(); ++c) {
    const Corte& corte = cortes[c];
    const size_t fin = c + 1 < cortes.size() ? cortes[c + 1].inicio : t.size();
    switch (corte.clase) {
      case Clase::Iniciar:
      case Clase::Confirmar:
      case Clase::Deshacer: {
        PasoScriptOracle paso;
        paso.tipo = corte.clase == Clase::Iniciar     ? PasoScriptOracle::Tipo::Iniciar
                    : corte.clase == Clase::Confirmar ? PasoScriptOracle::Tipo::Confirmar
                                                      : PasoScriptOracle::Tipo::Deshacer;
        pasos.push_back(paso);
        // A guard does not reach across a transaction step to a later statement.
        guarda.reset();
        break;
      }
      case Clase::Guarda:
      case Clase::GuardaNegada: {
        // Searching from the last keyword token also finds a parenthesis written right against
        // EXISTS.
        const size_t open = SiguienteNoEspacio(t, corte.cuerpo - 1);
        std::string consulta;
        // Without a parenthesis that closes before the next cut, the query is everything up to
        // that cut.
        if (EsSimbolo(t, open, "(") && CierreDeParentesis(t, open) < fin) {
          consulta = Texto(t, open + 1, CierreDeParentesis(t, open));
        } else {
          consulta = Texto(t, corte.cuerpo, fin);
        }
        PasoScriptOracle paso;
        paso.condicion = "SELECT COUNT(*) FROM DUAL WHERE EXISTS (" +
                         TraducirOracle(RecortarEspacios(consulta)) + ")";
        paso.condicion_negada = corte.clase == Clase::GuardaNegada;
        guarda = paso;
        break;
      }
      case Clase::Sentencia: {
        const std::string sentencia = RecortarEspacios(Texto(t, corte.inicio, fin));
        // Starts from the pending guard, if there is one, and so takes over its condition. The
        // reset below limits the guard to this one statement; those after it run unconditionally.
        PasoScriptOracle paso = guarda.value_or(PasoScriptOracle{});
        paso.tipo = PasoScriptOracle::Tipo::Ejecutar;
        paso.sentencia = TraducirOracle(sentencia);
        pasos.push_back(paso);
        guarda.reset();
        break;
      }
    }
  }
  // A guard still pending here had no statement after it and leaves no step.
  return pasos;
}

}  // namespace data

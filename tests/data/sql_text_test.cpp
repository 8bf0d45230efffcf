/*
 * Checks, without a database, the functions that write values as SQL literals, classify ADO type
 * codes, take dotted and bracketed names apart and split a statement into tokens. Most tests walk
 * a table of inputs and expected results, and add the input to the failure message so that the
 * failing row can be found. Where a number's text could depend on the regional settings, a scoped
 * profile fixes them for the length of the test. Refused input is checked by the number of the
 * RuntimeError it raises.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "data/sql_text.h"
#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"

namespace data {
namespace {

// Shared by the SqlValue and SqlLiteral tables. The SqlLiteral cases leave tipo empty, because
// that function takes the value alone.
struct SqlValueCase {
  basic::Variant valor;
  std::string tipo;
  std::string esperado;
};

TEST(SqlValue, WritesEachKindOfLiteral) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  // The second field picks the form: "@" writes a number, "'" a quoted text, and anything else
  // leaves the text unchanged. Null becomes 0 as a number and NULL otherwise, while an empty
  // Variant as text becomes ''. Quotes inside a text are doubled and then enclosed, so two quotes
  // give four plus two, six in all.
  const std::vector<SqlValueCase> cases = {
      {basic::Null, "@", "0"},
      {basic::Null, "'", "NULL"},
      {basic::Null, "", "NULL"},
      {"1234,5", "@", "1234.5"},
      {"-1,23456", "@", "-1.2346"},  // four decimals at most
      {"", "@", "0"},
      {"doce", "@", "0"},  // the utility library reads what is no number as 0
      {basic::Variant(2.5), "@", "2.5"},
      {basic::Variant(int32_t{7}), "@", "7"},
      {"O'Brien", "'", "'O''Brien'"},
      {"''", "'", "''''''"},
      {"abc", "", "abc"},
      {"GETDATE()", "", "GETDATE()"},
      {"x'y", "#", "x'y"},  // any other kind: unchanged
      {basic::Variant(), "'", "''"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SqlValue(c.valor, c.tipo), c.esperado) << c.valor.ToString() << " / " << c.tipo;
  }
}

TEST(SqlValue, NumbersUseAPointWhateverTheProfile) {
  // The counterpart of the "1234,5" case above: this profile reads the point as the decimal sign,
  // and the literal comes out the same, 1234.5.
  basic::ScopedRegional invariant(basic::RegionalProfile::Invariant());
  EXPECT_EQ(SqlValue("1234.5", "@"), "1234.5");
  EXPECT_EQ(SqlValue(basic::Variant(1234.5), "@"), "1234.5");
}

TEST(SqlDate, WritesTheIsoFormWithATime) {
  struct Case {
    int y, mo, d, h, mi, s;
    std::string esperado;
  };
  // Each part is padded with zeros to a fixed width, so the year 100 is written 0100 and 7:05:03
  // as 07:05:03. Midnight is written out too, even for 1899-12-30, the zero day of OLE dates.
  const std::vector<Case> cases = {
      {2026, 3, 16, 0, 0, 0, "'2026-03-16T00:00:00'"},
      {2026, 12, 31, 23, 59, 59, "'2026-12-31T23:59:59'"},
      {1899, 12, 30, 0, 0, 0, "'1899-12-30T00:00:00'"},
      {100, 1, 1, 7, 5, 3, "'0100-01-01T07:05:03'"},
      {9999, 12, 31, 12, 0, 0, "'9999-12-31T12:00:00'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SqlDate(*basic::Date::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s)), c.esperado);
  }
}

TEST(SqlLiteral, WritesEachValueAsItsOwnType) {
  // The regional profile has no say in any of them.
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  // Some values are chosen for their limits. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, so it survives only if the integer is never converted to one. The lowest Currency is the
  // lowest int64 counted in ten-thousandths, and its magnitude does not fit in an int64, so
  // negating it first would overflow. The text "NULL" must keep its quotes, or it would be read as
  // a null.
  const std::vector<SqlValueCase> cases = {
      {basic::Null, "", "NULL"},
      {basic::Variant(), "", "NULL"},
      {basic::Variant(true), "", "1"},
      {basic::Variant(false), "", "0"},
      {basic::Variant(int16_t{-32768}), "", "-32768"},
      {basic::Variant(int32_t{0}), "", "0"},
      {basic::Variant(int64_t{9007199254740993}), "", "9007199254740993"},
      {basic::Variant(0.1), "", "0.1"},
      {basic::Variant(-2.5), "", "-2.5"},
      {basic::Variant(1.23456789), "", "1.23456789"},  // no rounding to four places
      {basic::Variant(3.0), "", "3"},
      {basic::Variant(1e-7), "", "1e-07"},
      {basic::Variant(*basic::Currency::ParseInvariant("1234.5678")), "", "1234.5678"},
      {basic::Variant(basic::Currency::FromRaw(std::numeric_limits<int64_t>::min())), "",
       "-922337203685477.5808"},
      {basic::Variant(basic::Currency()), "", "0"},
      {basic::Variant(*basic::Date::FromParts(2026, 3, 16, 10, 20, 30)), "",
       "'2026-03-16T10:20:30'"},
      {"AB'C", "", "'AB''C'"},
      {"", "", "''"},
      {"12,5", "", "'12,5'"},  // text stays text
      {"NULL", "", "'NULL'"},
  };
  for (const auto& c : cases) {
    // The type's number is printed instead of the text, since several cases would look alike as
    // text.
    EXPECT_EQ(SqlLiteral(c.valor), c.esperado) << static_cast<int>(c.valor.Type());
  }
}

TEST(SqlLiteral, ADoubleThatIsNotFiniteRaisesOverflow) {
  // Infinity and NaN have no numeric literal in SQL, so the function must raise an error instead
  // of returning text.
  for (double d :
       {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    try {
      SqlLiteral(basic::Variant(d));
      // Reached only if nothing was thrown. Without it, a call that returned normally would let
      // the test pass.
      ADD_FAILURE() << d;
    } catch (const basic::RuntimeError& e) {
      // 6 is the Overflow error of Visual Basic.
      EXPECT_EQ(e.Number(), 6);
    }
  }
}

TEST(AdoTypes, ClassifyEveryCodeOfTheirLists) {
  struct Case {
    long code;
    bool fecha, texto, numero, moneda, logico;
  };
  // Each code sets at most one flag, so a code listed in two classes by mistake fails here. The
  // last three, 0, 72 and 205, belong to none.
  const std::vector<Case> cases = {
      {7, true, false, false, false, false},   {64, true, false, false, false, false},
      {133, true, false, false, false, false}, {134, true, false, false, false, false},
      {135, true, false, false, false, false}, {137, true, false, false, false, false},
      {8, false, true, false, false, false},   {129, false, true, false, false, false},
      {130, false, true, false, false, false}, {200, false, true, false, false, false},
      {201, false, true, false, false, false}, {202, false, true, false, false, false},
      {203, false, true, false, false, false}, {2, false, false, true, false, false},
      {3, false, false, true, false, false},   {4, false, false, true, false, false},
      {5, false, false, true, false, false},   {14, false, false, true, false, false},
      {16, false, false, true, false, false},  {17, false, false, true, false, false},
      {18, false, false, true, false, false},  {19, false, false, true, false, false},
      {20, false, false, true, false, false},  {21, false, false, true, false, false},
      {131, false, false, true, false, false}, {6, false, false, false, true, false},
      {11, false, false, false, false, true},  {0, false, false, false, false, false},
      {72, false, false, false, false, false}, {205, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(EsTipoFecha(c.code), c.fecha);
    EXPECT_EQ(EsTipoTexto(c.code), c.texto);
    EXPECT_EQ(EsTipoNumerico(c.code), c.numero);
    EXPECT_EQ(EsTipoMoneda(c.code), c.moneda);
    EXPECT_EQ(EsTipoLogico(c.code), c.logico);
    // Only dates and texts take a quote: 135 and 200 give "'", while 3, 6 and 11 give an empty
    // string. The || binds tighter than the ?:, so the condition covers both flags.
    EXPECT_EQ(ComillaDeTipo(c.code), c.fecha || c.texto ? "'" : "");
  }
}

TEST(AdoTypes, CodeTakenFromAVariant) {
  EXPECT_EQ(CodigoTipoAdo(basic::Variant(int32_t{135})), 135);
  EXPECT_EQ(CodigoTipoAdo(basic::Variant("200")), 200);
  // Null, like text that is no number, gives -1 and not 0, because 0 is itself an ADO type code.
  // Numeric text such as "200" is accepted as a code.
  EXPECT_EQ(CodigoTipoAdo(basic::Null), -1);
  EXPECT_EQ(CodigoTipoAdo(basic::Variant("fecha")), -1);
}

TEST(Names, PartOfADottedName) {
  struct Case {
    std::string name;
    int part;
    std::string result;
    std::string name_after;
  };
  // With one dot, part 0 is what stands before it and part 1 what stands after, and the name is
  // left alone. With two dots, the first part is dropped from the caller's string, and the
  // remaining "dbo.tabla" is returned whichever part was asked for.
  const std::vector<Case> cases = {
      {"tabla", 1, "tabla", "tabla"},
      {"dbo.tabla", 1, "tabla", "dbo.tabla"},
      {"dbo.tabla", 0, "dbo", "dbo.tabla"},
      {"base.dbo.tabla", 1, "dbo.tabla", "dbo.tabla"},
      {"base.dbo.tabla", 0, "dbo.tabla", "dbo.tabla"},
  };
  for (const auto& c : cases) {
    // A copy, because the function may shorten the string it receives and the table is const.
    std::string name = c.name;
    EXPECT_EQ(ParteDeNombre(name, c.part), c.result) << c.name << " " << c.part;
    EXPECT_EQ(name, c.name_after) << c.name << " " << c.part;
  }
}

TEST(Names, BracketsConnectionsOwnersAndFolders) {
  struct Case {
    // Functions of the same signature share one table through this pointer. SinPropietario is
    // tested apart below because it also changes its argument.
    std::string (*fn)(const std::string&);
    std::string in;
    std::string out;
  };
  // ConCorchetes adds brackets only to a name that has a space and no brackets yet. SinConexion
  // also drops the character before the arrow: in "tabla ->conexion" the arrow is at index 6 and 5
  // characters stay, while in "a->b" it is at index 1 and nothing stays. CarpetaDeArchivo leaves
  // out the last backslash, and gives an empty text when there is none.
  const std::vector<Case> cases = {
      {ConCorchetes, "Nombre Campo", "[Nombre Campo]"},
      {ConCorchetes, "[Nombre Campo]", "[Nombre Campo]"},
      {ConCorchetes, "NombreCampo", "NombreCampo"},
      {SinConexion, "tabla ->conexion", "tabla"},
      {SinConexion, "tabla", "tabla"},
      {SinConexion, "a->b", ""},
      {SinCorchetes, "[Nombre Campo]", "Nombre Campo"},
      {SinCorchetes, "Nombre", "Nombre"},
      {CarpetaDeArchivo, "C:\\datos\\base.mdb", "C:\\datos"},
      {CarpetaDeArchivo, "base.mdb", ""},
      {CarpetaDeArchivo, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fn(c.in), c.out) << c.in;

  std::string owner = "dbo.tabla";
  EXPECT_EQ(SinPropietario(owner), "tabla");
  EXPECT_EQ(owner, "tabla");
}

TEST(Names, ImpossiblePartsRaiseInvalidProcedureCall) {
  // By the rules of the table above, both inputs would keep -1 characters: an arrow at index 0
  // less one, and a text of length 1 less its two brackets. The unary plus turns each lambda into
  // a plain function pointer, so that the list has a single element type.
  for (auto fn : {+[] { SinConexion("->conexion"); }, +[] { SinCorchetes("["); }}) {
    try {
      fn();
      ADD_FAILURE() << "no error raised";
    } catch (const basic::RuntimeError& e) {
      EXPECT_EQ(e.Number(), basic::err::kInvalidProcedureCall);
    }
  }
}

TEST(Scanner, KeepsQuotedTextWhole) {
  const auto tokens = TokenizarSql("A='it''s' ,'open");
  // The six tokens are A, =, the quoted text, the space, the comma and the open quote. The space
  // counts as a token, which is why the last one has index 5.
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[2].text, "'it''s'");
  EXPECT_EQ(tokens[2].kind, SqlToken::Kind::Quoted);
  EXPECT_FALSE(tokens[2].unterminated);
  EXPECT_EQ(tokens[5].text, "'open");
  EXPECT_TRUE(tokens[5].unterminated);
  // The literal's value: the outer quotes go and each doubled quote becomes one.
  EXPECT_EQ(TextoDeLiteral("'it''s'"), "it's");
}

TEST(Scanner, CommentsAreSpacesAndDelimitedNamesHoldNoText) {
  struct Case {
    std::string sql;
    std::vector<std::string> palabras;  // the words outside quoted text
  };
  // An apostrophe inside a comment opens no quoted text, and a lone carriage return ends a line
  // comment as a line feed does. Inside brackets or double quotes the apostrophe and the dashes
  // are ordinary characters, so the words there are still found. Between single quotes, -- starts
  // no comment.
  const std::vector<Case> cases = {
      {"A -- it's B\nC", {"A", "C"}},
      {"A -- x\rB", {"A", "B"}},
      {"A /* 'x */ B /* open", {"A", "B"}},
      {"[it's] B", {"it", "s", "B"}},
      {"\"it's\" B 'c'", {"it", "s", "B"}},
      {"[a--b] C", {"a", "b", "C"}},
      {"'--' D", {"D"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> palabras;
    for (const SqlToken& t : TokenizarSql(c.sql)) {
      if (t.kind == SqlToken::Kind::Word) palabras.emplace_back(t.text);
      // This holds for the comment left open at the end too: it is not flagged, unlike an open
      // quote.
      EXPECT_FALSE(t.unterminated) << c.sql;
    }
    EXPECT_EQ(palabras, c.palabras) << c.sql;
  }
}

TEST(Scanner, ReplacesWholeWordsOutsideQuotes) {
  // The search ignores case, so "t" finds both T and t. T1 and T_2 stay because digits and
  // underscores belong to the word, and 'T' stays because it is quoted.
  EXPECT_EQ(ReemplazarPalabra("X T1 t (T)'T' T_2 T", "t", "U"), "X T1 U (U)'T' T_2 U");
}

}  // namespace
}  // namespace data

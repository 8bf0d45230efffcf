// BuscarArticulo and ExisteCuenta: what an operator typed or scanned turned
// into an article or an account.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "articles/buscar_articulo.h"
#include "codes_support.h"
#include "platform/adodb/fake_engine.h"
#include "platform/adodb/recordset.h"
#include "platform/vexo2/funciones.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace {

using articles::BuscarArticulo;
using codestest::Filas;

// Gives the literal expected for a numeric code, prepared to width 25 as the look-up does it.
// Codes with letters or signs are expected as typed, so the tests write those out, like 'AB.12'.
std::string P(const std::string& codigo) {
  return "'" + vexo2::gFunciones().PrepararTexto(codigo, 25) + "'";
}

// The statements of the look-up, named as in the original's table.
std::string Q(int n, const std::string& p, const std::string& resto = "") {
  // The texts are compared whole, so double blanks and mixed case are part of the expectation.
  // Only 10 and the default use resto; the other numbers ignore it.
  switch (n) {
    case 1:
      return "SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE idarticulo =  " + p;
    case 2:
      return "SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE codigobarra =  " + p;
    case 3:
      return "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = " + p;
    case 4:
      return "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE codigobarra =  " + p;
    case 5:
      // The unit of the package replaces IDUNIDAD when there is one, while the article's own unit
      // travels as UDBASE. That is why the box bar code still reports "UN" as the base unit in the
      // database tests.
      return "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UD_TTE,IDUNIDAD) AS IDUNIDAD FROM "
             "V_MA_ARTICULOS WHERE CODIGOBARRADUN = " +
             p;
    case 6:
    case 7:
    case 8:
    case 9: {
      // Numbers 6 to 9 stand for the extra bar codes 1 to 4: 7 gives UMCB2 and CODIGOBARRA2, the
      // column that holds 'EXTRA2' in the database tests.
      const std::string k = std::to_string(n - 5);
      return "SELECT *,IDUNIDAD AS UDBASE , ISNULL(UMCB" + k +
             ",IDUNIDAD) AS IDUNIDAD FROM "
             "V_MA_ARTICULOS WHERE CODIGOBARRA" +
             k + " = " + p;
    }
    case 10:
      return "SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS WHERE "
             "IDARTICULOPROVEEDOR = " +
             p + resto;
    case 11:
      return "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE idarticulo = " + p;
    // Reached with 12, the supplier's own code; resto then carries the condition on the supplier's
    // account.
    default:
      return "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE CodigoArtProveedor = " + p +
             resto;
  }
}

// The eight statements that every non-blank entry goes through when nothing is found: bar code
// first in a direct search, otherwise the article code, then 4 to 9, then the article code once
// more.
std::vector<std::string> Cadena(const std::string& p, bool directa) {
  std::vector<std::string> s = {Q(directa ? 2 : 3, p)};
  for (int n = 4; n <= 9; ++n) s.push_back(Q(n, p));
  s.push_back(Q(3, p));
  return s;
}

// What the caller's variables must hold after the call. The defaults equal the values the loop
// sets beforehand, so a case lists only the outputs that change, and an output written by mistake
// is noticed.
struct Salidas {
  std::string codigo;
  bool directa = true;
  std::string descripcion = "sin cambio";
  std::string udbase = "sin cambio";
  double cantidad = -7;
  basic::Currency importe = basic::Currency::FromInteger(-7);
  std::string lote = "sin cambio";
};

// Nothing is found anywhere: every statement of the road is run, in order.
TEST(BuscarArticuloSentencias, EachEntryRunsItsStatementsInOrder) {
  testsupport::FakeDbScope fake;
  fake.host.executable = "ventas";
  data::DB_Dll db;
  // The fake server is chosen by the Server entry of this string, so the name has to match the one
  // asked for on the next line.
  codestest::Conectar(db, "PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=x;");
  adodb::FakeServer& server = fake.Server("PLANTA");
  struct Caso {
    std::string entrada;
    bool directa = true;
    bool lotes = false;
    std::string cuenta, lista;
    std::vector<std::string> sentencias;
    Salidas salidas;
  };
  const auto Nuevo = [](std::string entrada) {
    Caso c;
    c.entrada = std::move(entrada);
    return c;
  };
  const std::string sin_cuenta = " and CuentaProveedor = 'P1'";
  std::vector<Caso> casos;
  {
    // A blank entry runs no statement, leaves the outputs as they were and returns no recordset.
    Caso c = Nuevo("   ");
    c.salidas.codigo = "   ";
    c.salidas.directa = true;
    casos.push_back(c);
  }
  {  // quantity prefix: no weighed item; the long entry keeps the direct search
    Caso c = Nuevo("3*405");
    // Ten statements in all: a direct search asks by article code and bar code, and then the chain
    // starts with the bar code again.
    c.sentencias = {Q(1, P("405")), Q(2, P("405"))};
    for (auto& s : Cadena(P("405"), true)) c.sentencias.push_back(s);
    c.salidas.codigo = "405";
    c.salidas.directa = true;
    c.salidas.udbase = "";
    c.salidas.cantidad = 3;
    casos.push_back(c);
  }
  {  // a prefix that is no number: looked up as typed
    Caso c = Nuevo("x*405");
    c.directa = false;
    c.sentencias = Cadena("'x*405'", false);
    c.salidas.codigo = "x*405";
    c.salidas.directa = false;
    c.salidas.udbase = "";
    // The failed conversion leaves 0, not the preset -7, although the text is not split.
    c.salidas.cantidad = 0;
    casos.push_back(c);
  }
  {  // three characters: never direct
    // directa goes in as true and must come back false. In "3*405" the same code keeps it true,
    // because there the five characters typed are what counts.
    Caso c = Nuevo("405");
    c.sentencias = Cadena(P("405"), false);
    c.salidas.codigo = "405";
    c.salidas.directa = false;
    c.salidas.udbase = "";
    casos.push_back(c);
  }
  {  // batch prefix
    // The digits before the "A" become the batch "123" and those after it the code "456", which
    // alone is looked up.
    Caso c = Nuevo("123A456");
    c.directa = false;
    c.lotes = true;
    c.sentencias = Cadena(P("456"), false);
    c.salidas.codigo = "456";
    c.salidas.directa = false;
    c.salidas.udbase = "";
    c.salidas.lote = "123";
    casos.push_back(c);
  }
  {
    // Nothing before the "A" still counts as a batch prefix: the batch is set to "", not left as
    // it was.
    Caso c = Nuevo("A456");
    c.directa = false;
    c.lotes = true;
    c.sentencias = Cadena(P("456"), false);
    c.salidas.codigo = "456";
    c.salidas.directa = false;
    c.salidas.udbase = "";
    c.salidas.lote = "";
    casos.push_back(c);
  }
  {
    // "3B" after the "A" is no number, so the entry is not split and the batch keeps its preset
    // value.
    Caso c = Nuevo("12A3B");
    c.directa = false;
    c.lotes = true;
    c.sentencias = Cadena("'12A3B'", false);
    c.salidas.codigo = "12A3B";
    c.salidas.directa = false;
    c.salidas.udbase = "";
    casos.push_back(c);
  }
  {  // a weighed item with its minus sign
    // The sign is gone both from the statements and from the code handed back.
    Caso c = Nuevo("-2123456789012");
    c.directa = false;
    c.sentencias = Cadena(P("2123456789012"), false);
    c.salidas.codigo = "2123456789012";
    c.salidas.directa = false;
    c.salidas.udbase = "";
    casos.push_back(c);
  }
  {
    // A minus before twelve digits that start with 0 is removed in the same way.
    Caso c = Nuevo("-012345678901");
    c.directa = false;
    c.sentencias = Cadena(P("012345678901"), false);
    c.salidas.codigo = "012345678901";
    c.salidas.directa = false;
    c.salidas.udbase = "";
    casos.push_back(c);
  }
  {  // supplier list, then the supplier code, then the "." retry
    // The account " P1 " is trimmed and the list "2" padded to '   2' before they enter the
    // conditions. The two equal statements at the end are the search by supplier code and its
    // repeat for a code with a point: thirteen statements in all.
    Caso c = Nuevo("AB.12");
    c.cuenta = " P1 ";
    c.lista = "2";
    c.sentencias = {Q(1, "'AB.12'"), Q(2, "'AB.12'")};
    for (auto& s : Cadena("'AB.12'", true)) c.sentencias.push_back(s);
    c.sentencias.push_back(Q(10, "'AB.12'", " and IDLISTA = '   2' AND TIPOLISTA = 'C'"));
    c.sentencias.push_back(Q(12, "'AB.12'", sin_cuenta));
    c.sentencias.push_back(Q(12, "'AB.12'", sin_cuenta));
    c.salidas.codigo = "AB.12";
    c.salidas.directa = true;
    c.salidas.udbase = "";
    casos.push_back(c);
  }
  {  // a typed quote reaches the statement as a literal
    // Each quote is doubled inside the literal, while the code handed back to the caller stays as
    // typed.
    Caso c = Nuevo("1' OR '1'='1");
    c.sentencias = {Q(1, "'1'' OR ''1''=''1'"), Q(2, "'1'' OR ''1''=''1'")};
    for (auto& s : Cadena("'1'' OR ''1''=''1'", true)) c.sentencias.push_back(s);
    c.salidas.codigo = "1' OR '1'='1";
    c.salidas.directa = true;
    c.salidas.udbase = "";
    casos.push_back(c);
  }

  for (const Caso& caso : casos) {
    // Clears the statements of the previous case, since the list is compared whole below.
    server.Reset();
    // Columns without rows: every search fails, so each entry goes down its road to the end.
    server.OnStatement("SELECT",
                       adodb::FakeResult({"IdArticulo", "Descripcion", "UdBase", "idTipo"}));
    // A global switch that decides whether "A" splits off a batch; it is turned off after the loop
    // so that later tests do not inherit it.
    app::gAsignaLoteIng = caso.lotes;
    std::string codigo = caso.entrada;
    std::shared_ptr<adodb::Recordset> rs;
    bool directa = caso.directa;
    std::string descripcion = "sin cambio", udbase = "sin cambio", lote = "sin cambio";
    double cantidad = -7;
    basic::Currency importe = basic::Currency::FromInteger(-7);
    int16_t aviso = 0;
    EXPECT_FALSE(BuscarArticulo(db, codigo, rs, true, directa, descripcion, caso.cuenta, udbase,
                                caso.lista, cantidad, importe, lote, "", aviso))
        << caso.entrada;
    EXPECT_EQ(server.Statements(), caso.sentencias) << caso.entrada;
    EXPECT_EQ(codigo, caso.salidas.codigo) << caso.entrada;
    EXPECT_EQ(directa, caso.salidas.directa) << caso.entrada;
    EXPECT_EQ(descripcion, caso.salidas.descripcion) << caso.entrada;
    EXPECT_EQ(udbase, caso.salidas.udbase) << caso.entrada;
    EXPECT_EQ(cantidad, caso.salidas.cantidad) << caso.entrada;
    EXPECT_EQ(importe, caso.salidas.importe) << caso.entrada;
    EXPECT_EQ(lote, caso.salidas.lote) << caso.entrada;
    // The caller gets a recordset whenever at least one statement ran, even though nothing was
    // found.
    EXPECT_EQ(rs != nullptr, !caso.sentencias.empty()) << caso.entrada;
  }
  app::gAsignaLoteIng = false;

  // The "." retry finds the supplier's code as typed and keeps it.
  server.Reset();
  // The first answer to this statement has no rows and holds for one use; the repeat then gets the
  // row of YERBA. Other SELECTs find nothing, so a hit can only come from the repeat.
  server.OnStatement(Q(12, "'AB.12'", sin_cuenta),
                     adodb::FakeResult({"IdArticulo", "Descripcion", "UdBase"}), 1);
  server.OnStatement(
      Q(12, "'AB.12'", sin_cuenta),
      adodb::FakeResult({"IdArticulo", "Descripcion", "UdBase"},
                        {{std::string("   77"), std::string("YERBA"), std::string("KG")}}));
  server.OnStatement("SELECT", adodb::FakeResult({"IdArticulo", "Descripcion", "UdBase"}));
  std::string codigo = "AB.12";
  std::shared_ptr<adodb::Recordset> rs;
  bool directa = false;
  std::string descripcion, udbase, lote;
  double cantidad = 0;
  basic::Currency importe;
  int16_t aviso = 0;
  EXPECT_TRUE(BuscarArticulo(db, codigo, rs, true, directa, descripcion, "P1", udbase, "", cantidad,
                             importe, lote, "", aviso));
  // The code stays as typed and is not replaced by the article's "   77", unlike the other ways of
  // finding an article tested below.
  EXPECT_EQ(codigo, "AB.12");
  EXPECT_EQ(descripcion, "YERBA");
  EXPECT_EQ(udbase, "KG");
}

// Runs the look-up on a test database with one article whose codes all differ, so each code
// exercises its own search.
class BuscarArticuloDb : public ::testing::Test {
 protected:
  void SetUp() override {
    codestest::Conectar(db_, base_.ConnectionString());
    auto& cn = db_.gCnn();
    // The article code is stored in the prepared form of P, the form in which the look-up asks for
    // it. IdTipo '   2' is the business unit that the sales program test compares.
    cn.Execute(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, IdUnidad, IdTipo, CodigoBarra, "
        "CodigoBarraDUN, UD_TTE, CodigoBarra2, CodigoArtProveedor, CuentaProveedor) VALUES (" +
        P("10") + ", 'YERBA', 'UN', '   2', " + P("7790001000017") + ", " + P("17790001000014") +
        ", 'CJ', 'EXTRA2', 'PROV-01', 'P1')");
    // The unit here is KG while the article has UN, so a test can tell which of the two rows the
    // base unit came from.
    cn.Execute(
        "INSERT INTO V_MA_PRECIOS (IDLISTA, TipoLista, IDARTICULO, IDARTICULOPROVEEDOR, "
        "Idunidad) VALUES ('   2', 'C', " +
        P("10") + ", 'X-9', 'KG')");
  }

  struct Resultado {
    bool encontrado;
    std::string codigo, descripcion, udbase;
    int16_t aviso;
  };
  // The code is taken by value because BuscarArticulo overwrites it; the result carries the new
  // text. aviso works the same way: the caller's value goes in and the changed one comes back.
  Resultado Buscar(std::string codigo, std::string cuenta = "", std::string lista = "",
                   int16_t aviso = 0, std::string comprobante = "") {
    std::shared_ptr<adodb::Recordset> rs;
    bool directa = true;
    std::string descripcion, udbase, lote;
    double cantidad = 0;
    basic::Currency importe;
    const bool r = BuscarArticulo(db_, codigo, rs, true, directa, descripcion, cuenta, udbase,
                                  lista, cantidad, importe, lote, comprobante, aviso);
    return {r, codigo, descripcion, udbase, aviso};
  }

  // Declared before db_, so the connection object is destroyed first and the database it uses
  // afterwards.
  testsupport::TestDb base_;
  data::DB_Dll db_;
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(BuscarArticuloDb, EveryCodeOfTheArticleFindsIt) {
  const std::string id = vexo2::gFunciones().PrepararTexto("10", 25);
  for (const auto& [codigo, cuenta, lista] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"10", "", ""},
           {"7790001000017", "", ""},
           {"17790001000014", "", ""},  // the box bar code
           {"EXTRA2", "", ""},          // an extra bar code
           {"X-9", "P1", "2"},          // the supplier's price list
           {"PROV-01", "P1", ""}}) {    // the supplier's code
    const Resultado r = Buscar(codigo, cuenta, lista);
    EXPECT_TRUE(r.encontrado) << codigo;
    // Whatever code was typed, the caller gets back the article's own code in its prepared form.
    EXPECT_EQ(r.codigo, id) << codigo;
    EXPECT_EQ(r.descripcion, "YERBA") << codigo;
    EXPECT_EQ(r.udbase, "UN") << codigo << ": the base unit";
  }
  EXPECT_FALSE(Buscar("PROV-01").encontrado);         // no supplier: not looked at
  EXPECT_FALSE(Buscar("X-9", "P1", "3").encontrado);  // another price list
  // "%", "_" and "[7]" are patterns in a LIKE comparison and must count here as plain characters.
  // The last code has 31 characters, more than the 25 of a prepared one. A supplier is given so
  // that the search by supplier code runs as well.
  for (const char* raro : {"7790001000017'", "77900010%", "7790001_00017", "[7]", "1' OR '1'='1",
                           "1234567890123456789012345678901"}) {
    EXPECT_FALSE(Buscar(raro, "P1").encontrado) << raro;
  }
}

TEST_F(BuscarArticuloDb, ASalesProgramRefusesAnArticleOfAnotherBusinessUnit) {
  testsupport::StubHost host;
  basic::SetHost(&host);
  app::gRazonSocialPorUneg = true;
  // The article belongs to unit '   2', so this choice clashes with it until the test switches to
  // "   2".
  app::gUNegocio = "   1";

  host.executable = "utbovrix";  // not a sales program: no check
  EXPECT_TRUE(Buscar("10").encontrado);

  // In capitals here, while the statements test uses "ventas": the program's name is recognised in
  // any case.
  host.executable = "VENTAS";
  // Only one box is scripted, for the call with notice 0; the calls after it must pass without
  // asking.
  prompts_.ExpectMsgBox(
      "Este articulo pertenece a una unidad de negocio distinta a la seleccionada", 1, 0);
  const Resultado rechazado = Buscar("10", "", "", 0);
  EXPECT_FALSE(rechazado.encontrado);
  EXPECT_EQ(rechazado.descripcion, "YERBA");  // the outputs already set keep their values

  // With notice 1 the article is accepted despite the other unit, and the value comes back as 2.
  const Resultado aceptado = Buscar("10", "", "", 1);
  EXPECT_TRUE(aceptado.encontrado);
  EXPECT_EQ(aceptado.aviso, 2);
  EXPECT_TRUE(Buscar("10", "", "", 5).encontrado);
  // The document type is given in lower case and still exempts the article, although the notice is
  // 0 again.
  EXPECT_TRUE(Buscar("10", "", "", 0, "np").encontrado);  // exempt documents
  app::gUNegocio = "   2";
  EXPECT_TRUE(Buscar("10", "", "", 0).encontrado);

  // The host is a local object, so the seam has to be cleared before the test returns; the two
  // globals would change the look-ups of later tests.
  app::gRazonSocialPorUneg = false;
  app::gUNegocio.clear();
  basic::SetHost(nullptr);
}

TEST_F(BuscarArticuloDb, ExisteCuentaByMainOrOptionalCode) {
  db_.gCnn().Execute(
      "INSERT INTO MA_CUENTAS (CODIGO, CodigoOpcional, TipoVista) VALUES ('C001', 'OPT1', 'P')");
  struct Caso {
    std::string codigo;
    bool opcional;
    bool existe;
    std::string codigo_final;
    bool opcional_final;
  };
  // The flag reports how the account was found. "OPT1" with false is found by its optional code:
  // the code becomes "C001" and the flag true. A flag that goes in as true stays true, even when
  // "C001" matches as the main code.
  for (const Caso& c : std::vector<Caso>{{"C001", false, true, "C001", false},
                                         {"OPT1", false, true, "C001", true},
                                         {"C001", true, true, "C001", true},
                                         {"OPT1", true, true, "C001", true},
                                         {"X", false, false, "X", false},
                                         {"X", true, false, "X", true},
                                         {"1' OR '1'='1", false, false, "1' OR '1'='1", false}}) {
    std::string codigo = c.codigo;
    bool opcional = c.opcional;
    std::shared_ptr<adodb::Recordset> rs;
    EXPECT_EQ(articles::ExisteCuenta(db_, codigo, rs, true, opcional), c.existe) << c.codigo;
    EXPECT_EQ(codigo, c.codigo_final) << c.codigo;
    EXPECT_EQ(opcional, c.opcional_final) << c.codigo;
    // The recordset is handed back for unknown accounts too.
    ASSERT_TRUE(rs) << c.codigo;
  }
}

TEST(DecodificarPesable, EachMaskTakesItsCodeAndValue) {
  struct Caso {
    std::string mascara;
    std::string codigo;
    // Empty when the mask yields no quantity, which differs from a quantity of 0.
    std::optional<double> cantidad;
    // Currency counts in ten-thousandths: 67890100 is 6789.01. Comparing the raw integer avoids
    // rounding.
    std::optional<int64_t> importe_raw;
  };
  // "2123456789012": 13 characters, base position 2; two decimals.
  const std::vector<Caso> casos = {
      {"2CCCCCTTTTTT0", "12345", 1, 67890100},
      {"0CCCCCPPPPPP", "12345", 567.89, std::nullopt},
      {"0CCCCCTTTTT", "23456", 1, 7890100},
      {"CCCCCTTTTTT", "12345", 1, 7890100},
      {"CCCC0TTTTTT", "1234", 1, std::nullopt},
      {"CCCCCCTTTTT", "123456", 1, 7890100},
      {"CCCCC0PPPPP", "1234", std::nullopt, std::nullopt},
      {"CCCCC0QQQQQ", "12345", std::nullopt, std::nullopt},
      {"CCCCCCPPPPP", "123456", 78.901, std::nullopt},
      {"CCCCCTTTTT", "23456", 1, 7890100},
      {"CCCCTTTTT", "3456", 1, 7890100},
      {"CCCCCCQQQQQ", "123456", 789.01, std::nullopt},
      {"00CCCCPPPPP", "3456", 78.901, std::nullopt},
      {"00CCCCQQQQQ", "3456", 789.01, std::nullopt},
      {"0CCCCCPPPPP", "23456", 78.901, std::nullopt},
      {"0cccccqqqqq", "23456", 789.01, std::nullopt},
      {"7CCCPPPPPP", "234", 78.901, std::nullopt},
      {"CCCCCPPPPPP", "23456", 78.901, std::nullopt},
  };
  for (const Caso& c : casos) {
    // With "2CCCCCTTTTTT0" the code is read from the second character, "12345", and the next six
    // digits, 678901, are the amount 6789.01 with quantity 1. "CCCCCCPPPPP" reads 78901 as the
    // quantity 78.901, and "CCCCCCQQQQQ" reads the same digits as 789.01.
    const auto r = articles::DecodificarPesable("2123456789012", 1, c.mascara, "2");
    ASSERT_TRUE(r) << c.mascara;
    EXPECT_EQ(r->codigo, c.codigo) << c.mascara;
    // Both must be present or both absent. The test stops here on a mismatch, so the values below
    // are not read from an empty optional.
    ASSERT_EQ(r->cantidad.has_value(), c.cantidad.has_value()) << c.mascara;
    if (c.cantidad) {
      EXPECT_DOUBLE_EQ(*r->cantidad, *c.cantidad) << c.mascara;
    }
    ASSERT_EQ(r->importe.has_value(), c.importe_raw.has_value()) << c.mascara;
    if (c.importe_raw) {
      EXPECT_EQ(r->importe->raw(), *c.importe_raw) << c.mascara;
    }
  }
  // Twelve characters: base position 1; the sign of a removed minus.
  const auto doce = articles::DecodificarPesable("212345678901", -1, "2CCCCCTTTTTT0", "2");
  ASSERT_TRUE(doce);
  // Reading starts at the first character: "21234" is the code and 567890 the amount 5678.90. The
  // sign -1 is applied to the amount and to the quantity of 1 alike.
  EXPECT_EQ(doce->codigo, "21234");
  EXPECT_EQ(doce->importe->raw(), -56789000);
  EXPECT_EQ(doce->cantidad, -1);
  // Eleven characters are too few for a weighed item, so there is no result even with a known
  // mask.
  EXPECT_FALSE(articles::DecodificarPesable("21234567890", 1, "2CCCCCTTTTTT0", "2"));
  // A mask that is not known gives no result either, although the code has the right length.
  EXPECT_FALSE(articles::DecodificarPesable("2123456789012", 1, "XXXX", "2"));
}

}  // namespace

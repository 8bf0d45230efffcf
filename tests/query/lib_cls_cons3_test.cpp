// The query driver: the statement of each road (mask, the table's own
// columns, a statement given), each run on a fresh database through the
// real pick list, the notice of a mask without a search column, the row
// limit, and what comes back after a choice or a cancel.
#include "query/lib_cls_cons3.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base_prueba.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/fake_engine.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/ui/lista_filas.h"
#include "query/lib_frm_cons3.h"
#include "query/mascaras.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace query {
namespace {

namespace fs = std::filesystem;

// Checks the statement that the query driver builds for a table name or a given SELECT, and the
// state it leaves behind. SetUp makes a database and a mask file, points the global driver at them
// and installs a hook that plays the operator. The hook runs inside ConsultaSearch: it loads the
// form, notes its statement and row count, then accepts the row elegir_ or cancels. Tests set the
// driver's fields first, search through Buscar or directly, and then read the notes and the
// driver. As the driver outlives each test, TearDown puts its settings back.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = std::make_unique<prueba::BaseDePrueba>();
    cn_ = &base_->Conexion();
    cn_->Execute(
        "CREATE TABLE T_PRUEBA (ID INTEGER, CODIGO VARCHAR(10), DESCRIPCION VARCHAR(50), "
        "PRECIO DECIMAL(18,4), ACTIVO INTEGER, X INTEGER)");
    // Both rows have X = 2 but only the first is active, so the number of rows listed tells which
    // condition was really applied.
    cn_->Execute("INSERT INTO T_PRUEBA VALUES (1,'A1','Alfa',10,1,2),(2,'B2','Beta',20,0,2)");
    cn_->Execute("CREATE TABLE T_VACIA (ID INTEGER, FECHAHORA_GRABACION DATETIME)");
    // Neither of this table's columns is one the driver lists by name, which is how its statement
    // comes to fall back to "*".
    cn_->Execute("INSERT INTO T_VACIA VALUES (1, NULL)");
    // C2 is marked as withdrawn and is the only one with the contact Luis. A search for Luis finds
    // it only if the caller's condition replaces the mask's own filter; the two together would
    // give no row.
    cn_->Execute(
        "INSERT INTO MA_CUENTAS (CODIGO, TipoVista, RAZON_SOCIAL, CONTACTO, Dada_De_Baja) VALUES "
        "('C1','CL','Carnes del Sur','Ana',0),('C2','CL','Baja SA','Luis',1)");
    ruta_ = (fs::path(basic::DataFolder()) / "consultas.kdw").string();
    Lib_ClsCons3& c = gConsulta();
    c.gRutaMascaraConsultas = ruta_;
    c.gUsarMascarasConsultas = true;
    std::vector<RegistroMascara> masks = MascarasPorDefecto();
    masks.push_back(Mascara("T_CODIGO", "|CODIGO|", ""));
    masks.push_back(Mascara("T_FILTRO", "|CODIGO|DESCRIPCION|", "ACTIVO = 1"));
    AgregarRegistrosMascara(ruta_, masks);
    // The views give the two extra masks tables of their own name over the same rows, so T_PRUEBA
    // itself stays without a mask.
    cn_->Execute("CREATE VIEW T_CODIGO AS SELECT * FROM T_PRUEBA");
    cn_->Execute("CREATE VIEW T_FILTRO AS SELECT * FROM T_PRUEBA");
    SetMostrarFormulario([this](QDialog& dialogo) {
      auto& form = dynamic_cast<Lib_FrmCons3&>(dialogo);
      // Showing the form loads it, and the load adds a blank to the statement. The text is
      // therefore noted after this call and ends in that blank.
      form.show();
      sentencias_.push_back(form.sql);
      ordenar_.push_back(form.OrdenarPorLwv);
      filas_.push_back(form.ListView1->Filas());
      // A negative elegir_, or one past the last row, cancels. A test that sets nothing therefore
      // gets a cancel.
      if (elegir_ >= 0 && elegir_ < form.ListView1->Filas()) {
        form.ListView1->FijarFilaActual(elegir_);
        form.CmdAceptar_Click();
      } else {
        form.CmdCancelar_Click();
      }
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it must be gone before the fixture is; the driver's
    // settings are restored for the same reason, as they belong to a global.
    SetMostrarFormulario(nullptr);
    Lib_ClsCons3& c = gConsulta();
    c.gRutaMascaraConsultas.clear();
    c.gUsarMascarasConsultas = false;
    // A new collection replaces whatever the test left, so no column names leak into the next
    // test's search.
    c.CmpsDevueltos = NuevaColeccion();
    base_.reset();
  }
  static RegistroMascara Mascara(const std::string& tabla, const std::string& campos,
                                 const std::string& filtro) {
    RegistroMascara r;
    r.Titulo = tabla;
    r.Tabla = tabla;
    r.Campos = campos;
    r.FiltroFijo = filtro;
    return r;
  }
  // One search; the statement the list was shown with ("" when none was).
  std::string Buscar(const std::string& sql, std::string campo = "", std::string where = "",
                     std::string opcional = "") {
    // Only the statements are cleared, which lets "" mean that no list was shown. ordenar_ and
    // filas_ go on growing through a test, so several searches can be compared at once.
    sentencias_.clear();
    std::string clave;
    bool arbol = false;
    // This is a second reference to the driver's own collection, so names that a test pushed into
    // it still reach the search.
    Coleccion cmps = gConsulta().CmpsDevueltos;
    gConsulta().ConsultaSearch(sql, cmps, clave, campo, where, opcional, arbol);
    campo_ = campo;
    return sentencias_.empty() ? "" : sentencias_.back();
  }

  testsupport::ScriptedPrompts prompts_;
  std::unique_ptr<prueba::BaseDePrueba> base_;
  adodb::Connection* cn_ = nullptr;
  std::string ruta_;
  std::vector<std::string> sentencias_;
  std::vector<bool> ordenar_;
  std::vector<int> filas_;
  std::string campo_;
  int elegir_ = -1;
};

TEST_F(DriverTest, TheStatementOfEachRoad) {
  struct Caso {
    std::string sql;
    std::string campo;
    std::string where;
    std::string opcional;
    std::string sentencia;  // as the list gets it (it adds one blank)
    int filas;
  };
  // A masked table is ordered by the column given, or by the mask's first one when none is. The
  // caller's condition replaces the filter of VT_CLIENTES, but T_FILTRO keeps its fixed ACTIVO = 1
  // and ignores X = 2. An unmasked table ignores the condition too: X = 3 would give no row, yet
  // both are listed. An optional statement wins over the table's name, and a SELECT is used as it
  // stands.
  const std::vector<Caso> casos = {
      {"VT_CLIENTES", "", "", "",
       "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES WHERE Dada_De_Baja = 0 "
       "ORDER BY RAZON_SOCIAL ",
       1},
      {" vt_clientes ", "CODIGO", "CONTACTO = 'Luis'", "",
       "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES WHERE CONTACTO = 'Luis' "
       "ORDER BY CODIGO ",
       1},
      {"T_CODIGO", "CODIGO", "", "", "SELECT TOP 1000 CODIGO FROM T_CODIGO ORDER BY CODIGO ", 2},
      {"T_FILTRO", "", "X = 2", "",
       "SELECT TOP 1000 CODIGO,DESCRIPCION FROM T_FILTRO WHERE ACTIVO = 1 ORDER BY CODIGO ", 1},
      {"T_PRUEBA", "IGNORADO", "X = 3", "",
       "SELECT TOP 1000 X,ACTIVO,PRECIO,DESCRIPCION,CODIGO FROM T_PRUEBA ORDER BY DESCRIPCION ", 2},
      {"T_VACIA", "ID", "", "", "SELECT TOP 1000  *  FROM T_VACIA ORDER BY ID ", 1},
      {"T_PRUEBA", "", "", "select codigo from t_prueba where id = 2",
       "select codigo from t_prueba where id = 2 ", 1},
      {"select codigo from t_prueba", "", "", "", "select codigo from t_prueba ", 2},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.sql);
    EXPECT_EQ(Buscar(caso.sql, caso.campo, caso.where, caso.opcional), caso.sentencia);
    ASSERT_FALSE(filas_.empty());
    // The count shows that the statement really ran on the database, beyond having the right text.
    EXPECT_EQ(filas_.back(), caso.filas);
  }
}

TEST_F(DriverTest, OrderByDecidesWhetherTheListSortsItself) {
  Buscar("select codigo from t_prueba");
  Buscar("select codigo from t_prueba order by codigo");
  // A statement without ORDER BY leaves the sorting to the list; one that has it must keep the
  // database's order.
  EXPECT_EQ(ordenar_, (std::vector<bool>{true, false}));
}

TEST_F(DriverTest, TheRowLimitComesFromTheSetting) {
  struct Caso {
    const char* valor;
    long filas;
  };
  // Halves round to the even number, so 2.5 gives 2 and 3.5 gives 4. Leading digits are enough, as
  // in 12abc. Empty, zero, negative and too large values fall back to 1000.
  for (const Caso& caso : std::vector<Caso>{{"250", 250},
                                            {"", 1000},
                                            {"0", 1000},
                                            {"-5", 1000},
                                            {"2.5", 2},
                                            {"3.5", 4},
                                            {"12abc", 12},
                                            {"99999999999", 1000}}) {
    SCOPED_TRACE(caso.valor);
    // The old row goes first, so that just one value of the setting exists on each turn.
    cn_->Execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'TopConsArt'");
    cn_->Execute(std::string("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES "
                             "('TopConsArt','DATOS','") +
                 caso.valor + "')");
    EXPECT_EQ(FilasConsulta(), caso.filas);
  }
  // The last value of the loop is still stored, the one that is too large, so the search itself is
  // seen to use the fallback of 1000.
  EXPECT_THAT(Buscar("VT_CLIENTES"), ::testing::StartsWith("SELECT TOP 1000 "));
}

// After a customer was chosen, a search that ends in the notice returns
// nothing: the earlier key and values do not come back as its result.
TEST_F(DriverTest, AMaskOfOneColumnWithoutSearchColumnAsksForConfiguration) {
  Lib_ClsCons3& c = gConsulta();
  c.CampoDevuelto = "CODIGO";
  c.CmpsDevueltos->push_back("RAZON_SOCIAL");
  // The row stays chosen for the second search as well: if a list were shown there by mistake, it
  // would return a key and the checks below would fail.
  elegir_ = 0;
  Buscar("VT_CLIENTES");
  ASSERT_EQ(c.ValorDevuelto.ToString(), "C1");
  // The mask of T_CODIGO has a single column and Buscar passes no search column, which leads to
  // the notice. The same mask with CODIGO given is listed normally in the table of statements
  // above.
  prompts_.ExpectMsgBox("Debe configurar la consulta para esta tabla", ui::kOkOnly,
                        ui::kOkOnly + ui::kInformation, "Aviso al operador");
  c.CampoDevuelto = "CODIGO";
  EXPECT_EQ(Buscar("T_CODIGO"), "");
  EXPECT_TRUE(sentencias_.empty());
  EXPECT_EQ(c.ValorDevuelto.ToString(), "");
  ASSERT_TRUE(c.Valores);
  // After the notice Valores is an empty collection, whereas a cancelled list leaves it null.
  EXPECT_TRUE(c.Valores->empty());
  EXPECT_EQ(c.CampoDevuelto, "CODIGO");
  // The notice ends the search before the usual reset, so CampoDevuelto is still set. It is
  // cleared by hand because TearDown does not do it.
  c.CampoDevuelto.clear();
}

// A list that fails while it is shown: the search ends with nothing chosen,
// and its state is reset as after any search.
TEST_F(DriverTest, AListThatFailsReturnsNothingAndResetsTheSearch) {
  Lib_ClsCons3& c = gConsulta();
  c.CampoDevuelto = "CODIGO";
  elegir_ = 0;
  Buscar("VT_CLIENTES");
  ASSERT_EQ(c.ValorDevuelto.ToString(), "C1");
  // From here on the form fails instead of showing. The first search has left C1 in the driver, so
  // a result that was not cleared would be noticed.
  SetMostrarFormulario([](QDialog&) { throw basic::RuntimeError(3021, "Sin registro actual"); });
  c.CampoDevuelto = "CODIGO";
  c.Checks = true;
  // The first search emptied this collection and CampoDevuelto, so both are filled again to see
  // the failing search reset them.
  c.CmpsDevueltos->push_back("RAZON_SOCIAL");
  EXPECT_NO_THROW(Buscar("VT_CLIENTES"));
  EXPECT_EQ(c.ValorDevuelto.ToString(), "");
  EXPECT_TRUE(!c.Valores || c.Valores->empty());
  EXPECT_EQ(c.CampoDevuelto, "");
  EXPECT_FALSE(c.Checks);
  EXPECT_TRUE(c.CmpsDevueltos->empty());
}

// Masks on but no mask file: the table is built from its own columns.
TEST_F(DriverTest, WithoutAMaskFileATableIsBuiltFromItsColumns) {
  // Without the file the fixed filter of T_FILTRO is lost along with its columns, so the statement
  // has no WHERE.
  fs::remove(ruta_);
  EXPECT_EQ(
      Buscar("T_FILTRO"),
      "SELECT TOP 1000 X,ACTIVO,PRECIO,DESCRIPCION,CODIGO FROM T_FILTRO ORDER BY DESCRIPCION ");
}

TEST_F(DriverTest, AChoiceComesBackAndTheSearchStateIsReset) {
  Lib_ClsCons3& c = gConsulta();
  c.CampoDevuelto = "CODIGO";
  c.Checks = false;
  c.CmpsDevueltos->push_back("DESCRIPCION");
  c.CmpsDevueltos->push_back("CODIGO");
  Coleccion nombres = c.CmpsDevueltos;
  // The list is ordered by DESCRIPCION, Alfa and then Beta, so row 1 is the code B2.
  elegir_ = 1;
  std::string clave;
  std::string campo;
  std::string where;
  std::string opcional;
  bool arbol = false;
  // The driver's own member is passed here, unlike in Buscar, which passes a copy of the
  // reference. Only this way can it be seen that the driver does not clear its own reference.
  c.ConsultaSearch("T_PRUEBA", c.CmpsDevueltos, clave, campo, where, opcional, arbol);
  EXPECT_EQ(c.ValorDevuelto.ToString(), "B2");
  ASSERT_TRUE(c.Valores);
  EXPECT_EQ(*c.Valores, (std::vector<std::string>{"Beta", "B2"}));
  ASSERT_TRUE(c.Cantidades);
  EXPECT_TRUE(c.Cantidades->empty());
  EXPECT_EQ(c.CampoDevuelto, "");
  EXPECT_FALSE(c.Checks);
  EXPECT_TRUE(nombres->empty());
  // The driver's own collection is emptied, not dropped: the look-ups add
  // names to it for their next search.
  ASSERT_TRUE(c.CmpsDevueltos);
  EXPECT_TRUE(c.CmpsDevueltos->empty());
  // A cancel: "" and no collection of values.
  c.CmpsDevueltos = NuevaColeccion();
  c.Checks = true;
  elegir_ = -1;
  c.ConsultaSearch("T_PRUEBA", c.CmpsDevueltos, clave, campo, where, opcional, arbol);
  EXPECT_EQ(c.ValorDevuelto.ToString(), "");
  EXPECT_FALSE(c.Valores);
  EXPECT_FALSE(c.Checks);
}

// An unmasked table's columns are asked of the database once a connection:
// a later look-up of the same table sends no one-row statement of its own.
TEST(DriverColumnsTest, AnUnmaskedTablesColumnsAreAskedOnceAConnection) {
  // Not used by name: it has to live as long as the test so that message boxes stay scripted.
  testsupport::ScriptedPrompts avisos;
  adodb::RegisterFakeEngine();
  adodb::ResetFakeServers();
  adodb::FakeServer& servidor = adodb::GetFakeServer("COLUMNAS");
  // The answer has columns but no row, so the row limit is the default, 1000.
  servidor.OnStatement("ta_configuracion", adodb::FakeResult({"VALOR", "valoraux"}));
  servidor.OnStatement("select top 1 * from T_FAKE",
                       adodb::FakeResult({"ID", "CODIGO", "DESCRIPCION"},
                                         {{basic::Variant(int32_t{1}), basic::Variant("A"),
                                           basic::Variant("Alfa")}}));
  std::vector<std::string> sentencias;
  // The form is not shown here, only read, so its statement has not been loaded and lacks the
  // extra blank that the other tests expect.
  SetMostrarFormulario(
      [&](QDialog& d) { sentencias.push_back(dynamic_cast<Lib_FrmCons3&>(d).sql); });
  // Each call makes a new connection object to the same server, which lets the test tell whether
  // the columns are remembered by connection or by server.
  const auto conectar = [] {
    auto cn = std::make_shared<adodb::Connection>();
    cn->Open("PROVIDER=FAKE;Server=COLUMNAS;");
    data::gDB_Dll().SetCnn(cn);
    data::gDB_Dll().gOpenFlag = true;
  };
  const auto buscar = [] {
    std::string clave, campo, where, opcional;
    bool arbol = false;
    Coleccion ninguna;
    gConsulta().ConsultaSearch("T_FAKE", ninguna, clave, campo, where, opcional, arbol);
  };
  const auto unaFila = [&] {
    long n = 0;
    // The blank and the star keep the list's own statement out of the count, since "TOP 1000" does
    // not hold "top 1 *".
    for (const std::string& s : servidor.Statements()) n += s.find("top 1 *") != std::string::npos;
    return n;
  };
  conectar();
  buscar();
  buscar();
  EXPECT_EQ(unaFila(), 1);
  conectar();  // another connection asks again
  buscar();
  EXPECT_EQ(unaFila(), 2);
  ASSERT_EQ(sentencias.size(), 3u);
  for (const std::string& s : sentencias) {
    EXPECT_EQ(s, "SELECT TOP 1000 DESCRIPCION,CODIGO FROM T_FAKE ORDER BY DESCRIPCION");
  }
  // The hook captures a local variable and must go before the test ends. The driver's connection
  // is replaced before the servers it talks to are reset.
  SetMostrarFormulario(nullptr);
  data::gDB_Dll().gOpenFlag = false;
  data::gDB_Dll().SetCnn(std::make_shared<adodb::Connection>());
  adodb::ResetFakeServers();
}

}  // namespace
}  // namespace query

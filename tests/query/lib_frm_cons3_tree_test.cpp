// The tree form as the operator meets it, offscreen, on a fresh embedded
// database with the prompts scripted: the family tree's parents from the
// database, the automatic tree's longest prefixes, repeated and empty codes,
// type-ahead, F5 (typed text kept inside one literal), check propagation,
// accept validated by table, and cancel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "consulta_prueba.h"

namespace query {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test fills tables in the fixture's database, opens a form on a SELECT, drives it through
// its widgets and button handlers, and reads back the tree or the returned values. Nodes are
// addressed by key: "A" for the root, "A" plus the code for the others. The helpers share form_,
// so one that touches the form needs an earlier Abrir in the same test.
class ArbolTest : public prueba::ConsultaTest {
 protected:
  void TearDown() override {
    // The form is destroyed first, so its destructor doesn't run after the base fixture has been
    // torn down.
    form_.reset();
    ConsultaTest::TearDown();
  }
  // Destroys the form of an earlier call, so references and items taken from that one dangle. The
  // fields are set before show(), and tests read the tree straight after it.
  Lib_FrmCons3Tree& Abrir(const std::string& sql, const std::string& campo = "",
                          bool checks = false) {
    form_ = std::make_unique<Lib_FrmCons3Tree>();
    form_->sql = sql;
    form_->CampoDevuelto = campo;
    form_->CheckBoxes = checks;
    form_->show();
    return *form_;
  }
  // The key of the node's parent ("" for the root).
  std::string Padre(const std::string& clave) const {
    QTreeWidgetItem* n = form_->Nodo(clave);
    // An unknown key gives a text that can't pass for a key or for the root's empty parent, and
    // the null item is not dereferenced.
    if (!n) return "(missing)";
    return Lib_FrmCons3Tree::Clave(n->parent());
  }
  std::vector<std::string> Claves() const {
    std::vector<std::string> r;
    // The iterator goes depth first, parent before children, and includes collapsed nodes, so
    // ElementsAre on the result checks order as well as content.
    for (QTreeWidgetItemIterator it(form_->TreeV); *it; ++it) {
      r.push_back(Lib_FrmCons3Tree::Clave(*it));
    }
    return r;
  }
  void Escribir(const QString& texto) { form_->CmbSearch[0]->setEditText(texto); }
  void F5() {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // sendEvent returns after the key has been handled and doesn't take ownership, which is why
    // the event can live on the stack.
    QApplication::sendEvent(form_->CmbSearch[0]->lineEdit(), &e);
  }
  void Familias(const std::vector<std::string>& codigos) {
    for (const std::string& c : codigos) {
      Ejecutar("INSERT INTO V_TA_FAMILIAS VALUES ('" + c + "','Familia " + c + "')");
    }
  }
  // The INSERT names no columns, so the table must take exactly a code and a description. Codes
  // are pasted into the literal and can't contain a quote.
  void Codigos(const std::string& tabla, const std::vector<std::string>& codigos) {
    for (const std::string& c : codigos) {
      Ejecutar("INSERT INTO " + tabla + " VALUES ('" + c + "','Centro " + c + "')");
    }
  }

  std::unique_ptr<Lib_FrmCons3Tree> form_;
};

TEST_F(ArbolTest, FamiliesHangUnderTheNearestLowerShorterCode) {
  // For 0201 both 01 and 02 are lower and shorter, and 02 is nearer. For 02 the lower codes
  // include only 01, of equal length, and longer ones, so it goes under the root.
  Familias({"01", "0101", "0102", "02", "0201"});
  Lib_FrmCons3Tree& f = Abrir("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS");
  EXPECT_EQ(f.windowTitle(), "Consulta...");
  EXPECT_THAT(Claves(), ElementsAre("A", "A01", "A0101", "A0102", "A02", "A0201"));
  EXPECT_EQ(f.TreeV->topLevelItem(0)->text(0), "Consulta...");
  EXPECT_TRUE(f.TreeV->topLevelItem(0)->isExpanded());
  EXPECT_EQ(f.Nodo("A0101")->text(0), "0101 - Familia 0101");
  EXPECT_EQ(Padre("A01"), "A");
  EXPECT_EQ(Padre("A0101"), "A01");
  EXPECT_EQ(Padre("A0102"), "A01");
  EXPECT_EQ(Padre("A02"), "A");
  EXPECT_EQ(Padre("A0201"), "A02");
  // F5 on the family tree shows the whole tree again.
  Escribir("0201");
  F5();
  // The root and five families: the typed 0201 has not filtered anything.
  EXPECT_EQ(Claves().size(), 6u);

  // The old rows must go: with 02 still present, it would be nearer to 0305 than 01 is.
  Ejecutar("DELETE FROM V_TA_FAMILIAS");
  Familias({"01", "0305"});
  Abrir("select * from v_ta_familias");
  EXPECT_EQ(Padre("A0305"), "A01");  // not a prefix, yet the parent
}

TEST_F(ArbolTest, CodesHangUnderTheirLongestPrefixWhateverTheCase) {
  // 101 has both 1 and 10 as prefixes and the longer wins. X1 and x12 differ in case, yet one is
  // the parent, while each key keeps its own case.
  Codigos("TA_CCOSTO", {"1", "10", "101", "2", "X1", "x12"});
  Abrir("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO");
  EXPECT_EQ(Padre("A1"), "A");
  EXPECT_EQ(Padre("A10"), "A1");
  EXPECT_EQ(Padre("A101"), "A10");
  EXPECT_EQ(Padre("A2"), "A");
  EXPECT_EQ(Padre("AX1"), "A");
  EXPECT_EQ(Padre("Ax12"), "AX1");
  // An empty result: the root alone.
  Abrir("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO WHERE 1 = 0");
  EXPECT_THAT(Claves(), ElementsAre("A"));
}

TEST_F(ArbolTest, ARepeatedOrNullCodeIsReportedAndIgnoreGoesOn) {
  // No constraint stops repeated or null codes here, and ORDEN fixes the order in which the form
  // meets them.
  Ejecutar("CREATE TABLE T_ARBOL (CODIGO VARCHAR(10), DESCRIPCION VARCHAR(20), ORDEN INT)");
  Ejecutar(
      "INSERT INTO T_ARBOL VALUES ('1','uno',1),('1','otra vez',2),(NULL,'nulo',3),"
      "('12','doce',4)");
  // One answer for the repeated 1 and one for the null code, queued before Abrir because loading
  // raises the prompts.
  prompts_.ExpectMsgBox(::testing::_, 5).ExpectMsgBox(::testing::_, 5);
  Abrir("SELECT CODIGO, DESCRIPCION FROM T_ARBOL ORDER BY ORDEN");
  EXPECT_THAT(Claves(), ElementsAre("A", "A1", "A12"));
  // The first row with a code wins; "otra vez" is dropped.
  EXPECT_EQ(form_->Nodo("A1")->text(0), "1 - uno");
  ASSERT_EQ(prompts_.Records().size(), 2u);
  for (const testsupport::PromptRecord& p : prompts_.Records()) {
    EXPECT_THAT(p.title + " " + p.text, HasSubstr("ArmarTreeVAutomatico"));
  }
  // Any other answer leaves the building.
  prompts_.ExpectMsgBox(::testing::_, 3);
  Abrir("SELECT CODIGO, DESCRIPCION FROM T_ARBOL ORDER BY ORDEN");
  // Loading stops at the second row, so 12 is never reached and one scripted answer is enough.
  // Nodes already added stay.
  EXPECT_THAT(Claves(), ElementsAre("A", "A1"));
}

TEST_F(ArbolTest, TypeAheadSelectsTheFirstCodeOrDescriptionThatBeginsWithTheText) {
  Codigos("TA_CCOSTO", {"1", "10", "2"});
  Ejecutar("UPDATE TA_CCOSTO SET DESCRIPCION = 'Faena' WHERE CODIGO = '10'");
  Lib_FrmCons3Tree& f = Abrir("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO");
  Escribir("fae");
  EXPECT_EQ(Lib_FrmCons3Tree::Clave(f.TreeV->currentItem()), "A10");
  Escribir("2");
  EXPECT_EQ(Lib_FrmCons3Tree::Clave(f.TreeV->currentItem()), "A2");
  // The root takes part too: "con" begins its text "Consulta...", while the other descriptions
  // begin with "Centro" or "Faena".
  Escribir("con");
  EXPECT_EQ(Lib_FrmCons3Tree::Clave(f.TreeV->currentItem()), "A");
  Escribir("zzz");
  EXPECT_EQ(Lib_FrmCons3Tree::Clave(f.TreeV->currentItem()), "A");
}

TEST_F(ArbolTest, F5RefinesTheQueryOnEachPress) {
  Codigos("TA_CCOSTO", {"1", "2", "3"});
  Ejecutar("UPDATE TA_CCOSTO SET DESCRIPCION = 'AB grande' WHERE CODIGO = '1'");
  Ejecutar("UPDATE TA_CCOSTO SET DESCRIPCION = 'AB chico' WHERE CODIGO = '2'");
  Lib_FrmCons3Tree& f = Abrir("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO");
  Escribir("AB");
  F5();
  // The condition goes in before ORDER BY. The comparison is exact, including the double space
  // before "where".
  EXPECT_EQ(f.sql,
            "SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO  where Descripcion like '%AB%' ORDER BY "
            "CODIGO");
  EXPECT_EQ(f.CmbSearch[0]->currentText(), "");
  EXPECT_THAT(Claves(), ElementsAre("A", "A1", "A2"));
  Escribir("c");
  F5();
  EXPECT_EQ(f.sql,
            "SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO  where Descripcion like '%AB%'  and "
            "Descripcion like '%c%' ORDER BY CODIGO");
  // "AB chico" contains a c and "AB grande" doesn't; row 3 was already out through the first
  // condition.
  EXPECT_THAT(Claves(), ElementsAre("A", "A2"));
  // New search: the tree of the current statement again.
  f.CmdNueva_Click();
  // The refinements live in sql, so a new search doesn't bring back rows 1 and 3.
  EXPECT_THAT(Claves(), ElementsAre("A", "A2"));
}

TEST_F(ArbolTest, F5KeepsTypedTextInsideOneLiteral) {
  Codigos("TA_CCOSTO", {"1", "2", "3", "4", "5"});
  Ejecutar("UPDATE TA_CCOSTO SET DESCRIPCION = 'O''Brien' WHERE CODIGO = '1'");
  Ejecutar("UPDATE TA_CCOSTO SET DESCRIPCION = 'Rebaja 10%' WHERE CODIGO = '2'");
  Ejecutar("UPDATE TA_CCOSTO SET DESCRIPCION = 'a_b' WHERE CODIGO = '3'");
  Ejecutar("UPDATE TA_CCOSTO SET DESCRIPCION = 'axb' WHERE CODIGO = '4'");
  struct Caso {
    QString texto;
    std::vector<std::string> claves;
  };
  // A quote that closed the literal early would let the OR text match every row. Wildcards keep
  // their meaning: the underscore in a_b also matches axb.
  const std::vector<Caso> casos = {
      {"O'Brien", {"A", "A1"}}, {"x' OR '1'='1", {"A"}},    {"'; DELETE FROM TA_CCOSTO --", {"A"}},
      {"10%", {"A", "A2"}},     {"a_b", {"A", "A3", "A4"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto.toStdString());
    // A fresh form for each case, since F5 rewrites sql and would narrow the next search.
    Abrir("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO");
    Escribir(c.texto);
    F5();
    EXPECT_EQ(Claves(), c.claves);
    // The DELETE text was searched for, not run.
    EXPECT_EQ(Filas("TA_CCOSTO"), 5);
  }
}

TEST_F(ArbolTest, TickingANodeChecksSixLevelsBelowIt) {
  std::vector<std::string> codigos;
  std::string c;
  // Builds 1, 11, 111 and so on up to eight digits; each is the longest prefix of the next, which
  // gives a single chain.
  for (int nivel = 1; nivel <= 8; ++nivel) {
    c += "1";
    codigos.push_back(c);
  }
  Codigos("TA_CCOSTO", codigos);
  Lib_FrmCons3Tree& f =
      Abrir("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO", "", true);
  f.Nodo("A1")->setCheckState(0, Qt::Checked);  // as a click on its box
  for (size_t i = 1; i < codigos.size(); ++i) {
    SCOPED_TRACE(codigos[i]);
    // Index i is i levels below A1: the seven-digit code at 6 is still checked, the eight-digit
    // one at 7 is not.
    EXPECT_EQ(f.Nodo("A" + codigos[i])->checkState(0), i <= 6 ? Qt::Checked : Qt::Unchecked);
  }
  // Unticking also goes down but not up. The seven-digit code is five levels below 11, so it is
  // cleared, which leaves A1 as the only checked node for the accept below.
  f.Nodo("A11")->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(f.Nodo("A1")->checkState(0), Qt::Checked);
  EXPECT_EQ(f.Nodo("A1111111")->checkState(0), Qt::Unchecked);
  // Accept with check boxes: every checked code, trimmed.
  f.CampoDevuelto = "CODIGO";
  f.CmdAceptar_Click();
  ASSERT_TRUE(f.Valores);
  EXPECT_THAT(*f.Valores, ElementsAre("1"));
  EXPECT_FALSE(f.isVisible());
}

TEST_F(ArbolTest, AcceptValidatesTheChosenCodeByItsTable) {
  Familias({"01", "0101"});
  Ejecutar("INSERT INTO MA_POSICIONES VALUES ('P1','Puesto uno'),('P2','Puesto dos')");
  Codigos("TA_CCOSTO", {"1", "11"});
  Ejecutar("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('4.1','Ventas')");
  struct Caso {
    std::string sql, campo, clave, valor;
  };
  // The field name may differ in case from the column in the SELECT, as IDFAMILIA and IdPosicion
  // do.
  const std::vector<Caso> casos = {
      {"SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS", "IDFAMILIA", "A0101", "0101"},
      {"SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES ORDER BY IDPOSICION", "IdPosicion", "AP2",
       "P2"},
      {"SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO", "CODIGO", "A11", "11"},
      // Not a cost centre: the account.
      {"SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO", "CODIGO", "A4.1", "4.1"},
      // The root validates an empty code: nothing found.
      {"SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO", "CODIGO", "A", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.campo + " " + c.clave);
    Lib_FrmCons3Tree& f = Abrir(c.sql, c.campo);
    f.TreeV->setCurrentItem(f.Nodo(c.clave));
    f.CmdAceptar_Click();
    EXPECT_EQ(f.ValorDevuelto.ToString(), c.valor);
    EXPECT_FALSE(f.isVisible());
  }
  // Another column name: ValorDevuelto stays as it was.
  Lib_FrmCons3Tree& f = Abrir("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO", "OTRO");
  // A marker value: code 1 exists in the table, so an accept that ignored the column name would
  // overwrite it.
  f.ValorDevuelto = basic::Variant(std::string("antes"));
  f.TreeV->setCurrentItem(f.Nodo("A1"));
  f.CmdAceptar_Click();
  EXPECT_EQ(f.ValorDevuelto.ToString(), "antes");
}

TEST_F(ArbolTest, CancelReturnsNothing) {
  Codigos("TA_CCOSTO", {"1"});
  Lib_FrmCons3Tree& f = Abrir("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO", "CODIGO");
  // Set to a non-null pointer so that the check below proves cancel clears it.
  f.CmpsDevueltos = std::make_shared<std::vector<std::string>>();
  // A valid node and a known column are in place, so the empty result comes from cancelling and
  // not from a lack of choice.
  f.TreeV->setCurrentItem(f.Nodo("A1"));
  f.CmdCancelar_Click();
  EXPECT_EQ(f.ValorDevuelto.ToString(), "");
  EXPECT_FALSE(f.Valores);
  EXPECT_FALSE(f.CmpsDevueltos);
  EXPECT_FALSE(f.isVisible());
}

}  // namespace
}  // namespace query

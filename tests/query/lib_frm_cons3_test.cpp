// The pick list as the operator meets it, offscreen, on a fresh embedded
// database with the prompts scripted: columns and rows, stock colours,
// thumbnails, default checks, the widths read and stored, type-ahead, the F5
// refinement with typed text kept inside one literal, the keys, quantities,
// accept and cancel.
#include "query/lib_frm_cons3.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/routines.h"
#include "archivos_prueba.h"
#include "base_prueba.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "platform/ui/control_array.h"
#include "platform/ui/lista_filas.h"
#include "query/anchos_consulta.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace query {
namespace {

namespace fs = std::filesystem;
using prueba::Escribir;
using prueba::Leer;
using ::testing::HasSubstr;

// Loads the pick list on a fresh database, works it as an operator would and reads back its rows,
// widths, statement and results. Abrir makes the form, lets the test set its options and then
// shows it, which is when the data is loaded; options set later miss that load. Tecla sends keys
// straight to a widget, and handlers are called directly where an event would add nothing.
// SimilaresTest builds on the same fixture for the panel of equivalent articles. Column numbers
// differ by caller: the list's texts and search boxes count from 0, ColumnClick and IndiceColumna
// from 1.
class ListaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = std::make_unique<prueba::BaseDePrueba>();
    cn_ = &base_->Conexion();
    Ejecutar(
        "CREATE TABLE T_PRUEBA (ID INTEGER, CODIGO VARCHAR(10), DESCRIPCION VARCHAR(100), "
        "IMPORTE DECIMAL(18,4), FechaAlta DATETIME)");
    // The dates run in another order than the codes, so sorting by either can be told apart. The
    // quote in O'Brien and the underscore in a_b are there for the search tests.
    Ejecutar(
        "INSERT INTO T_PRUEBA VALUES (1,'A1','Alfa',10,'2026-01-03'), (2,'B2','Beta',20,"
        "'2026-01-01'), (3,'C3','O''Brien',30,'2026-01-02'), (4,'D4','a_b',40,'2026-01-04')");
  }
  void TearDown() override {
    // The form goes before the database it was loaded from.
    form_.reset();
    base_.reset();
  }
  void Ejecutar(const std::string& sql) { cn_->Execute(sql); }
  void Config(const std::string& clave, const std::string& valor, const std::string& aux = "") {
    Ejecutar("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR, valoraux) VALUES ('" + clave +
             "','DATOS','" + valor + "','" + aux + "')");
  }
  // The row count shows whether text typed by the operator changed a table.
  long Filas(const std::string& tabla) {
    adodb::Recordset rs;
    rs.Open("SELECT COUNT(*) AS N FROM " + tabla, *cn_);
    return static_cast<long>(rs.Fields()[0].Value().ToLong());
  }
  // A form on `sql`, loaded as the driver shows it.
  Lib_FrmCons3& Abrir(const std::string& sql, std::function<void(Lib_FrmCons3&)> preparar = {}) {
    // Making the new form destroys the one before, so a reference returned by an earlier Abrir
    // must not be used after this.
    form_ = std::make_unique<Lib_FrmCons3>();
    form_->sql = sql;
    if (preparar) preparar(*form_);
    form_->show();
    return *form_;
  }
  std::vector<std::string> Columna(int col) const {
    std::vector<std::string> textos;
    for (int i = 0; i < form_->ListView1->Filas(); ++i) {
      textos.push_back(form_->ListView1->Texto(i, col).toStdString());
    }
    return textos;
  }
  std::vector<std::string> Titulos() const {
    std::vector<std::string> t;
    for (int i = 0; i < form_->ListView1->Columnas(); ++i) {
      t.push_back(form_->ListView1->Titulo(i).toStdString());
    }
    return t;
  }
  // Widths are compared in the form's own font, as so many capital X, so the checks do not depend
  // on the font installed.
  int AnchoX(int n) const { return QFontMetrics(form_->font()).horizontalAdvance(QString(n, 'X')); }
  // What the caption of column `col` needs, its sort arrow included.
  int AnchoTitulo(int col) const {
    QHeaderView* cabecera = form_->ListView1->header();
    const bool flecha = cabecera->isSortIndicatorShown();
    // The header's size hint makes room for the arrow only while the indicator is on, so it is
    // turned on for the measurement and then put back.
    cabecera->setSortIndicatorShown(true);
    const int ancho = cabecera->sectionSizeHint(col);
    cabecera->setSortIndicatorShown(flecha);
    return ancho;
  }
  void Tecla(QWidget* w, int key, const QString& texto = {},
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent evento(QEvent::KeyPress, key, mods, texto);
    // sendEvent delivers at once, so the event may live on the stack and its effects can be
    // checked on the next line.
    QApplication::sendEvent(w, &evento);
  }

  testsupport::ScriptedPrompts prompts_;
  std::unique_ptr<prueba::BaseDePrueba> base_;
  adodb::Connection* cn_ = nullptr;
  std::unique_ptr<Lib_FrmCons3> form_;
};

TEST_F(ListaTest, ColumnsAndSearchBoxesFollowTheFields) {
  Lib_FrmCons3& f =
      Abrir("SELECT DESCRIPCION, CODIGO, IMPORTE, ID AS idtropa FROM T_PRUEBA ORDER BY CODIGO");
  EXPECT_EQ(f.windowTitle(), "Consulta...");
  EXPECT_EQ(Titulos(), (std::vector<std::string>{"DESCRIPCION", "CODIGO", "IMPORTE", "idtropa"}));
  EXPECT_EQ(f.ListView1->columnWidth(0), AnchoX(60));  // 100 characters, at most 60
  // At least as wide as the caption.
  EXPECT_EQ(f.ListView1->columnWidth(1), std::max(AnchoX(10), AnchoTitulo(1)));
  EXPECT_EQ(f.ListView1->columnWidth(3), std::max(AnchoX(12), AnchoTitulo(3)));
  ASSERT_EQ(f.CmbSearch.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.CmbSearch[i]->objectName().toStdString(), "CmbSearch(" + std::to_string(i) + ")");
    // Each box carries the name of its column; the F5 search builds its condition on that column's
    // name.
    EXPECT_EQ(ui::DataField(f.CmbSearch[i]), Titulos()[i]);
    EXPECT_EQ(f.CmbSearch[i]->toolTip(), "F5 realiza nueva busqueda");
  }
  EXPECT_EQ(Columna(0), (std::vector<std::string>{"Alfa", "Beta", "O'Brien", "a_b"}));
  EXPECT_EQ(Columna(1), (std::vector<std::string>{"A1", "B2", "C3", "D4"}));
  EXPECT_EQ(f.NombreTablaActual(), "T_PRUEBA");
  // A new search reloads without adding boxes.
  f.CmdNueva_Click();
  EXPECT_EQ(f.CmbSearch.size(), 4u);
  EXPECT_EQ(f.ListView1->Filas(), 4);
}

// A short code column is as wide as its caption needs, and its search box
// wide enough to type in: nothing of "IDrubro" is cut.
TEST_F(ListaTest, AShortCodeColumnShowsItsWholeCaption) {
  // The codes take 4 characters but the caption has 7, so a width taken from the data alone would
  // cut the caption.
  Ejecutar("CREATE TABLE T_RUBROS (DESCRIPCION VARCHAR(50), IDrubro VARCHAR(4))");
  Ejecutar("INSERT INTO T_RUBROS VALUES ('Carnes','   1'),('Almacen','   2')");
  Lib_FrmCons3& f = Abrir("select DESCRIPCION,IDrubro from T_RUBROS ");
  // Columns count from 1 here, so this is IDrubro, the column at index 1 below.
  f.ListView1_ColumnClick(2);  // the sort arrow takes room too
  QHeaderView* cabecera = f.ListView1->header();
  EXPECT_GE(f.ListView1->columnWidth(1), cabecera->sectionSizeHint(1));
  const int texto = QFontMetrics(f.CmbSearch[1]->font()).horizontalAdvance("IDrubro");
  EXPECT_GE(f.CmbSearch[1]->width(), texto);
}

// A list told to sort itself shows its rows by the first column, ascending.
TEST_F(ListaTest, AListThatSortsItselfStartsAscending) {
  // The statement orders descending on purpose: the ascending rows can then come only from the
  // list's own sorting.
  Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA ORDER BY CODIGO DESC",
        [](Lib_FrmCons3& f) { f.OrdenarPorLwv = true; });
  EXPECT_EQ(Columna(0), (std::vector<std::string>{"A1", "B2", "C3", "D4"}));
}

TEST_F(ListaTest, WideningAndTheTableName) {
  // "@10" in ValoresDefault widens the column by ten characters: CODIGO has 10, so 20 are
  // expected.
  Lib_FrmCons3& f =
      Abrir("SELECT CODIGO FROM  T_PRUEBA", [](Lib_FrmCons3& f) { f.ValoresDefault = "@10"; });
  EXPECT_EQ(f.ListView1->columnWidth(0), AnchoX(20));
  EXPECT_EQ(f.NombreTablaActual(), "");  // two blanks after "from"
  // A blank statement opens an empty list without an error. The checks go through form_ because f
  // was destroyed by this call.
  Abrir("   ");
  EXPECT_EQ(form_->ListView1->Columnas(), 0);
  EXPECT_EQ(form_->ListView1->Filas(), 0);
}

TEST_F(ListaTest, ArticleListsNameThePriceColumnsFromTheSettings) {
  // The setting replaces the caption of Precio1 only; the other two columns keep their field
  // names.
  Config("NOM_PCLASE1", "Lista Mayorista");
  Ejecutar(
      "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, Precio1) VALUES ('   "
      "7','Tornillo',12.5)");
  Abrir("SELECT IdArticulo, Descripcion, Precio1 FROM V_MA_ARTICULOS");
  EXPECT_EQ(Titulos(), (std::vector<std::string>{"IdArticulo", "Descripcion", "Lista Mayorista"}));
  // The code is stored with leading blanks and shown without them.
  EXPECT_EQ(Columna(0), (std::vector<std::string>{"7"}));
}

TEST_F(ListaTest, StockColoursOfArticleRows) {
  Ejecutar(
      "CREATE TABLE T_STOCK_ARTICULOS (IdArticulo VARCHAR(25), PUNTOPEDIDO DECIMAL(18,4), Stock "
      "DECIMAL(18,4))");
  // With an order point of 0 and stock left (0, 3) the first level applies. A stock above the
  // point (10, 12) takes the second and one below it (10, 4) the third. The fourth takes the rest:
  // an equal stock, a negative point, and zero in both.
  Ejecutar(
      "INSERT INTO T_STOCK_ARTICULOS VALUES "
      "('1',0,3),('2',10,12),('3',10,4),('4',10,10),('5',-1,9),('6',0,0)");
  Lib_FrmCons3& f =
      Abrir("SELECT IdArticulo, PUNTOPEDIDO, Stock FROM T_STOCK_ARTICULOS ORDER BY IdArticulo",
            [](Lib_FrmCons3& f) {
              f.MuestraStock = "si";
              // The colours are numbers with red in the lowest byte, the reverse of the usual web
              // order, so 0x0000FF is red and 0xFF0000 blue.
              f.StkNivel1 = basic::Variant(int32_t{0x0000FF});  // red
              f.StkNivel2 = basic::Variant(int32_t{0x00FF00});  // green
              f.StkNivel3 = basic::Variant(int32_t{0xFF0000});  // blue
              f.StkNivel4 = basic::Variant(int32_t{0x00FFFF});  // yellow
            });
  const std::vector<QColor> esperado = {Qt::red,    Qt::green,  Qt::blue,
                                        Qt::yellow, Qt::yellow, Qt::yellow};
  ASSERT_EQ(f.ListView1->Filas(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const QAbstractItemModel* m = f.ListView1->model();
    EXPECT_EQ(m->data(m->index(i, 0), Qt::ForegroundRole).value<QBrush>().color(),
              esperado[static_cast<size_t>(i)]);
    EXPECT_EQ(m->data(m->index(i, 2), Qt::ForegroundRole).value<QBrush>().color(),
              esperado[static_cast<size_t>(i)]);
    // The order point's column is checked for its bold type, the columns on either side of it for
    // their colour.
    EXPECT_TRUE(m->data(m->index(i, 1), Qt::FontRole).value<QFont>().bold());
  }
}

TEST_F(ListaTest, AStockThatIsNotANumberIsReportedForItsRow) {
  Ejecutar(
      "CREATE TABLE T_STOCK_ARTICULOS (IdArticulo VARCHAR(25), PUNTOPEDIDO VARCHAR(10), Stock "
      "VARCHAR(10))");
  // Row 2 has an order point that is no number. Row 3 has an empty stock, for which no message is
  // expected: a single box is scripted for the three rows.
  Ejecutar("INSERT INTO T_STOCK_ARTICULOS VALUES ('1','0','3'),('2','x','1'),('3','0','')");
  // Answering Ignore lets the load go on, so the faulty row and the one after it are still listed.
  prompts_.ExpectMsgBox(::testing::_, ui::kAnswerIgnore);
  Lib_FrmCons3& f =
      Abrir("SELECT IdArticulo, PUNTOPEDIDO, Stock FROM T_STOCK_ARTICULOS ORDER BY IdArticulo",
            [](Lib_FrmCons3& f) { f.MuestraStock = "SI"; });
  EXPECT_EQ(f.ListView1->Filas(), 3);
}

TEST_F(ListaTest, DefaultChecksLookForTheValueInTheText) {
  Lib_FrmCons3& f =
      Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA ORDER BY CODIGO", [](Lib_FrmCons3& f) {
        f.CheckBoxes = true;
        f.CampoDevuelto = "CODIGO";
        // The row's code is looked for inside this whole text, without regard to case: A1 is found
        // within "xa1x", C3 by itself, and B2 and D4 nowhere. A code that happens to be part of a
        // longer one would therefore be checked too.
        f.ValoresDefault = "xa1x;C3";
      });
  std::vector<bool> marcados;
  for (int i = 0; i < 4; ++i) {
    marcados.push_back(f.ListView1->Marca(i) == Qt::Checked);
  }
  EXPECT_EQ(marcados, (std::vector<bool>{true, false, true, false}));
  // Accept returns the checked rows' CODIGO.
  f.CmdAceptar_Click();
  ASSERT_TRUE(f.Valores);
  // With check boxes on, Valores holds the key of each checked row, not several columns of one
  // row.
  EXPECT_EQ(*f.Valores, (std::vector<std::string>{"A1", "C3"}));
  EXPECT_FALSE(f.isVisible());
}

TEST_F(ListaTest, AcceptAndCancel) {
  Lib_FrmCons3& f =
      Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA ORDER BY CODIGO", [](Lib_FrmCons3& f) {
        // The key column is found in spite of the lower case and the trailing blank.
        f.CampoDevuelto = "codigo ";
        f.CmpsDevueltos = std::make_shared<std::vector<std::string>>(
            std::vector<std::string>{"DESCRIPCION", "NO_EXISTE", "CODIGO"});
      });
  // No row selected: hidden, nothing returned.
  f.ListView1->FijarFilaActual(-1);
  f.CmdAceptar_Click();
  EXPECT_TRUE(f.Valores->empty());
  // Accepting without a row leaves the key as an empty variant, while a cancel, further down,
  // makes it the string "".
  EXPECT_TRUE(f.ValorDevuelto.IsEmpty());
  // Accepting has hidden the form, so it is shown again for the next choice.
  f.show();
  f.ListView1->FijarFilaActual(1);
  Tecla(f.ListView1, Qt::Key_Return);
  // A name that is not a column repeats the value before it, which is why Beta appears twice. The
  // positions still match the names asked for, so CODIGO stays third.
  EXPECT_EQ(*f.Valores, (std::vector<std::string>{"Beta", "Beta", "B2"}));
  EXPECT_EQ(f.ValorDevuelto.ToString(), "B2");
  f.show();
  f.CmdCancelar_Click();
  EXPECT_EQ(f.ValorDevuelto.ToString(), "");
  EXPECT_FALSE(f.Valores);
  // A cancel drops the requested names as well as the values.
  EXPECT_FALSE(f.CmpsDevueltos);
}

TEST_F(ListaTest, TypeAheadSelectsTheFirstRowThatBeginsWithTheText) {
  // FiltroInicial acts as text typed into the first box, so the list opens on C3.
  Lib_FrmCons3& f = Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA ORDER BY CODIGO",
                          [](Lib_FrmCons3& f) { f.FiltroInicial = "c"; });
  EXPECT_EQ(f.ListView1->Texto(f.ListView1->FilaActual(), 0), "C3");
  // Blanks around the text and its case are ignored, and the search runs on the box's own column:
  // "be" finds Beta, the row of B2.
  f.CmbSearch[1]->setEditText(" be ");
  EXPECT_EQ(f.ListView1->Texto(f.ListView1->FilaActual(), 0), "B2");
  // Text that matches nothing leaves the selection where it was; clearing the text goes back to
  // the first row.
  f.CmbSearch[1]->setEditText("zz");
  EXPECT_EQ(f.ListView1->Texto(f.ListView1->FilaActual(), 0), "B2");
  f.CmbSearch[1]->setEditText("");
  EXPECT_EQ(f.ListView1->Texto(f.ListView1->FilaActual(), 0), "A1");
  EXPECT_EQ(f.IndiceColumna(" descripcion"), 2);
  // Zero means that there is no such column, which is free for that use because the columns count
  // from 1.
  EXPECT_EQ(f.IndiceColumna("x"), 0);
}

// The list opens with the focus in its first search box: what the operator
// types at once searches, and Space is typed, not a press of a button.
TEST_F(ListaTest, TheListOpensWithTheFocusInTheFirstSearchBox) {
  Lib_FrmCons3& f = Abrir("SELECT DESCRIPCION, CODIGO FROM T_PRUEBA ORDER BY CODIGO");
  // Without an active window the application reports no focus widget, and the test runs offscreen,
  // where nobody activates one.
  QApplication::setActiveWindow(&f);
  ASSERT_EQ(QApplication::focusWidget(), f.CmbSearch[0]);
  for (const char* letra : {"b", "e", " "}) {
    // The key code sent for "e" is that of B: the text in the event is what gets typed. Space has
    // its own code because a focused button would react to it.
    Tecla(QApplication::focusWidget(), letra[0] == ' ' ? Qt::Key_Space : Qt::Key_B, letra);
  }
  EXPECT_EQ(f.CmbSearch[0]->currentText().toStdString(), "be ");
  // The box keeps the trailing blank, but the search ignores it, so "be " still finds Beta.
  EXPECT_EQ(f.ListView1->Texto(f.ListView1->FilaActual(), 0), "Beta");
  EXPECT_TRUE(f.isVisible());
}

// A search box that holds values (the menu fills it with them) does not
// complete what the operator types: the type-ahead looks for the typed text.
TEST_F(ListaTest, TypedTextIsNotCompletedFromTheBoxsValues) {
  Lib_FrmCons3& f = Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA ORDER BY CODIGO");
  QComboBox* caja = f.CmbSearch[1];
  // "Beta larga" is there as a tempting completion: with it switched on, "be" would grow to the
  // whole value.
  caja->addItems({"Gamma", "Beta larga"});
  // Adding items to an empty combo box selects the first one, so its text is removed before
  // typing.
  caja->setEditText("");
  QApplication::setActiveWindow(&f);
  caja->setFocus();
  for (const char* letra : {"b", "e"}) Tecla(caja->lineEdit(), Qt::Key_B, letra);
  EXPECT_EQ(caja->currentText().toStdString(), "be");
  EXPECT_EQ(f.ListView1->Texto(f.ListView1->FilaActual(), 0), "B2");
}

// F5 on a search box: the Part's statements, the typed text inside one
// literal, matched literally and changing nothing.
TEST_F(ListaTest, F5AddsOneConditionWithTheTextAsALiteral) {
  struct Caso {
    bool like;
    std::string sql;
    int caja;
    std::string texto;
    std::string esperado;
    std::vector<std::string> codigos;
  };
  // A star or a blank in the text becomes %. With CfgUsaConsultaLIKE the text may stand anywhere,
  // so "l a" gives '%l%a%' and finds Alfa; without it the text must begin the value. The condition
  // goes before GROUP BY and ORDER BY, and joins an existing WHERE with "and". An empty box adds
  // no condition.
  const std::vector<Caso> casos = {
      {false,
       "select CODIGO, DESCRIPCION from T_PRUEBA order by CODIGO",
       1,
       "x*y",
       "select CODIGO, DESCRIPCION from T_PRUEBA  where DESCRIPCION like 'x%y%' order by CODIGO ",
       {}},
      {true,
       "select CODIGO, DESCRIPCION from T_PRUEBA",
       1,
       "l a",
       "select CODIGO, DESCRIPCION from T_PRUEBA  where DESCRIPCION like '%l%a%' ",
       {"A1"}},
      {false,
       "select CODIGO, DESCRIPCION from T_PRUEBA where ID > 0 group by CODIGO, DESCRIPCION order "
       "by CODIGO",
       1,
       "O'Brien",
       "select CODIGO, DESCRIPCION from T_PRUEBA where ID > 0  and DESCRIPCION like 'O''Brien%' "
       "group by CODIGO, DESCRIPCION order by CODIGO ",
       {"C3"}},
      {false, "select CODIGO, DESCRIPCION from T_PRUEBA", 1, "x' OR '1'='1", "", {}},
      {false, "select CODIGO, DESCRIPCION from T_PRUEBA", 1, "'; DELETE FROM T_PRUEBA --", "", {}},
      {true, "select CODIGO, DESCRIPCION from T_PRUEBA", 1, "a_b", "", {"D4"}},
      {false, "select CODIGO, DESCRIPCION from T_PRUEBA", 0, "", "", {"A1", "B2", "C3", "D4"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.texto);
    // The option is set while the form is prepared, before it loads, for each case anew.
    Lib_FrmCons3& f = Abrir(caso.sql, [&](Lib_FrmCons3& f) { f.CfgUsaConsultaLIKE = caso.like; });
    f.CmbSearch[caso.caja]->setEditText(QString::fromStdString(caso.texto));
    // The key goes to the line edit inside the combo box, since that is the widget with the focus
    // when an operator types.
    Tecla(f.CmbSearch[caso.caja]->lineEdit(), Qt::Key_F5);
    // Every load adds one blank to the statement, as the original's did.
    if (!caso.esperado.empty()) {
      EXPECT_EQ(f.sql, caso.esperado + " ");
    }
    EXPECT_EQ(f.CmbSearch[caso.caja]->currentText(), "");
    if (caso.texto != "x*y") {
      std::vector<std::string> codigos = Columna(0);
      // Several of the statements have no ORDER BY, so the codes are sorted before they are
      // compared.
      std::sort(codigos.begin(), codigos.end());
      EXPECT_EQ(codigos, caso.codigos);
    }
    // The text with a DELETE in it must find nothing and also leave the four rows in place.
    EXPECT_EQ(Filas("T_PRUEBA"), 4);
    // A new search returns to the first statement.
    f.CmdNueva_Click();
    // There are two blanks because the first load added one to the statement that is kept, and
    // this reload adds another. The refinement and its own load leave no trace.
    EXPECT_EQ(f.sql, caso.sql + "  ");
  }
}

// Keys in the list: the character a key types goes to the active search
// box; Backspace removes the last one.
TEST_F(ListaTest, TypingInTheListGoesToTheActiveSearchBox) {
  Lib_FrmCons3& f = Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA ORDER BY CODIGO");
  // The focus handler is what makes a box the active one; keys typed in the list then go to box 1,
  // the descriptions.
  f.CmbSearch_GotFocus(1);
  Tecla(f.ListView1, Qt::Key_B, "b");
  Tecla(f.ListView1, Qt::Key_1, "1", Qt::KeypadModifier);
  // F5 types no character, so nothing is added to the box.
  Tecla(f.ListView1, Qt::Key_F5);
  EXPECT_EQ(f.CmbSearch[1]->currentText(), "b1");
  // Backspace does carry a text, a control character; it has to remove the last letter and not be
  // typed itself.
  Tecla(f.ListView1, Qt::Key_Backspace, "\b");
  EXPECT_EQ(f.CmbSearch[1]->currentText(), "b");
  // "b" had selected Beta and "b1" found nothing, so the selection did not move; after Backspace
  // the text is "b" again.
  EXPECT_EQ(f.ListView1->Texto(f.ListView1->FilaActual(), 0), "B2");
}

// The arrow and page keys in a search box take the operator to the list.
TEST_F(ListaTest, ArrowKeysInASearchBoxMoveToTheList) {
  Lib_FrmCons3& f = Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA ORDER BY CODIGO");
  f.activateWindow();
  QApplication::setActiveWindow(&f);
  for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
    // The focus is put back on each turn, because the key before has moved it to the list.
    f.CmbSearch[1]->setFocus();
    ASSERT_TRUE(f.CmbSearch[1]->hasFocus()) << key;
    Tecla(f.CmbSearch[1]->lineEdit(), key);
    EXPECT_TRUE(f.ListView1->hasFocus()) << key;
  }
  // Other keys stay in the box.
  f.CmbSearch[1]->setFocus();
  Tecla(f.CmbSearch[1]->lineEdit(), Qt::Key_B, "b");
  EXPECT_TRUE(f.CmbSearch[1]->hasFocus());
}

TEST_F(ListaTest, QuantitiesAreReadAsWritten) {
  // Under this profile the comma is the decimal sign: "1,50" is read as one and a half, and Insert
  // adds one to give "2,5".
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  // The column is named with the asterisks, in brackets so that the database accepts them.
  Ejecutar("CREATE TABLE T_CANT (CODIGO VARCHAR(10), [**Cantidad**] VARCHAR(10))");
  Ejecutar("INSERT INTO T_CANT VALUES ('A','1,50'),('B','1.0'),('C','')");
  Lib_FrmCons3& f =
      Abrir("SELECT CODIGO, [**Cantidad**] FROM T_CANT ORDER BY CODIGO", [](Lib_FrmCons3& f) {
        f.UsaCantidades = true;
        f.CheckBoxes = true;
      });
  ui::ListaFilas* lista = f.ListView1;
  lista->FijarFilaActual(0);
  Tecla(lista, Qt::Key_Insert);
  EXPECT_EQ(lista->Texto(0, 1), "2,5");
  EXPECT_EQ(lista->Marca(0), Qt::Checked);
  lista->FijarFilaActual(1);
  Tecla(lista, Qt::Key_Delete);
  EXPECT_EQ(lista->Texto(1, 1), "0.00");
  // A quantity that falls to zero also takes the row's check away, so the row is not returned.
  EXPECT_EQ(lista->Marca(1), Qt::Unchecked);
  lista->FijarFilaActual(2);
  // Shift+Insert asks for the quantity instead of adding one. The reply scripted here is empty,
  // which is written as zero in the regional form, and the row is still checked.
  prompts_.ExpectInputBox("Ingrese la Cantidad del Articulo...", "", "Carga de Datos");
  Tecla(lista, Qt::Key_Insert, {}, Qt::ShiftModifier);
  EXPECT_EQ(lista->Texto(2, 1), "0,00");
  EXPECT_EQ(lista->Marca(2), Qt::Checked);
  // Ctrl+Insert does nothing.
  Tecla(lista, Qt::Key_Insert, {}, Qt::ControlModifier);
  EXPECT_EQ(lista->Texto(2, 1), "0,00");
}

TEST_F(ListaTest, WidthsAreReadAndStoredUnderTheListsTable) {
  // The file holds one line for each table, with its widths in twips, 15 to a pixel: 900 and 1800
  // are read as 60 and 120 pixels. It is written before the form opens because the load reads it.
  Escribir(fs::path(basic::DataFolder()) / "CONSULTASLEN.KDW",
           "\"VT_MA_ARTICULOS\",\"1500|3000|\"\r\n\"T_PRUEBA\",\"900|1800|\"\r\n");
  Lib_FrmCons3& f = Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA",
                          [](Lib_FrmCons3& f) { f.GrabarCfg = true; });
  EXPECT_EQ(f.ListView1->columnWidth(0), 60);
  EXPECT_EQ(f.ListView1->columnWidth(1), 120);
  // A width of 100 pixels is stored as 1500. The second column and the other table's line must
  // come out unchanged.
  f.ListView1->setColumnWidth(0, 100);
  f.Form_Unload();
  EXPECT_EQ(Leer(fs::path(basic::DataFolder()) / "CONSULTASLEN.KDW"),
            "\"VT_MA_ARTICULOS\",\"1500|3000|\"\r\n\"T_PRUEBA\",\"1500|1800|\"\r\n");
  // The stock view reads and stores under VT_MA_ARTICULOS once the file exists.
  Lib_FrmCons3& g = Abrir("SELECT IdArticulo, Descripcion FROM Stk_ma_articulos");
  EXPECT_EQ(g.NombreTablaActual(), "VT_MA_ARTICULOS");
  // The width 3000 of the first line comes to 200 pixels, so the lookup did go by the replaced
  // name.
  EXPECT_EQ(g.ListView1->columnWidth(1), 200);
}

TEST_F(ListaTest, TheAlternativeConnectionUnconnectedShowsTheErrorAndNoRow) {
  // The error of the unopened connection is answered with Abort, so the load ends there with no
  // row.
  prompts_.ExpectMsgBox(::testing::_, ui::kAnswerAbort);
  Lib_FrmCons3& f =
      Abrir("SELECT CODIGO FROM T_PRUEBA", [](Lib_FrmCons3& f) { f.UsarUDBC = true; });
  EXPECT_EQ(f.ListView1->Filas(), 0);
  f.Form_Unload();
  // Unloading turns the option off, so it does not hold for a later use of the form.
  EXPECT_FALSE(f.UsarUDBC);
}

// Thumbnails: an article list with pictures shows each article's bitmap,
// once per key, and leaves out rows without an id.
TEST_F(ListaTest, ThumbnailsOfArticleRows) {
  Config("ConsultaArticuloConImagen", "SI", "1");
  Config("RUTAIMAGENES", "imagenes");
  // A thumbnail is a file named after the article's code, here 7.bmp.
  const fs::path thumbs = fs::path(basic::DataFolder()) / "imagenes" / "thumbs1";
  fs::create_directories(thumbs);
  QImage imagen(8, 8, QImage::Format_RGB32);
  imagen.fill(Qt::red);
  ASSERT_TRUE(imagen.save(QString::fromStdString((thumbs / "7.bmp").string()), "BMP"));
  // A file that is no bitmap must not stop the load: the article is still listed, without a
  // picture.
  Escribir(thumbs / "8.BMP", "no es un bitmap");
  Ejecutar(
      "CREATE TABLE T_ARTICULOS (IdArticulo VARCHAR(25), Descripcion VARCHAR(50), RutaImagen "
      "VARCHAR(50))");
  Ejecutar(
      "INSERT INTO T_ARTICULOS VALUES ('7','Tornillo','x'),('  ','Sin "
      "codigo','y'),('8','Tuerca','z')");
  Lib_FrmCons3& f =
      Abrir("SELECT IdArticulo, Descripcion, RutaImagen FROM T_ARTICULOS ORDER BY Descripcion");
  // The picture's path is needed by the statement but gets no column in the list.
  EXPECT_EQ(Titulos(), (std::vector<std::string>{"IdArticulo", "Descripcion"}));
  EXPECT_EQ(Columna(1), (std::vector<std::string>{"Tornillo", "Tuerca"}));
  EXPECT_FALSE(f.ListView1->Modelo().Icono(0).isNull());
  EXPECT_TRUE(f.ListView1->Modelo().Icono(1).isNull());
  // Keys are "ART_" and the article's code, found without regard to case.
  EXPECT_TRUE(f.existeEnImage("art_7"));
  f.CmdNueva_Click();
  // The reload finds the key already there and adds no second one. The article 8 has none because
  // its file could not be read.
  EXPECT_EQ(f.ClavesImagenes(), QStringList{"ART_7"});
}

}  // namespace
}  // namespace query

namespace query {
namespace {

// F12 on an article list reports the selected article as missing stock; its
// texts reach the statement as literals.
TEST_F(ListaTest, F12ReportsTheArticleAsMissingStock) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  data::gDB_Dll().gUsuario = "operador";
  Ejecutar("CREATE TABLE T_ARTICULOS (idarticulo VARCHAR(25), Descripcion VARCHAR(50))");
  // The doubled quotes are one each once stored, so the description is a text that would end a
  // literal early if it were joined to a statement as it is.
  Ejecutar("INSERT INTO T_ARTICULOS VALUES ('7','O''Brien''); DELETE FROM T_PRUEBA --')");
  Lib_FrmCons3& f = Abrir("SELECT idarticulo, Descripcion FROM T_ARTICULOS");
  f.ListView1->FijarFilaActual(0);
  // The box shows the code without its padding and the description as stored; only the answer Yes
  // goes on to write the record.
  prompts_.ExpectMsgBox(
      "Desea informar el articulo 7 O'Brien'); DELETE FROM T_PRUEBA --\r\ncomo un faltante de "
      "stock?",
      ui::kAnswerYes, ui::kQuestion + ui::kYesNo, "Atenci\xC3\xB3n!");
  Tecla(f.ListView1, Qt::Key_F12);
  adodb::Recordset rs;
  rs.Open("SELECT IdArticulo, Descripcion, Usuario FROM V_MV_FALTANTES", *cn_);
  ASSERT_FALSE(rs.Eof());
  // The code is written padded on the left to 25 characters, 24 blanks and the digit, although the
  // list held just "7".
  EXPECT_EQ(rs.Fields()[0].Value().ToString(), std::string(24, ' ') + "7");
  EXPECT_EQ(rs.Fields()[1].Value().ToString(), "O'Brien'); DELETE FROM T_PRUEBA --");
  EXPECT_EQ(rs.Fields()[2].Value().ToString(), "operador");
  // The four rows are still there, so the DELETE inside the description was stored as text and not
  // run.
  EXPECT_EQ(Filas("T_PRUEBA"), 4);
  // No row: nothing is asked.
  f.ListView1->FijarFilaActual(-1);
  Tecla(f.ListView1, Qt::Key_F12);
  EXPECT_EQ(Filas("V_MV_FALTANTES"), 1);
}

TEST_F(ListaTest, TheButtonsStartTheTablesProgram) {
  std::vector<std::string> lanzados;
  // The launcher is replaced so that no program is started; the calls are only noted.
  app::SetProgramLauncher([&](const std::string& exe, const std::string& linea) {
    lanzados.push_back(fs::path(exe).filename().string() + " " +
                       linea.substr(0, linea.find(';', linea.find("@ParametroAdicional"))));
    return 1;
  });
  struct Caso {
    std::string tabla;
    std::string programa;
    std::string argumento;
  };
  // Customers and suppliers share a program and differ in the argument, 1 and 0. Tables without a
  // program of their own go to the general one, with their name passed just as it was written in
  // the statement.
  const std::vector<Caso> casos = {
      {"T_PRUEBA", "TablasGenerales.exe", "T_PRUEBA"},
      {"v_ta_rubros", "TablasGenerales.exe", "v_ta_rubros"},
      {"V_TA_UNIDAD", "TablasGenerales.exe", "V_TA_UNIDAD"},
      {"vt_clientes", "Cuentas.exe", "1"},
      {"VT_PROVEEDORES", "Cuentas.exe", "0"},
      {"V_TA_TECNICOS", "Tecnicos.exe", ""},
      {"V_TA_VENDEDORES", "Vendedores.exe", ""},
      {"V_MA_ARTICULOS", "Articulos.exe", ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.tabla);
    // The column does not matter here: the buttons go by the table's name, which the form takes
    // from the statement.
    Lib_FrmCons3& f = Abrir("SELECT 1 AS CODIGO FROM " + caso.tabla);
    lanzados.clear();
    f.CmdNuevo->click();
    f.CmdConfigurar->click();
    ASSERT_EQ(lanzados.size(), 2u);
    EXPECT_THAT(lanzados[0], HasSubstr(caso.programa));
    EXPECT_THAT(lanzados[0], HasSubstr("@ParametroAdicional=" + caso.argumento));
    EXPECT_THAT(lanzados[1], HasSubstr("ConfigConsultas.exe"));
    // The configuration program gets the table's name with a star in front, whichever program the
    // other button starts.
    EXPECT_THAT(lanzados[1], HasSubstr("@ParametroAdicional=*" + caso.tabla));
  }
  // The launcher captures a local variable, so it is removed before the test ends.
  app::SetProgramLauncher(nullptr);
}

// A column click turns the list's one sort order over, whichever column
// it is: the first click sorts descending, a click on another column then
// ascending.
TEST_F(ListaTest, AColumnClickTurnsTheListsSortOrderOver) {
  Lib_FrmCons3& f = Abrir("SELECT CODIGO, DESCRIPCION FROM T_PRUEBA ORDER BY CODIGO");
  const std::vector<std::string> descendente = {"D4", "C3", "B2", "A1"};
  f.ListView1_ColumnClick(1);
  EXPECT_EQ(Columna(0), descendente);
  f.ListView1_ColumnClick(2);  // ascending, by the descriptions
  // This is the second click on column 1 but the third on the list. An order remembered for each
  // column would be ascending now; the shared one has turned to descending again.
  f.ListView1_ColumnClick(1);
  EXPECT_EQ(Columna(0), descendente);
  f.ListView1_ColumnClick(1);
  EXPECT_EQ(Columna(0), (std::vector<std::string>{"A1", "B2", "C3", "D4"}));
}

TEST_F(ListaTest, ADateColumnIsOrderedByTheStatementForOneLoad) {
  Lib_FrmCons3& f = Abrir("SELECT CODIGO, FechaAlta FROM T_PRUEBA");
  f.ListView1_ColumnClick(2);
  // By date the rows are B2, C3, A1 and D4, from the 1st to the 4th of January. This first click
  // sorts ascending, unlike the first click on a text column.
  EXPECT_EQ(Columna(0), (std::vector<std::string>{"B2", "C3", "A1", "D4"}));
  // The ORDER BY served one load only. The statement is back to its first form, so a later
  // refinement does not start from a sorted one.
  EXPECT_EQ(f.sql, "SELECT CODIGO, FechaAlta FROM T_PRUEBA ");
  EXPECT_FALSE(f.OrdenarPorLwv);
}

}  // namespace
}  // namespace query

namespace query {
namespace {

// The similar-articles panel: a click on an article row shows its
// equivalents (stored codes, both directions, missing partners), a choice
// in the grid is the form's key.
class SimilaresTest : public ListaTest {
 protected:
  void SetUp() override {
    ListaTest::SetUp();
    Ejecutar("INSERT INTO V_TA_TipoArticulo VALUES ('1','ACME')");
    const char* const articulos[][4] = {{"1", "Tornillo", "TOR", "1"},
                                        {"2", "Tornillo largo", "TORL", "1"},
                                        {"3", "Bul\xC3\xB3n", "BUL", ""},
                                        {"4", "Tuerca", "TUE", ""},
                                        {"5", "O'Brien", "OB", ""}};
    for (const auto& a : articulos) {
      // Codes are stored as 25 characters, 24 blanks and a digit; the pairs and the stock below
      // use the same form so that they meet.
      Ejecutar(
          "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, DescripAbrev, IdTipo, "
          "CodigoArtProveedor) VALUES ('" +
          std::string(24, ' ') + a[0] + "','" + Comillas(a[1]) + "','" + a[2] + "','" + a[3] +
          "','P" + a[0] + "')");
    }
    // Only the article 2 has stock, so the others show how a missing stock record appears, as "0".
    Ejecutar("INSERT INTO Stk_Stock_UDKG (IDArticulo, CantidadUD) VALUES ('" +
             std::string(24, ' ') + "2', 12.5)");
    // 1-2 in both directions, 1-3, 1-9 (no such article), 4 alone.
    for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
             {"1", "2"}, {"2", "1"}, {"3", "1"}, {"1", "9"}}) {
      Ejecutar("INSERT INTO b_articulos_equivalencias VALUES ('" + std::string(24, ' ') + a +
               "','" + std::string(24, ' ') + b + "')");
    }
  }
  static std::string Comillas(std::string s) {
    // The step of two passes over the added quote and the original one; a smaller step would find
    // the same quote again without end. In "O'Brien" the quote at 1 gives "O''Brien" and the
    // search goes on at 3.
    for (size_t p = 0; (p = s.find('\'', p)) != std::string::npos; p += 2) s.insert(p, "'");
    return s;
  }
  std::vector<std::vector<std::string>> Grilla() const {
    std::vector<std::vector<std::string>> filas;
    QTableWidget* g = form_->MSFlexGrid1;
    for (int r = 0; r < g->rowCount(); ++r) {
      std::vector<std::string> fila;
      // Grid column 0 is left out, so index 0 of a row here is the article's code. A cell without
      // an item reads as "".
      for (int c = 1; c < g->columnCount(); ++c) {
        fila.push_back(g->item(r, c) ? g->item(r, c)->text().toStdString() : "");
      }
      filas.push_back(fila);
    }
    return filas;
  }
  // The grid is made when the panel is first shown.
  bool GrillaVisible() const {
    return form_->MSFlexGrid1 != nullptr && form_->MSFlexGrid1->isVisible();
  }
  void Clic(int fila) {
    form_->ListView1->FijarFilaActual(fila);
    // The row is selected first because the handler is given none; calling it directly does
    // without mouse coordinates.
    form_->ListView1_ItemClick();
  }
};

TEST_F(SimilaresTest, AClickShowsTheEquivalentsOfTheArticle) {
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  Abrir("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  EXPECT_FALSE(GrillaVisible());
  Clic(0);
  ASSERT_TRUE(GrillaVisible());
  using Fila = std::vector<std::string>;
  // Article 2 appears twice since it is paired with 1 in both directions, and 3 once. The pair
  // with 9 gives no row because that article does not exist. The stock has a decimal comma from
  // the regional profile.
  EXPECT_EQ(Grilla(), (std::vector<Fila>{{"IdArticulo", "Descripci\xC3\xB3n ARTICULOS SIMILARES",
                                          "Stock", "Abreviada", "Marca", "Cod.Prov"},
                                         {"2", "Tornillo largo", "12,5", "TORL", "ACME", "P2"},
                                         {"2", "Tornillo largo", "12,5", "TORL", "ACME", "P2"},
                                         {"3", "Bul\xC3\xB3n", "0", "BUL", "", "P3"},
                                         {"", "* DOBLE CLIC PARA ELEGIR *", "", "", "", ""}}));
  // The hint row chooses nothing; a row of the grid is the choice.
  form_->MSFlexGrid1->setCurrentCell(4, 2);
  form_->MSFlexGrid1_DblClick();
  EXPECT_EQ(form_->ValorDevuelto.ToString(), "");
  EXPECT_TRUE(form_->isVisible());
  form_->MSFlexGrid1->setCurrentCell(3, 2);
  // Return in the grid chooses as a double click does: the key is the trimmed code, and the form
  // hides.
  Tecla(form_->MSFlexGrid1, Qt::Key_Return);
  EXPECT_EQ(form_->ValorDevuelto.ToString(), "3");
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(SimilaresTest, WithoutPairsTheGridIsHiddenAndAMissingPartnerGivesAnEmptyGrid) {
  // The fixture's pairs are removed so that article 1 has none and article 4 is paired only with
  // the missing 9.
  Ejecutar("DELETE FROM b_articulos_equivalencias");
  Ejecutar("INSERT INTO b_articulos_equivalencias VALUES ('" + std::string(24, ' ') + "4','" +
           std::string(24, ' ') + "9')");
  Abrir("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  Clic(0);
  EXPECT_FALSE(GrillaVisible());
  Clic(3);
  EXPECT_TRUE(GrillaVisible());
  // There is a header and one blank row. The hint is not added when no equivalent could be listed.
  EXPECT_EQ(form_->MSFlexGrid1->rowCount(), 2);
  EXPECT_EQ(Grilla()[1], std::vector<std::string>(6, ""));
  EXPECT_EQ(Filas("b_articulos_equivalencias"), 1);
}

// The pairs meet their articles, stock and brand without regard to case or
// accents: a pair that names "cafe-1" lists the article "CAFÉ-1".
TEST_F(SimilaresTest, CodesMeetWithoutRegardToCaseOrAccents) {
  // The code has 6 characters, so 19 blanks bring it to 25. The bytes are UTF-8, where the
  // accented letter takes two.
  const std::string cafe = std::string(19, ' ') + "CAF\xC3\x89-1";
  Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, DescripAbrev, IdTipo) VALUES ('" +
           cafe + "','Cafe molido','CAF','1')");
  Ejecutar("INSERT INTO Stk_Stock_UDKG (IDArticulo, CantidadUD) VALUES ('" + cafe + "', 7)");
  Ejecutar("INSERT INTO b_articulos_equivalencias VALUES ('" + std::string(24, ' ') + "4','" +
           std::string(19, ' ') + "cafe-1')");
  Abrir("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  // Row 3 is the article 4: the new code has its first letter where the others still have blanks,
  // so it sorts after the five digits.
  Clic(3);
  ASSERT_TRUE(GrillaVisible());
  ASSERT_EQ(form_->MSFlexGrid1->rowCount(), 3);
  // Stock and brand are filled in as well, so the match without case or accents holds for those
  // two look-ups and not only for the article. The code is shown as the article has it, not as the
  // pair does.
  EXPECT_EQ(Grilla()[1],
            (std::vector<std::string>{"CAF\xC3\x89-1", "Cafe molido", "7", "CAF", "ACME", ""}));
}

// A code holding a quote reaches both statements as a literal.
TEST_F(SimilaresTest, ACodeWithAQuoteIsALiteral) {
  Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('X''1','Raro')");
  Ejecutar("INSERT INTO b_articulos_equivalencias VALUES ('X''1','" + std::string(24, ' ') + "4')");
  Abrir("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY IdArticulo");
  // This code has no padding and sorts last, at row 5. The check stops the test if another row is
  // there, since the click goes by position.
  ASSERT_EQ(form_->ListView1->Texto(5, 0), "X'1");
  Clic(5);
  ASSERT_TRUE(GrillaVisible());
  EXPECT_EQ(Grilla()[1][0], "4");
  EXPECT_EQ(Grilla()[1][1], "Tuerca");
  // The fixture stores four pairs and this test a fifth, so none was lost or added by the quote.
  EXPECT_EQ(Filas("b_articulos_equivalencias"), 5);
}

TEST_F(SimilaresTest, FiftyRowsCountTheArticlesOwn) {
  Ejecutar("DELETE FROM b_articulos_equivalencias");
  // Forty pairs are more than the panel takes; without a limit the grid would have 42 rows.
  for (int i = 100; i < 140; ++i) {
    const std::string id = std::string(22, ' ') + std::to_string(i);
    Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('" + id + "','A')");
    Ejecutar("INSERT INTO b_articulos_equivalencias VALUES ('" + std::string(24, ' ') + "1','" +
             id + "')");
  }
  Abrir("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY Descripcion DESC");
  // The code is passed without its padding and still finds the pairs, which are stored with it.
  form_->CargaArticulosSimilares("1");
  // 25 pairs make the 50 rows; their 25 partners, the header and the hint.
  EXPECT_EQ(form_->MSFlexGrid1->rowCount(), 27);
}

}  // namespace
}  // namespace query

namespace query {
namespace {

// Columns wider than the screen: the window takes the screen's width less
// 480 twips and the scroll bar's range stops at 32700.
TEST_F(ListaTest, AListWiderThanTheScreen) {
  // Each of the 40 columns repeats the description at its widest, 60 characters, under an alias of
  // its own, so the list is far wider than the screen.
  std::string columnas;
  for (int i = 0; i < 40; ++i)
    columnas += std::string(i ? "," : "") + "DESCRIPCION AS D" + std::to_string(i);
  Lib_FrmCons3& f = Abrir("SELECT " + columnas + " FROM T_PRUEBA");
  // The screen's width is kept in a local variable because f does not outlive the next Abrir.
  const int pantalla = f.screen()->availableGeometry().width();
  // The sum is in twips, 15 to a pixel, and adding 7 before the division rounds to the nearest
  // pixel. A screen of 800 pixels gives 12000 - 600 + 7 = 11407, so a window of 760.
  EXPECT_EQ(f.width(), (pantalla * 15 - 480 - 120 + 7) / 15);
  EXPECT_EQ(f.HScroll1->maximum(), 32700);
  // A narrow list: the window follows the list, the range (width + 480) x 0.6.
  Lib_FrmCons3& g = Abrir("SELECT CODIGO FROM T_PRUEBA");
  EXPECT_LT(g.width(), pantalla);
  // A column of 100 pixels would give (1500 + 360 + 480) x 0.6 = 1404. The tolerance of 20 covers
  // rounding between twips and pixels.
  EXPECT_NEAR(g.HScroll1->maximum(), (g.ListView1->columnWidth(0) * 15 + 360 + 480) * 0.6, 20);
}

// The grid of a row high in the list opens below it; of a row low in the
// list, above it.
TEST_F(SimilaresTest, TheGridOpensBelowAHighRowAndAboveALowOne) {
  // The filler rows make the list longer than the window, so that it can be scrolled and a row can
  // really be near the top or the bottom.
  for (int i = 0; i < 40; ++i) {
    Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion) VALUES ('A" + std::to_string(i) +
             "','Relleno')");
  }
  for (const bool alta : {true, false}) {
    SCOPED_TRACE(alta);
    // Tornillo (code 1) is third from the top, or fourth from the bottom.
    Abrir(std::string("SELECT IdArticulo, Descripcion FROM V_MA_ARTICULOS ORDER BY Descripcion") +
          (alta ? " DESC" : ""));
    // A fixed size keeps the number of rows in view the same, whatever the form chose when it
    // loaded.
    form_->resize(700, 500);
    ui::ListaFilas* lista = form_->ListView1;
    int fila = -1;
    // The row is looked up by its code because its position changes with the order; the whole text
    // is compared, so the filler A1 does not match.
    for (int i = 0; i < lista->Filas(); ++i) {
      if (lista->Texto(i, 0) == "1") fila = i;
    }
    ASSERT_GE(fila, 0);
    if (alta) {
      lista->scrollToTop();
    } else {
      lista->scrollToBottom();
    }
    // The click comes after the scrolling, since the panel is placed from where the row stands at
    // that moment.
    Clic(fila);
    ASSERT_TRUE(GrillaVisible());
    const QRect rect = lista->RectanguloFila(fila);
    if (alta) {
      EXPECT_GT(form_->MSFlexGrid1->y(), rect.top());
    } else {
      // The lower edge may pass the row's top by up to three row heights: the check fixes the side
      // on which the grid opens, not its exact place.
      EXPECT_LT(form_->MSFlexGrid1->y() + form_->MSFlexGrid1->height(),
                rect.top() + 3 * rect.height());
    }
  }
}

}  // namespace
}  // namespace query

// Form state per form and user in TA_CONFIG_FORM: the rows a save writes,
// the round trip per user, shared rows, one control at a time, and the
// window's place and size.
#include "app/form_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/ui/control_array.h"
#include "support/fake_db.h"
#include "support/odbc_sqlite.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A form with one control of every kind whose state is kept.
struct Formulario {
  // This widget is the parent of all the controls below and deletes them with itself. The raw
  // pointers are valid only as long as the form lives.
  std::unique_ptr<QWidget> w;
  std::vector<QLineEdit*> txtfields;
  QCheckBox* chkDestinoDefault = nullptr;
  std::vector<QCheckBox*> chkOp;
  QRadioButton* optA = nullptr;
  QRadioButton* optB = nullptr;
  QComboBox* cmbDestino = nullptr;
  QComboBox* CboPlantilla = nullptr;
  QListWidget* lstDestinos = nullptr;
  QTreeWidget* lstTropas = nullptr;

  // The object name becomes the FORMULARIO key of the saved rows, so two instances with the same
  // name share their state. The order in which controls are created here is also the order in
  // which their rows are expected, so moving a block changes the list in the first test.
  explicit Formulario(const char* nombre = "FrmPrueba") : w(std::make_unique<QWidget>()) {
    w->setObjectName(nombre);
    const char* campos[] = {"IdTropa", "FechaDesde", "Carpeta"};
    for (int i = 0; i < 3; ++i) {
      auto* box = new QLineEdit(w.get());
      ui::SetArrayMember(box, "txtfields", i);
      ui::SetDataField(box, campos[i]);
      txtfields.push_back(box);
    }
    chkDestinoDefault = new QCheckBox(w.get());
    chkDestinoDefault->setObjectName("chkDestinoDefault");
    ui::SetDataField(chkDestinoDefault, "DestinoDefault");
    for (int i = 0; i < 2; ++i) {
      auto* check = new QCheckBox(w.get());
      // These boxes have no data field, so their rows carry the array index in the DATAFIELD
      // column instead, as in "CheckBox|chkOp|1|Value|1". That is what tells the members of the
      // array apart.
      ui::SetArrayMember(check, "chkOp", i);
      chkOp.push_back(check);
    }
    optA = new QRadioButton(w.get());
    optA->setObjectName("optA");
    // Radio buttons under one parent exclude each other. Checking optB later clears optA without
    // further code, and a restored form must end with exactly one of them set.
    optA->setChecked(true);
    optB = new QRadioButton(w.get());
    optB->setObjectName("optB");
    cmbDestino = new QComboBox(w.get());
    cmbDestino->setObjectName("cmbDestino");
    cmbDestino->addItems({"A", "B", "C"});
    CboPlantilla = new QComboBox(w.get());
    CboPlantilla->setObjectName("CboPlantilla");
    CboPlantilla->addItems({"X", "Y"});
    lstDestinos = new QListWidget(w.get());
    lstDestinos->setObjectName("lstDestinos");
    lstDestinos->addItems({"uno", "dos"});
    lstTropas = new QTreeWidget(w.get());
    lstTropas->setObjectName("lstTropas");
    lstTropas->setHeaderLabels({"Tropa", "Fecha", "Kilos"});
    // With stretching on, the last column would take up the free space, and its width would depend
    // on the form's size instead of staying at the 80 pixels set below.
    lstTropas->header()->setStretchLastSection(false);
    for (int i = 0; i < 3; ++i) lstTropas->setColumnWidth(i, 80);
    // The tests count 15 twips to a pixel: left 40 is saved as 600, top 30 as 450, width 600 as
    // 9000 and height 400 as 6000.
    w->move(40, 30);
    w->resize(600, 400);
  }
};

class FormStateTest : public ::testing::Test {
 protected:
  FormStateTest() {
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = db_.Folder();
    basic::SetHost(&host_);
    data::gDB_Dll().OpenServerADODB(false, 3, db_.ConnectionString(), false, false);
    data::gUsuarioActual = "ana";
  }
  ~FormStateTest() override {
    // The data object, the current user and the host seam are global, so each is reset here.
    // Otherwise a later test would inherit a connection to this fixture's database or the last
    // user set.
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    data::gUsuarioActual.clear();
    basic::SetHost(nullptr);
  }

  // "TIPOOBJETO|NOMBRE|DATAFIELD|PROPIEDAD|VALOR" of the rows of a form key
  // and user, in the order written.
  std::vector<std::string> Filas(const std::string& formulario, const std::string& usuario) {
    // Ordering by id gives the rows in the order they were inserted, which lets a test check the
    // sequence of a save and not only its contents.
    auto rs = data::gDB_Dll().gCnn().Execute(
        "SELECT TIPOOBJETO, NOMBRE, DATAFIELD, PROPIEDAD, VALOR FROM TA_CONFIG_FORM WHERE "
        "FORMULARIO = '" +
        formulario + "' AND USUARIO = '" + usuario + "' ORDER BY id");
    std::vector<std::string> filas;
    for (; !rs->Eof(); rs->MoveNext()) {
      std::string fila;
      for (int i = 0; i < 5; ++i) fila += (i ? "|" : "") + rs->Fields()[i].Value().ToString();
      filas.push_back(fila);
    }
    return filas;
  }

  testsupport::TestDb db_;
  basic::testing::FakeHost host_;
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(FormStateTest, RowsCarryTheSuitesTypeNamesAndTwips) {
  Formulario f;
  f.txtfields[0]->setText("123");  // the record's code is never kept
  f.txtfields[1]->setText("01/03/2026");
  f.chkOp[1]->setChecked(true);
  f.cmbDestino->setCurrentIndex(2);
  // Logical column 2 moves to the first visual place. ColPosition counts visual places from 1, so
  // Kilos gets 1, Tropa 2 and Fecha 3, while the rows themselves stay in logical order. Each width
  // of 80 pixels is saved as 1200.
  f.lstTropas->header()->moveSection(2, 0);
  GrabarConfigForm(f.w.get());
  EXPECT_THAT(
      Filas("FrmPrueba", "ana"),
      ElementsAre(
          "TextBox|txtfields|FechaDesde|Text|01/03/2026", "TextBox|txtfields|Carpeta|Text|",
          "CheckBox|chkDestinoDefault|DestinoDefault|Value|0", "CheckBox|chkOp|0|Value|0",
          "CheckBox|chkOp|1|Value|1", "OptionButton|optA|optA|Value|Verdadero",
          "OptionButton|optB|optB|Value|Falso", "ComboBox|cmbDestino||ListIndex|2",
          "ComboBox|CboPlantilla||ListIndex|0", "ListView|lstTropas|Tropa|ColWidth|1200",
          "ListView|lstTropas|Fecha|ColWidth|1200", "ListView|lstTropas|Kilos|ColWidth|1200",
          "ListView|lstTropas|Tropa|ColPosition|2", "ListView|lstTropas|Fecha|ColPosition|3",
          "ListView|lstTropas|Kilos|ColPosition|1", "FrmPrueba|FrmPrueba||Top|450",
          "FrmPrueba|FrmPrueba||Left|600", "FrmPrueba|FrmPrueba||Width|9000",
          "FrmPrueba|FrmPrueba||Height|6000"));

  // List boxes only when asked for, item by item.
  f.lstDestinos->item(1)->setSelected(true);
  // Each item gives a pair of rows, its text and then its Selected value. The rows of the full
  // save above are still in the table, so the check asks for a superset and not for an exact list.
  GrabarConfigForm(f.w.get(), "", "lstDestinos", true);
  EXPECT_THAT(Filas("FrmPrueba", "ana"),
              ::testing::IsSupersetOf(
                  {"ListBox|lstDestinos||List|uno", "ListBox|lstDestinos||Selected|Falso",
                   "ListBox|lstDestinos||List|dos", "ListBox|lstDestinos||Selected|Verdadero"}));
}

TEST_F(FormStateTest, EachUserGetsBackWhatHeLeft) {
  {
    Formulario f;
    f.txtfields[1]->setText("01/03/2026");
    // The apostrophe has to be escaped when the value goes into the INSERT. Left as it is, it
    // would end the SQL string early and the path would not come back.
    f.txtfields[2]->setText("/srv/bovrix/O'Higgins");
    f.chkDestinoDefault->setChecked(true);
    // A check box has a third state. It must come back as partially checked and not be reduced to
    // plain checked or unchecked.
    f.chkOp[1]->setCheckState(Qt::PartiallyChecked);
    f.optB->setChecked(true);
    f.cmbDestino->setCurrentIndex(2);
    f.CboPlantilla->setCurrentIndex(1);
    f.lstTropas->setColumnWidth(0, 40);
    f.lstTropas->setColumnWidth(2, 150);
    f.w->move(70, 50);
    f.w->resize(700, 500);
    GrabarConfigForm(f.w.get());
  }
  {
    // Both forms have the same name, so the current user is the only thing that keeps these rows
    // apart from ana's.
    data::gUsuarioActual = "beto";
    Formulario f;
    f.txtfields[1]->setText("15/02/2026");
    f.cmbDestino->setCurrentIndex(1);
    GrabarConfigForm(f.w.get());
  }

  data::gUsuarioActual = "ana";
  Formulario ana;
  // The box holds other text before the load, so the check below proves that the saved value
  // replaces it and does not merely fill an empty box.
  ana.txtfields[1]->setText("otra cosa");
  CargarConfigForm(ana.w.get());
  EXPECT_EQ(ana.txtfields[1]->text().toStdString(), "01/03/2026");
  EXPECT_EQ(ana.txtfields[2]->text().toStdString(), "/srv/bovrix/O'Higgins");
  EXPECT_TRUE(ana.chkDestinoDefault->isChecked());
  EXPECT_EQ(ana.chkOp[1]->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(ana.optB->isChecked());
  EXPECT_FALSE(ana.optA->isChecked());
  EXPECT_EQ(ana.cmbDestino->currentIndex(), 2);
  EXPECT_EQ(ana.CboPlantilla->currentIndex(), 0);  // never restored
  EXPECT_EQ(ana.lstTropas->columnWidth(0), 40);
  EXPECT_EQ(ana.lstTropas->columnWidth(1), 80);
  EXPECT_EQ(ana.lstTropas->columnWidth(2), 150);
  EXPECT_EQ(ana.w->pos(), QPoint(70, 50));
  EXPECT_EQ(ana.w->size(), QSize(700, 500));

  data::gUsuarioActual = "beto";
  Formulario beto;
  CargarConfigForm(beto.w.get());
  EXPECT_EQ(beto.txtfields[1]->text().toStdString(), "15/02/2026");
  EXPECT_EQ(beto.cmbDestino->currentIndex(), 1);
  EXPECT_FALSE(beto.chkDestinoDefault->isChecked());

  data::gUsuarioActual = "carla";
  Formulario carla;
  // This user has no rows. Loading must then leave the form as it was built, with its text, its
  // combo index and its column widths untouched.
  carla.txtfields[1]->setText("de diseño");
  CargarConfigForm(carla.w.get());
  EXPECT_EQ(carla.txtfields[1]->text().toStdString(), "de diseño");
  EXPECT_EQ(carla.cmbDestino->currentIndex(), 0);
  EXPECT_EQ(carla.lstTropas->columnWidth(0), 80);
}

TEST_F(FormStateTest, WhatIsNotRestored) {
  {
    Formulario f;
    f.cmbDestino->setCurrentIndex(0);
    f.lstTropas->setColumnWidth(0, 33);
    // The property is set on the saving form and on the loading one, so this test fixes the
    // outcome for such a list without telling which side leaves the columns out.
    f.lstTropas->setProperty("CheckBoxes", true);
    GrabarConfigForm(f.w.get());
  }
  Formulario f;
  f.cmbDestino->setCurrentIndex(1);
  f.lstTropas->setProperty("CheckBoxes", true);
  CargarConfigForm(f.w.get());
  EXPECT_EQ(f.cmbDestino->currentIndex(), 1);  // a saved index 0 is not applied
  EXPECT_EQ(f.lstTropas->columnWidth(0), 80);  // a list of ticks keeps its columns
}

TEST_F(FormStateTest, SharedSuffixRowsBelongToNoUser) {
  Formulario f;
  f.txtfields[2]->setText("/compartida");
  // The suffix is joined to the form's name to make the key, and the USUARIO column is left blank.
  // Any user who loads with the same suffix therefore gets these rows. The window's Top is not
  // written for a shared key.
  GrabarConfigForm(f.w.get(), "@GRUPO");
  const std::vector<std::string> filas = Filas("FrmPrueba@GRUPO", "");
  EXPECT_THAT(filas, ::testing::Contains("TextBox|txtfields|Carpeta|Text|/compartida"));
  EXPECT_THAT(filas, ::testing::Not(::testing::Contains(::testing::HasSubstr("|Top|"))));

  data::gUsuarioActual = "beto";
  Formulario otro;
  CargarConfigForm(otro.w.get(), "@GRUPO");
  EXPECT_EQ(otro.txtfields[2]->text().toStdString(), "/compartida");
}

// Saving one control by name or by type name replaces its rows and leaves
// the others; a long form key is cut the same way by the delete and the
// insert. In both cases the rows never pile up.
TEST_F(FormStateTest, SavesReplaceTheirRowsWithoutLeavingStaleOnes) {
  struct Caso {
    const char* formulario;
    const char* sufijo;
    const char* control;
  };
  // The 96 letters plus the 7 of "_SUFIJO" make 103 characters, and the key is kept to 100, ending
  // in "_SUF". If the delete looked for the uncut key it would match nothing, and each save would
  // add a second set of rows.
  const std::string largo(96, 'F');
  // The control argument works as a name or as a type. "chkDestinoDefault" replaces one row,
  // "CheckBox" replaces the rows of all three check boxes, and an empty argument saves the whole
  // form.
  const std::vector<Caso> casos = {
      {"FrmPrueba", "", "chkDestinoDefault"},
      {"FrmPrueba", "", "CheckBox"},
      {largo.c_str(), "_SUFIJO", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.control) + c.sufijo);
    Formulario f(c.formulario);
    GrabarConfigForm(f.w.get(), c.sufijo);
    const std::string clave = (std::string(c.formulario) + c.sufijo).substr(0, 100);
    const size_t cuantas = Filas(clave, "ana").size();
    f.chkDestinoDefault->setChecked(true);
    f.txtfields[2]->setText("cambiado");
    GrabarConfigForm(f.w.get(), c.sufijo, c.control);
    EXPECT_EQ(Filas(clave, "ana").size(), cuantas);

    Formulario cargado(c.formulario);
    CargarConfigForm(cargado.w.get(), c.sufijo);
    EXPECT_TRUE(cargado.chkDestinoDefault->isChecked());
    // A save of one control leaves the other controls' rows as they were.
    EXPECT_EQ(cargado.txtfields[2]->text().toStdString(),
              std::string(c.control).empty() ? "cambiado" : "");
    // The first two cases use the same form key. Emptying the table keeps the rows of one round
    // from being counted or loaded in the next.
    data::gDB_Dll().gCnn().Execute("DELETE FROM TA_CONFIG_FORM");
  }
}

TEST_F(FormStateTest, TheWindowIsKeptOnTheScreenAndAtLeast3500Twips) {
  {
    Formulario f;
    // The left edge of -300 is brought back to 0 on loading, while the top of 20 is already on the
    // screen and stays. The sides of 100 and 120 pixels are 1500 and 1800 twips, both under the
    // minimum of 3500.
    f.w->move(-300, 20);
    f.w->resize(100, 120);
    GrabarConfigForm(f.w.get());
    Formulario fijo("FrmFijo");
    fijo.w->setFixedSize(120, 500);
    GrabarConfigForm(fijo.w.get());
  }
  Formulario f;
  CargarConfigForm(f.w.get());
  EXPECT_EQ(f.w->pos(), QPoint(0, 20));
  // The minimum of 3500 twips divided by 15 is 233.3 pixels, and rounding up gives 234, the first
  // whole pixel that is not below it.
  EXPECT_EQ(f.w->size(), QSize(234, 234));

  // A window of fixed size keeps it, but is still widened to the minimum.
  Formulario fijo("FrmFijo");
  // The saved size was 120 by 500, yet the height stays at the present 300, so the stored size is
  // not applied. The width of 150 is under 234 pixels and is raised to that.
  fijo.w->setFixedSize(150, 300);
  CargarConfigForm(fijo.w.get());
  EXPECT_EQ(fijo.w->size(), QSize(234, 300));
}

// A transaction another routine has open on the connection (a save under
// way) is not GrabarConfigForm's to end, on the embedded engine (where a
// second BeginTrans would nest) as on a server reached through ODBC (where it
// is refused): a check box kept meanwhile writes nothing, and the other
// routine's work commits as that routine decides. Even a delete that would
// fail changes nothing of it.
TEST_F(FormStateTest, AnotherRoutinesTransactionIsLeftToIt) {
  {
    Formulario f;
    GrabarConfigForm(f.w.get());  // rows the delete then meets
  }
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db_.Path().c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h,
                         "CREATE TRIGGER rechazo BEFORE DELETE ON TA_CONFIG_FORM BEGIN SELECT "
                         "RAISE(ABORT, 'rechazado'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  const std::string odbc = testsupport::CadenaOdbc(db_);
  // This marks the test as failed without ending it, so the embedded engine's round still runs.
  // The loop skips the empty string.
  if (odbc.empty()) ADD_FAILURE() << "the SQLite ODBC driver is not installed";
  int clave = 0;
  for (const std::string& cadena : {db_.ConnectionString(), odbc}) {
    if (cadena.empty()) continue;
    SCOPED_TRACE(cadena);
    data::DB_Dll& db = data::gDB_Dll();
    // The data object is reopened for every connection string. Dropping the old connection first
    // makes sure that the round runs on the engine named in the trace.
    db.SetCnn(nullptr);
    db.OpenServerADODB(false, 3, cadena, false, false);
    ASSERT_TRUE(db.gOpenFlag);
    const auto filas = Filas("FrmPrueba", "ana");
    adodb::Connection& cnn = db.gCnn();
    // The row is committed and stays in the database, and both rounds use the same one. The
    // counter gives each its own key, OTRA1 and then OTRA2, so the count of 1 below belongs to the
    // present round.
    const std::string otra = "OTRA" + std::to_string(++clave);
    cnn.BeginTrans();
    cnn.Execute("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('" + otra +
                "', 'DATOS', '1')");
    Formulario f;
    f.chkDestinoDefault->setChecked(true);
    // The save of one control and the save of the whole form are both tried inside the open
    // transaction. Neither may commit it, roll it back or add rows to it, and the checks that
    // follow look at each of these.
    GrabarConfigForm(f.w.get(), "", "chkDestinoDefault");
    GrabarConfigForm(f.w.get());
    EXPECT_TRUE(cnn.InTransaction());
    EXPECT_NO_THROW(cnn.CommitTrans());

    // From another connection: the other routine's row, and the form's rows
    // as they were.
    adodb::Connection vista;
    // A second connection sees only committed data, so finding the row from here proves that the
    // other routine's commit really took effect.
    vista.Open(db_.ConnectionString());
    EXPECT_EQ(vista.Execute("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE = '" + otra + "'")
                  ->Fields()[0]
                  .Value()
                  .ToInt64(),
              1);
    EXPECT_EQ(Filas("FrmPrueba", "ana"), filas);
  }
}

// The delete and the inserts are one transaction; a delete that fails
// leaves the saved state as it was and writes nothing.
TEST(FormStateTransaction, OneTransactionAndNothingWrittenWhenTheDeleteFails) {
  testsupport::FakeDbScope fake;
  testsupport::ScriptedPrompts prompts;
  data::DB_Dll& db = data::gDB_Dll();
  db.OpenServerADODB(false, 3, testsupport::FakeConnectionString(), false, false);
  data::gUsuarioActual = "ana";
  Formulario f;

  // The fake server records calls and statements separately. The same argument is compared with
  // Nombre and with TIPOOBJETO in the DELETE, which is how one parameter can select by name or by
  // type. The INSERT follows inside the same transaction.
  GrabarConfigForm(f.w.get(), "", "chkDestinoDefault");
  EXPECT_THAT(fake.Server().Calls(), ElementsAre("Open", "BeginTrans", "CommitTrans"));
  EXPECT_THAT(fake.Server().Statements(),
              ElementsAre("DELETE TA_CONFIG_FORM WHERE FORMULARIO = 'FrmPrueba' AND USUARIO= "
                          "'ana' and (Nombre = 'chkDestinoDefault' or TIPOOBJETO = "
                          "'chkDestinoDefault')",
                          "INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,"
                          "PROPIEDAD,DATAFIELD,VALOR) VALUES ('FrmPrueba','ana','CheckBox',"
                          "'chkDestinoDefault','Value','DestinoDefault','0')"));

  // The reset forgets what was recorded but the connection stays open, so the second list of calls
  // starts at BeginTrans with no "Open" before it.
  fake.Server().Reset();
  fake.Server().FailStatement("DELETE", basic::err::kCommandError,
                              adodb::Diagnostic{"40001", 1205, "Transaction was deadlocked.", "x"});
  // The refused DELETE must lead to a rollback before any INSERT is sent. If the inserts went
  // ahead, new rows would be added beside the old ones that were never removed.
  GrabarConfigForm(f.w.get());
  EXPECT_THAT(fake.Server().Calls(), ElementsAre("BeginTrans", "RollbackTrans"));
  EXPECT_THAT(fake.Server().Statements(), ElementsAre(::testing::StartsWith("DELETE")));

  db.SetCnn(nullptr);
  db.gOpenFlag = false;
  data::gUsuarioActual.clear();
}

}  // namespace
}  // namespace app

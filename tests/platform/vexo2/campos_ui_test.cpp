/*
 * Tests the helper that ties form controls to database columns, moves the focus on Enter and
 * filters typed keys. The binding travels with the controls: ui::SetDataField names the column,
 * ui::SetTag marks date fields and ui::SetArrayMember gives the index within a control array. Most
 * tests use a small form of three text fields and a button. The last one runs a real query and
 * passes its row through CargarControles, LeerControl and LimpiarControles.
 */
#include "platform/vexo2/campos_ui.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <array>

#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "platform/ui/control_array.h"
#include "platform/ui/keys.h"
#include "support/test_db.h"

namespace {

// Three entry fields of the array txtfields and a button, in tab order.
class FieldsFixture : public ::testing::Test {
 protected:
  // The controls are children of form, which destroys them. Qt's tab order follows the order of
  // creation here, so the button comes after the three fields.
  FieldsFixture() {
    auto* layout = new QVBoxLayout(&form);
    const char* columns[] = {"Carpeta", "FECHA_DESDE", "FECHA_HASTA"};
    for (int i = 0; i < 3; ++i) {
      txtfields[i] = new QLineEdit(&form);
      ui::SetArrayMember(txtfields[i], "txtfields", i);
      ui::SetDataField(txtfields[i], columns[i]);
      layout->addWidget(txtfields[i]);
    }
    ui::SetTag(txtfields[1], "FECHA");
    // The tag has blanks and small letters on purpose: this field must be filtered as a date just
    // like the one tagged "FECHA".
    ui::SetTag(txtfields[2], " fecha ");
    button = new QPushButton("Cargar", &form);
    layout->addWidget(button);
  }
  QWidget form;
  std::array<QLineEdit*, 3> txtfields{};
  QPushButton* button = nullptr;
};

TEST_F(FieldsFixture, IndiceCampoFindsTheFieldOfAColumn) {
  vexo2::Campos campos;
  EXPECT_EQ(campos.IndiceCampo("FECHA_HASTA", txtfields), 2);
  EXPECT_EQ(campos.IndiceCampo(" carpeta ", txtfields), 0);
  // A column that no control is bound to gives -1, which callers must check before using the
  // result as an index.
  EXPECT_EQ(campos.IndiceCampo("OBSERVACIONES", txtfields), -1);
  // Members found in the form come by index whatever their order here.
  std::vector<QWidget*> reordered = {txtfields[2], txtfields[1]};
  EXPECT_EQ(campos.IndiceCampo("FECHA_DESDE", reordered), 1);
}

TEST(CamposTest, EnterIsTheAdvanceKey) {
  vexo2::Campos campos;
  EXPECT_TRUE(campos.EsTeclaAvance(ui::vk::kReturn));
  // The braces turn the character into an int, because the elements of the list must share one
  // type.
  for (int key : {ui::vk::kTab, ui::vk::kDown, ui::vk::kEscape, 0, int{'A'}}) {
    EXPECT_FALSE(campos.EsTeclaAvance(key)) << key;
  }
}

TEST_F(FieldsFixture, AvanzarCampoMovesToTheNextFieldThatTakesFocus) {
  form.show();
  // Qt reports a focus widget only for the active window, so the form is shown and activated
  // before any focus is set.
  QApplication::setActiveWindow(&form);
  // The disabled field must be passed over, so Enter in field 0 leads to field 2.
  txtfields[1]->setEnabled(false);
  txtfields[0]->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), txtfields[0]);
  vexo2::Campos campos;
  campos.AvanzarCampo(ui::vk::kTab);  // not the advance key
  EXPECT_EQ(QApplication::focusWidget(), txtfields[0]);
  campos.AvanzarCampo(ui::vk::kReturn);
  EXPECT_EQ(QApplication::focusWidget(), txtfields[2]);
  campos.AvanzarCampo(ui::vk::kReturn);
  EXPECT_EQ(QApplication::focusWidget(), button);
}

TEST_F(FieldsFixture, FiltrarTecla) {
  // Fixes the regional settings for this test, so the "/" expected in date fields does not depend
  // on the machine.
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  struct Case {
    int field;
    int typed;
    int result;
  };
  // Field 3 is a plain field of another column.
  QLineEdit camara(&form);
  ui::SetDataField(&camara, "NUMERO_CAMARA");
  const std::array<QLineEdit*, 4> campos4 = {txtfields[0], txtfields[1], txtfields[2], &camara};
  // A result of 0 means the key is swallowed. Fields 1 and 2 are dates: digits pass, "-" and "."
  // turn into "/", and letters, blanks and quotes are dropped. The quote passes in field 0 but not
  // in field 3, so the outcome depends on the field's column. Code 8 passes even in a date field.
  const Case cases[] = {
      {0, 'a', 'a'}, {0, '/', '/'},   {0, '\'', '\''}, {0, 8, 8},
      {0, 13, 13},   {0, 0xF1, 0xF1},  // ñ
      {1, '7', '7'}, {1, '/', '/'},   {1, '-', '/'},   {1, '.', '/'},
      {1, 'a', 0},   {1, ' ', 0},     {1, '\'', 0},    {1, 8, 8},
      {2, 'x', 0},   {2, '0', '0'},   {3, '\'', 0},    {3, 'a', 'a'},
  };
  vexo2::Campos campos;
  for (const Case& c : cases) {
    int key = c.typed;
    campos.FiltrarTecla(campos4[c.field], key);
    EXPECT_EQ(key, c.result) << "field " << c.field << " key " << c.typed;
  }
}

TEST(CamposTest, TheProgramHasOneInstance) { EXPECT_EQ(&vexo2::gCampos(), &vexo2::gCampos()); }

}  // namespace

namespace {

// Columns of a row go into the controls bound to them, whatever the letter
// case; Null gives an empty text; unbound controls keep what they hold.
TEST(CamposRegistro, CargarControlesFillsTheBoundControlsAndLimpiarEmptiesTextBoxes) {
  testsupport::TestDb db;
  adodb::Connection cn;
  cn.Open(db.ConnectionString(), "", "", -1);
  auto rs = cn.Execute(
      "SELECT 'Asado' AS Descripcion, NULL AS Costo, 1 AS Pesable, 0 AS Exento, 'x' AS Otra");

  QWidget form;
  // The first name must match despite its blanks and small letters. The third matches no column of
  // the row, so its control must keep "previo".
  const char* columnas[] = {" descripcion ", "COSTO", "Sin columna"};
  std::vector<QWidget*> campos;
  for (int i = 0; i < 3; ++i) {
    // Starting with a text makes a control that was emptied differ from one that was left alone.
    auto* campo = new QLineEdit("previo", &form);
    ui::SetArrayMember(campo, "txtfields", i);
    ui::SetDataField(campo, columnas[i]);
    campos.push_back(campo);
  }
  auto* pesable = new QCheckBox(&form);
  ui::SetDataField(pesable, "Pesable");
  auto* exento = new QCheckBox(&form);
  // Starts checked, so the 0 in the row has to clear it actively.
  exento->setChecked(true);
  ui::SetDataField(exento, "Exento");
  campos.push_back(pesable);
  campos.push_back(exento);

  vexo2::gCampos().CargarControles(campos, *rs);
  EXPECT_EQ(static_cast<QLineEdit*>(campos[0])->text(), "Asado");
  EXPECT_EQ(static_cast<QLineEdit*>(campos[1])->text(), "");
  EXPECT_EQ(static_cast<QLineEdit*>(campos[2])->text(), "previo");
  EXPECT_TRUE(pesable->isChecked());
  EXPECT_FALSE(exento->isChecked());
  EXPECT_EQ(vexo2::gCampos().LeerControl(campos[0]), "Asado");

  // Takes the form and finds the text boxes itself, so the third one, which the row left alone, is
  // emptied as well.
  vexo2::gCampos().LimpiarControles(&form);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<QLineEdit*>(campos[i])->text(), "");
  EXPECT_TRUE(pesable->isChecked());  // text boxes only
}

}  // namespace

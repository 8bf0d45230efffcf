/*
 * Checks the lookup of Qt widgets that form indexed arrays, with names such as txtfields(3). One
 * test covers parsing and building such names; the others share a small form and look its widgets
 * up by name, by index and by data field.
 */
#include "platform/ui/control_array.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

TEST(ControlArrayTest, ArrayNames) {
  struct Case {
    const char* name;
    bool member;
    const char* base;
    int index;
  };
  // An index must be closed by the last parenthesis, not negative and small enough for an int:
  // 99999999999 is refused, not wrapped round.
  const Case cases[] = {
      {"txtfields(3)", true, "txtfields", 3},
      {"Label1(0)", true, "Label1", 0},
      {"txtfields(12)", true, "txtfields", 12},
      {"txtfields", false, "", -1},
      {"txtfields()", false, "", -1},
      {"txtfields(-1)", false, "", -1},
      {"(3)", false, "", -1},
      {"txtfields(3)x", false, "", -1},
      {"txtfields(99999999999)", false, "", -1},
  };
  for (const Case& c : cases) {
    const auto parsed = ui::ParseArrayName(c.name);
    EXPECT_EQ(parsed.has_value(), c.member) << c.name;
    // An empty optional must not be dereferenced, so base and index are compared only for members.
    if (parsed) {
      EXPECT_EQ(parsed->name, c.base);
      EXPECT_EQ(parsed->index, c.index);
    }
  }
  EXPECT_EQ(ui::ArrayMemberName("txtfields", 3), "txtfields(3)");
}

class FormFixture : public ::testing::Test {
 protected:
  FormFixture() {
    form.setObjectName("FrmUTBovrix");
    // Parents own their children, so the form member frees the whole tree.
    auto* frame = new QGroupBox(&form);  // members may sit inside frames
    auto* layout = new QVBoxLayout(frame);
    const char* fields[] = {"FECHA_DESDE", "Carpeta", "FECHA_HASTA"};
    // Created out of order and without a 2, so that sorting and a missing index can both be
    // tested.
    const int indexes[] = {0, 3, 1};
    for (int i = 0; i < 3; ++i) {
      auto* edit = new QLineEdit(frame);
      ui::SetArrayMember(edit, "txtfields", indexes[i]);
      ui::SetDataField(edit, fields[i]);
      layout->addWidget(edit);
    }
    ui::SetTag(ui::FindArrayMember(&form, "txtfields", 0), "FECHA");
    auto* label = new QLabel(&form);
    label->setObjectName("lblEstado");
  }
  QWidget form;
};

TEST_F(FormFixture, FindsControlsByName) {
  EXPECT_EQ(ui::FindControl(&form, "lblEstado")->objectName(), "lblEstado");
  // The search includes the root widget itself.
  EXPECT_EQ(ui::FindControl(&form, "FrmUTBovrix"), &form);
  EXPECT_EQ(ui::FindControl(&form, "nada"), nullptr);
  EXPECT_EQ(ui::ArrayIndex(ui::FindArrayMember(&form, "txtfields", 3)), 3);
  EXPECT_EQ(ui::FindArrayMember(&form, "txtfields", 2), nullptr);
  EXPECT_EQ(ui::ArrayIndex(ui::FindControl(&form, "lblEstado")), -1);
}

TEST_F(FormFixture, ArrayMembersComeByIndex) {
  std::vector<int> indexes;
  std::vector<std::string> fields;
  for (QWidget* member : ui::ArrayMembers(&form, "txtfields")) {
    indexes.push_back(ui::ArrayIndex(member));
    fields.push_back(ui::DataField(member));
  }
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(fields, (std::vector<std::string>{"FECHA_DESDE", "FECHA_HASTA", "Carpeta"}));
  // A prefix of the array's name does not match.
  EXPECT_TRUE(ui::ArrayMembers(&form, "txtfield").empty());
}

TEST_F(FormFixture, FindsAFieldByItsColumn) {
  // Case and surrounding spaces are ignored when columns are compared.
  EXPECT_EQ(ui::ArrayIndex(ui::FindByDataField(&form, "txtfields", "carpeta")), 3);
  EXPECT_EQ(ui::ArrayIndex(ui::FindByDataField(&form, "txtfields", " FECHA_HASTA ")), 1);
  // FECHA begins two column names and is the tag of member 0, yet neither counts as a match.
  EXPECT_EQ(ui::FindByDataField(&form, "txtfields", "FECHA"), nullptr);
  EXPECT_EQ(ui::Tag(ui::FindArrayMember(&form, "txtfields", 0)), "FECHA");
  EXPECT_EQ(ui::Tag(ui::FindArrayMember(&form, "txtfields", 1)), "");
}

}  // namespace

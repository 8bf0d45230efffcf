/*
 * Tests the toolbar through what a form can observe: the key text that BotonPulsado emits and
 * whether a key code was used up. A click on the button, a code given to ProcesarTecla and a name
 * given to Pulsar all lead to that signal, and options set by setter or by Qt property decide
 * which buttons take part. ProcesarTecla takes the code by reference and zeroes it once used, so
 * the tests pass a local variable and look at it afterwards.
 */
#include "platform/ui/trelmo.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>

#include "platform/ui/keys.h"

namespace {

// Records the keys the toolbar raises while it lives.
struct Pressed {
  // The slot captures this, so a Pressed must stay where it was built; a copy would have its own
  // list, which the signal never fills.
  explicit Pressed(ui::Trelmo& bar)
      : connection(QObject::connect(&bar, &ui::Trelmo::BotonPulsado, [this](QString& clave) {
          keys.push_back(clave.toStdString());
        })) {}
  // The toolbar can outlive this object, as in the function key test that makes a new one for each
  // case. Without the disconnect, a later signal would write into a destroyed list.
  ~Pressed() { QObject::disconnect(connection); }
  QMetaObject::Connection connection;
  std::vector<std::string> keys;
};

TEST(TrelmoTest, EveryButtonRaisesItsKeyWhenClicked) {
  ui::Trelmo bar;
  Pressed pressed(bar);
  const QStringList keys = {"NUEVO", "BORRAR", "GRABAR", "CONSULTAR", "CERRAR"};
  for (const QString& key : keys) {
    // Actions are found by object name, which is the same text as the key they raise. The click
    // then goes through the real tool button that the bar made for the action.
    QAction* action = bar.findChild<QAction*>(key);
    ASSERT_NE(action, nullptr) << key.toStdString();
    qobject_cast<QToolButton*>(bar.widgetForAction(action))->click();
  }
  std::vector<std::string> expected;
  for (const QString& key : keys) {
    expected.push_back(key.toStdString());
  }
  EXPECT_EQ(pressed.keys, expected);
}

TEST(TrelmoTest, FunctionKeysPressTheirButtonsAndAreUsedUp) {
  struct Case {
    int key_code;
    const char* key;
  };
  // The suite's key map, the article form's: F2 saves, F5 looks up.
  const Case cases[] = {{ui::vk::kF2, "GRABAR"},
                        {ui::vk::kF5, "CONSULTAR"},
                        {ui::vk::kF3, "BORRAR"},
                        {ui::vk::kF10, "CERRAR"}};
  ui::Trelmo bar;
  for (const Case& c : cases) {
    Pressed pressed(bar);
    // A copy is passed because ProcesarTecla overwrites its argument.
    int key_code = c.key_code;
    bar.ProcesarTecla(key_code);
    EXPECT_EQ(key_code, 0);
    EXPECT_EQ(pressed.keys, std::vector<std::string>{c.key});
    // The tool tip tells the key.
    const QString tip = bar.Boton(c.key)->toolTip();
    // Function key codes are consecutive, so the key's number is its distance from F1 plus one:
    // kF5 - kF1 + 1 is 5, and the tip must end in "(F5)".
    EXPECT_TRUE(tip.endsWith(QString("(F%1)").arg(c.key_code - ui::vk::kF1 + 1)))
        << tip.toStdString();
    // So does the caption, as on the article form's buttons.
    EXPECT_TRUE(
        bar.Boton(c.key)->text().startsWith(QString("[F%1] ").arg(c.key_code - ui::vk::kF1 + 1)))
        << bar.Boton(c.key)->text().toStdString();
  }
  EXPECT_EQ(bar.Boton("GRABAR")->text(), "[F2] Grabar");
  EXPECT_EQ(bar.Boton("CONSULTAR")->text(), "[F5] Consultar");
  EXPECT_EQ(bar.Boton("NUEVO")->text(), "Nuevo");
}

TEST(TrelmoTest, OtherKeysPassUntouched) {
  ui::Trelmo bar;
  Pressed pressed(bar);
  // Besides keys that have no button, the list holds 0, the value a used key is left with, which
  // must raise nothing either.
  for (int key :
       {ui::vk::kReturn, ui::vk::kEscape, ui::vk::kF1, ui::vk::kF4, ui::vk::kF12, 65, 0}) {
    int key_code = key;
    bar.ProcesarTecla(key_code);
    EXPECT_EQ(key_code, key);
  }
  EXPECT_TRUE(pressed.keys.empty());
}

TEST(TrelmoTest, LookUpOptionGovernsConsultar) {
  ui::Trelmo bar;
  Pressed pressed(bar);
  EXPECT_TRUE(bar.TieneConsulta());
  bar.setTieneConsulta(false);
  int key_code = ui::vk::kF5;
  bar.ProcesarTecla(key_code);
  // With the option off, the key keeps its code and so stays available to whoever handles it next.
  EXPECT_EQ(key_code, ui::vk::kF5);
  EXPECT_FALSE(bar.Pulsar("consultar"));
  EXPECT_TRUE(pressed.keys.empty());

  // setProperty returns true only for a declared property, so the assertion also proves that
  // TieneConsulta is one. Pulsar accepts the name in small letters, yet the signal carries
  // "CONSULTAR".
  ASSERT_TRUE(bar.setProperty("TieneConsulta", true));
  EXPECT_TRUE(bar.Pulsar("consultar"));
  EXPECT_EQ(pressed.keys, std::vector<std::string>{"CONSULTAR"});
}

TEST(TrelmoTest, TheFiveOptionsHideTheRecordButtons) {
  ui::Trelmo bar;
  // The two arrays are paired by index: options[i] governs the button keys[i].
  const char* options[] = {"MostrarPrimero", "MostrarAnterior", "MostrarSiguiente", "MostrarUltimo",
                           "MostrarImprimir"};
  const char* keys[] = {"PRIMERO", "ANTERIOR", "SIGUIENTE", "ULTIMO", "IMPRIMIR"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(bar.property(options[i]).toBool()) << options[i];
    ASSERT_TRUE(bar.setProperty(options[i], false));
    EXPECT_FALSE(bar.Boton(keys[i])->isVisible()) << keys[i];
    // A hidden button cannot be pressed by name either.
    EXPECT_FALSE(bar.Pulsar(keys[i]));
  }
  for (const char* key : {"NUEVO", "BORRAR", "GRABAR", "CONSULTAR", "CERRAR"}) {
    EXPECT_TRUE(bar.Boton(key)->isVisible()) << key;
  }
}

TEST(TrelmoTest, StyleBarChoosesFlatOrRaisedButtons) {
  ui::Trelmo bar;
  EXPECT_EQ(bar.StyleBar(), 1);
  EXPECT_TRUE(bar.styleSheet().isEmpty());
  // Style 0 works by installing a style sheet and style 1 by having none, so going back to 1 must
  // clear it.
  ASSERT_TRUE(bar.setProperty("StyleBar", 0));
  EXPECT_FALSE(bar.styleSheet().isEmpty());
  bar.setStyleBar(1);
  EXPECT_TRUE(bar.styleSheet().isEmpty());
}

TEST(TrelmoTest, HandlerMayDestroyTheToolbar) {
  // The toolbar lives on the heap because the handler deletes it in the middle of the emission.
  // ProcesarTecla must therefore touch no member once the signal returns; key_code belongs to the
  // test and can still be set to 0.
  auto* bar = new ui::Trelmo;
  bool closed = false;
  QObject::connect(bar, &ui::Trelmo::BotonPulsado, [&](QString& clave) {
    closed = clave == "CERRAR";
    delete bar;
  });
  int key_code = ui::vk::kF10;
  bar->ProcesarTecla(key_code);
  EXPECT_TRUE(closed);
  EXPECT_EQ(key_code, 0);
}

}  // namespace

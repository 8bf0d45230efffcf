/*
 * Exercises a progress notice that CartelInicio opens, CartelMostrar fills and CartelCerrar ends.
 * Ventana() gives the window while there is one and null after the close; the tests read its text
 * lines from the LblCtrol control array. CartelMostrar also reports through its first argument
 * whether the cancel button was pressed, so one call both writes lines and asks for the flag.
 * Animation and stepping aside are driven by calling Timer1_Timer directly, without waiting for
 * real ticks.
 */
#include "platform/ui/lbf_ctrl_display.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/control_array.h"

namespace {

QString Line(const ui::Dll_Display& display, int index) {
  auto* label = qobject_cast<QLabel*>(ui::FindArrayMember(display.Ventana(), "LblCtrol", index));
  return label != nullptr ? label->text() : "<none>";
}

TEST(DllDisplayTest, OpensModelessOnTopWithTitleAndLines) {
  ui::Dll_Display display;
  display.CartelInicio("Conectando", false);
  ui::Lbf_CtrlDisplay* window = display.Ventana();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(window->windowTitle(), "Conectando");
  EXPECT_TRUE(window->CmdDisplayCancelar->isHidden());

  // Starts as true, so the false expected below proves that CartelMostrar writes the flag and does
  // not merely leave it alone.
  bool cancelado = true;
  display.CartelMostrar(cancelado, "Servidor SRV01", std::string("Base VENTAS"), "Usuario");
  EXPECT_FALSE(cancelado);
  EXPECT_EQ(Line(display, 0), "Servidor SRV01");
  EXPECT_EQ(Line(display, 1), "Base VENTAS");
  EXPECT_EQ(Line(display, 2), "Usuario");

  // A line not given keeps its text; Null shows an empty line; numbers show
  // as the system writes them.
  display.CartelMostrar(cancelado, std::nullopt, basic::Variant(basic::Null),
                        basic::Variant(int32_t{42}));
  EXPECT_EQ(Line(display, 0), "Servidor SRV01");
  EXPECT_EQ(Line(display, 1), "");
  EXPECT_EQ(Line(display, 2), "42");

  display.CartelCerrar();
  EXPECT_EQ(display.Ventana(), nullptr);
}

TEST(DllDisplayTest, CancelSetsTheFlagUntilTheNoticeCloses) {
  ui::Dll_Display display;
  display.CartelInicio("Replicando", true);
  ui::Lbf_CtrlDisplay* window = display.Ventana();
  EXPECT_FALSE(window->CmdDisplayCancelar->isHidden());
  EXPECT_EQ(window->CmdDisplayCancelar->text(), "&Cancelar");

  bool cancelado = true;
  display.CartelMostrar(cancelado, "paso 1");
  EXPECT_FALSE(cancelado);
  window->CmdDisplayCancelar->click();
  display.CartelMostrar(cancelado, "paso 2");
  EXPECT_TRUE(cancelado);
  display.CartelInicio("Replicando otra vez", true);  // reopening keeps the flag
  display.CartelMostrar(cancelado);
  EXPECT_TRUE(cancelado);
  EXPECT_EQ(Line(display, 0), "paso 2");

  // The close ends the flag and the texts together, so the next job does not begin as already
  // cancelled.
  display.CartelCerrar();
  display.CartelInicio("Nuevo trabajo", true);
  display.CartelMostrar(cancelado);
  EXPECT_FALSE(cancelado);
  EXPECT_EQ(Line(display, 0), "");
  display.CartelCerrar();
}

TEST(DllDisplayTest, UseWithoutANoticeCreatesAHiddenOne) {
  ui::Dll_Display display;
  bool cancelado = true;
  display.CartelMostrar(cancelado, "texto");
  ASSERT_NE(display.Ventana(), nullptr);
  EXPECT_FALSE(display.Ventana()->isVisible());
  EXPECT_FALSE(cancelado);
  display.CartelCerrar();
  // This second close finds no window and must leave things as they are.
  display.CartelCerrar();
  EXPECT_EQ(display.Ventana(), nullptr);
}

TEST(DllDisplayTest, AnimationRunsTwelveFramesInALoop) {
  ui::Lbf_CtrlDisplay window;
  EXPECT_EQ(window.Timer1.interval(), 100);
  EXPECT_TRUE(window.Timer1.isActive());
  ASSERT_EQ(window.ImageList1.size(), 12u);
  std::vector<int> frames;
  // Thirteen ticks are one more than the twelve pictures: the first gives 1, the eleventh 11, the
  // twelfth wraps to 0 and the thirteenth gives 1 again.
  for (int tick = 0; tick < 13; ++tick) {
    window.Timer1_Timer();
    frames.push_back(window.Cuadro());
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}));
  // Cuadro() is 1 at this point while the picture is number 0 of the list.
  EXPECT_EQ(window.Image1->pixmap().toImage(), window.ImageList1[0].toImage());
}

TEST(DllDisplayTest, AlwaysOnTopCanBeSwitchedOff) {
  ui::Dll_Display display;
  display.CartelInicio("x", false);
  display.Siempre_Visible(false);
  EXPECT_FALSE(display.Ventana()->windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt hides a window when setWindowFlags changes it, so the notice has to be shown again after
  // the switch.
  EXPECT_TRUE(display.Ventana()->isVisible());
  display.Siempre_Visible(true);
  EXPECT_TRUE(display.Ventana()->windowFlags() & Qt::WindowStaysOnTopHint);
  display.CartelCerrar();
}

// A notice kept on top would cover the log-in form and the questions that
// start-up shows while the notice is up: it steps aside while a modal dialog
// is open and comes back afterwards. A notice the job never opened stays
// hidden.
TEST(DllDisplayTest, StepsAsideWhileAModalDialogIsOpen) {
  ui::Dll_Display display;
  display.CartelInicio("Conectando Base de Datos", false);
  ui::Lbf_CtrlDisplay* window = display.Ventana();
  QDialog dialogo;
  dialogo.setWindowModality(Qt::ApplicationModal);
  // show() returns at once, where exec() would block the test before it could send the ticks.
  dialogo.show();
  window->Timer1_Timer();
  EXPECT_FALSE(window->isVisible());
  // A second tick with the dialog still open must not bring the notice back; its return waits for
  // a tick that finds no modal dialog.
  window->Timer1_Timer();
  EXPECT_FALSE(window->isVisible());
  dialogo.hide();
  window->Timer1_Timer();
  EXPECT_TRUE(window->isVisible());
  display.CartelCerrar();

  bool cancelado = false;
  // The earlier close removed the window, so this call makes a new one that CartelInicio did not
  // open.
  display.CartelMostrar(cancelado, "sin abrir");
  dialogo.show();
  display.Ventana()->Timer1_Timer();
  dialogo.hide();
  display.Ventana()->Timer1_Timer();
  EXPECT_FALSE(display.Ventana()->isVisible());
  display.CartelCerrar();
}

TEST(DllDisplayTest, TheProgramHasOneNotice) { EXPECT_EQ(&ui::gDisplay(), &ui::gDisplay()); }

}  // namespace

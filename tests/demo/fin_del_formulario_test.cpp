// The article form's launcher ends at the form's own hide, never at a hide
// the window system makes: a minimized form stays open, and so does the
// launcher, with what was typed.
#include "fin_del_formulario.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

namespace {

TEST(FinDelFormulario, AMinimizedFormGoesOnAndItsOwnHideEndsTheLauncher) {
  for (const bool cerrar : {false, true}) {
    SCOPED_TRACE(cerrar ? "closed" : "hidden");
    QWidget formulario;
    auto* campo = new QLineEdit(&formulario);
    int fines = 0;
    demo::FinDelFormulario fin(&formulario, [&] { ++fines; });
    formulario.show();
    QApplication::processEvents();
    campo->setText("Queso");

    formulario.setWindowState(Qt::WindowMinimized);  // as the window system does
    QApplication::processEvents();
    ASSERT_TRUE(formulario.isMinimized());
    EXPECT_EQ(fines, 0);
    formulario.setWindowState(Qt::WindowNoState);
    formulario.show();
    QApplication::processEvents();
    EXPECT_EQ(fines, 0);
    EXPECT_EQ(campo->text(), "Queso");

    // The form's own hide (a save after a scan, Esc) or a close it accepts:
    // once, however many hides follow.
    if (cerrar) {
      formulario.close();
    } else {
      formulario.hide();
    }
    formulario.show();
    formulario.hide();
    QApplication::processEvents();
    EXPECT_EQ(fines, 1);
  }
}

}  // namespace

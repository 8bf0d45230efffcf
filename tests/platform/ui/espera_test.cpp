// Waiting on the form's thread for work of other threads: it ends when the
// work is done, when the deadline passes or at Esc; meanwhile timers run and
// the operator's input is not delivered.
#include "platform/ui/espera.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Reloj = std::chrono::steady_clock;

TEST(EsperaTest, EndsWhenTheWorkOfAnotherThreadIsDone) {
  std::atomic<bool> hecho{false};
  std::thread trabajo([&] {
    hecho = true;
    ui::DespertarEspera();
  });
  EXPECT_EQ(
      ui::EsperarConEscape([&] { return hecho.load(); }, Reloj::now() + std::chrono::hours(1)),
      ui::FinEspera::Listo);
  trabajo.join();
}

TEST(EsperaTest, EndsWhenTheDeadlinePasses) {
  EXPECT_EQ(ui::EsperarConEscape([] { return false; }, Reloj::now()), ui::FinEspera::Plazo);
}

TEST(EsperaTest, EscEndsItAndTheOperatorsKeysDoNotArrive) {
  QLineEdit campo;
  campo.show();
  bool corrio = false;
  QTimer::singleShot(0, [&] {
    corrio = true;
    QCoreApplication::postEvent(&campo,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    QCoreApplication::postEvent(&campo,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  EXPECT_EQ(ui::EsperarConEscape([] { return false; }, Reloj::now() + std::chrono::hours(1)),
            ui::FinEspera::Escape);
  EXPECT_TRUE(corrio);
  EXPECT_EQ(campo.text(), "");
  // After the wait the operator's keys arrive again.
  QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y");
  QApplication::sendEvent(&campo, &tecla);
  EXPECT_EQ(campo.text(), "y");
}

}  // namespace

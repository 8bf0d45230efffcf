// Waiting on the form's thread for work of other threads: it ends when the
// work is done, when the deadline passes or at Esc; meanwhile timers run and
// the operator's input is not delivered.
#include "platform/ui/espera.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ui_test_helpers.h"

namespace {

constexpr int64_t kUnaHora = 3'600'000;

TEST(EsperaTest, EndsWhenTheWorkOfAnotherThreadIsDone) {
  std::atomic<bool> hecho{false};
  std::thread trabajo([&] {
    hecho = true;
    ui::DespertarEspera();
  });
  EXPECT_EQ(ui::EsperarConEscape([&] { return hecho.load(); }, ui::AhoraMs() + kUnaHora),
            ui::FinEspera::Listo);
  trabajo.join();
}

TEST(EsperaTest, EndsWhenTheDeadlinePasses) {
  EXPECT_EQ(ui::EsperarConEscape([] { return false; }, ui::AhoraMs()), ui::FinEspera::Plazo);
}

TEST(EsperaTest, EscEndsItAndTheOperatorsKeysAndClicksDoNotArrive) {
  QWidget ventana;
  auto* campo = new QLineEdit(&ventana);
  auto* casilla = new QCheckBox("Casilla", &ventana);
  casilla->move(0, 40);
  ventana.show();
  bool corrio = false;
  QTimer::singleShot(0, [&] {
    corrio = true;
    QCoreApplication::postEvent(campo,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    uitest::Clic(casilla);
    QCoreApplication::postEvent(campo,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  EXPECT_EQ(ui::EsperarConEscape([] { return false; }, ui::AhoraMs() + kUnaHora),
            ui::FinEspera::Escape);
  EXPECT_TRUE(corrio);
  QCoreApplication::processEvents();
  EXPECT_EQ(campo->text(), "");
  EXPECT_FALSE(casilla->isChecked());
  // After the wait the operator's keys and clicks arrive again.
  QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Y, Qt::NoModifier, "y");
  QApplication::sendEvent(campo, &tecla);
  EXPECT_EQ(campo->text(), "y");
  uitest::Clic(casilla);
  QCoreApplication::processEvents();
  EXPECT_TRUE(casilla->isChecked());
}

TEST(EsperaTest, TheDeadlineIsTheClockSeams) {
  uitest::ManualClock reloj;
  const int64_t plazo = reloj.ms + 30'000;
  QTimer::singleShot(0, [&] { reloj.ms += 30'000; });
  EXPECT_EQ(ui::EsperarConEscape([] { return false; }, plazo), ui::FinEspera::Plazo);
}

// A window that counts its closeEvents.
class Ventana : public QWidget {
 public:
  int cierres = 0;

 protected:
  void closeEvent(QCloseEvent* evento) override {
    ++cierres;
    QWidget::closeEvent(evento);
  }
};

// A window asked to close while a wait lasts ends the wait and closes once it
// is over: its closeEvent runs then, and the window goes. The deadline passes
// with the close, so a wait that let the close through ends by its deadline
// instead of lasting for ever.
TEST(EsperaTest, ACloseAskedDuringTheWaitEndsItAndIsCarriedOutAfterIt) {
  uitest::ManualClock reloj;
  const int64_t plazo = reloj.ms + kUnaHora;
  Ventana ventana;
  ventana.show();
  bool cerro = true;
  QTimer::singleShot(0, [&] {
    cerro = ventana.close();
    EXPECT_EQ(ventana.cierres, 0);
    reloj.ms = plazo;
  });
  EXPECT_EQ(ui::EsperarConEscape([] { return false; }, plazo), ui::FinEspera::Cierre);
  EXPECT_FALSE(cerro);  // not closed when asked
  EXPECT_EQ(ventana.cierres, 1);
  EXPECT_FALSE(ventana.isVisible());
}

// Inside a RetenerCierres the close waits for its end; a later wait ends at
// once, the close still pending.
TEST(EsperaTest, InsideRetenerCierresTheCloseWaitsForItsEnd) {
  Ventana ventana;
  ventana.show();
  {
    const ui::RetenerCierres retener;
    QTimer::singleShot(0, [&] { ventana.close(); });
    EXPECT_EQ(ui::EsperarConEscape([] { return false; }, ui::AhoraMs() + kUnaHora),
              ui::FinEspera::Cierre);
    EXPECT_EQ(ui::EsperarConEscape([] { return false; }, ui::AhoraMs() + kUnaHora),
              ui::FinEspera::Cierre);
    EXPECT_EQ(ventana.cierres, 0);
    EXPECT_TRUE(ventana.isVisible());
  }
  EXPECT_EQ(ventana.cierres, 1);
  EXPECT_FALSE(ventana.isVisible());
}

// A tooltip that closes by itself is no window of the operator's: the wait
// goes on.
TEST(EsperaTest, ATooltipClosingDoesNotEndTheWait) {
  QWidget globo(nullptr, Qt::ToolTip);
  globo.show();
  QTimer::singleShot(0, [&] { globo.close(); });
  EXPECT_EQ(ui::EsperarConEscape([&] { return !globo.isVisible(); }, ui::AhoraMs() + kUnaHora),
            ui::FinEspera::Listo);
}

// The work runs on another thread (the one kept for the waits); Esc cancels it, and the wait lasts
// until the work has returned.
TEST(EsperaTest, EscCancelsTheWorkAndTheWaitOutlastsIt) {
  QLineEdit campo;
  campo.show();
  QTimer::singleShot(0, [&] {
    QCoreApplication::postEvent(&campo,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  std::atomic<bool> cancelada{false};
  bool volvio = false;
  const std::thread::id aqui = std::this_thread::get_id();
  std::thread::id donde;
  EXPECT_EQ(ui::EsperarTrabajo(
                [&] {
                  donde = std::this_thread::get_id();
                  while (!cancelada) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  volvio = true;
                },
                ui::AhoraMs() + kUnaHora, [&] { cancelada = true; }),
            ui::FinEspera::Escape);
  EXPECT_TRUE(volvio);
  EXPECT_NE(donde, aqui);
  // A work that ends by itself: Listo, and what it throws comes here.
  EXPECT_EQ(ui::EsperarTrabajo([] {}, ui::AhoraMs() + kUnaHora, [] {}), ui::FinEspera::Listo);
  EXPECT_THROW(
      ui::EsperarTrabajo([] { throw std::runtime_error("x"); }, ui::AhoraMs() + kUnaHora, [] {}),
      std::runtime_error);
}

}  // namespace

#include "platform/ui/frm_msg_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "platform/ui/qt_prompts.h"
#include "ui_test_helpers.h"

namespace {

using uitest::ManualClock;

ui::FrmMsgBox* OpenBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "FrmMsgBox" && widget->isVisible()) {
      return static_cast<ui::FrmMsgBox*>(widget);
    }
  }
  return nullptr;
}

// Watches the box while the call under test waits: every turn of the event
// loop `step` sees the open box (nullptr when it has gone) and the clock.
class Watcher {
 public:
  explicit Watcher(std::function<void(ui::FrmMsgBox*)> step) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { step_(OpenBox()); });
    timer_.start(0);
  }

 private:
  std::function<void(ui::FrmMsgBox*)> step_;
  QTimer timer_;
};

TEST(FrmMsgBoxTest, ClosesByItselfWhenTheWaitRunsOut) {
  ManualClock clock;
  const int64_t start = clock.ms;
  int64_t last_seen_open = -1;
  int64_t first_seen_closed = -1;
  QString caption;
  QString message;
  Watcher watcher([&](ui::FrmMsgBox* box) {
    if (box != nullptr) {
      last_seen_open = clock.ms - start;
      caption = box->windowTitle();
      message = box->LblMensaje->text();
    } else if (first_seen_closed < 0) {
      first_seen_closed = clock.ms - start;
    }
    clock.ms += 250;
  });
  ui::QtPrompts().TimedMessage("Archivo generado", ui::kInformation, "Aviso", 2);
  const int64_t returned = clock.ms - start;
  EXPECT_EQ(caption, "Aviso");
  EXPECT_EQ(message, "Archivo generado");
  EXPECT_GE(last_seen_open, 1750);
  EXPECT_LT(last_seen_open, 2000);
  EXPECT_GE(returned, 2000);
  EXPECT_LE(returned, 2500);
  EXPECT_EQ(OpenBox(), nullptr);
}

// The button closes the box at once; the call still returns when the wait
// has run out.
TEST(FrmMsgBoxTest, ButtonClosesTheBoxAtOnce) {
  ManualClock clock;
  const int64_t start = clock.ms;
  bool pressed = false;
  int64_t seen_open_after_press = -1;
  Watcher watcher([&](ui::FrmMsgBox* box) {
    if (box != nullptr && !pressed) {
      pressed = true;
      box->CmdAceptar->click();
    } else if (box != nullptr) {
      seen_open_after_press = clock.ms - start;
    }
    clock.ms += 500;
  });
  ui::MostrarMensajeTemporal("Finalizado", "Aviso al operador!!!", 5);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(seen_open_after_press, -1);
  EXPECT_GE(clock.ms - start, 5000);
}

// The wait is elapsed time: the machine's clock passing midnight, or being
// set back by an hour while the box is up, neither stretches nor shortens it.
TEST(FrmMsgBoxTest, MidnightAndClockChangesDoNotStretchTheWait) {
  ManualClock clock;
  clock.now = basic::Date::FromSerial(46000, 86'399);  // 23:59:59
  const int64_t start = clock.ms;
  int turns = 0;
  int64_t last_seen_open = -1;
  Watcher watcher([&](ui::FrmMsgBox* box) {
    if (box == nullptr) return;
    last_seen_open = clock.ms - start;
    ++turns;
    clock.ms += 500;
    // Past midnight on the first turn, then set back an hour on the third.
    if (turns == 1) clock.now = basic::Date::FromSerial(46001, 0);
    if (turns == 3) clock.now = basic::Date::FromSerial(46000, 86'400 - 3600);
  });
  ui::QtPrompts().TimedMessage("Fin de jornada", ui::kInformation, "Aviso", 3);
  EXPECT_GE(last_seen_open, 2500);
  EXPECT_GE(clock.ms - start, 3000);
  EXPECT_LE(clock.ms - start, 3500);
  EXPECT_EQ(OpenBox(), nullptr);
}

TEST(FrmMsgBoxTest, WithoutWaitTheBoxStaysUntilTheButton) {
  ManualClock clock;
  int turns_open = 0;
  Watcher watcher([&](ui::FrmMsgBox* box) {
    if (box == nullptr) {
      return;
    }
    clock.ms += 60'000;  // time passing does not close it
    if (++turns_open == 5) {
      box->CmdAceptar->click();
    }
  });
  ui::QtPrompts().TimedMessage("Espere", 0, "Aviso", 0);
  EXPECT_EQ(turns_open, 5);
}

TEST(FrmMsgBoxTest, IconCodeChoosesThePicture) {
  const std::pair<int, int> cases[] = {{16, 0}, {64, 1}, {32, 2}, {48, 3}, {0, 4}, {80, 4}};
  for (const auto& [icon, picture] : cases) {
    EXPECT_EQ(ui::FrmMsgBox::IndiceImagen(icon), picture) << icon;
  }
}

TEST(FrmMsgBoxTest, OnlyTheChosenPictureShowsAndTheButtonClearsTheBox) {
  ManualClock clock;
  std::vector<bool> visible;
  QString caption_after_press;
  QString message_after_press;
  Watcher watcher([&](ui::FrmMsgBox* box) {
    if (box == nullptr || !visible.empty()) {
      return;
    }
    for (QLabel* picture : box->Image1) {
      visible.push_back(!picture->isHidden());
    }
    box->CmdAceptar->click();
    caption_after_press = box->windowTitle();
    message_after_press = box->LblMensaje->text();
  });
  ui::MostrarMensajeTemporalIcono("Hecho", ui::kExclamation, "Aviso", 0);
  EXPECT_EQ(visible, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(caption_after_press, "ATENCION");
  EXPECT_EQ(message_after_press, "");
}

}  // namespace

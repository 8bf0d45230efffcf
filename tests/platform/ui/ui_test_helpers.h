#pragma once
// Helpers of the widget tests: acting on the modal dialog a call is about to
// show, typing into a control, clicking one, and a clock the test moves by
// hand.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/basic/seams.h"

namespace uitest {

// Runs `act` on the application's modal widget as soon as one is shown
// (the call that shows it is made right after this). Gives up after a few
// seconds, so a call that shows nothing leaves nothing behind for later tests.
inline void WhenModal(std::function<void(QWidget*)> act, int tries_left = 500) {
  QTimer::singleShot(tries_left == 500 ? 0 : 10, [act = std::move(act), tries_left] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      act(modal);
    } else if (tries_left > 0) {
      WhenModal(act, tries_left - 1);
    }
  });
}

// Types `texto` (letters, digits, "-" and ".") into `destino` one key press
// at a time, each with the key and the character the keyboard gives.
inline void Teclear(QWidget* destino, const std::string& texto) {
  for (const char tecla : texto) {
    int qt = QChar(tecla).toUpper().unicode();
    if (tecla == '-') qt = Qt::Key_Minus;
    if (tecla == '.') qt = Qt::Key_Period;
    QKeyEvent evento(QEvent::KeyPress, qt, Qt::NoModifier, QString(QChar(tecla)));
    QApplication::sendEvent(destino, &evento);
  }
}

// A click of the operator's on the middle of `control`, as the window system
// delivers it: posted, the press and then the release.
inline void Clic(QWidget* control) {
  const QPointF centro = QRectF(control->rect()).center();
  const QPointF global = control->mapToGlobal(centro);
  QCoreApplication::postEvent(
      control, new QMouseEvent(QEvent::MouseButtonPress, centro, global, Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      control, new QMouseEvent(QEvent::MouseButtonRelease, centro, global, Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier));
}

// A clock that stands still unless the test moves it: the monotonic
// milliseconds and, apart from them, the machine's date and time of day;
// installed for the lifetime of the object.
class ManualClock : public basic::Clock {
 public:
  ManualClock() { basic::SetClock(this); }
  ~ManualClock() override { basic::SetClock(nullptr); }
  basic::Date Now() override { return now; }
  int64_t MonotonicMs() override { return ms; }
  int64_t ms = 1'000'000;
  basic::Date now = basic::Date::FromSerial(46000);
};

}  // namespace uitest

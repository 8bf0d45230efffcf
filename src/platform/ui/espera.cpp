#include "platform/ui/espera.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <thread>

namespace ui {

namespace {

// Keeps the operator's input from the windows while a wait lasts, noting Esc.
class FiltroEntrada : public QObject {
 public:
  bool escape = false;

 protected:
  bool eventFilter(QObject* /*destino*/, QEvent* evento) override {
    switch (evento->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) escape = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
      case QEvent::Drop:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }
};

// How often `listo` and the clock are looked at while nothing else happens.
constexpr std::chrono::milliseconds kVistazo{20};

}  // namespace

FinEspera EsperarConEscape(const std::function<bool()>& listo,
                           std::chrono::steady_clock::time_point hasta) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // No windows to paint and no operator to press Esc.
    while (!listo()) {
      if (std::chrono::steady_clock::now() >= hasta) return FinEspera::Plazo;
      std::this_thread::sleep_for(kVistazo);
    }
    return FinEspera::Listo;
  }
  FiltroEntrada filtro;
  qApp->installEventFilter(&filtro);
  QTimer reloj;  // wakes the loop below when no other event comes
  reloj.start(kVistazo);
  FinEspera fin = FinEspera::Listo;
  while (!listo()) {
    if (filtro.escape) {
      fin = FinEspera::Escape;
      break;
    }
    if (std::chrono::steady_clock::now() >= hasta) {
      fin = FinEspera::Plazo;
      break;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  qApp->removeEventFilter(&filtro);
  return fin;
}

void DespertarEspera() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (QAbstractEventDispatcher* despachador = QAbstractEventDispatcher::instance(app->thread())) {
      despachador->wakeUp();
    }
  }
}

}  // namespace ui

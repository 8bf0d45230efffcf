#include "platform/ui/espera.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/basic/seams.h"

namespace ui {

namespace {

// The closes kept by the waits, and what decides when they are carried out.
// Only the windows' thread touches them.
struct Cierres {
  std::vector<QPointer<QObject>> pendientes;  // in the order they were asked
  int esperas = 0;                            // waits under way (nested)
  int retenciones = 0;                        // RetenerCierres alive
};

Cierres& EstadoCierres() {
  static Cierres cierres;
  return cierres;
}

// The window of the program's that an event for `destino` reaches: a
// widget's window, the form of a window of the toolkit, the window of the
// widget that owns a shortcut or an action.
QWidget* VentanaDe(QObject* destino) {
  if (auto* ventana = qobject_cast<QWindow*>(destino)) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowHandle() == ventana) return w;
    }
    return nullptr;
  }
  for (QObject* o = destino; o != nullptr; o = o->parent()) {
    if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
  }
  return nullptr;
}

bool EsGloboOEmergente(Qt::WindowType tipo) { return tipo == Qt::ToolTip || tipo == Qt::Popup; }

// The window a close is meant for, when it is one of the program's own: a
// tooltip or a popup that closes by itself is no window of the operator's.
QObject* VentanaQueCierra(QObject* destino) {
  if (auto* widget = qobject_cast<QWidget*>(destino)) {
    if (!widget->isWindow()) return nullptr;
    return EsGloboOEmergente(widget->windowType()) ? nullptr : widget;
  }
  if (auto* ventana = qobject_cast<QWindow*>(destino)) {
    if (EsGloboOEmergente(ventana->type())) return nullptr;
    // A form's window: the close goes to the form, as its own close() does.
    if (QWidget* form = VentanaDe(ventana)) return form;
    return ventana;
  }
  return nullptr;
}

void CerrarPendientes() {
  Cierres& c = EstadoCierres();
  while (!c.pendientes.empty()) {
    const QPointer<QObject> destino = c.pendientes.front();
    c.pendientes.erase(c.pendientes.begin());
    if (destino.isNull()) continue;
    if (auto* widget = qobject_cast<QWidget*>(destino.data())) {
      widget->close();
    } else if (auto* ventana = qobject_cast<QWindow*>(destino.data())) {
      ventana->close();
    }
  }
}

// Keeps the operator's input from the windows while a wait lasts, noting Esc,
// and keeps the closes asked for meanwhile. A modal box opened during the
// wait (a timer's message, a question of the program's) is the exception: it
// gets its keys, clicks and closes, so that it can be answered and go, and
// the wait goes on beneath it; the windows it covers still get nothing.
class FiltroEntrada : public QObject {
 public:
  FiltroEntrada() {
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
      if (ventana->isVisible()) antes_.emplace_back(ventana);
    }
  }

  bool escape = false;
  bool cierre = false;

 protected:
  bool eventFilter(QObject* destino, QEvent* evento) override {
    switch (evento->type()) {
      case QEvent::KeyPress:
        if (DeUnaCajaAbierta(destino)) return false;
        if (static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) escape = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::ContextMenu:
      case QEvent::InputMethod:
      case QEvent::Drop:
        return !DeUnaCajaAbierta(destino);
      case QEvent::Close: {
        QObject* ventana = VentanaQueCierra(destino);
        if (ventana == nullptr || DeUnaCajaAbierta(destino)) return false;
        // Not closed now: a close() asked for meanwhile says so.
        evento->ignore();
        Cierres& c = EstadoCierres();
        bool visto = false;
        for (const QPointer<QObject>& p : c.pendientes) visto = visto || p.data() == ventana;
        if (!visto) c.pendientes.emplace_back(ventana);
        cierre = true;
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // True when `destino` belongs to a modal window that was not on the screen
  // when the wait began, or to a popup or a tooltip opened from one (a list
  // that drops down).
  bool DeUnaCajaAbierta(QObject* destino) const {
    QWidget* ventana = VentanaDe(destino);
    while (ventana != nullptr && EsGloboOEmergente(ventana->windowType()) &&
           ventana->parentWidget() != nullptr) {
      ventana = ventana->parentWidget()->window();
    }
    if (ventana == nullptr || !ventana->isModal() || !ventana->isVisible()) return false;
    for (const QPointer<QWidget>& vista : antes_) {
      if (vista.data() == ventana) return false;
    }
    return true;
  }

  std::vector<QPointer<QWidget>> antes_;  // the windows on the screen when the wait began
};

// The thread the waits' work runs on, one at a time, made on first use and
// kept: making a thread for each request would cost more than a request to a
// server nearby.
class Trabajador {
 public:
  ~Trabajador() {
    {
      const std::lock_guard<std::mutex> cerrojo(mutex_);
      fin_ = true;
    }
    hay_.notify_all();
    if (hilo_.joinable()) hilo_.join();
  }

  void Encargar(std::function<void()> trabajo) {
    {
      const std::lock_guard<std::mutex> cerrojo(mutex_);
      if (!hilo_.joinable()) hilo_ = std::thread([this] { Trabajar(); });
      cola_.push_back(std::move(trabajo));
    }
    hay_.notify_one();
  }

 private:
  void Trabajar() {
    std::unique_lock<std::mutex> cerrojo(mutex_);
    for (;;) {
      hay_.wait(cerrojo, [this] { return fin_ || !cola_.empty(); });
      if (cola_.empty()) return;
      std::function<void()> trabajo = std::move(cola_.front());
      cola_.pop_front();
      cerrojo.unlock();
      trabajo();
      cerrojo.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable hay_;
  std::deque<std::function<void()>> cola_;
  bool fin_ = false;
  std::thread hilo_;
};

Trabajador& ElTrabajador() {
  static Trabajador trabajador;
  return trabajador;
}

// How often `listo` and the clock are looked at while nothing else happens.
constexpr std::chrono::milliseconds kVistazo{20};
// How long the work of EsperarTrabajo is first watched for without letting the
// events through: too short for the operator to see, long enough for a
// request to a server nearby.
constexpr std::chrono::milliseconds kPronto{2};

// The operator's input kept from the windows, and closes kept, while it
// lives; the closes are carried out when the last of these ends outside every
// RetenerCierres.
class Retencion {
 public:
  Retencion() {
    // A close kept by an earlier wait of the same handler ends this one at once.
    filtro.cierre = !EstadoCierres().pendientes.empty();
    qApp->installEventFilter(&filtro);
    ++EstadoCierres().esperas;
  }
  ~Retencion() {
    qApp->removeEventFilter(&filtro);
    Cierres& c = EstadoCierres();
    if (--c.esperas == 0 && c.retenciones == 0) CerrarPendientes();
  }
  Retencion(const Retencion&) = delete;
  Retencion& operator=(const Retencion&) = delete;

  FiltroEntrada filtro;
};

// The wait. Without a deadline it ends only when `listo` says so (Esc and
// closes are still kept from the windows).
FinEspera Esperar(const std::function<bool()>& listo, std::optional<int64_t> hastaMs) {
  if (!EnHiloDeVentanas()) {
    // No windows to paint and no operator to press Esc.
    while (!listo()) {
      if (hastaMs && AhoraMs() >= *hastaMs) return FinEspera::Plazo;
      std::this_thread::sleep_for(kVistazo);
    }
    return FinEspera::Listo;
  }
  const Retencion retencion;
  const FiltroEntrada& filtro = retencion.filtro;
  QTimer reloj;  // wakes the loop below when no other event comes
  reloj.start(kVistazo);
  for (;;) {
    if (hastaMs && filtro.escape) return FinEspera::Escape;
    if (hastaMs && filtro.cierre) return FinEspera::Cierre;
    if (listo()) return FinEspera::Listo;
    if (hastaMs && AhoraMs() >= *hastaMs) return FinEspera::Plazo;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

int64_t AhoraMs() { return basic::GetClock().MonotonicMs(); }

bool EnHiloDeVentanas() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

FinEspera EsperarConEscape(const std::function<bool()>& listo, int64_t hastaMs) {
  return Esperar(listo, hastaMs);
}

FinEspera EsperarTrabajo(const std::function<void()>& trabajo, int64_t hastaMs,
                         const std::function<void()>& cancelar) {
  if (!EnHiloDeVentanas()) {
    trabajo();
    return FinEspera::Listo;
  }
  // The closes asked for while the work ends wait for it to have ended.
  const RetenerCierres retener;
  std::atomic<bool> hecho{false};
  std::exception_ptr fallo;
  // Told as the work ends; the worker holds its own share of it.
  auto aviso = std::make_shared<std::promise<void>>();
  const std::future<void> avisado = aviso->get_future();
  // Nothing of this call is touched once `hecho` is set.
  ElTrabajador().Encargar([&trabajo, &hecho, &fallo, aviso] {
    try {
      trabajo();
    } catch (...) {
      fallo = std::current_exception();
    }
    hecho.store(true);
    aviso->set_value();
    DespertarEspera();
  });
  const auto terminado = [&] { return hecho.load(); };
  // Work that ends at once (a request to a server nearby) is not waited for
  // through a round of the windows' events: the thread sleeps until it ends,
  // kPronto at most, instead of turning round a loop that would take as much
  // processor as the work itself.
  avisado.wait_for(kPronto);
  FinEspera fin = FinEspera::Listo;
  try {
    fin = Esperar(terminado, hastaMs);
    if (fin != FinEspera::Listo) {
      cancelar();
      Esperar(terminado, std::nullopt);
    }
  } catch (...) {
    // A handler run by the wait threw: the work still ends before it goes.
    cancelar();
    while (!hecho.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    throw;
  }
  if (fallo) std::rethrow_exception(fallo);
  return fin;
}

void TirarEntradaPendiente() {
  if (!EnHiloDeVentanas()) return;
  const Retencion retencion;
  QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
}

void DespertarEspera() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    if (QAbstractEventDispatcher* despachador = QAbstractEventDispatcher::instance(app->thread())) {
      despachador->wakeUp();
    }
  }
}

RetenerCierres::RetenerCierres() { ++EstadoCierres().retenciones; }

RetenerCierres::~RetenerCierres() {
  Cierres& c = EstadoCierres();
  if (--c.retenciones == 0 && c.esperas == 0 && EnHiloDeVentanas()) CerrarPendientes();
}

}  // namespace ui

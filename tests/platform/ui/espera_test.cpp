// Waiting on the form's thread for work of other threads: it ends when the
// work is done, when the deadline passes or at Esc; meanwhile timers run and
// the operator's input is not delivered.
#include "platform/ui/espera.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/ui/qt_prompts.h"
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

// A window with a field and a check box, on the screen before the wait.
struct Formulario {
  Formulario() {
    campo = new QLineEdit(&ventana);
    casilla = new QCheckBox("Casilla", &ventana);
    casilla->move(0, 40);
    ventana.show();
  }
  // A key and a click of the operator's on it, as the window system delivers them.
  void Actuar() {
    QCoreApplication::postEvent(campo,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    uitest::Clic(casilla);
  }
  bool Intacto() const { return campo->text().isEmpty() && !casilla->isChecked(); }

  QWidget ventana;
  QLineEdit* campo;
  QCheckBox* casilla;
};

// Posts a key press to `destino`, as the window system delivers it.
void Pulsar(QWidget* destino, Qt::Key tecla) {
  QCoreApplication::postEvent(destino, new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier));
}

// A box the program opens while a wait lasts (here a timer's, through the
// prompts) gets its keys, clicks and closes: the operator answers it and it
// goes, and the wait goes on beneath it until its work ends. Meanwhile the
// window beneath still gets nothing, and an Esc that answers the box is no
// Esc of the wait.
TEST(EsperaTest, ABoxOpenedDuringTheWaitIsAnsweredAndTheWindowBeneathGetsNothing) {
  struct Caso {
    const char* nombre;
    bool trabajo;  // EsperarTrabajo, else EsperarConEscape
    std::function<int(ui::QtPrompts&)> abrir;
    std::function<void(QWidget* caja)> responder;
    int respuesta;
  };
  auto mensaje = [](int estilo) {
    return [estilo](ui::QtPrompts& p) { return p.MsgBox("¿Seguir?", estilo, "Aviso"); };
  };
  auto boton = [](QMessageBox::StandardButton b) {
    return [b](QWidget* caja) { uitest::Clic(qobject_cast<QMessageBox*>(caja)->button(b)); };
  };
  const Caso casos[] = {
      {"Esc on a box with Cancelar", false, mensaje(ui::kOkCancel),
       [](QWidget* caja) { Pulsar(caja, Qt::Key_Escape); }, ui::kAnswerCancel},
      {"Enter on the default button", true, mensaje(ui::kYesNo + ui::kDefaultButton2),
       [](QWidget* caja) { Pulsar(caja, Qt::Key_Return); }, ui::kAnswerNo},
      {"a click on a button", false, mensaje(ui::kYesNo), boton(QMessageBox::Yes), ui::kAnswerYes},
      {"the window's close button", true, mensaje(ui::kOkOnly),
       [](QWidget* caja) { caja->windowHandle()->close(); }, ui::kAnswerOk},
      {"the self-closing box's button, without a time", false,
       [](ui::QtPrompts& p) {
         p.TimedMessage("Listo", ui::kInformation, "Aviso", 0);
         return ui::kAnswerOk;
       },
       [](QWidget* caja) { uitest::Clic(caja->findChild<QPushButton*>("CmdAceptar")); },
       ui::kAnswerOk},
  };
  ui::QtPrompts avisos;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Formulario debajo;
    std::optional<int> respuesta;
    std::atomic<bool> respondida{false};
    bool abierta = false;
    bool colgada = false;
    QPointer<QWidget> caja;
    QTimer::singleShot(0, [&] {
      uitest::WhenModal([&](QWidget* modal) {
        abierta = true;
        caja = modal;
        debajo.Actuar();
        c.responder(modal);
        // A box that cannot be answered is taken away after a while, so that
        // the test goes on to tell so.
        auto* vigia = new QTimer(modal);
        QObject::connect(vigia, &QTimer::timeout, modal, [&, modal, vueltas = 0]() mutable {
          if (++vueltas < 200) return;
          colgada = true;
          modal->hide();
        });
        vigia->start(10);
      });
      respuesta = c.abrir(avisos);
      respondida = true;
    });
    const int64_t plazo = ui::AhoraMs() + kUnaHora;
    const ui::FinEspera fin =
        c.trabajo ? ui::EsperarTrabajo(
                        [&] {
                          while (!respondida)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        },
                        plazo, [] {})
                  : ui::EsperarConEscape([&] { return respondida.load(); }, plazo);
    EXPECT_EQ(fin, ui::FinEspera::Listo);
    EXPECT_FALSE(colgada);
    EXPECT_EQ(respuesta, c.respuesta);
    EXPECT_TRUE(abierta);
    EXPECT_TRUE(caja.isNull() || !caja->isVisible());
    QCoreApplication::processEvents();
    EXPECT_TRUE(debajo.Intacto());
  }
}

// A list that drops down in a box opened during the wait is the box's too:
// it takes its keys, so that a choice is made and the list goes.
TEST(EsperaTest, AListThatDropsDownInABoxOpenedDuringTheWaitTakesItsKeys) {
  Formulario debajo;
  int elegida = -1;
  bool colgada = false;
  bool respondida = false;
  QTimer::singleShot(0, [&] {
    QDialog caja;
    auto* lista = new QComboBox(&caja);
    lista->addItems({"Uno", "Dos", "Tres"});
    QTimer::singleShot(0, [&] {
      lista->showPopup();
      QWidget* desplegada = lista->view();
      Pulsar(desplegada, Qt::Key_Down);
      Pulsar(desplegada, Qt::Key_Return);
      debajo.Actuar();
      QTimer::singleShot(0, [&] { Pulsar(&caja, Qt::Key_Escape); });
      auto* vigia = new QTimer(&caja);
      QObject::connect(vigia, &QTimer::timeout, &caja, [&, vueltas = 0]() mutable {
        if (++vueltas < 200) return;
        colgada = true;
        lista->hidePopup();
        caja.hide();
      });
      vigia->start(10);
    });
    caja.exec();
    elegida = lista->currentIndex();
    respondida = true;
  });
  EXPECT_EQ(ui::EsperarConEscape([&] { return respondida; }, ui::AhoraMs() + kUnaHora),
            ui::FinEspera::Listo);
  EXPECT_FALSE(colgada);
  EXPECT_EQ(elegida, 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(debajo.Intacto());
}

// Only a modal box opened since the wait began gets input: a window opened
// meanwhile that is not modal gets nothing, nor does a modal window that was
// on the screen already (the form that waits, shown modally), whose handlers
// would run inside the one that waits.
TEST(EsperaTest, NoOtherWindowGetsInputDuringTheWait) {
  struct Caso {
    const char* nombre;
    bool modal;
    bool abiertaAntes;
  };
  const Caso casos[] = {
      {"a window opened during the wait, not modal", false, false},
      {"a modal window on the screen before the wait", true, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Formulario otra;
    otra.ventana.hide();
    if (c.modal) otra.ventana.setWindowModality(Qt::ApplicationModal);
    if (c.abiertaAntes) otra.ventana.show();
    bool actuo = false;
    QTimer::singleShot(0, [&] {
      otra.ventana.show();
      otra.Actuar();
      QTimer::singleShot(0, [&] { actuo = true; });
    });
    EXPECT_EQ(ui::EsperarConEscape([&] { return actuo; }, ui::AhoraMs() + kUnaHora),
              ui::FinEspera::Listo);
    QCoreApplication::processEvents();
    EXPECT_TRUE(otra.Intacto());
  }
}

// Shortcuts, a menu's and a toolbar's accelerators, a button's mnemonic and
// a menu bar's: keys the keyboard gives to the shortcut map, not to the field
// that has the focus. Outside a wait each does its work; during a wait none
// does, then or afterwards.
TEST(EsperaTest, ShortcutsAcceleratorsAndMnemonicsDoNothingDuringTheWait) {
  QMainWindow ventana;
  auto* centro = new QWidget(&ventana);
  auto* campo = new QLineEdit(centro);
  auto* grabar = new QPushButton("&Grabar", centro);
  auto* disposicion = new QVBoxLayout(centro);
  disposicion->addWidget(campo);
  disposicion->addWidget(grabar);
  ventana.setCentralWidget(centro);
  QMenu* archivo = ventana.menuBar()->addMenu("&Archivo");
  QAction* consultar = archivo->addAction("Consultar");
  consultar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  QAction* nuevo = ventana.addToolBar("Barra")->addAction("Nuevo");
  nuevo->setShortcut(QKeySequence(Qt::Key_F3));
  auto* atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_K), &ventana);
  struct Tecla {
    const char* nombre;
    Qt::Key tecla;
    Qt::KeyboardModifiers mod;
    int veces = 0;  // the times its work was done
  };
  Tecla teclas[] = {
      {"a shortcut", Qt::Key_K, Qt::ControlModifier},
      {"a menu's accelerator", Qt::Key_L, Qt::ControlModifier},
      {"a toolbar's accelerator", Qt::Key_F3, Qt::NoModifier},
      {"a button's mnemonic", Qt::Key_G, Qt::AltModifier},
      {"the menu bar's mnemonic", Qt::Key_A, Qt::AltModifier},
  };
  QObject::connect(atajo, &QShortcut::activated, [&] { ++teclas[0].veces; });
  QObject::connect(consultar, &QAction::triggered, [&] { ++teclas[1].veces; });
  QObject::connect(nuevo, &QAction::triggered, [&] { ++teclas[2].veces; });
  QObject::connect(grabar, &QPushButton::pressed, [&] { ++teclas[3].veces; });
  QObject::connect(archivo, &QMenu::aboutToShow, [&] { ++teclas[4].veces; });
  ventana.show();
  // The window active and the field with the focus, as the operator types.
  auto alFrente = [&] {
    ventana.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    campo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), campo);
  };
  auto pulsarTodas = [&] {
    for (const Tecla& t : teclas) QTest::keyClick(campo, t.tecla, t.mod);
  };
  alFrente();
  pulsarTodas();
  QCoreApplication::processEvents();
  for (Tecla& t : teclas) {
    EXPECT_EQ(t.veces, 1) << "outside the wait: " << t.nombre;
    t.veces = 0;
  }
  // The menu opened by its mnemonic closed, the button's click let go.
  archivo->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !grabar->isDown(); }));
  alFrente();
  bool pulsadas = false;
  QTimer::singleShot(0, [&] {
    pulsarTodas();
    pulsadas = true;
  });
  EXPECT_EQ(ui::EsperarConEscape([&] { return pulsadas; }, ui::AhoraMs() + kUnaHora),
            ui::FinEspera::Listo);
  QCoreApplication::processEvents();
  for (const Tecla& t : teclas) EXPECT_EQ(t.veces, 0) << "during the wait: " << t.nombre;
  EXPECT_EQ(campo->text(), "");
}

}  // namespace

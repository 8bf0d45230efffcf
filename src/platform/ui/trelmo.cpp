/*
 * Builds a toolbar from one table and sends every press through the button's QAction. The
 * constructor names each action after its row's key, and Boton finds it again by that name, so
 * shown and enabled states live in the actions alone. A function key goes through ProcesarTecla,
 * Pulsar and trigger, then meets mouse clicks at Press, which emits BotonPulsado.
 */
#include "platform/ui/trelmo.h"

#include <QAction>
#include <QStyle>

#include "platform/ui/keys.h"

namespace ui {

namespace {

// One row makes one button, in toolbar order; key is what handlers receive, caption is UTF-8 text
// for the operator.
struct ButtonDef {
  const char* key;
  const char* caption;
  int function_key;  // 0: none
  QStyle::StandardPixmap picture;
  bool separator_before;
};

// The suite's one key map: F2 saves and F5 looks up, on these forms as on
// the article form; the caption shows the key as that form's buttons do.
constexpr ButtonDef kButtons[] = {
    {"NUEVO", "Nuevo", 0, QStyle::SP_FileIcon, false},
    {"BORRAR", "Borrar", vk::kF3, QStyle::SP_TrashIcon, false},
    {"GRABAR", "Grabar", vk::kF2, QStyle::SP_DialogSaveButton, false},
    {"CONSULTAR", "Consultar", vk::kF5, QStyle::SP_FileDialogContentsView, false},
    {"PRIMERO", "Primero", 0, QStyle::SP_MediaSkipBackward, true},
    {"ANTERIOR", "Anterior", 0, QStyle::SP_MediaSeekBackward, false},
    {"SIGUIENTE", "Siguiente", 0, QStyle::SP_MediaSeekForward, false},
    {"ULTIMO", "Último", 0, QStyle::SP_MediaSkipForward, false},
    {"IMPRIMIR", "Imprimir", 0, QStyle::SP_FileDialogDetailedView, false},
    {"CERRAR", "Cerrar", vk::kF10, QStyle::SP_DialogCloseButton, true},
};

constexpr const char* kRaisedLook =
    "QToolButton { border: 1px solid palette(mid); border-radius: 2px; "
    "background: palette(button); margin: 1px; }";

}  // namespace

Trelmo::Trelmo(QWidget* parent) : QToolBar(parent) {
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  for (const ButtonDef& def : kButtons) {
    if (def.separator_before) {
      addSeparator();
    }
    QString caption = QString::fromUtf8(def.caption);
    QString tip = caption;
    if (def.function_key != 0) {
      // Function key codes are consecutive, so kF10 gives 9 + 1 = 10: the caption becomes "[F10]
      // Cerrar" and the tip "Cerrar (F10)".
      const int number = def.function_key - vk::kF1 + 1;
      caption = QString("[F%1] ").arg(number) + caption;
      tip += QString(" (F%1)").arg(number);
    }
    QAction* action = addAction(style()->standardIcon(def.picture), caption);
    action->setObjectName(def.key);
    action->setToolTip(tip);
    const QString key = def.key;
    connect(action, &QAction::triggered, this, [this, key] { Press(key); });
  }
}

QAction* Trelmo::Boton(const QString& Clave) const {
  for (QAction* action : actions()) {
    // Separators are actions without a name; skipping them keeps an empty Clave from matching one.
    if (!action->objectName().isEmpty() &&
        action->objectName().compare(Clave, Qt::CaseInsensitive) == 0) {
      return action;
    }
  }
  return nullptr;
}

// The key must be one from kButtons, as Boton's result is used directly. An action's visibility is
// its own flag, whether or not the toolbar is on screen.
bool Trelmo::Shown(const char* key) const { return Boton(key)->isVisible(); }
void Trelmo::Show(const char* key, bool on) { Boton(key)->setVisible(on); }

bool Trelmo::MostrarPrimero() const { return Shown("PRIMERO"); }
void Trelmo::setMostrarPrimero(bool on) { Show("PRIMERO", on); }
bool Trelmo::MostrarAnterior() const { return Shown("ANTERIOR"); }
void Trelmo::setMostrarAnterior(bool on) { Show("ANTERIOR", on); }
bool Trelmo::MostrarSiguiente() const { return Shown("SIGUIENTE"); }
void Trelmo::setMostrarSiguiente(bool on) { Show("SIGUIENTE", on); }
bool Trelmo::MostrarUltimo() const { return Shown("ULTIMO"); }
void Trelmo::setMostrarUltimo(bool on) { Show("ULTIMO", on); }
bool Trelmo::MostrarImprimir() const { return Shown("IMPRIMIR"); }
void Trelmo::setMostrarImprimir(bool on) { Show("IMPRIMIR", on); }

void Trelmo::setStyleBar(int style) {
  style_bar_ = style;
  // An empty sheet hands the buttons back to the widget style's own look.
  setStyleSheet(style == 0 ? kRaisedLook : "");
}

bool Trelmo::TieneConsulta() const { return Boton("CONSULTAR")->isEnabled(); }
// Disabling the action greys the button and makes Pulsar refuse it too, so F5 follows the same
// switch.
void Trelmo::setTieneConsulta(bool on) { Boton("CONSULTAR")->setEnabled(on); }

void Trelmo::ProcesarTecla(int& KeyCode) {
  // Rows without a function key also hold 0, so a used-up code would otherwise match the first row
  // and press "NUEVO".
  if (KeyCode == 0) {
    return;
  }
  for (const ButtonDef& def : kButtons) {
    if (def.function_key == KeyCode) {
      if (Pulsar(def.key)) {
        KeyCode = 0;
      }
      // No two rows share a function key, so the search ends here whether or not the button could
      // be pressed.
      return;
    }
  }
}

bool Trelmo::Pulsar(const QString& Clave) {
  QAction* action = Boton(Clave);
  if (action == nullptr || !action->isVisible() || !action->isEnabled()) {
    return false;
  }
  // Through the action, as a click, so that its own signals run too.
  action->trigger();
  return true;
}

void Trelmo::Press(const QString& key) {
  // The signal passes its argument by non-const reference; handlers get this copy, which does not
  // live in the toolbar.
  QString clave = key;
  // The handler may close the form and this toolbar with it: nothing of this
  // object is touched after the signal.
  emit BotonPulsado(clave);
}

}  // namespace ui

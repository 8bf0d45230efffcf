#include "platform/vexo2/campos_ui.h"

#include <QApplication>
#include <QWidget>

#include "platform/basic/regional.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/keys.h"

namespace vexo2 {

namespace {

constexpr int kFirstPrintable = 32;
constexpr int kSingleQuote = '\'';

bool TakesFocusByTab(const QWidget* widget, const QWidget* window) {
  return widget->window() == window && (widget->focusPolicy() & Qt::TabFocus) &&
         widget->isEnabled() && widget->isVisibleTo(window);
}

}  // namespace

int Campos::IndiceCampo(const std::string& nombre, const std::vector<QWidget*>& campos) const {
  const std::string wanted = basic::Trim(nombre);
  for (size_t i = 0; i < campos.size(); ++i) {
    if (campos[i] != nullptr &&
        basic::EqualsNoCase(basic::Trim(ui::DataField(campos[i])), wanted)) {
      const int index = ui::ArrayIndex(campos[i]);
      return index >= 0 ? index : static_cast<int>(i);
    }
  }
  return -1;
}

bool Campos::EsTeclaAvance(int KeyCode) const { return KeyCode == ui::vk::kReturn; }

void Campos::AvanzarCampo(int KeyCode) {
  if (!EsTeclaAvance(KeyCode)) {
    return;
  }
  QWidget* current = QApplication::focusWidget();
  if (current == nullptr) {
    return;
  }
  const QWidget* window = current->window();
  for (QWidget* next = current->nextInFocusChain(); next != nullptr && next != current;
       next = next->nextInFocusChain()) {
    if (TakesFocusByTab(next, window)) {
      next->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void Campos::FiltrarTecla(const QWidget* campo, int& KeyAscii) const {
  if (KeyAscii < kFirstPrintable) {
    return;
  }
  if (KeyAscii == kSingleQuote) {
    KeyAscii = 0;
    return;
  }
  if (!basic::EqualsNoCase(basic::Trim(ui::Tag(campo)), "FECHA")) {
    return;
  }
  if (KeyAscii >= '0' && KeyAscii <= '9') {
    return;
  }
  const char separator = basic::Regional().date_separator;
  if (KeyAscii == separator || KeyAscii == '/' || KeyAscii == '-' || KeyAscii == '.') {
    KeyAscii = separator;
    return;
  }
  KeyAscii = 0;
}

Campos& gCampos() {
  static Campos campos;
  return campos;
}

}  // namespace vexo2

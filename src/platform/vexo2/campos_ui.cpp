/*
 * Links a form's widgets to recordset columns through the column name each widget carries.
 * CargarControles goes from widget to name to field and writes the value as text or a tick, while
 * IndiceCampo goes from a name back to a widget. FiltrarTecla and AvanzarCampo serve typing: one
 * changes the key code through its reference, the other passes the focus on. The class holds no
 * data, so one shared instance can serve several forms.
 */
#include "platform/vexo2/campos_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>

#include "platform/adodb/constants.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/regional.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/keys.h"
#include "platform/vexo2/funciones.h"

namespace vexo2 {

namespace {

constexpr int kFirstPrintable = 32;
constexpr int kSingleQuote = '\'';

// The focus chain also holds labels and hidden or disabled widgets, which must be passed over.
// isVisibleTo ignores whether the window itself is shown yet.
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
      // The two numbers can differ: a widget at place 2 with array index 5 gives 5, and with a
      // negative index gives 2.
      return index >= 0 ? index : static_cast<int>(i);
    }
  }
  return -1;
}

bool Campos::EsTeclaAvance(int KeyCode) const { return KeyCode == ui::vk::kReturn; }

void Campos::AvanzarCampo(int KeyCode, QWidget* desde) {
  if (!EsTeclaAvance(KeyCode)) {
    return;
  }
  QWidget* current = desde != nullptr ? desde : QApplication::focusWidget();
  if (current == nullptr) {
    return;
  }
  const QWidget* window = current->window();
  // The chain is a ring, so arriving back at the start means no other field can take the focus,
  // and it stays where it was.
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
    // A folder is a path, never a piece of a statement: it keeps what was
    // typed.
    if (!basic::EqualsNoCase(basic::Trim(ui::DataField(campo)), "Carpeta")) KeyAscii = 0;
    return;
  }
  if (!basic::EqualsNoCase(basic::Trim(ui::Tag(campo)), "FECHA")) {
    return;
  }
  if (KeyAscii >= '0' && KeyAscii <= '9') {
    return;
  }
  const char separator = basic::Regional().date_separator;
  // With "-" as the regional separator, typing 12/5 or 12.5 gives 12-5.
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

void Campos::CargarControles(const std::vector<QWidget*>& controles,
                             adodb::Recordset& registro) const {
  std::vector<std::string> columnas;
  columnas.reserve(controles.size());
  // A null control still gets an entry, an empty name, so that both lists keep the same positions.
  for (QWidget* control : controles)
    columnas.push_back(control == nullptr ? std::string()
                                          : basic::ToUpper(basic::Trim(ui::DataField(control))));
  CargarControles(controles, columnas, registro);
}

void Campos::CargarControles(const std::vector<QWidget*>& controles,
                             const std::vector<std::string>& columnas,
                             adodb::Recordset& registro) const {
  // The state is tested first, so Eof and Bof are asked only of a recordset that is not closed.
  if (registro.State() == adodb::adStateClosed || registro.Eof() || registro.Bof()) return;
  adodb::Fields& campos = registro.Fields();
  // The shorter list sets the limit; controls beyond it keep their contents.
  const size_t n = std::min(controles.size(), columnas.size());
  for (size_t i = 0; i < n; ++i) {
    QWidget* control = controles[i];
    if (control == nullptr) continue;
    // The row's column of that name (the first, compared without regard to
    // case); a row has few columns, so a plain search beats building a map.
    const adodb::Field* encontrado = nullptr;
    for (const adodb::Field& campo : campos) {
      // Nothing is trimmed in this loop, so names handed in by a caller must already be.
      if (basic::EqualsNoCase(campo.Name(), columnas[i])) {
        encontrado = &campo;
        break;
      }
    }
    if (encontrado == nullptr) continue;
    const basic::Variant& valor = encontrado->Value();
    if (auto* texto = qobject_cast<QLineEdit*>(control)) {
      const QString nuevo = QString::fromStdString(gFunciones().ConvertirATexto(valor));
      // A box already showing the value is left as it is: setting the same
      // text again only lays it out again.
      if (texto->text() != nuevo) texto->setText(nuevo);
    } else if (auto* casilla = qobject_cast<QCheckBox*>(control)) {
      // Null and Empty untick the box before ToBool is reached.
      casilla->setChecked(!valor.IsNull() && !valor.IsEmpty() && valor.ToBool());
    }
  }
}

void Campos::LimpiarControles(QWidget* formulario) const {
  if (formulario == nullptr) return;
  // The search covers the whole widget tree, so boxes in nested frames, boxes bound to no column
  // and the editors inside spin boxes are emptied too.
  for (QLineEdit* texto : formulario->findChildren<QLineEdit*>()) texto->clear();
}

std::string Campos::LeerControl(const QWidget* control) const {
  // Any other kind of widget, a check box included, and a null pointer give "".
  if (const auto* texto = qobject_cast<const QLineEdit*>(control))
    return texto->text().toStdString();
  return "";
}

}  // namespace vexo2

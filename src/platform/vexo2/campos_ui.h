#pragma once
// Campos: the entry fields of a form's control array `txtfields`. Each field
// carries the column it is bound to as its DataField (see
// platform/ui/control_array.h).
//
// The field-advance key is Enter (Return or the keypad's Enter, key code 13).
// Typed keys are filtered thus (FiltrarTecla):
//  - control characters (Backspace, Enter, Tab, ...) always pass;
//  - a single quote is dropped in every field but a folder (DataField
//    "Carpeta", a path that never goes into a statement): the system puts
//    typed text into SQL statements as it stands;
//  - a field whose tag is "FECHA" takes digits and the date separator only;
//    "-" and "." are turned into the separator;
//  - any other key passes.
#include <string>
#include <vector>

class QWidget;

namespace adodb {
class Recordset;
}

namespace vexo2 {

class Campos {
 public:
  // The index (in its control array) of the field bound to the column
  // `nombre`, compared trimmed and without regard to case; a field not named
  // as an array member counts by its place in `campos`. -1 when none is.
  int IndiceCampo(const std::string& nombre, const std::vector<QWidget*>& campos) const;
  template <class Fields>
  int IndiceCampo(const std::string& nombre, const Fields& campos) const {
    std::vector<QWidget*> widgets;
    for (auto* field : campos) {
      widgets.push_back(field);
    }
    return IndiceCampo(nombre, widgets);
  }

  // True for the field-advance key.
  bool EsTeclaAvance(int KeyCode) const;
  // For the field-advance key, moves the focus to the field that follows
  // `desde` (the field being confirmed) in the tab order of its window; other
  // keys do nothing. Without `desde`, from the application's focus widget,
  // which is none while no window of the program is active (as right after a
  // message box, until a window takes the focus back).
  void AvanzarCampo(int KeyCode, QWidget* desde = nullptr);
  // Filters a typed character (a character code; 0 drops the key).
  void FiltrarTecla(const QWidget* campo, int& KeyAscii) const;

  // Writes each column of the current row of `registro` into the control
  // bound to it (DataField, compared trimmed and without regard to case): a
  // text box gets the value as text (Null gives ""), a check box is ticked
  // when the value is true. Controls bound to no column of the row keep what
  // they hold; a closed recordset or one without a current row changes
  // nothing.
  void CargarControles(const std::vector<QWidget*>& controles, adodb::Recordset& registro) const;
  // The same, with each control's column given beforehand (`columnas[i]` is
  // the DataField of `controles[i]`, trimmed and upper-cased), for a form
  // that loads the same controls again and again.
  void CargarControles(const std::vector<QWidget*>& controles,
                       const std::vector<std::string>& columnas, adodb::Recordset& registro) const;
  // Empties every text box of the form.
  void LimpiarControles(QWidget* formulario) const;
  // Called with a field before it gets the focus; gives its text.
  std::string LeerControl(const QWidget* control) const;
};

// The program-wide instance, created on first use.
Campos& gCampos();

}  // namespace vexo2

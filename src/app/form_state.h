#pragma once
// Form state per form and user: what the operator left in a form (texts,
// check boxes, option buttons, combo choices, list columns, the window's
// place and size) kept in TA_CONFIG_FORM and restored when the form loads.
//
// Rows carry the control type names of the suite's other programs, so a
// form's state reads the same whichever program wrote it:
//   QLineEdit "TextBox", QCheckBox "CheckBox", QRadioButton "OptionButton",
//   QComboBox "ComboBox", QListWidget "ListBox", QTreeView (lists and trees) "ListView".
// Sizes and positions are stored in twips (15 to a pixel), as those programs
// store them. A control array member (named "name(index)") is stored under
// its array's name.
#include <string>

class QWidget;

namespace app {

// Twips in one pixel of the screen.
inline constexpr int kTwipsPorPixel = 15;

// The type name under which a control's rows are kept; "" for a control
// whose state is not kept.
std::string TipoControl(const QWidget* control);

// Saves the state of `frm` for the current user (gUsuarioActual). `sufijo`
// is added to the form's name; a suffix holding "@" keeps rows shared by
// every user. A non-empty `nombreControl` saves only the controls of that
// name or type name. List boxes are saved only with `incluirListas`. The old
// rows are replaced in one transaction. Nothing is reported: a save that
// fails leaves the previous state as it was.
void GrabarConfigForm(QWidget* frm, const std::string& sufijo = "",
                      const std::string& nombreControl = "", bool incluirListas = false);

// Restores what GrabarConfigForm saved, for the same user and suffix; with
// `nombreControl` only the controls of that name. Called once the form's
// controls exist. Nothing is reported; a control that cannot take its value
// keeps its own.
void CargarConfigForm(QWidget* frm, const std::string& sufijo = "",
                      const std::string& nombreControl = "");

}  // namespace app

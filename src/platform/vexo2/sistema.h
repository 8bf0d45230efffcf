#pragma once
// Sistema: the machine's names, the work folder, and opening documents.
#include <string>

class QWidget;

namespace vexo2 {

class Sistema {
 public:
  std::string ObtenerNombrePC() const;
  std::string ObtenerUsuarioWindows() const;
  // $XDG_STATE_HOME/utbovrix (~/.local/state/utbovrix by default), created
  // when missing; no separator at the end.
  std::string ObtenerCarpetaTrabajo() const;

  // Members with a user interface (sistema_ui.cpp).
  void AjustarFormularioMDI(QWidget* form);
  long EjecutarShell(QWidget* window, const std::string& verbo, const std::string& archivo,
                     const std::string& parametros, const std::string& carpeta, int modo);
};

Sistema& gSistema();

}  // namespace vexo2

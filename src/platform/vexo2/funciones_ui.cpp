// The members of Funciones that show something or act on forms.
#include <QWidget>
#include <optional>
#include <string>

#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/prompts.h"
#include "platform/ui/ventana.h"
#include "platform/vexo2/funciones.h"

namespace vexo2 {

namespace {

constexpr const char* kTituloFecha = "Elegir Fecha";

}  // namespace

std::string Funciones::ElegirFecha(const std::string& fecha_inicial) {
  std::optional<basic::Date> initial;
  if (!basic::Trim(fecha_inicial).empty()) {
    initial = basic::ParseDate(fecha_inicial);
  }
  const std::optional<basic::Date> picked = ui::GetPrompts().PickDate(kTituloFecha, initial);
  return picked ? basic::FormatDateDMY(*picked) : std::string();
}

// A main form opens in the middle of the screen. The second argument is kept
// for the callers; it changes nothing here.
void Funciones::PrepararFormulario(QWidget* form, bool /*flag*/) {
  if (form != nullptr && form->isWindow()) {
    ui::CentrarVentana(form);
  }
}

void Funciones::RestaurarFormulario(QWidget* form, const std::string& /*texto*/) {
  if (form != nullptr && form->isWindow() && form->isMinimized()) {
    form->showNormal();
  }
}

// Nothing of a form is kept by this library, so nothing is left to release
// when it closes; the form's own state is saved by the form itself.
void Funciones::CerrarFormulario(QWidget* /*form*/, const std::string& /*texto*/) {}

// "Error <number>: <description>" with the buttons asked for (Abort, Retry,
// Ignore by default) and the critical icon unless the caller gives one; the
// title is the routine, or the error's source without one. An error numbered
// 0 is no error: nothing is shown and the answer is 0.
int Funciones::MostrarError(const basic::RuntimeError& error, int botones,
                            const std::string& rutina) {
  if (error.Number() == 0) {
    return 0;
  }
  int style = botones;
  if (ui::StyleIcon(style) == 0) {
    style += ui::kCritical;
  }
  const std::string text =
      "Error " + std::to_string(error.Number()) + ": " + basic::Trim(error.Description());
  const std::string title = basic::Trim(rutina).empty() ? error.Source() : rutina;
  return ui::GetPrompts().MsgBox(text, style, title);
}

bool Funciones::EsArregloControles(const QObject* control) const {
  return ui::ArrayIndex(control) >= 0;
}

}  // namespace vexo2

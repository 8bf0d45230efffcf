/*
 * Runs the program's open-file prompt and splits its optional answer into a path and a cancelled
 * flag.
 */
#include "platform/vexo2/dialogo_archivo_ui.h"

#include <optional>

#include "platform/ui/prompts.h"

namespace vexo2 {

void DialogoArchivo::MostrarAbrir() {
  const std::optional<std::string> chosen = ui::GetPrompts().OpenFile(TituloDialogo, Filtro);
  NombreArchivo = chosen.value_or("");
  AjusteDialogo = !chosen.has_value();
}

}  // namespace vexo2

#pragma once
// DialogoArchivo: the file-open dialog of the utility library. Set the title
// and the filter, call MostrarAbrir, then read NombreArchivo and AjusteDialogo.
#include <string>

namespace vexo2 {

class DialogoArchivo {
 public:
  std::string TituloDialogo;
  // "description |*.EXT", several pairs separated by "|".
  std::string Filtro;
  // The filter pair to start on, counted from 1, as callers set it; the
  // dialog starts on the first pair, the one every caller asks for.
  int IndiceFiltro = 0;
  // The dialog's Boolean option, kept for the callers that set it; the
  // dialog shown here behaves the same either way (one existing file).
  bool Opcion = false;

  // Shows the dialog modally (through the prompts) and sets the two results.
  void MostrarAbrir();

  // The chosen path; "" when the dialog was cancelled.
  std::string NombreArchivo;
  // True when the dialog was cancelled: the caller leaves without opening.
  bool AjusteDialogo = false;
};

}  // namespace vexo2

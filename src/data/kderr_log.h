#pragma once
// KDERR.LOG, the log of the errors shown to the operator and the answers
// given. Two of them exist: the application frame's (in the temporary or the
// work folder) and the data layer's (in the data folder, or the file the
// connection names). Both are written here, the same way: UTF-8, one line
// ending in CR LF per answered error, appended in one write.
#include <string>

namespace data {

// Opens the log at `ruta` for appending, creating it (readable by its owner
// only) when missing. A symbolic link in its place is refused, so the log can
// never be turned against another file. -1 when it cannot be opened.
int AbrirKderrLog(const std::string& ruta);

// Appends the line of an answered error to the log open on `fd` and closes it
// (nothing when `fd` is -1):
//   "mm-dd-yyyy hh:mm:ss Rutina: <rutina> Mensaje <mensaje> Respondió : <answer>"
// with the machine's clock, `rutina` and `mensaje` trimmed, the answer in
// words ("Reintentar", "Ignorar", ...; empty for an answer without one).
// A line that cannot be written is lost; nothing is thrown.
void AnexarKderrLog(int fd, const std::string& rutina, const std::string& mensaje, int respuesta);

}  // namespace data

#pragma once
// Log-in validation against the suite's user table, the task access record
// in Control_Acceso, and the host part of a server text.
#include <string>

namespace app {

// True when `usuario` and `clave` are valid for the suite. A user equal to the
// database name is valid without looking at the password. Sets
// data::gUsuarioActual to `usuario` when the user is found. Errors reach the
// caller.
bool ValidarUsuario(const std::string& usuario, const std::string& clave);

// Finds the menu task under which the user runs `tarea` (empty: this program)
// and records the access in Control_Acceso. Refuses nobody; never throws.
void ControlarAccesoTarea(const std::string& tarea = "");

// The host part of a server text: after the first "/", before the first ":".
std::string ObtenerNombreServidor(const std::string& servidor);

}  // namespace app

#pragma once
// The workstation's INI file, read by start-up and by the forms.
#include <string>

namespace app {

// The workstation's INI file "Dorvial.INI" in the data folder, whatever the
// letter case of its name on disk.
std::string RutaArchivoIni();

}  // namespace app

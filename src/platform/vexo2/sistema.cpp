#include "platform/vexo2/sistema.h"

#include <filesystem>

#include "platform/basic/paths.h"
#include "platform/basic/seams.h"

namespace vexo2 {

std::string Sistema::ObtenerNombrePC() const { return basic::GetHost().ComputerName(); }

std::string Sistema::ObtenerUsuarioWindows() const { return basic::GetHost().UserName(); }

std::string Sistema::ObtenerCarpetaTrabajo() const {
  basic::Host& host = basic::GetHost();
  std::string base = host.Env("XDG_STATE_HOME").value_or("");
  if (base.empty()) base = basic::JoinPath(basic::HomeFolder(), ".local/state");
  std::string folder = basic::JoinPath(base, "utbovrix");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

Sistema& gSistema() {
  static Sistema instance;
  return instance;
}

}  // namespace vexo2

#include "app/error_handler.h"

#include <unistd.h>

#include <string>

#include "data/db_dll.h"
#include "data/kderr_log.h"
#include "platform/adodb/connection.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "platform/vexo2/sistema.h"

namespace app {

namespace {

const char kNombreLog[] = "KDERR.LOG";

std::string EnvNoVacio(const char* nombre) {
  auto valor = basic::GetHost().Env(nombre);
  return valor ? *valor : std::string();
}

}  // namespace

std::string RutaLogErrores() {
  std::string carpeta;
  // The folder comes from TMP only when TEMP is set, as the suite's other
  // programs choose it: they all append to the same log.
  if (!EnvNoVacio("TEMP").empty()) carpeta = EnvNoVacio("TMP");
  carpeta = basic::Trim(carpeta);
  if (carpeta.empty()) {
    try {
      carpeta = vexo2::gSistema().ObtenerCarpetaTrabajo();
    } catch (const std::exception&) {
      carpeta.clear();
    }
  }
  try {
    carpeta = vexo2::gFunciones().CompletarRuta(carpeta);
  } catch (const std::exception&) {
  }
  if (carpeta.empty()) return "";  // no folder at all: the line is lost
  if (carpeta.back() != '/') carpeta += '/';
  return carpeta + kNombreLog;
}

namespace {

std::string MensajeError(const basic::RuntimeError& errObj) {
  return "Ha ocurrido el Siguiente Error (" + std::to_string(errObj.Number()) + ") " +
         basic::Trim(errObj.Description());
}

std::string ParteRutina(const std::optional<std::string>& rutina) {
  return rutina ? " - " + *rutina : std::string();
}

// Appends the error's line to the open log and closes it.
void EscribirLinea(int fd, const basic::RuntimeError& errObj,
                   const std::optional<std::string>& rutina, int respuesta) {
  data::AnexarKderrLog(fd, ParteRutina(rutina), MensajeError(errObj), respuesta);
}

int AbrirLogErrores() {
  try {
    const std::string ruta = RutaLogErrores();
    return data::AbrirKderrLog(ruta);
  } catch (const std::exception&) {
  }
  return -1;
}

}  // namespace

int ReportarError(const basic::RuntimeError& errObj, int botones,
                  const std::optional<std::string>& rutina) {
  // The log is opened (and created) before the error number is looked at.
  const int fd = AbrirLogErrores();

  if (errObj.Number() == 0) {
    if (fd >= 0) ::close(fd);
    return 0;
  }

  const std::string titulo = errObj.Source() + ParteRutina(rutina) + " Aviso al operador!!! - 2 ";
  // Shown while the main connection keeps a transaction nothing could
  // undo, the box says so too.
  const int respuesta = ui::GetPrompts().MsgBox(
      data::ConTransaccionRetenida(data::gDB_Dll().gCnn(), MensajeError(errObj)), botones, titulo);
  EscribirLinea(fd, errObj, rutina, respuesta);
  return respuesta;
}

void RegistrarErrorEnLog(const basic::RuntimeError& errObj,
                         const std::optional<std::string>& rutina, int respuesta) {
  EscribirLinea(AbrirLogErrores(), errObj, rutina, respuesta);
}

basic::StepHandler ReportarErrorEnPasos(std::string rutina, int botones) {
  return [rutina = std::move(rutina), botones](const basic::RuntimeError& error, size_t) {
    return ReportarError(error, botones, rutina);
  };
}

}  // namespace app

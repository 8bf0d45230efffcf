#include "app/error_handler.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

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

// The word written to the log for a message-box answer.
const char* PalabraRespuesta(int respuesta) {
  switch (respuesta) {
    case ui::kAnswerRetry:
      return "Reintentar";
    case ui::kAnswerIgnore:
      return "Ignorar";
    case ui::kAnswerAbort:
      return "Abortar";
    case ui::kAnswerCancel:
      return "Cancelar";
    case ui::kAnswerYes:
      return "S\xC3\xAD";
    case ui::kAnswerNo:
      return "No";
    default:
      return "";
  }
}

std::string DosDigitos(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// "mm-dd-yyyy hh:mm:ss" of the machine's clock.
std::string FechaHoraLog() {
  basic::Date ahora = basic::GetClock().Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s-%s-%04d %s:%s:%s", DosDigitos(ahora.month()).c_str(),
                DosDigitos(ahora.day()).c_str(), ahora.year(), DosDigitos(ahora.hour()).c_str(),
                DosDigitos(ahora.minute()).c_str(), DosDigitos(ahora.second()).c_str());
  return buf;
}

// Opens the log for appending, creating it when missing. A symbolic link in
// its place is refused, so the log can never be turned against another file.
int AbrirLog(const std::string& ruta) {
  return ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void EscribirTodo(int fd, const std::string& texto) {
  size_t hecho = 0;
  while (hecho < texto.size()) {
    ssize_t n = ::write(fd, texto.data() + hecho, texto.size() - hecho);
    if (n <= 0) return;  // the line is lost, the answer is not
    hecho += static_cast<size_t>(n);
  }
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
  if (fd < 0) return;
  try {
    std::string linea = FechaHoraLog() + " Rutina: " + basic::Trim(ParteRutina(rutina)) +
                        " Mensaje " + basic::Trim(MensajeError(errObj)) +
                        " Respondi\xC3\xB3 : " + PalabraRespuesta(respuesta);
    // The suite's programs share this log and write it in the ANSI code page.
    EscribirTodo(fd, basic::ToWindows1252(linea) + "\r\n");
  } catch (const std::exception&) {
  }
  ::close(fd);
}

int AbrirLogErrores() {
  try {
    const std::string ruta = RutaLogErrores();
    if (!ruta.empty()) return AbrirLog(ruta);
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
  const int respuesta = ui::GetPrompts().MsgBox(MensajeError(errObj), botones, titulo);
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

#include "data/kderr_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/basic/date.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"

namespace data {

namespace {

// The word written for a message-box answer.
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

// "mm-dd-yyyy hh:mm:ss" of the machine's clock.
std::string FechaHoraLog() {
  const basic::Date ahora = basic::GetClock().Now();
  char texto[32];
  std::snprintf(texto, sizeof texto, "%02d-%02d-%04d %02d:%02d:%02d", ahora.month(), ahora.day(),
                ahora.year(), ahora.hour(), ahora.minute(), ahora.second());
  return texto;
}

void EscribirTodo(int fd, const std::string& texto) {
  size_t hecho = 0;
  while (hecho < texto.size()) {
    const ssize_t n = ::write(fd, texto.data() + hecho, texto.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the line is lost, the answer is not
    hecho += static_cast<size_t>(n);
  }
}

}  // namespace

int AbrirKderrLog(const std::string& ruta) {
  if (ruta.empty()) return -1;
  return ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void AnexarKderrLog(int fd, const std::string& rutina, const std::string& mensaje, int respuesta) {
  if (fd < 0) return;
  try {
    // UTF-8, as every text file of the program on Linux. The suite's Windows
    // programs write their shared log in the ANSI code page because they all
    // append to the same file; on Linux no other program of the suite writes
    // these logs, so that reason does not hold here.
    const std::string linea = FechaHoraLog() + " Rutina: " + basic::Trim(rutina) + " Mensaje " +
                              basic::Trim(mensaje) +
                              " Respondi\xC3\xB3 : " + PalabraRespuesta(respuesta) + "\r\n";
    EscribirTodo(fd, linea);
  } catch (const std::exception&) {
  }
  ::close(fd);
}

}  // namespace data

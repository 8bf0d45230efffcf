/*
 * Carries SIGTERM out of signal context through a pipe: AlRecibir writes, the notifier sees the
 * read end fill, and Atender runs the stored action. AlTerminar sets up that chain or takes it
 * down.
 */
#include "platform/ui/terminacion.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>

namespace ui {

namespace {

int gTuberia[2] = {-1, -1};
QPointer<QSocketNotifier> gAviso;
std::function<bool()>& Accion() {
  static std::function<bool()> accion;
  return accion;
}

// A signal handler may call little more than write, and errno goes back for the code it
// interrupted.
void AlRecibir(int) {
  const int guardado = errno;
  const char byte = 1;
  // A full pipe already holds a request: nothing is lost.
  [[maybe_unused]] const ssize_t n = write(gTuberia[1], &byte, 1);
  errno = guardado;
}

void Atender() {
  char bytes[64];
  // Emptying the pipe merges several signals into one request; the read ends because the pipe is
  // non-blocking.
  while (read(gTuberia[0], bytes, sizeof bytes) > 0) {
  }
  if (Accion() && Accion()()) return;
  // Nobody to close: the signal's own meaning.
  signal(SIGTERM, SIG_DFL);
  raise(SIGTERM);
}

}  // namespace

void AlTerminar(std::function<bool()> accion) {
  Accion() = std::move(accion);
  if (!Accion()) {
    signal(SIGTERM, SIG_DFL);
    // The pipe stays open for a later call.
    delete gAviso.data();
    return;
  }
  if (gTuberia[0] < 0 && pipe2(gTuberia, O_CLOEXEC | O_NONBLOCK) != 0) return;
  if (gAviso == nullptr) {
    gAviso = new QSocketNotifier(gTuberia[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(gAviso, &QSocketNotifier::activated, [] { Atender(); });
  }
  // Installed last, once the pipe exists.
  struct sigaction accionSenal {};
  accionSenal.sa_handler = AlRecibir;
  sigemptyset(&accionSenal.sa_mask);
  accionSenal.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &accionSenal, nullptr);
}

}  // namespace ui

// The members of Sistema that act on windows or start other programs.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QProcess>
#include <QScreen>
#include <QTimerEvent>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/espera.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/sistema.h"

namespace vexo2 {

namespace {

// What the original's shell call answers: above 32 on success, else an error.
constexpr long kShellDone = 33;
constexpr long kShellFileNotFound = 2;
constexpr long kShellNoAssociation = 31;

QString Unquoted(const std::string& text) {
  QString s = QString::fromStdString(basic::Trim(text));
  if (s.size() >= 2 && s.startsWith('"') && s.endsWith('"')) {
    s = s.mid(1, s.size() - 2);
  }
  return s;
}

bool LooksLikeAddress(const QString& target) {
  return target.contains("://") || target.startsWith("mailto:", Qt::CaseInsensitive);
}

// Only web addresses are opened: any other kind (mail, local files by address,
// other programs' schemes) could start something on this machine.
bool IsWebAddress(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

const char* const kSinPrograma = "No hay en este equipo un programa que lo abra.";

// How long the desktop's opener is waited for: it ends as soon as it has
// handed the target over (or failed to), unless it runs the program it
// started until that program ends, which then counts as opened.
constexpr int64_t kEsperaAbridorMs = 5000;

// Tells the operator what could not be opened, and why; gives `codigo`.
long NoSeAbrio(long codigo, const QString& objetivo, const std::string& motivo) {
  ui::GetPrompts().MsgBox("No se pudo abrir " + objetivo.toStdString() + "\r\n" + motivo,
                          ui::kExclamation, "Aviso al operador");
  return codigo;
}

// Why the desktop's opener failed, by its exit status.
std::string MotivoDelAbridor(int estado) {
  switch (estado) {
    case 2:
      return "El archivo no existe.";
    case 3:
      return kSinPrograma;
    default:
      return "El programa que debía abrirlo terminó con un error (código " +
             std::to_string(estado) + ").";
  }
}

// How often an opener still running after its wait is looked at.
constexpr int kVistazoAbridorMs = 250;

// An opener still running when its wait ended (the wait's time was up, Esc, a
// window asked to close), watched from the message loop until it ends: one
// that fails then is told to the operator as a failure within the wait is.
// One that never ends is watched as long as the program runs; when the
// program ends (the message loop is over, or the application goes) it is left
// to end by itself, without a word.
class VigiaAbridor : public QObject {
 public:
  VigiaAbridor(std::unique_ptr<basic::Opening> apertura, QString nombre)
      : QObject(QCoreApplication::instance()),
        apertura_(std::move(apertura)),
        nombre_(std::move(nombre)),
        temporizador_(startTimer(kVistazoAbridorMs)) {
    setObjectName("VigiaAbridor");
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &VigiaAbridor::Soltar);
  }

 protected:
  void timerEvent(QTimerEvent* /*evento*/) override {
    if (!apertura_) return;
    const std::optional<int> estado = apertura_->ExitStatus();
    if (!estado) return;
    Soltar();
    // Told once: the watch is over before the box is shown.
    if (*estado != 0) NoSeAbrio(kShellNoAssociation, nombre_, MotivoDelAbridor(*estado));
  }

 private:
  void Soltar() {
    if (temporizador_ != 0) killTimer(temporizador_);
    temporizador_ = 0;
    apertura_.reset();
    deleteLater();
  }

  std::unique_ptr<basic::Opening> apertura_;
  QString nombre_;
  int temporizador_;
};

// Hands `objetivo` (`nombre` to the operator) to the desktop's opener and
// waits for its status, the windows painting meanwhile; Esc (or a window
// asked to close) stops waiting and takes it as opened. A failure is told to
// the operator, also one that comes after the wait.
long AbrirConElEscritorio(const std::string& objetivo, const QString& nombre) {
  std::unique_ptr<basic::Opening> apertura = basic::GetProcess().Open(objetivo);
  if (!apertura) return NoSeAbrio(kShellNoAssociation, nombre, kSinPrograma);
  std::optional<int> estado = apertura->ExitStatus();
  if (!estado) {
    ui::EsperarConEscape(
        [&] {
          estado = apertura->ExitStatus();
          return estado.has_value();
        },
        ui::AhoraMs() + kEsperaAbridorMs);
  }
  if (!estado) {
    // Off the windows' thread there is no message loop to watch it from.
    if (ui::EnHiloDeVentanas()) new VigiaAbridor(std::move(apertura), nombre);
    return kShellDone;
  }
  if (*estado == 0) return kShellDone;
  return NoSeAbrio(kShellNoAssociation, nombre, MotivoDelAbridor(*estado));
}

}  // namespace

// A form larger than the screen's free area is made to fit it and brought
// inside it; a form that fits keeps its size.
void Sistema::AjustarFormularioMDI(QWidget* form) {
  if (form == nullptr || !form->isWindow()) {
    return;
  }
  QScreen* screen = form->screen() != nullptr ? form->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->availableGeometry();
  form->resize(std::min(form->width(), area.width()), std::min(form->height(), area.height()));
  const int x = std::clamp(form->x(), area.left(), area.right() + 1 - form->width());
  const int y = std::clamp(form->y(), area.top(), area.bottom() + 1 - form->height());
  form->move(x, y);
}

// Opens a document, folder or web address (http or https only) with the
// desktop's program for it, through the process seam, or starts a program with
// its parameters. Only the verb "open" (or none) is known here. The show mode
// has no equivalent on this desktop and is not used.
long Sistema::EjecutarShell(QWidget* /*window*/, const std::string& verbo,
                            const std::string& archivo, const std::string& parametros,
                            const std::string& carpeta, int /*modo*/) {
  const std::string verb = basic::Trim(verbo);
  if (!verb.empty() && !basic::EqualsNoCase(verb, "open")) {
    return kShellNoAssociation;
  }
  const QString target = Unquoted(archivo);
  if (target.isEmpty()) {
    return kShellFileNotFound;
  }
  if (LooksLikeAddress(target)) {
    const QUrl url(target);
    if (!IsWebAddress(url)) {
      return NoSeAbrio(kShellNoAssociation, target,
                       "Solo se abren direcciones web (http o https).");
    }
    return AbrirConElEscritorio(url.toString(QUrl::FullyEncoded).toStdString(), target);
  }
  const QString folder = QString::fromStdString(basic::Trim(carpeta));
  const QFileInfo file(folder.isEmpty() ? QDir::current() : QDir(folder), target);
  if (!file.exists()) {
    return NoSeAbrio(kShellFileNotFound, file.absoluteFilePath(), "El archivo no existe.");
  }
  const bool program = file.isFile() && file.isExecutable();
  if (program || !basic::Trim(parametros).empty()) {
    const bool started = QProcess::startDetached(
        file.absoluteFilePath(), QProcess::splitCommand(QString::fromStdString(parametros)),
        folder.isEmpty() ? file.absolutePath() : folder);
    return started ? kShellDone
                   : NoSeAbrio(kShellNoAssociation, file.absoluteFilePath(),
                               "El programa no pudo iniciarse.");
  }
  return AbrirConElEscritorio(file.absoluteFilePath().toStdString(), file.absoluteFilePath());
}

}  // namespace vexo2

// "Crear Acceso Directo": a desktop launcher (a desktop-entry file) that
// starts this program with the typed connection on its command line.
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "app/frm_acceso.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr const char* kTituloAccesoDirecto = "Acceso Directo";

// A string value of a desktop entry: backslashes and control characters
// written as escapes.
std::string EscaparValor(const std::string& valor) {
  std::string r;
  // Each character is looked at once and the result goes into a new string, so a backslash added
  // here is not escaped again. A two-character `\n` in the input comes out as `\\n`, while a real
  // line break becomes `\n` and cannot end the key's line early.
  for (char c : valor) {
    switch (c) {
      case '\\':
        r += "\\\\";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\t':
        r += "\\t";
        break;
      case '\r':
        r += "\\r";
        break;
      default:
        r += c;
    }
  }
  return r;
}

// An empty HOME counts as unset; both cases fall back to Qt's idea of the home folder.
std::string Hogar() {
  if (auto home = basic::GetHost().Env("HOME"); home && !home->empty()) return *home;
  return QDir::homePath().toStdString();
}

// The program's title, or its executable's name when it has none.
std::string NombrePrograma() {
  std::string nombre = basic::Trim(QGuiApplication::applicationDisplayName().toStdString());
  return nombre.empty() ? basic::GetHost().ExecutableName() : nombre;
}

// Replaces whatever the path already holds, so the caller has to check for an existing launcher
// first.
void EscribirArchivo(const std::string& ruta, const std::string& contenido) {
  std::ofstream out(ruta, std::ios::binary | std::ios::trunc);
  out << contenido;
  // Closing flushes the buffered text, so a full disk may show up only here; the stream is
  // therefore tested after the close, not before.
  out.close();
  if (!out) {
    throw basic::RuntimeError(75, "Error de acceso a la ruta o el archivo: " + ruta);
  }
  // Desktops start only launchers that are marked executable.
  std::error_code ec;
  // The execute bits are added to the permissions already there. With the error_code overload a
  // refusal does not throw, and the written file stays.
  fs::permissions(ruta, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add, ec);
}

}  // namespace

std::string CarpetaEscritorio() {
  const std::string hogar = Hogar();
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  // The tool gets the same home and configuration folder that this program works with, so its
  // answer can be compared with `hogar` below.
  entorno.insert("HOME", QString::fromStdString(hogar));
  const auto config = basic::GetHost().Env("XDG_CONFIG_HOME");
  entorno.insert("XDG_CONFIG_HOME",
                 QString::fromStdString(config && !config->empty() ? *config : hogar + "/.config"));
  QProcess xdg;
  xdg.setProcessEnvironment(entorno);
  xdg.start("xdg-user-dir", {"DESKTOP"});
  // Blocks for at most five seconds. A tool that is not installed, hangs, crashes or returns an
  // error code leads to the Desktop fallback.
  if (xdg.waitForFinished(5000) && xdg.exitStatus() == QProcess::NormalExit &&
      xdg.exitCode() == 0) {
    const QString carpeta = QString::fromLocal8Bit(xdg.readAllStandardOutput()).trimmed();
    // Without a desktop of its own the tool answers the home folder.
    if (!carpeta.isEmpty() &&
        QDir::cleanPath(carpeta) != QDir::cleanPath(QString::fromStdString(hogar))) {
      return carpeta.toStdString();
    }
  }
  return hogar + "/Desktop";
}

std::string ArgumentosAccesoDirecto(const std::string& servidor, const std::string& base,
                                    const std::string& usuario) {
  // The password entry is left empty, so the launcher file never holds the typed password.
  return " ; @server=" + servidor + "; @dbname=" + base + "; @usuario=" + usuario +
         "; @Password=; @ParametroAdicional=; vexo@ ; @UsuarioLogeado = ; @Caja=;";
}

std::string ArgumentoExec(const std::string& argumento) {
  std::string citado = "\"";
  // The layers are applied in the reverse of the order in which a desktop undoes them: quoting
  // first, then `%`, then the value escapes. For example `$5%` becomes `"\$5%"`, then `"\$5%%"`,
  // and finally `"\\$5%%"`.
  for (char c : argumento) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') citado += '\\';
    citado += c;
  }
  citado += '"';
  std::string porcentajes;
  for (char c : citado) {
    porcentajes += c;
    if (c == '%') porcentajes += '%';
  }
  return EscaparValor(porcentajes);
}

std::string ContenidoAccesoDirecto(const std::string& nombre, const std::string& programa,
                                   const std::string& argumentos) {
  // Program and parameters are quoted separately, so the parameter string reaches the program as
  // one argument despite its spaces and semicolons. The name is not part of a command and gets
  // only the value escapes.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=" +
         EscaparValor(nombre) +
         "\n"
         "Exec=" +
         ArgumentoExec(programa) + " " + ArgumentoExec(argumentos) +
         "\n"
         "Terminal=false\n";
}

void frmAcceso::CmdLineaComando_Click() {
  // A `return` inside a step ends that step alone, so this flag makes the later steps skip their
  // work once a launcher is found to exist.
  bool parar = false;
  std::string escritorio;
  std::string nombre;
  std::string ruta;
  std::string programa;
  std::string argumentos;
  // The steps pass their results on through the locals captured by reference, so their order
  // matters: the path needs the folder and the name, and the write needs the path, the program and
  // the arguments.
  const std::vector<std::function<void()>> pasos = {
      [&] {
        escritorio = CarpetaEscritorio();
        // A folder that already exists is not an error here.
        fs::create_directories(escritorio);
      },
      [&] { nombre = NombrePrograma(); },
      [&] {
        // NombrePrograma trims only the title, so the executable name it may return instead is
        // trimmed here.
        ruta = basic::JoinPath(escritorio, basic::Trim(nombre) + ".desktop");
        programa = basic::JoinPath(basic::ProgramFolder(), basic::GetHost().ExecutableName());
      },
      [&] {
        // Has to come before the write, which would empty an existing launcher.
        if (fs::exists(ruta)) {
          ui::GetPrompts().MsgBox("El acceso directo ya existe.", ui::kInformation,
                                  kTituloAccesoDirecto);
          parar = true;
        }
      },
      [&] {
        if (parar) return;
        argumentos = ArgumentosAccesoDirecto(TxtServidor->text().toStdString(),
                                             TxtDbName->text().toStdString(),
                                             TxtUserId->text().toStdString());
      },
      [&] {
        if (parar) return;
        EscribirArchivo(ruta, ContenidoAccesoDirecto(nombre, programa, argumentos));
      },
      [&] {
        // Success is told only when the launcher really is on the desktop.
        if (parar || !fs::exists(ruta)) return;
        ui::GetPrompts().MsgBox("Acceso directo creado correctamente en el escritorio.",
                                ui::kInformation, kTituloAccesoDirecto);
      },
  };
  // Errors are shown to the operator and answered with ignore, which is why the last step looks
  // for the file itself before it reports success.
  basic::RunSteps(pasos, [](const basic::RuntimeError& e, size_t) {
    ui::GetPrompts().MsgBox("Se ha producido un error: " + e.Description(), ui::kCritical, "Error");
    return basic::kAnswerIgnore;
  });
}

}  // namespace app

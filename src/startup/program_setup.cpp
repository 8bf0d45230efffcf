#include "startup/program_setup.h"

#include <QApplication>
#include <QLocale>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/error_handler.h"
#include "app/frm_acceso.h"
#include "platform/basic/runtime_error.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_prompts.h"
#include "startup/startup.h"

namespace startup {

detalle::IdiomaDelPrograma::IdiomaDelPrograma() { setenv("LC_ALL", "es_AR.UTF-8", 1); }

Aplicacion::Aplicacion(int& argc, char** argv) : QApplication(argc, argv) {
  // Qt hands the locale to the C library too (where it is installed); every
  // number the C library formats or reads stays in the "C" notation.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
}

bool Aplicacion::notify(QObject* receptor, QEvent* evento) {
  return EntregarEvento([&] { return QApplication::notify(receptor, evento); });
}

bool EntregarEvento(const std::function<bool()>& entregar) {
  const auto informar = [](const basic::RuntimeError& error) {
    app::ReportarError(error, ui::kOkOnly + ui::kCritical, std::string("Main"));
  };
  try {
    return entregar();
  } catch (const basic::RuntimeError& error) {
    informar(error);
  } catch (const std::exception& error) {
    informar(basic::RuntimeError(basic::err::kUnspecified, error.what()));
  }
  return false;
}

void PrepararPrograma(QApplication& aplicacion, int argc, char** argv) {
  // What Qt leaves of the arguments is the program's parameter string.
  FijarLineaComando(argc, argv);
  ui::InstalarTraduccionesQt(aplicacion);
  ui::InstalarBucleEventos();
  app::RegistrarFormularioAcceso();
}

}  // namespace startup

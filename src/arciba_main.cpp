// utarciba: the ARCIBA perceptions and retentions file as a program of its
// own. Its window brings the program up when it loads (command line, log-in)
// and ends it when it unloads.
#include <QApplication>
#include <exception>
#include <string>

#include "app/error_handler.h"
#include "platform/basic/runtime_error.h"
#include "platform/ui/prompts.h"
#include "platform/ui/terminacion.h"
#include "startup/program_setup.h"
#include "taxfiles/frm_arciba.h"

namespace {

int Fallo(const basic::RuntimeError& error) {
  app::ReportarError(error, ui::kOkOnly + ui::kCritical, std::string("Main"));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  startup::Aplicacion aplicacion(argc, argv);
  QApplication::setApplicationVersion(UTB_VERSION);
  startup::PrepararPrograma(aplicacion, argc, argv);
  // The end of the session closes the window as the operator would.
  ui::AlTerminar(&app::FormularioInterfaz::CerrarTodos);

  try {
    auto* form = new taxfiles::frmArciba;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
  } catch (const basic::RuntimeError& error) {
    return Fallo(error);
  } catch (const std::exception& error) {
    return Fallo(basic::RuntimeError(basic::err::kUnspecified, error.what()));
  }
  return aplicacion.exec();
}

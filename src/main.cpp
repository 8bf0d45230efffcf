// utbovrix: starts the program from its command line ("@Server=...;
// @DbName=...; @Usuario=...; @Password=...;") and shows the main form; the
// program ends when that form closes.
#include <QApplication>
#include <exception>
#include <string>

#include "app/error_handler.h"
#include "bovrix/frm_ut_bovrix.h"
#include "bovrix/frm_ut_bovrix2.h"
#include "platform/basic/runtime_error.h"
#include "platform/ui/prompts.h"
#include "platform/ui/terminacion.h"
#include "startup/program_setup.h"
#include "startup/startup.h"

namespace {

int Fallo(const basic::RuntimeError& error) {
  app::ReportarError(error, ui::kOkOnly + ui::kCritical, std::string("Main"));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // The application object sets the plant's language (Spanish, Argentina).
  startup::Aplicacion aplicacion(argc, argv);
  // Major, minor and revision, shown in the status bar of the main forms.
  QApplication::setApplicationVersion(UTB_VERSION);
  startup::PrepararPrograma(aplicacion, argc, argv);
  startup::SetFormularioPrincipalFactory([] { return new bovrix::FrmUTBovrix; },
                                         [] { return new bovrix::FrmUTBovrix2; });
  // The end of the session closes the main form as the operator would.
  ui::AlTerminar(&app::FormularioInterfaz::CerrarTodos);

  try {
    startup::Main();
  } catch (const basic::RuntimeError& error) {
    return Fallo(error);
  } catch (const std::exception& error) {
    return Fallo(basic::RuntimeError(basic::err::kUnspecified, error.what()));
  }
  return aplicacion.exec();
}

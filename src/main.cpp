// utbovrix: starts the program from its command line ("@Server=...;
// @DbName=...; @Usuario=...; @Password=...;") and shows the main form; the
// program ends when that form closes.
#include <QApplication>
#include <exception>
#include <string>

#include "app/error_handler.h"
#include "app/frm_acceso.h"
#include "app/startup.h"
#include "bovrix/frm_ut_bovrix.h"
#include "platform/basic/runtime_error.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_prompts.h"

#if __has_include("bovrix/frm_ut_bovrix2.h")
#include "bovrix/frm_ut_bovrix2.h"
#define UTB_CON_FRM_UT_BOVRIX2 1
#else
#include <QWidget>
#endif

namespace {

QWidget* NuevoFrmUTBovrix2() {
#ifdef UTB_CON_FRM_UT_BOVRIX2
  return new bovrix::FrmUTBovrix2;
#else
  // The request-files form is not part of this build yet: an empty window of
  // its name stands in for it.
  auto* formulario = new QWidget;
  formulario->setObjectName("FrmUTBovrix2");
  formulario->setWindowTitle("Solicitudes Bovrix");
  formulario->resize(640, 480);
  return formulario;
#endif
}

int Fallo(const basic::RuntimeError& error) {
  app::ReportarError(error, ui::kOkOnly + ui::kCritical, std::string("Main"));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication aplicacion(argc, argv);
  // What Qt leaves of the arguments is the program's parameter string.
  app::FijarLineaComando(argc, argv);
  ui::InstalarTraduccionesQt(aplicacion);
  ui::InstalarBucleEventos();
  app::RegistrarFormularioAcceso();
  app::SetFormularioPrincipalFactory([] { return new bovrix::FrmUTBovrix; }, NuevoFrmUTBovrix2);

  try {
    app::Main();
  } catch (const basic::RuntimeError& error) {
    return Fallo(error);
  } catch (const std::exception& error) {
    return Fallo(basic::RuntimeError(basic::err::kUnspecified, error.what()));
  }
  return aplicacion.exec();
}

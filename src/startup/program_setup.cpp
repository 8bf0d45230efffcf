#include "startup/program_setup.h"

#include <QApplication>

#include "app/frm_acceso.h"
#include "platform/ui/qt_prompts.h"
#include "startup/startup.h"

namespace startup {

void PrepararPrograma(QApplication& aplicacion, int argc, char** argv) {
  // What Qt leaves of the arguments is the program's parameter string.
  FijarLineaComando(argc, argv);
  ui::InstalarTraduccionesQt(aplicacion);
  ui::InstalarBucleEventos();
  app::RegistrarFormularioAcceso();
}

}  // namespace startup

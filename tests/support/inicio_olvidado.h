#pragma once
// Start-up leaves the program-wide connections, the user and the query
// driver set; a test that ran it puts them back as a new process has them.
// Header only: the test that includes it links start-up already.
#include "app/globals.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/ui/lbf_ctrl_display.h"
#include "query/lib_cls_cons3.h"
#include "startup/startup.h"

namespace testsupport {

inline void OlvidarInicio() {
  ui::gDisplay().CartelCerrar();
  for (data::DB_Dll* db : {&data::gDB_Dll(), &data::gDB_Estadisticas()}) {
    db->SetCnn(nullptr);
    db->gOpenFlag = false;
    db->gServidor.clear();
    db->gDBName.clear();
    db->gUsuario.clear();
    db->gUserPassWord.clear();
    db->gConnString.clear();
    db->gEsAdmin = false;
  }
  data::gUsuarioActual.clear();
  data::gClaveUsuario.clear();
  app::gParametroAdicional.clear();
  app::gCaja.clear();
  query::gConsulta() = query::Lib_ClsCons3();
  startup::FijarLineaComando("");
}

}  // namespace testsupport

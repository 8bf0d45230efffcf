// Lib_FrmCons3, the F12 report: on an article list, the selected article
// reported as missing stock (a row of V_MV_FALTANTES) when the operator
// confirms it.
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "query/lib_frm_cons3.h"

namespace query {

void Lib_FrmCons3::InformarFaltante() {
  const int item = ListView1->FilaActual();
  // With no row there is nothing to report.
  if (item < 0) return;
  const int nId = IndiceColumna("idarticulo");
  const int nDesc = IndiceColumna("Descripcion");
  const std::string id = nId > 0 ? ValorColumna(item, nId) : "";
  const std::string desc = nDesc > 0 ? ValorColumna(item, nDesc) : "";
  const int respuesta =
      ui::GetPrompts().MsgBox("Desea informar el articulo " + basic::Trim(id) + " " +
                                  basic::Trim(desc) + "\r\n" + "como un faltante de stock?",
                              ui::kQuestion + ui::kYesNo, "Atenci\xC3\xB3n!");
  if (respuesta != ui::kAnswerYes) return;
  data::DB_Dll& db = data::gDB_Dll();
  const std::string ahora = basic::FormatDate(basic::GetClock().Now());
  const std::string sentencia =
      "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(" +
      data::SqlValue(basic::Variant(ahora), data::kTipoTexto) + "," +
      data::SqlValue(basic::Variant(vexo2::gFunciones().PrepararTexto(id, 25)), data::kTipoTexto) +
      "," + data::SqlValue(basic::Variant(basic::Trim(desc)), data::kTipoTexto) + "," +
      data::SqlValue(basic::Variant(db.gUsuario), data::kTipoTexto) + ")";
  // The statement runs silently; a failure is shown from its errors.
  db.gCnn().Errors().Clear();
  db.EjecutaConsultaSQL(sentencia);
  if (db.gCnn().Errors().Count() > 0) {
    const adodb::Error& e = db.gCnn().Errors()[0];
    db.TratamientoErrores(basic::RuntimeError(e.Number(), e.Description(), e.Source()), ui::kOkOnly,
                          std::string("Form_KeyDown"));
  }
}

}  // namespace query

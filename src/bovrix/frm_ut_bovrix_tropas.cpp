// Loading the pending lots into lstTropas.
#include <QColor>
#include <QLabel>
#include <QTreeWidget>

#include "bovrix/code_tables.h"
#include "bovrix/frm_ut_bovrix.h"
#include "data/db_dll.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

std::string Texto(const basic::Variant& v) { return vexo2::gFunciones().ConvertirATexto(v); }

std::string FechaDMY(const basic::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return {};
  try {
    return basic::FormatDateDMY(v.ToDate());
  } catch (const basic::RuntimeError&) {
    return Texto(v);
  }
}

}  // namespace

void FrmUTBovrix::cmdCargarTropas_Click() {
  const std::string desde = basic::Trim(TextoCampo("FECHA_DESDE"));
  const std::string hasta = basic::Trim(TextoCampo("FECHA_HASTA"));
  if (!basic::IsDate(desde) || !basic::IsDate(hasta)) return;

  const std::string sql =
      "SELECT Id,IdTropa,IdPlanillaMatanza,FechaDte,codigodestino FROM V_MV_TROPA "
      " WHERE (FechaDte>='" +
      desde + "' AND FechaDte<='" + hasta + "') AND FECHAHORAFINROMANEO<>'' and idenvio is null ";
  lstTropas->clear();
  adodb::Recordset rs;
  BaseDatos().AbrirRecordset(sql, rs);
  if (rs.State() == 0) return;
  for (; !rs.Eof(); rs.MoveNext()) {
    auto* item = new QTreeWidgetItem(lstTropas);
    const std::string destino = Texto(rs.Fields()["codigodestino"].Value());
    item->setData(0, kRolClave, QString::fromStdString("D" + Texto(rs.Fields()["Id"].Value())));
    item->setText(0, QString::fromStdString(Texto(rs.Fields()["IdTropa"].Value())));
    item->setText(1, QString::fromStdString(Texto(rs.Fields()["IdPlanillaMatanza"].Value())));
    item->setText(2, QString::fromStdString(FechaDMY(rs.Fields()["FechaDte"].Value())));
    item->setText(3, QString::fromStdString(NombreCodigoDestinoBovrix(destino)));
    item->setCheckState(0, Qt::Unchecked);
    if (basic::Trim(destino).empty()) item->setForeground(3, QColor(255, 0, 0));
  }
}

}  // namespace bovrix

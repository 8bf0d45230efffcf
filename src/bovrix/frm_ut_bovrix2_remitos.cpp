// The date range and the list of delivery notes of the request-files form.
#include <QTreeWidget>

#include "bovrix/frm_ut_bovrix2.h"
#include "data/db_dll.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

std::string Texto(const basic::Variant& v) { return vexo2::gFunciones().ConvertirATexto(v); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

bool FrmUTBovrix2::validaFechasInterfaz(std::string& fechaDesde, std::string& fechaHasta,
                                        const basic::Variant& /*Enviadas*/) {
  return ValidarFechas("FECHA_DESDE", "FECHA_HASTA", fechaDesde, fechaHasta);
}

void FrmUTBovrix2::cmdCargarEnviadas_Click() {
  Trabajando trabajando(*this);
  std::string fechaDesde;
  std::string fechaHasta;
  if (!validaFechasInterfaz(fechaDesde, fechaHasta)) return;

  // The dates go in as the day the check accepted, written out in full, so
  // the database reads the same day whatever short form was typed.
  data::DB_Dll& db = BaseDatos();
  // The last day counts whole: a note dated with a time of that day is in
  // the range too.
  const auto literal = [&db](const std::string& fecha, int dias = 0) {
    return db.SQLValue(basic::Variant(basic::FormatDateDMY(basic::ParseDate(fecha)->AddDays(dias))),
                       "'");
  };
  const std::string sql =
      "SELECT a.idcomprobante,A.FECHA, A.NOMBRE, A.TC FROM V_MV_cpte a inner join "
      "V_MV_TROPA_STOCK b ON A.TC = 'RM' AND A.IDCOMPROBANTE = B.NROREMITO "
      " WHERE (A.Fecha >=" +
      literal(fechaDesde) + " AND A.Fecha <" + literal(fechaHasta, 1) +
      ") AND A.TC = 'RM'  GROUP BY  a.idcomprobante,A.FECHA, A.NOMBRE, A.TC ";

  lstRemitos->clear();
  adodb::Recordset rs;
  db.AbrirRecordset(sql, rs);
  if (rs.State() == adodb::adStateClosed) return;
  // The list paints what it holds so far every 100 ms; the operator's input
  // waits for the end of the load.
  int64_t pintado = basic::GetClock().MonotonicMs();
  for (; !rs.Eof(); rs.MoveNext()) {
    if (const int64_t ahora = basic::GetClock().MonotonicMs(); ahora - pintado >= 100) {
      pintado = ahora;
      Repintar();
    }
    const std::string remito = Texto(rs.Fields()["idcomprobante"].Value());
    auto* item = new QTreeWidgetItem(lstRemitos);
    item->setData(0, kRolClave, Q(Texto(rs.Fields()["TC"].Value()) + remito));
    item->setData(0, kRolRemito, Q(remito));
    item->setText(0, Q(remito));
    item->setText(1, Q(Texto(rs.Fields()["FECHA"].Value())));
    item->setText(2, Q(Texto(rs.Fields()["NOMBRE"].Value())));
    item->setCheckState(0, Qt::Unchecked);
  }
  db.CierraRecordset(rs);
}

}  // namespace bovrix

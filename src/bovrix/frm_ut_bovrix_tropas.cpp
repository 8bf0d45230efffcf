// The two lists of lots: the pending ones of tab "Generar", the sent ones of
// tab "Consultar"; the date pair of each tab; releasing a sent lot.
#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "app/routines.h"
#include "bovrix/code_tables.h"
#include "bovrix/frm_ut_bovrix.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

// How often, in milliseconds, a long load lets the window paint what
// changed (the operator's input waits for the end of the load).
constexpr int64_t kCadaCuantoMs = 50;
// The fewest rows that join the list at once while it loads (see Respirar).
constexpr qsizetype kLoteMinimo = 500;

void Aviso(const std::string& texto) { ui::GetPrompts().MsgBox(texto, ui::kInformation, "Aviso"); }

std::string Texto(const basic::Variant& v) { return vexo2::gFunciones().ConvertirATexto(v); }

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string FechaDMY(const basic::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return {};
  try {
    return basic::FormatDateDMY(v.ToDate());
  } catch (const basic::RuntimeError&) {
    return Texto(v);
  }
}

// A column value of a list item: whole numbers, the usual case, are kept as
// numbers and written out only when the list shows them.
class ValorItem {
 public:
  explicit ValorItem(const basic::Variant& v) {
    switch (v.Type()) {
      case basic::VarType::Integer:
      case basic::VarType::Long:
      case basic::VarType::LongLong:
        numero_ = v.ToInt64();
        entero_ = true;
        break;
      default:
        texto_ = Q(bovrix::Texto(v));
    }
  }
  QString Texto() const { return entero_ ? QString::number(numero_) : texto_; }

 private:
  bool entero_ = false;
  qint64 numero_ = 0;
  QString texto_;
};

// An item of the lists of lots. It keeps the row's values and gives the
// item's texts, key, check box and colour when the list asks for them, so a
// load of thousands of lots builds no text that is never shown. Whatever is
// set on the item afterwards is kept as on any item.
class ItemTropa : public QTreeWidgetItem {
 public:
  ItemTropa(QChar prefijo, ValorItem id, ValorItem tropa, ValorItem planilla, QString fecha,
            QString destino, bool marcable, bool rojo)
      : prefijo_(prefijo),
        id_(std::move(id)),
        tropa_(std::move(tropa)),
        planilla_(std::move(planilla)),
        fecha_(std::move(fecha)),
        destino_(std::move(destino)),
        marcable_(marcable),
        rojo_(rojo) {}

  QVariant data(int column, int role) const override {
    if (!Propio(column, role)) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
          if (column == 0) return tropa_.Texto();
          if (column == 1) return planilla_.Texto();
          if (column == 2) return fecha_;
          if (column == 3) return destino_;
          break;
        case FrmUTBovrix::kRolClave:
          if (column == 0) return QString(prefijo_) + id_.Texto();
          break;
        case Qt::CheckStateRole:
          if (column == 0 && marcable_) return static_cast<int>(Qt::Unchecked);
          break;
        case Qt::ForegroundRole:
          if (column == 3 && rojo_) return QBrush(QColor(255, 0, 0));
          break;
        default:
          break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }

  void setData(int column, int role, const QVariant& value) override {
    if (column >= 0 && column < 4) {
      const int r = role == Qt::EditRole ? Qt::DisplayRole : role;
      for (int propio : {static_cast<int>(Qt::DisplayRole), static_cast<int>(Qt::CheckStateRole),
                         static_cast<int>(Qt::ForegroundRole), FrmUTBovrix::kRolClave}) {
        if (r == propio) propios_ |= Bit(column, r);
      }
    }
    QTreeWidgetItem::setData(column, role, value);
  }

 private:
  static unsigned Bit(int column, int role) {
    int orden = 0;
    if (role == Qt::CheckStateRole) orden = 1;
    if (role == Qt::ForegroundRole) orden = 2;
    if (role == FrmUTBovrix::kRolClave) orden = 3;
    return 1u << (column * 4 + orden);
  }
  bool Propio(int column, int role) const {
    if (column < 0 || column >= 4) return true;
    return (propios_ & Bit(column, role == Qt::EditRole ? Qt::DisplayRole : role)) != 0;
  }

  QChar prefijo_;
  ValorItem id_;
  ValorItem tropa_;
  ValorItem planilla_;
  QString fecha_;
  QString destino_;
  bool marcable_;
  bool rojo_;
  unsigned propios_ = 0;
};

// Lots of the days from `desde` to `hasta` (dd/mm/yyyy), the last day
// whole: a lot dated with a time of that day is in the range too.
std::string CondicionFechas(const std::string& desde, const std::string& hasta) {
  const std::string siguiente = basic::FormatDateDMY(basic::ParseDate(hasta)->AddDays(1));
  return " WHERE (FechaDte>='" + desde + "' AND FechaDte<'" + siguiente + "') ";
}

// Builds list items from the rows of a recordset of lots and adds them to
// the list a batch at a time, letting the event loop run meanwhile. The
// few distinct dates and destinations are turned into text once.
class CargaLista {
 public:
  CargaLista(QTreeWidget* lista, adodb::Recordset& rs, char prefijo, bool marcar)
      : lista_(lista),
        prefijo_(QChar(prefijo)),
        marcar_(marcar),
        id_(rs.Fields()["Id"]),
        tropa_(rs.Fields()["IdTropa"]),
        planilla_(rs.Fields()["IdPlanillaMatanza"]),
        fecha_(rs.Fields()["FechaDte"]),
        destino_(rs.Fields()["codigodestino"]) {}

  ~CargaLista() { qDeleteAll(lote_); }
  CargaLista(const CargaLista&) = delete;
  CargaLista& operator=(const CargaLista&) = delete;

  // Adds the current row.
  QTreeWidgetItem* Agregar() {
    const auto& [destino, sinDestino] = Destino(Texto(destino_.Value()));
    auto* item = new ItemTropa(prefijo_, ValorItem(id_.Value()), ValorItem(tropa_.Value()),
                               ValorItem(planilla_.Value()), Fecha(fecha_.Value()), destino,
                               marcar_, marcar_ && sinDestino);
    lote_.append(item);
    return item;
  }

  // True when it is time to let the window breathe (every 50 ms). The rows
  // built so far join the list then only when they are at least as many as
  // the list already holds, and never fewer than kLoteMinimo: every batch
  // makes the list lay itself out again, so a long list, or a slow machine
  // that builds few rows in 50 ms, lays it out a few times instead of once
  // for every breath. Volcar puts the rest in at the end.
  bool Respirar() {
    const int64_t ahora = basic::GetClock().MonotonicMs();
    if (ahora - ultima_ < kCadaCuantoMs) return false;
    if (lote_.size() >= std::max(kLoteMinimo, qsizetype{lista_->topLevelItemCount()})) Volcar();
    ultima_ = ahora;
    return true;
  }

  void Volcar() {
    lista_->addTopLevelItems(lote_);
    lote_.clear();
  }

 private:
  QString Fecha(const basic::Variant& v) {
    if (v.Type() != basic::VarType::Date) return Q(FechaDMY(v));
    const int64_t dia = v.AsDate().days();
    auto it = fechas_.find(dia);
    if (it == fechas_.end()) it = fechas_.emplace(dia, Q(FechaDMY(v))).first;
    return it->second;
  }

  // The name of a destination code, and whether the code is blank.
  const std::pair<QString, bool>& Destino(const std::string& codigo) {
    auto it = destinos_.find(codigo);
    if (it == destinos_.end()) {
      it = destinos_
               .emplace(codigo, std::make_pair(Q(NombreCodigoDestinoBovrix(codigo)),
                                               basic::Trim(codigo).empty()))
               .first;
    }
    return it->second;
  }

  QTreeWidget* lista_;
  QChar prefijo_;
  bool marcar_;
  adodb::Field& id_;
  adodb::Field& tropa_;
  adodb::Field& planilla_;
  adodb::Field& fecha_;
  adodb::Field& destino_;
  std::map<int64_t, QString> fechas_;
  std::map<std::string, std::pair<QString, bool>> destinos_;
  QList<QTreeWidgetItem*> lote_;
  int64_t ultima_ = basic::GetClock().MonotonicMs();
};

}  // namespace

bool FrmUTBovrix::validaFechasInterfaz(std::string& fechaDesde, std::string& fechaHasta,
                                       bool Enviadas) {
  if (!ValidarFechas(Enviadas ? "FECHA_DESDE_ENVIADAS" : "FECHA_DESDE",
                     Enviadas ? "FECHA_HASTA_ENVIADAS" : "FECHA_HASTA", fechaDesde, fechaHasta)) {
    return false;
  }
  // Only real dates reach a statement, and always as dd/mm/yyyy, whatever
  // separator or year length was typed.
  fechaDesde = basic::FormatDateDMY(*basic::ParseDate(fechaDesde));
  fechaHasta = basic::FormatDateDMY(*basic::ParseDate(fechaHasta));
  return true;
}

void FrmUTBovrix::cmdCargarTropas_Click() {
  std::string desde, hasta;
  if (!validaFechasInterfaz(desde, hasta, false)) return;
  Trabajando trabajando(*this);

  const std::string sql =
      "SELECT Id,IdTropa,IdPlanillaMatanza,FechaDte,codigodestino FROM V_MV_TROPA " +
      CondicionFechas(desde, hasta) + "AND FECHAHORAFINROMANEO<>'' and idenvio is null ";
  lstTropas->clear();
  adodb::Recordset rs;
  BaseDatos().AbrirRecordset(sql, rs);
  if (rs.State() == 0 || rs.Eof()) return;

  CargaLista carga(lstTropas, rs, 'D', true);
  for (; !rs.Eof(); rs.MoveNext()) {
    carga.Agregar();
    if (carga.Respirar()) Repintar();
  }
  carga.Volcar();
}

void FrmUTBovrix::cmdCargarEnviadas_Click() {
  std::string desde, hasta;
  if (!validaFechasInterfaz(desde, hasta, true)) return;
  Trabajando trabajando(*this);

  const std::string sql =
      "SELECT id,IdTropa,IdPlanillaMatanza,FechaDte,codigodestino FROM V_MV_TROPA " +
      CondicionFechas(desde, hasta) + "AND FECHAHORAFINROMANEO<>'' and not idenvio is null ";
  lstTropasEnviadas->clear();
  adodb::Recordset rs;
  BaseDatos().AbrirRecordset(sql, rs);
  if (rs.State() == 0 || rs.Eof()) {
    lblEstadoEnviadas->setText("No hay datos");
    lblEstadoEnviadas->repaint();
    return;
  }

  CargaLista carga(lstTropasEnviadas, rs, 'K', false);
  for (; !rs.Eof(); rs.MoveNext()) {
    lblEstadoEnviadas->setText("Cargando tropa " + carga.Agregar()->text(0));
    // The label is painted with the batch, not for every row: the text
    // shown is the row being loaded all the same.
    if (carga.Respirar()) {
      lblEstadoEnviadas->repaint();
      Repintar();
    }
  }
  carga.Volcar();
  lblEstadoEnviadas->setText("...");
  lblEstadoEnviadas->repaint();
}

void FrmUTBovrix::cmdEliminarEnvio_Click() {
  const QTreeWidgetItem* item = lstTropasEnviadas->currentItem();
  if (item == nullptr || !item->isSelected()) return;
  const std::string tropa = basic::Trim(item->text(0).toStdString());
  const std::string clave = item->data(0, kRolClave).toString().toStdString();
  const std::string id = clave.empty() ? std::string() : clave.substr(1);
  if (tropa.empty()) return;

  const int respuesta = ui::GetPrompts().MsgBox("¿Está seguro que desea liberar la tropa nro " +
                                                    tropa + ", para que este pendiente de enviar?",
                                                ui::kYesNo + ui::kInformation, "Aviso");
  if (respuesta != ui::kAnswerYes) return;

  // The outcome is this statement's own: errors left on the connection by
  // an earlier statement do not count.
  adodb::Connection& cnn = BaseDatos().gCnn();
  cnn.Errors().Clear();
  BaseDatos().EjecutaConsultaSQL("UPDATE V_MV_TROPA SET idEnvio=null WHERE ID=" +
                                 BaseDatos().SQLValue(basic::Variant(id), "@"));
  if (cnn.Errors().Count() == 0) {
    lblEstadoEnviadas->setText(Q("Tropa " + tropa + " liberada correctamente"));
    lblEstadoEnviadas->repaint();
    cmdCargarEnviadas_Click();
  } else {
    Aviso("Ocurrió un error: " + cnn.Errors()[0].Description() + "\r\n" +
          "Comuniquese con el encargado de sistemas");
  }
}

}  // namespace bovrix

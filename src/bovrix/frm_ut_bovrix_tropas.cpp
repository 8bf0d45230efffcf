// The two lists of lots: the pending ones of tab "Generar", the sent ones of
// tab "Consultar"; the date pair of each tab; releasing a sent lot.
#include <QColor>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/routines.h"
#include "bovrix/code_tables.h"
#include "bovrix/frm_ut_bovrix.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

// How often, in milliseconds, a long load lets the window paint what
// changed (the operator's input waits for the end of the load).
constexpr int64_t kCadaCuantoMs = 50;
// The fewest rows that join the list at once while it loads (see Respirar).
constexpr int kLoteMinimo = 500;
// Rows between two readings of the clock; it divides kLoteMinimo.
constexpr int kFilasPorReloj = 25;
static_assert(kLoteMinimo % kFilasPorReloj == 0);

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

// A column value of a lot's row: whole numbers, the usual case, are kept as
// numbers and written out only when the list shows them.
ui::Celda Valor(const basic::Variant& v) {
  switch (v.Type()) {
    case basic::VarType::Integer:
    case basic::VarType::Long:
    case basic::VarType::LongLong:
      return ui::Celda::Numero(v.ToInt64());
    default:
      return ui::Celda(Q(bovrix::Texto(v)));
  }
}

// Lots of the days from `desde` to `hasta` (dd/mm/yyyy), the last day
// whole: a lot dated with a time of that day is in the range too.
std::string CondicionFechas(const std::string& desde, const std::string& hasta) {
  const std::string siguiente = basic::FormatDateDMY(basic::ParseDate(hasta)->AddDays(1));
  return " WHERE (FechaDte>='" + desde + "' AND FechaDte<'" + siguiente + "') ";
}

// Adds the rows of a recordset of lots to a list, letting the event loop run
// meanwhile; the rows join the list a batch at a time. The few distinct
// dates and destinations are turned into text once and shared by the rows.
class CargaLista {
 public:
  CargaLista(ui::ListaFilas* lista, adodb::Recordset& rs, bool marcar)
      : lista_(lista),
        modelo_(lista->Modelo()),
        marcar_(marcar),
        id_(rs.Fields()["Id"]),
        tropa_(rs.Fields()["IdTropa"]),
        planilla_(rs.Fields()["IdPlanillaMatanza"]),
        fecha_(rs.Fields()["FechaDte"]),
        destino_(rs.Fields()["codigodestino"]) {
    // The rows the result already holds: the list takes them without
    // growing its storage row by row.
    modelo_.Reservar(static_cast<int>(std::clamp(rs.RecordCount(), 0L, 1L << 24)));
  }

  // Adds the current row; its index.
  int Agregar() {
    // The fields in the result's order, which the recordset reads fastest.
    const int fila = modelo_.Agregar();
    modelo_.FijarClave(fila, Valor(id_.Value()));
    modelo_.FijarCelda(fila, 0, Valor(tropa_.Value()));
    modelo_.FijarCelda(fila, 1, Valor(planilla_.Value()));
    modelo_.FijarCelda(fila, 2, Fecha(fecha_.Value()));
    vexo2::gFunciones().ConvertirATexto(destino_.Value(), codigo_);
    const auto [destino, sinDestino] = Destino(codigo_);
    modelo_.FijarCelda(fila, 3, ui::Celda::Compartida(destino));
    if (marcar_) {
      modelo_.FijarMarca(fila, Qt::Unchecked);
      if (sinDestino) modelo_.FijarColor(fila, QColor(255, 0, 0), uint64_t{1} << 3, false);
    }
    return fila;
  }

  // True when it is time to let the window breathe (every 50 ms). The rows
  // built so far join the list then only when they are at least as many as
  // the list already shows, and never fewer than kLoteMinimo: every batch
  // makes the list lay itself out again, so a long list, or a slow machine
  // that builds few rows in 50 ms, lays it out a few times instead of once
  // for every breath. Volcar puts the rest in at the end.
  bool Respirar() {
    // After the first rows the clock is read every few rows only: a row
    // takes a few microseconds, so the breaths stay about 50 ms apart, and
    // the count divides the batch sizes, so batches are as large as without
    // it.
    const int filas = modelo_.FilasEnTotal();
    if (filas > kFilasPorReloj && filas % kFilasPorReloj != 0) return false;
    const int64_t ahora = basic::GetClock().MonotonicMs();
    if (ahora - ultima_ < kCadaCuantoMs) return false;
    const int esperando = modelo_.FilasEnTotal() - modelo_.Filas();
    if (esperando >= std::max(kLoteMinimo, modelo_.Filas())) Volcar();
    ultima_ = ahora;
    return true;
  }

  void Volcar() { lista_->Publicar(); }

 private:
  ui::Celda Fecha(const basic::Variant& v) {
    if (v.Type() != basic::VarType::Date) return ui::Celda(Q(FechaDMY(v)));
    const int64_t dia = v.AsDate().days();
    // Lots come in runs of one day: the last one is tried first.
    if (dia != ultimoDia_ || textoDia_ < 0) {
      auto it = fechas_.find(dia);
      if (it == fechas_.end()) it = fechas_.emplace(dia, modelo_.Compartir(Q(FechaDMY(v)))).first;
      ultimoDia_ = dia;
      textoDia_ = it->second;
    }
    return ui::Celda::Compartida(textoDia_);
  }

  // The name of a destination code (as a text the list shares), and whether
  // the code is blank.
  std::pair<int, bool> Destino(const std::string& codigo) {
    // A short code, the usual case, is found among the few seen so far as
    // one number (its bytes and its length), without comparing texts.
    if (codigo.size() < sizeof(uint64_t)) {
      uint64_t clave = uint64_t{codigo.size()} << 56;
      std::memcpy(&clave, codigo.data(), codigo.size());
      for (const auto& [corto, destino] : cortos_) {
        if (corto == clave) return destino;
      }
      cortos_.emplace_back(clave, NuevoDestino(codigo));
      return cortos_.back().second;
    }
    auto it = destinos_.find(codigo);
    if (it == destinos_.end()) it = destinos_.emplace(codigo, NuevoDestino(codigo)).first;
    return it->second;
  }
  std::pair<int, bool> NuevoDestino(const std::string& codigo) {
    return {modelo_.Compartir(Q(NombreCodigoDestinoBovrix(codigo))), basic::Trim(codigo).empty()};
  }

  ui::ListaFilas* lista_;
  ui::ModeloFilas& modelo_;
  bool marcar_;
  adodb::Field& id_;
  adodb::Field& tropa_;
  adodb::Field& planilla_;
  adodb::Field& fecha_;
  adodb::Field& destino_;
  std::map<int64_t, int> fechas_;
  int64_t ultimoDia_ = 0;
  int textoDia_ = -1;
  std::string codigo_;
  std::map<std::string, std::pair<int, bool>> destinos_;
  std::vector<std::pair<uint64_t, std::pair<int, bool>>> cortos_;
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
  lstTropas->Vaciar();
  adodb::Recordset rs;
  BaseDatos().AbrirRecordset(sql, rs);
  if (rs.State() == 0 || rs.Eof()) return;

  CargaLista carga(lstTropas, rs, true);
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
  lstTropasEnviadas->Vaciar();
  adodb::Recordset rs;
  BaseDatos().AbrirRecordset(sql, rs);
  if (rs.State() == 0 || rs.Eof()) {
    lblEstadoEnviadas->setText("No hay datos");
    lblEstadoEnviadas->repaint();
    return;
  }

  CargaLista carga(lstTropasEnviadas, rs, false);
  for (; !rs.Eof(); rs.MoveNext()) {
    const int fila = carga.Agregar();
    lblEstadoEnviadas->setText("Cargando tropa " + lstTropasEnviadas->Modelo().Texto(fila, 0));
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
  const int fila = lstTropasEnviadas->FilaActual();
  if (fila < 0 || !lstTropasEnviadas->FilaSeleccionada(fila)) return;
  const std::string tropa = basic::Trim(lstTropasEnviadas->Texto(fila, 0).toStdString());
  const std::string clave = lstTropasEnviadas->Modelo().Clave(fila).toStdString();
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

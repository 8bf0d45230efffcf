// The article form's saves: its values handed to the saving routines
// (grabar_articulo.h), and what they write back shown on the form.
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>

#include "app/error_handler.h"
#include "articles/frm_art_alta.h"
#include "articles/grabar_articulo.h"
#include "articles/programas.h"
#include "data/db_dll.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qt_prompts.h"

namespace articles {

namespace {

std::string S(const QString& s) { return s.toStdString(); }

// The text of the control bound to `columna` among `controles`.
template <class Control, size_t N>
std::string TextoDe(const std::array<Control*, N>& controles, const char* columna) {
  for (Control* c : controles) {
    if (c != nullptr && basic::EqualsNoCase(ui::DataField(c), columna)) return S(c->text());
  }
  return "";
}

}  // namespace

void FrmArtAlta::ActualizarDatos() { GrabarArticulo(false); }

void FrmArtAlta::AltaArticulos() { GrabarArticulo(true); }

void FrmArtAlta::GrabarArticulo(bool alta) {
  // The operator's keys, clicks and a close of the window wait for the whole
  // save (its waits and the reads that let the window repaint included): no
  // handler of the form runs inside the save's transaction. A close asked
  // for meanwhile happens once the save has ended.
  const ui::AplazarEntrada aplazada;
  struct EnGrabacion {
    FrmArtAlta& f;
    const bool antes;
    explicit EnGrabacion(FrmArtAlta& form) : f(form), antes(form.enGrabacion_) {
      f.enGrabacion_ = true;
    }
    ~EnGrabacion() {
      f.enGrabacion_ = antes;
      if (antes || !f.cierrePendiente_) return;
      f.cierrePendiente_ = false;
      FrmArtAlta* form = &f;
      QMetaObject::invokeMethod(
          form, [form] { form->close(); }, Qt::QueuedConnection);
    }
  } enGrabacion(*this);

  // Another program holding the database is waited for once and told once,
  // before anything is read or written: Retry waits again, anything else
  // ends the save with nothing written.
  const basic::StepsResult libre = basic::RunSteps(
      {[this] { BaseDatos().EsperarEscritura(); }},
      [alta](const basic::RuntimeError& error, size_t) {
        const int respuesta = app::ReportarError(error, app::kBotonesReportarError,
                                                 alta ? "AltaArticulos" : "Actualizar Datos");
        return respuesta == basic::kAnswerRetry ? respuesta : ui::kAnswerAbort;
      });
  if (!libre.completed) {
    FalloGrabacion = true;
    FalloValidacion = true;
    return;
  }

  DatosGrabacion d;
  for (QLineEdit* t : txtfields) d.campos.push_back({ui::DataField(t), S(t->text())});
  for (QCheckBox* c : ChkFields) {
    d.casillas.push_back({ui::DataField(c), c->checkState() != Qt::Unchecked ? "1" : "0"});
  }
  d.descRubro = TextoDe(TxtDesc, "idRubro");
  d.descTipo = TextoDe(TxtDesc, "idTipo");
  d.descUnidad = TextoDe(TxtDesc, "idunidad");
  d.etiquetaRubro = TextoDe(lblDesc, "idRubro");
  d.etiquetaTipo = TextoDe(lblDesc, "idTipo");
  d.etiquetaUnidad = TextoDe(lblDesc, "idunidad");
  d.hayImagen = !imglogo->Picture().isNull();
  d.flagRetail = FlagRetail;
  d.articuloExistente = ArticuloExistente;
  d.articuloNuevo = ArticuloNuevo.Type() == basic::VarType::Boolean && ArticuloNuevo.AsBool();
  d.digitosCodigoBalanza = DigitosCodigoBalanza;
  d.carpetaImagenes = CarpetaImagenes_;
  d.programaCompras = EsProgramaCompras();
  d.pIdLista = pIdLista;
  // The label repaints while the id is searched; the operator's keys and
  // clicks wait for the save to end.
  d.progreso = [this](const std::string& texto) {
    LblProceso->setText(QString::fromStdString(texto));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };

  if (alta) {
    FalloValidacion = false;
    articles::AltaArticulos(BaseDatos(), d);
  } else {
    articles::ActualizarDatos(BaseDatos(), d);
  }

  for (size_t i = 0; i < txtfields.size() && i < d.campos.size(); ++i) {
    const QString texto = QString::fromStdString(d.campos[i].texto);
    if (txtfields[i]->text() != texto) txtfields[i]->setText(texto);
  }
  FalloGrabacion = d.fallo;
  if (d.fallo) FalloValidacion = true;
  if (d.fallo) return;
  ArticuloExistente = d.articuloExistente;
  ArticuloNuevo = basic::Variant(d.articuloNuevo);
  CodArtNuevo = d.codArtNuevo;
  pIdLista = d.pIdLista;
  ClaseVenta = d.claseVenta;
}

}  // namespace articles

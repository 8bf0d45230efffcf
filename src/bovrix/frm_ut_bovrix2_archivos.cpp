// The request files of the request-files form: one "RM_" file per ticked
// delivery note, a header line and one line per stock row of the note.
//
// Each note's file is built whole in memory and then written to a temporary
// file in the target folder that takes the place of the old one, so a note
// that stops half-way (a failure, a row without any date) leaves its old
// file as it was, and a note without rows touches nothing.
#include <QLineEdit>
#include <QTreeWidget>
#include <functional>

#include "app/error_handler.h"
#include "bovrix/frm_ut_bovrix2.h"
#include "bovrix/slaughter_save.h"
#include "data/db_dll.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/frm_msg_box.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

constexpr long kErrNombreArchivo = 52;
constexpr const char* kRutina = "ActualizarDatos";
constexpr const char* kFinLinea = "\r\n";

std::string Texto(const basic::Variant& v) { return vexo2::gFunciones().ConvertirATexto(v); }

bool EnBlanco(const basic::Variant& v) {
  return v.IsNull() || v.IsEmpty() || basic::Trim(Texto(v)).empty();
}

std::optional<basic::Date> Dia(const basic::Variant& v) {
  if (EnBlanco(v)) return std::nullopt;
  return v.ToDate().DateOnly();
}

// The lot and sheet numbers as they go into the look-up of the lot: a
// number, or nothing when the value is blank or no number (no lot then).
std::optional<std::string> NumeroLiteral(data::DB_Dll& db, const basic::Variant& v) {
  if (EnBlanco(v) || !v.IsNumeric()) return std::nullopt;
  return db.SQLValue(v, "@");
}

// How a note's run goes on after a failure was reported.
enum class Curso { Sigue, OmiteRemito, Detiene };

}  // namespace

// ---- The file's lines -----------------------------------------------------------

std::optional<basic::Date> FechaFaenaSolicitud(const basic::Variant& finRomaneo,
                                               const basic::Variant& fechaStock) {
  if (auto faena = Dia(finRomaneo)) return faena;
  return Dia(fechaStock);
}

basic::Date VencimientoSolicitud(const basic::Date& faena, bool congelado) {
  const basic::Date dia = faena.DateOnly();
  return congelado ? dia.AddMonths(12) : dia.AddDays(15);
}

std::string LineaSolicitud(const FilaSolicitud& fila) {
  const std::string faena = basic::FormatDateDMY(fila.faena);
  return fila.tropa + "," + faena + "," + faena + "," + (fila.congelado ? faena : "") + "," +
         basic::FormatDateDMY(VencimientoSolicitud(fila.faena, fila.congelado)) + ",";
}

std::string NombreArchivoSolicitud(const std::string& remito) {
  if (remito.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
    throw basic::RuntimeError(kErrNombreArchivo,
                              "El remito " + remito + " no puede dar nombre a un archivo", kRutina);
  }
  return "RM_" + remito + ".csv";
}

// ---- Writing ----------------------------------------------------------------------

void FrmUTBovrix2::EscribirArchivoBovrix(const std::string& Archivo, const std::string& Contenido) {
  basic::EscribirArchivo(Archivo, basic::ToWindows1252(Contenido),
                         basic::ArchivoExistente::Reemplazar, kRutina);
}

void FrmUTBovrix2::ActualizarDatos() {
  Trabajando trabajando(*this);
  const std::string carpeta = basic::Trim(TextoCampo("Carpeta"));
  if (carpeta.empty()) {
    ui::GetPrompts().MsgBox("Debe indicar la carpeta destino del archivo.", ui::kInformation,
                            "Aviso");
    return;
  }
  // The ticked notes are taken first: the list may be reloaded while a
  // message is on screen.
  std::vector<std::string> remitos;
  for (int i = 0; i < lstRemitos->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = lstRemitos->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) {
      remitos.push_back(item->data(0, kRolRemito).toString().toStdString());
    }
  }

  // Refused before any note is looked up; Retry looks again (a share
  // mounted late). Ignore goes on to the run's end, where no file could go:
  // the closing message names every ticked note. Abort stops without it.
  bool ignorada = false;
  const basic::StepsResult carpetaValida = basic::RunSteps(
      {[&] { ComprobarCarpetaDestino(carpeta, kRutina); }},
      [&ignorada](const basic::RuntimeError& error, size_t) {
        const int respuesta = app::ReportarError(error, app::kBotonesReportarError, kRutina);
        ignorada = respuesta == basic::kAnswerIgnore;
        return respuesta == basic::kAnswerRetry ? respuesta : ui::kAnswerAbort;
      });
  if (!carpetaValida.completed) {
    if (ignorada) MensajeDeCierre(false, remitos);
    return;
  }

  basic::BorrarTemporales(carpeta, EsTemporalAnterior);
  bool generado = false;
  std::vector<std::string> omitidos;
  for (const std::string& remito : remitos) {
    if (!GenerarRemito(carpeta, remito, generado, omitidos)) return;
  }
  MensajeDeCierre(generado, omitidos);
}

void FrmUTBovrix2::MensajeDeCierre(bool generado, const std::vector<std::string>& omitidos) {
  std::string mensaje =
      generado ? "se han generado los archivos en la carpeta " + txtfields[0]->text().toStdString()
               : std::string("No se generó ningún archivo.");
  // The notes whose files were not written are named, so that nothing is
  // taken for sent that was not.
  if (!omitidos.empty()) {
    mensaje += "\r\nNo se generaron los archivos de estos remitos: ";
    for (std::size_t i = 0; i < omitidos.size(); ++i) {
      mensaje += (i > 0 ? ", " : "") + omitidos[i];
    }
  }
  ui::MostrarMensajeTemporalIcono(mensaje, 0, "ATENCION", 2);
}

bool FrmUTBovrix2::GenerarRemito(const std::string& carpeta, const std::string& remito,
                                 bool& generado, std::vector<std::string>& omitidos) {
  data::DB_Dll& db = BaseDatos();
  Curso curso = Curso::Sigue;
  // Runs one step; a failure is reported and the answer decides: Retry runs
  // the step again, Ignore leaves this note (its old file stays) and goes on
  // with the next one, anything else stops the whole run.
  const auto paso = [&](const std::function<void()>& accion) {
    if (curso != Curso::Sigue) return false;
    basic::RunSteps({accion}, [&](const basic::RuntimeError& error, size_t) {
      MostrarEstado("");
      const int respuesta = app::ReportarError(error, app::kBotonesReportarError, kRutina);
      if (respuesta == basic::kAnswerRetry) return respuesta;
      curso = respuesta == basic::kAnswerIgnore ? Curso::OmiteRemito : Curso::Detiene;
      return ui::kAnswerAbort;
    });
    return curso == Curso::Sigue;
  };
  const auto abrir = [&db](const std::string& sql, adodb::Recordset& rs) {
    db.AbrirRecordset(sql, rs);
    if (rs.State() == adodb::adStateClosed) {
      throw basic::RuntimeError(basic::err::kObjectClosed,
                                "No se pudo leer la consulta: " + basic::Trim(sql), kRutina);
    }
  };

  std::string archivo;
  adodb::Recordset rs;
  std::string contenido;
  bool completo = false;
  paso([&] {
    const std::string nombre = NombreArchivoSolicitud(remito);
    const std::string ruta = vexo2::gFunciones().CompletarRuta(carpeta);
    archivo = basic::FindFileNoCase(ruta, nombre).value_or(ruta + nombre);
  });
  paso([&] {
    abrir("SELECT * FROM V_MV_TROPA_STOCK   WHERE nroremito = " +
              db.SQLValue(basic::Variant(remito), "'") + " Order by  Secuencia ",
          rs);
  });

  if (curso == Curso::Sigue && !rs.Eof()) {
    contenido = std::string(kCabeceraSolicitud) + kFinLinea;
    completo = true;
    for (; completo && !rs.Eof(); rs.MoveNext()) {
      MostrarEstado("Procesando remito " + Texto(rs.Fields()["nroremito"].Value()));

      basic::Variant finRomaneo;
      const bool leido = paso([&] {
        finRomaneo = basic::Variant();
        const auto tropa = NumeroLiteral(db, rs.Fields()["IdTropa"].Value());
        const auto planilla = NumeroLiteral(db, rs.Fields()["idplanilla"].Value());
        if (!tropa || !planilla) return;
        adodb::Recordset lote;
        abrir("select * from v_mv_tropa where idtropa = " + *tropa +
                  " and idplanillamatanza = " + *planilla + " ",
              lote);
        if (!lote.Eof()) finRomaneo = lote.Fields()["fechahorafinromaneo"].Value();
        db.CierraRecordset(lote);
      });

      completo = leido && paso([&] {
                   const basic::Variant congelado = rs.Fields()["congelado"].Value();
                   const auto faena = FechaFaenaSolicitud(finRomaneo, rs.Fields()["Fecha"].Value());
                   if (!faena) {
                     ui::GetPrompts().MsgBox("El remito " + remito + " tiene la secuencia " +
                                                 Texto(rs.Fields()["Secuencia"].Value()) +
                                                 " sin fecha de faena ni fecha de stock.",
                                             ui::kInformation, "Aviso");
                     curso = Curso::OmiteRemito;
                     return;
                   }
                   FilaSolicitud fila;
                   fila.tropa = basic::Trim(Texto(rs.Fields()["IdTropa"].Value()));
                   fila.faena = *faena;
                   fila.congelado = !EnBlanco(congelado) && congelado.ToBool();
                   contenido += LineaSolicitud(fila) + kFinLinea;
                 });
      completo = completo && curso == Curso::Sigue;
    }
  }
  if (rs.State() != adodb::adStateClosed) db.CierraRecordset(rs);

  if (completo && paso([&] { EscribirArchivoBovrix(archivo, contenido); })) generado = true;
  if (curso == Curso::OmiteRemito) omitidos.push_back(remito);
  return curso != Curso::Detiene;
}

}  // namespace bovrix

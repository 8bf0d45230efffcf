// The save of the slaughter-result form: the checks on what the operator
// entered, then the transactional part (slaughter_save.h), then the reload of
// the pending lots.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app/error_handler.h"
#include "app/routines.h"
#include "app/settings.h"
#include "bovrix/frm_ut_bovrix.h"
#include "bovrix/slaughter_save.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"

namespace bovrix {

namespace {

void Aviso(const std::string& texto) { ui::GetPrompts().MsgBox(texto, ui::kInformation, "Aviso"); }

// The row id in an item key: every "D" removed, trimmed.
int64_t IdDeClave(const std::string& clave) {
  std::string id;
  for (char ch : clave) {
    if (ch != 'D' && ch != 'd') id += ch;
  }
  id = basic::Trim(id);
  size_t usados = 0;
  int64_t valor = 0;
  try {
    valor = std::stoll(id, &usados);
  } catch (const std::exception&) {
    usados = 0;
  }
  if (id.empty() || usados != id.size()) {
    throw basic::RuntimeError(basic::err::kTypeMismatch, "Clave de tropa no válida: " + clave);
  }
  return valor;
}

}  // namespace

std::string FrmUTBovrix::ObtenerNumeroCamaraBovrix() {
  std::string camara = basic::Trim(TextoCampo("NUMERO_CAMARA"));
  if (camara.empty()) {
    std::string aux;
    camara = basic::Trim(app::Cfg("NUMERO_CAMARA_FAENA", aux, "DATOS"));
  }
  // Checked before it becomes the stored default or reaches a line.
  if (auto error = ErrorNumeroCamara(camara)) throw ParadaGuardado{*error};
  if (!camara.empty()) {
    app::GrabaDfg("NUMERO_CAMARA_FAENA", basic::Variant(camara), "", false, "DATOS", true, false);
    FijarTextoCampo("NUMERO_CAMARA", camara);
  }
  return camara;
}

int32_t FrmUTBovrix::ObtenerNroEnvio() {
  return GuardadoFaena(BaseDatos(), app::ObtenerFechaServidor).ObtenerNroEnvio();
}

void FrmUTBovrix::EscribirArchivoBovrix(const std::string& Archivo, const std::string& Contenido) {
  basic::EscribirArchivo(Archivo, basic::ToWindows1252(Contenido), basic::ArchivoExistente::Rehusar,
                         "EscribirArchivoBovrix");
}

void FrmUTBovrix::ActualizarDatos() {
  Trabajando trabajando(*this);
  PedidoGuardado pedido;
  ResultadoGuardado resultado;
  // What the save and its settle did that the operator must hear at the
  // end (a file under another name, a file left pending, a folder not
  // flushed), whatever the outcome.
  std::vector<AvisoGuardado> avisos;
  // Until its commit, every read and statement of the save is watched: one
  // that fails stops it, told once, and "Interrumpir" in the data layer's
  // own box ends it at once.
  std::optional<data::GrabacionEnCurso> grabacion(std::in_place, BaseDatos());

  const std::vector<std::function<void()>> pasos = {
      [&] {
        pedido.carpeta = basic::Trim(TextoCampo("Carpeta"));
        if (pedido.carpeta.empty()) {
          throw ParadaGuardado{"Debe indicar la carpeta destino del archivo."};
        }
        // Refused before anything is asked of the database; Retry looks
        // again (a share mounted late).
        ComprobarCarpetaDestino(pedido.carpeta, "ActualizarDatos");
      },
      [&] {
        // Another program holding the database, reading or writing, is
        // waited for once and told once, here, before anything is stored;
        // Abort then ends the whole save.
        BaseDatos().EsperarEscritura();
      },
      [&] {
        // Read from the settings, and stored as the default: another
        // program that took the database since the wait stops the save
        // here, after its one wait, before anything else waits again.
        grabacion->Olvidar();
        pedido.opciones.camara = basic::Trim(ObtenerNumeroCamaraBovrix());
        if (const auto fallo = grabacion->Fallo()) throw *fallo;
        if (pedido.opciones.camara.empty()) {
          throw ParadaGuardado{"No tiene configurado el numero de camara según BOVRIX."};
        }
      },
      [&] {
        std::string seleccion;
        std::set<int64_t> vistas;
        pedido.tropas.clear();
        const ui::ModeloFilas& lista = lstTropas->Modelo();
        for (int i = 0; i < lista.Filas(); ++i) {
          if (lista.Marca(i) != Qt::Checked) continue;
          const int64_t id = IdDeClave(lista.Clave(i).toStdString());
          if (!seleccion.empty()) seleccion += ",";
          seleccion += std::to_string(id);
          if (vistas.insert(id).second) pedido.tropas.push_back(id);
        }
        if (seleccion.empty()) {
          const std::string texto = "Debe seleccionar al menos una tropa!";
          Aviso(texto);
          MostrarEstado(texto);
          throw ParadaGuardado{};
        }
        pedido.condicionSeleccion = GeneraWhereTropasSeleccionadas(seleccion);
      },
      [&] {
        pedido.opciones.destinoDefault = chkDestinoDefault->isChecked();
        if (!pedido.opciones.destinoDefault) return;
        const std::string destino = basic::Trim(cmbDestino->currentText().toStdString());
        if (destino.empty()) throw ParadaGuardado{"No indico el destino por defecto"};
        pedido.opciones.codigoDestinoDefault = basic::Trim(destino.substr(0, destino.find('-')));
      },
      [&] {
        if (pedido.tropas.empty()) return;
        GuardadoFaena guardado(BaseDatos(), app::ObtenerFechaServidor);
        guardado.progreso = [this](const std::string& texto) {
          MostrarEstado(texto);
          Repintar();
        };
        try {
          resultado = guardado.Ejecutar(pedido);
        } catch (...) {
          avisos.insert(avisos.end(), guardado.Avisos().begin(), guardado.Avisos().end());
          throw;
        }
        avisos.insert(avisos.end(), guardado.Avisos().begin(), guardado.Avisos().end());
      },
      [&] {
        grabacion.reset();
        if (!resultado.estampadas.empty()) cmdCargarTropas_Click();
      },
      [&] { MostrarEstado("Finalizado."); },
  };
  constexpr size_t kPasoCarpeta = 0;
  constexpr size_t kPasoBloqueo = 1;
  constexpr size_t kPasoCamara = 2;
  constexpr size_t kPasoTransaccion = 5;

  const auto manejador = [this](const basic::RuntimeError& error, size_t paso) {
    MostrarEstado("");
    const int respuesta = app::ReportarError(error, app::kBotonesReportarError, "ActualizarDatos");
    // Without a folder, without what the database was to give, and inside
    // the transactional part, where nothing is half done, Ignore leaves too.
    if ((paso == kPasoCarpeta || paso == kPasoBloqueo || paso == kPasoCamara ||
         paso == kPasoTransaccion) &&
        respuesta == basic::kAnswerIgnore) {
      return ui::kAnswerAbort;
    }
    return respuesta;
  };

  try {
    basic::RunSteps(pasos, manejador);
  } catch (const ParadaGuardado& parada) {
    if (!parada.mensaje.empty()) {
      // The label tells why the save stopped, not the lot it was at.
      MostrarEstado(parada.mensaje);
      Aviso(parada.mensaje);
    }
  } catch (const data::GrabacionInterrumpida&) {
    // Stopped in the data layer's box, which told why; nothing was stored
    // and what was begun is undone.
    MostrarEstado("");
  }
  for (const AvisoGuardado& aviso : avisos) Aviso(aviso.texto);
}

}  // namespace bovrix

/*
 * Looks a bar code up in the article web service and puts the description's category, brand and
 * unit on the form. The work is a list of steps given to RunSteps; the steps share the local
 * variables declared before them, so each one reads what the earlier ones left. A step that raises
 * goes to the error report, whose answer decides how the list continues. ObtenerDescMaestra2025 is
 * called after a find for picture and offers, and in place of the master base when the service
 * cannot be reached or its object has no description.
 */
#include "productinfo/desc_maestra.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

#include "app/error_handler.h"
#include "app/routines.h"
#include "app/settings.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/http/cliente.h"
#include "platform/ui/prompts.h"
#include "productinfo/consulta_producto.h"
#include "productinfo/json/json.h"
#include "productinfo/productinfo_client.h"

namespace productinfo {

namespace {

// Colours hold red in the lowest byte, then green, then blue: 0xFFFF is red 255 and green 255 with
// blue 0, which is yellow.
constexpr long kAmarillo = 0xFFFF;
constexpr long kVerde = 0xFF00;
constexpr long kBlanco = 0xFFFFFF;

// The platform's numbers of the request failures that reach the operator.
constexpr long kErrTiempoAgotado = static_cast<long>(static_cast<int32_t>(0x80072EE2u));
// The cast through int32_t keeps the number negative where long has 64 bits: 0x80072EE7 becomes
// -2147012889 and not 2147954407.
constexpr long kErrNombreNoResuelto = static_cast<long>(static_cast<int32_t>(0x80072EE7u));
constexpr long kErrPeticion = static_cast<long>(static_cast<int32_t>(0x80004005u));

// Sets text and background together. A label paints its Window colour only with autoFillBackground
// on, and repaint() draws at once instead of at the next turn of the event loop, so the operator
// sees the state before the next step starts.
void Etiqueta(QLabel* etiqueta, const std::string& texto, long color) {
  etiqueta->setText(QString::fromStdString(texto));
  etiqueta->setAutoFillBackground(true);
  QPalette p = etiqueta->palette();
  p.setColor(QPalette::Window,
             QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                    static_cast<int>((color >> 16) & 0xFF)));
  etiqueta->setPalette(p);
  etiqueta->repaint();
}

// Failures without a number of their own share the general one. NoConecta does not get here from
// ObtenerDescMaestra, which handles it before raising.
long NumeroDeFallo(http::Fallo fallo) {
  switch (fallo) {
    case http::Fallo::TiempoAgotado:
      return kErrTiempoAgotado;
    case http::Fallo::HostDesconocido:
      return kErrNombreNoResuelto;
    default:
      return kErrPeticion;
  }
}

// The object of the reply: the root object, or a list's first object; the
// empty value when there is none. A reply that is not JSON raises.
json::ValorJSON ObjetoDeRespuesta(const std::string& texto, long status) {
  // Item counts from 1. For [5, {"descripcion":"X"}] item 1 is skipped and item 2 returned; a list
  // without objects gives the empty value, which the caller treats as "not found" and not as an
  // error.
  const json::ValorJSON raiz = json::ParsearJSON(std::string_view(texto));
  if (raiz.EsObjeto()) return raiz;
  if (raiz.EsLista()) {
    const json::ListaJSON& lista = raiz.Lista();
    for (int i = 1; i <= lista.Count(); ++i) {
      if (lista.Item(i).EsObjeto()) return lista.Item(i);
    }
    return json::ValorJSON();
  }
  // Reached when the root is neither object nor list, for example a bare number or text.
  throw basic::RuntimeError(13,
                            "La respuesta del web service de articulos no es JSON (estado HTTP " +
                                std::to_string(status) + ")");
}

}  // namespace

std::string ObtenerDescMaestra(FormularioArticulo& formulario, std::string& Codigo, bool& pError,
                               std::string& Mensaje) {
  QLabel* proceso = LblProceso(formulario);
  ProductInfoClient& cliente = formulario.Cliente();
  // The master base and the product look-up that follows it are one road of
  // requests: one deadline, and Esc or a window's close ends them both.
  const ProductInfoClient::Recorrido recorrido(cliente);
  std::string resultado;
  // Once fin is set the remaining steps do nothing. encontrado is set only while fin is still
  // false, so the steps that test encontrado alone are also skipped after an early end.
  bool fin = false;
  bool respaldo = false;  // the service could not be reached
  bool encontrado = false;
  std::string direccion;
  std::string texto;
  long status = 0;
  json::ValorJSON objeto;
  std::string descRubro, descMarca, descUnidad;
  std::string codRubro, codMarca, codUnidad;

  const basic::StepsResult r = basic::RunSteps(
      {
          [&] {
            // Raised inside a step so that it goes through the same error report as the other
            // failures.
            if (proceso == nullptr) throw basic::RuntimeError(424, "Object required");
            QCheckBox* chk = ChkBaseMaestra(formulario);
            // A form without the check box counts as checked; the third state of the box is passed
            // on as "2".
            std::string valor = chk == nullptr                       ? "1"
                                : chk->checkState() == Qt::Checked   ? "1"
                                : chk->checkState() == Qt::Unchecked ? "0"
                                                                     : "2";
            if (!app::ValorLogico(valor, true)) {
              Etiqueta(proceso, "Consultando Base Maestra DESACTIVADA...", kAmarillo);
              fin = true;
            }
          },
          [&] {
            if (fin) return;
            Etiqueta(proceso, "Consultando Base Maestra...", kAmarillo);
            // The encoded code is appended directly to this setting, so its value must already end
            // with whatever separates the two, such as a slash or an equals sign.
            direccion = basic::Trim(app::Cfg("WSArticulos"));
            if (!direccion.empty()) return;
            proceso->setText(
                "NO ESTA CONFIGURADO EL WEB SERVICE DE ARTICULOS,  Vaya a Utilidades, "
                "Configuracion del Sistema, Solapa Articulos");
            pError = false;
            fin = true;
          },
          [&] {
            if (fin || !basic::Trim(Codigo).empty()) return;
            Mensaje = "Debe informar el codigo.";
            ui::GetPrompts().MsgBox("Debe informar el numero de Codigo de Barras", 16,
                                    "Aviso al Operador");
            pError = true;
            fin = true;
          },
          [&] {
            if (fin) return;
            const http::Respuesta respuesta =
                cliente.Pedir(direccion + ProductInfoClient::URLEncode(basic::Trim(Codigo), false),
                              http::kMaxDatos);
            // Tested before the other failures: otherwise a road ended by Esc would raise and show
            // a box, or start the fallback look-up.
            if (!respuesta.Completa() && cliente.Cortado() != ProductInfoClient::Corte::Ninguno) {
              // The operator, a close or the deadline ended the road: nothing
              // more is asked, and nothing is reported but on the label.
              Etiqueta(proceso, cliente.TextoCorte(), kBlanco);
              fin = true;
              return;
            }
            // While the form waited the label said what it was doing; this
            // stays when what came cannot be used.
            proceso->setText("NO SE PUDO CONECTAR AL WEB SERVICE DE ARTICULOS");
            // No error is raised here. respaldo is only noted, and the fallback look-up runs after
            // the steps have finished.
            if (respuesta.fallo == http::Fallo::NoConecta) {
              respaldo = true;
              fin = true;
              return;
            }
            if (!respuesta.Completa()) {
              throw basic::RuntimeError(NumeroDeFallo(respuesta.fallo), respuesta.descripcion);
            }
            // Kept for the text of error 13; the reply itself is judged by its body.
            status = respuesta.status;
            texto = respuesta.Texto();
            // Only blanks and square brackets: an empty reply.
            if (texto.find_first_not_of(" \t\r\n[]") != std::string::npos) {
              // A reply that is no JSON is reported; Retry asks again.
              objeto = ObjetoDeRespuesta(texto, status);
            }
            // objeto is still the empty value when the reply was blank, "[]" or a list without
            // objects.
            if (objeto.EsObjeto()) return;
            proceso->setText("NO HAY INFO");
            pError = true;
            Mensaje = kNoExisteEnBaseMaestra;
            Etiqueta(proceso, Mensaje, kBlanco);
            fin = true;
          },
          [&] {
            if (fin) return;
            const std::string descripcion = objeto["descripcion"].Utf8();
            // An object with a blank description leaves both fin and encontrado false, which is
            // the one case the last step handles.
            if (basic::Trim(descripcion).empty()) return;
            encontrado = true;
            resultado = descripcion;
            descRubro = objeto["descRubro"].Utf8();
            descMarca = objeto["descMarca"].Utf8();
            descUnidad = objeto["descUnidad"].Utf8();
          },
          [&] {
            // ElCodigo may create the missing row, so it is called only after a find. It takes the
            // description by reference, and the label later shows the text as the call left it.
            if (encontrado) codRubro = formulario.ElCodigo("v_ta_rubros", descRubro);
          },
          [&] {
            if (encontrado) codMarca = formulario.ElCodigo("V_TA_TipoArticulo", descMarca);
          },
          [&] {
            if (encontrado) codUnidad = formulario.ElCodigo("v_ta_unidad", descUnidad);
          },
          [&] {
            if (!encontrado) return;
            const std::pair<const char*, std::pair<std::string*, std::string*>> campos[] = {
                {"idRubro", {&codRubro, &descRubro}},
                {"idTipo", {&codMarca, &descMarca}},
                {"idUnidad", {&codUnidad, &descUnidad}}};
            // The code goes to the entry field and the description to the lblDesc label of the
            // same column; a control the form lacks is passed over.
            for (const auto& [columna, valores] : campos) {
              if (auto* campo = CampoTexto(formulario, columna)) {
                campo->setText(QString::fromStdString(*valores.first));
              }
              if (auto* etiqueta =
                      qobject_cast<QLabel*>(MiembroPorCampo(formulario, "lblDesc", columna))) {
                etiqueta->setText(QString::fromStdString(*valores.second));
              }
            }
          },
          [&] {
            if (encontrado) Etiqueta(proceso, "Encontrado...", kVerde);
          },
          [&] {
            // With True the look-up leaves the fields just filled alone and refreshes picture and
            // offers. Its error and message go to locals, so the caller's pError and Mensaje keep
            // their values.
            if (!encontrado) return;
            bool error = false;
            std::string mensaje;
            ObtenerDescMaestra2025(formulario, Codigo, error, mensaje, true);
          },
          [&] {
            // The product look-up may fill the form here, yet the caller still gets "" and pError
            // True, because the master base itself gave no description. The label is written last
            // so that this message replaces what the look-up left there.
            if (fin || encontrado) return;
            bool error = false;
            std::string mensaje;
            ObtenerDescMaestra2025(formulario, Codigo, error, mensaje, false);
            resultado.clear();
            pError = true;
            Mensaje = kNoExisteEnBaseMaestra;
            Etiqueta(proceso, Mensaje, kBlanco);
          },
      },
      [&cliente, informe = app::ReportarErrorEnPasos("AltaArticulos")](
          const basic::RuntimeError& error, size_t paso) {
        // The report chooses the answer. The deadline is renewed before the answer is returned,
        // since a retry on the old one could find it already used up.
        const int respuesta = informe(error, paso);
        // The operator asks again: the wait starts anew.
        if (respuesta == basic::kAnswerRetry) cliente.RenovarPlazo();
        return respuesta;
      });
  // Skipped when the steps were abandoned. recorrido is still alive here, so this look-up shares
  // the deadline of the failed request, and its description becomes the result.
  if (r.completed && respaldo) {
    bool error = false;
    std::string mensaje;
    return ObtenerDescMaestra2025(formulario, Codigo, error, mensaje, false);
  }
  return resultado;
}

}  // namespace productinfo

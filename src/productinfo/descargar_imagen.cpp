/*
 * Fetches the picture of the form's bar code from the picture server and shows it in PicLogo. The
 * code is settled first, from the field or by asking, then the address is built and one request is
 * made through the form's client. Each outcome after that leaves its own text in lblMensaje, and
 * PicLogo changes only on success.
 */
#include "productinfo/descargar_imagen.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "app/settings.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/http/cliente.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/prompts.h"
#include "productinfo/productinfo_client.h"
#include "productinfo/rt_img_thumbs.h"

namespace productinfo {

void DescargarImagen(FormularioArticulo& formulario) {
  QLabel* mensaje = lblMensaje(formulario);
  QLineEdit* campo = CampoTexto(formulario, "Codigo");
  ui::PictureBox* picLogo = PicLogo(formulario);
  // Checked before anything is changed, so a form lacking one of the three controls is left as it
  // was.
  if (mensaje == nullptr || campo == nullptr || picLogo == nullptr) {
    throw basic::RuntimeError(424, "Object required");
  }
  mensaje->setText("Descargando imagen...");
  std::string codigo = campo->text().toStdString();
  if (basic::Trim(codigo).empty()) {
    codigo = ui::GetPrompts().InputBox("Ingrese el codigo de barras", "Codigo de Barra");
  }
  codigo = basic::Trim(codigo);
  // Still empty when the operator gave nothing in the box; the field is not written and no request
  // is made.
  if (codigo.empty()) {
    mensaje->setText("para descargar la imagen debe informar el codigo de barras...");
    return;
  }
  campo->setText(QString::fromStdString(codigo));

  std::string servidor = basic::Trim(app::Cfg("WS_UPC_IMAGE_URL"));
  if (servidor.empty()) servidor = kUrlImagenesPorDefecto;
  while (!servidor.empty() && servidor.back() == '/') servidor.pop_back();
  // With the trailing slashes removed the parts join with a single one: a setting ending in "//"
  // and the code 779 still give "/UPC/779.png" after the port.
  const std::string direccion =
      servidor + "/UPC/" + ProductInfoClient::URLEncode(codigo, false) + ".png";

  QWidget* ventana = formulario.Ventana();
  ventana->setCursor(Qt::WaitCursor);
  mensaje->setText("Descargando imagen...");
  ProductInfoClient& cliente = formulario.Cliente();
  const ProductInfoClient::Recorrido recorrido(cliente);
  // Only a complete answer with status 200 whose body is a picture counts;
  // the picture is decoded in memory within the request's wait, reduced to
  // what the form shows, and no file is left behind.
  ImagenLeida leida;
  const http::Respuesta respuesta =
      cliente.PedirImagen(direccion, http::kMaxImagen, kCajaVista, leida);
  // Restored before the outcome is examined, so none of the returns below leaves the wait pointer
  // on the window.
  ventana->unsetCursor();
  // Has to come first, or an interrupted download would be reported as a picture that was not
  // found.
  if (!respuesta.Completa() && cliente.Cortado() != ProductInfoClient::Corte::Ninguno) {
    mensaje->setText(QString::fromStdString(cliente.TextoCorte()));
    return;
  }
  if (respuesta.Completa() && respuesta.status == 200) {
    // A picture over the size limit is told apart from an unreadable one, with its dimensions in
    // the message.
    if (leida.excedida) {
      mensaje->setText(
          QString::fromStdString(MensajeImagenExcedida("para el Codigo " + codigo, leida.tamano)));
      return;
    }
    if (!leida.imagen.isNull()) {
      mensaje->setText("Imagen descargada con exito...");
      picLogo->SetPicture(leida.imagen);
      return;
    }
  }
  // Other statuses, failed requests and bodies that are no picture all end here; PicLogo keeps
  // what it showed.
  mensaje->setText(QString::fromStdString("No se encontro la imagen para el Codigo " + codigo));
}

}  // namespace productinfo

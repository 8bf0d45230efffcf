/*
 * Carries out the picture commands of the article form: choosing a file, pasting from the
 * clipboard, showing and removing. Two boxes are kept in step: imglogo holds the picture itself,
 * and PicLogo gets a copy drawn to fit by Escalar_Imagen. Pictures read from disk pass through
 * CargarImagen, which turns an unusable file into a RuntimeError that each command handles in its
 * own way. Pasting runs as a list of steps that depend on their order, since each uses what
 * earlier ones left in imglogo, in the shared path or on disk. Boxes and text fields may be absent
 * from a form and are then skipped.
 */
#include "productinfo/comandos_imagen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/error_handler.h"
#include "app/routines.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/dialogo_archivo_ui.h"
#include "platform/vexo2/funciones.h"
#include "productinfo/rt_img_thumbs.h"

namespace productinfo {

namespace {

constexpr long kErrPortapapeles = 380;
constexpr long kErrImagenNoValida = 481;
constexpr long kErrImagenExcedida = 7;  // the runtime's "out of memory"

// Reads a picture file to be shown, reduced to what a form shows;
// RuntimeError 481 when it is not a picture, 7 when it is one above the limit
// of pixels (its description says so).
QImage CargarImagen(const std::string& ruta) {
  ImagenLeida leida = LeerImagenReducida(ruta, kCajaVista);
  // Tested before the null check, so that a picture over the limit gets its own error and not the
  // one for an invalid picture.
  if (leida.excedida) {
    throw basic::RuntimeError(kErrImagenExcedida, MensajeImagenExcedida(ruta, leida.tamano));
  }
  if (leida.imagen.isNull()) {
    throw basic::RuntimeError(kErrImagenNoValida, "Imagen no válida: " + ruta);
  }
  // A member of a local object is not moved implicitly on return, hence the explicit move.
  return std::move(leida.imagen);
}

void PonerTexto(QLineEdit* campo, const std::string& texto) {
  if (campo != nullptr) campo->setText(QString::fromStdString(texto));
}

// The article identifier as part of a file name: separators and control
// characters become "_".
std::string NombreTemporal(std::string texto) {
  std::replace_if(
      texto.begin(), texto.end(),
      [](char c) {
        // Where char is signed, the bytes of accented UTF-8 letters are negative and would pass
        // the test for control characters; as unsigned values they are kept.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F;
      },
      '_');
  return NormalizarNombreImagen(texto);
}

}  // namespace

void Escalar_Imagen(const QImage& Img1, ui::PictureBox& Destino) {
  if (Img1.isNull()) return;
  Destino.Cls();
  const float ancho_caja = static_cast<float>(Destino.ScaleWidth());
  const float alto_caja = static_cast<float>(Destino.ScaleHeight());
  const Medidas medidas = AjustarProporcion(
      static_cast<float>(Img1.width()), static_cast<float>(Img1.height()), ancho_caja, alto_caja);
  // Half of the space left over goes on each side: a picture fitted to 100 x 100 in a box of 200 x
  // 100 is drawn at x = 50, y = 0.
  Destino.PaintPicture(Img1, (ancho_caja - medidas.ancho) / 2, (alto_caja - medidas.alto) / 2,
                       medidas.ancho, medidas.alto);
}

void MostrarFoto(FormularioArticulo& formulario, const std::string& ruta) {
  ui::PictureBox* trabajo = imglogo(formulario);
  ui::PictureBox* logo = PicLogo(formulario);
  try {
    const std::string archivo = RutaDeImagen(ruta);
    if (app::ExisteArchivo(archivo)) {
      // Loaded before either box is touched, so a file that cannot be read leaves the previous
      // picture and tool tip in place under the message.
      const QImage imagen = CargarImagen(archivo);
      if (trabajo != nullptr) {
        trabajo->SetPicture(imagen);
        // The tool tip shows the path as it was given, not the one RutaDeImagen resolved.
        trabajo->setToolTip(QString::fromStdString(ruta));
      }
      if (logo != nullptr) Escalar_Imagen(imagen, *logo);
    } else {
      if (trabajo != nullptr) {
        trabajo->setToolTip("No existe el archivo...");
        trabajo->SetPicture(QImage());
      }
      if (logo != nullptr) logo->SetPicture(QImage());
    }
  } catch (const basic::RuntimeError& error) {
    ui::GetPrompts().MsgBox(error.Description(), ui::kOkOnly, "Aviso al operador!!!");
  }
}

void PerformSearch(const std::string&) {}

bool DevuelveFalso(const std::string&) { return false; }

std::string ObtenerCarpetaTemporal() { return basic::CarpetaTemporal(); }

void CmdBuscar1_Click(FormularioArticulo& formulario) {
  try {
    vexo2::DialogoArchivo dialogo;
    dialogo.Filtro = "Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico";
    dialogo.TituloDialogo = "Buscar Archivos";
    dialogo.IndiceFiltro = 1;
    dialogo.Opcion = true;
    dialogo.MostrarAbrir();
    const std::string elegido = dialogo.NombreArchivo;
    // An empty name means nothing was chosen, and both the field and the picture stay as they are.
    if (!elegido.empty()) {
      PonerTexto(CampoTexto(formulario, "RutaImagen"), basic::Trim(elegido));
      formulario.AsignarFoto(elegido);
    }
  } catch (const std::exception&) {
    // The click ends without a message.
  }
}

void CmdPegar_Click(FormularioArticulo& formulario) {
  // Declared outside the steps because the second one sets it and the later ones read it.
  std::string ruta;
  const std::vector<std::function<void()>> pasos = {
      [&] {
        const QImage imagen = QGuiApplication::clipboard()->image();
        // Raised before imglogo changes. If the operator ignores the error, the steps go on with
        // the picture imglogo already holds, and that one is saved.
        if (imagen.isNull()) {
          throw basic::RuntimeError(kErrPortapapeles, "El portapapeles no contiene una imagen",
                                    "CmdPegar_Click");
        }
        if (ui::PictureBox* trabajo = imglogo(formulario)) trabajo->SetPicture(imagen);
      },
      [&] {
        QLineEdit* cero = CampoCero(formulario);
        // Without the entry field the identifier is empty and the name is built from the fixed
        // parts alone. The same article gives the same name each time, so a new paste replaces the
        // earlier file.
        const std::string id = cero != nullptr ? basic::Trim(cero->text().toStdString()) : "";
        ruta = CarpetaImagenesResuelta(formulario.CarpetaImagenes()) + "TMP_" + NombreTemporal(id) +
               ".jpg";
      },
      [&] {
        ui::PictureBox* trabajo = imglogo(formulario);
        const QImage imagen = trabajo != nullptr ? trabajo->Picture() : QImage();
        // The buffer is local to the step, so a retry starts from an empty one. The picture is
        // encoded in memory first, and an encoding failure is raised before the file on disk is
        // touched.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format is named explicitly because a QBuffer has no file name from which Qt could
        // take it.
        if (imagen.isNull() || !imagen.save(&buffer, "BMP")) {
          throw basic::RuntimeError(kErrImagenNoValida, "Imagen no válida", "CmdPegar_Click");
        }
        basic::EscribirArchivo(ruta, std::string_view(bytes.constData(), bytes.size()),
                               basic::ArchivoExistente::Reemplazar, "CmdPegar_Click");
      },
      [&] { PonerTexto(CampoTexto(formulario, "Rutaimagen"), ruta); },
      [&] {
        // Read back from the file just written, so both boxes show what was really saved, reduced
        // to viewing size. PicLogo is not touched before this step.
        const QImage imagen = CargarImagen(ruta);
        if (ui::PictureBox* trabajo = imglogo(formulario)) trabajo->SetPicture(imagen);
        if (ui::PictureBox* logo = PicLogo(formulario)) Escalar_Imagen(imagen, *logo);
      },
  };
  // The steps capture the form and the path by reference, so they must finish before this function
  // returns.
  basic::RunSteps(pasos, app::ReportarErrorEnPasos("CmdPegar_Click"));
}

void CmdQuitar1_Click(FormularioArticulo& formulario) {
  // Just the display and the field are cleared: the picture file is not deleted, and the tool tip
  // of imglogo is not reset here.
  if (ui::PictureBox* trabajo = imglogo(formulario)) trabajo->SetPicture(QImage());
  if (ui::PictureBox* logo = PicLogo(formulario)) logo->SetPicture(QImage());
  PonerTexto(CampoTexto(formulario, "RutaImagen"), "");
}

}  // namespace productinfo

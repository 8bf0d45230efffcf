#pragma once
// FormularioArticulo: what the picture routines and the product look-ups need
// of the article form. The form implements it; this library never sees the
// form's class.
//
// Controls are found by name inside Ventana() (see platform/ui/control_array.h):
//  - the entry fields: QLineEdit members of the array "txtfields", each with
//    its column as DataField ("Codigo", "RutaImagen", ...; member 0 holds the
//    article identifier);
//  - "PicLogo": the ui::PictureBox that shows the article's picture;
//  - "imglogo": the ui::PictureBox that holds the picture being worked on;
//  - "lblMensaje": the QLabel of the picture messages.
// The helpers below find them; each gives nullptr when the form lacks it.
#include <string>

class QLabel;
class QLineEdit;
class QWidget;

namespace ui {
class PictureBox;
}

namespace productinfo {

class FormularioArticulo {
 public:
  virtual ~FormularioArticulo() = default;

  // The form's window: holds the controls, parents the boxes shown, carries
  // the mouse pointer.
  virtual QWidget* Ventana() = 0;
  // The pictures folder setting as the form keeps it (trimmed).
  virtual std::string CarpetaImagenes() const = 0;
  // Shows the picture file `ruta` on the form: loads it into imglogo, draws it
  // scaled into PicLogo and puts the path in imglogo's tool tip; a missing
  // file empties both and sets the tool tip "No existe el archivo...".
  virtual void AsignarFoto(const std::string& ruta) = 0;
};

// The entry field bound to the column `campo` (compared without regard to
// case, so "RutaImagen" and "Rutaimagen" are one field).
QLineEdit* CampoTexto(FormularioArticulo& formulario, const std::string& campo);
// Entry field 0 (the article identifier).
QLineEdit* CampoCero(FormularioArticulo& formulario);
ui::PictureBox* PicLogo(FormularioArticulo& formulario);
ui::PictureBox* imglogo(FormularioArticulo& formulario);
QLabel* lblMensaje(FormularioArticulo& formulario);

}  // namespace productinfo

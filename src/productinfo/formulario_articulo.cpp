#include "productinfo/formulario_articulo.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"

namespace productinfo {

QLineEdit* CampoTexto(FormularioArticulo& formulario, const std::string& campo) {
  return qobject_cast<QLineEdit*>(ui::FindByDataField(formulario.Ventana(), "txtfields", campo));
}

QLineEdit* CampoCero(FormularioArticulo& formulario) {
  return qobject_cast<QLineEdit*>(ui::FindArrayMember(formulario.Ventana(), "txtfields", 0));
}

ui::PictureBox* PicLogo(FormularioArticulo& formulario) {
  return qobject_cast<ui::PictureBox*>(ui::FindControl(formulario.Ventana(), "PicLogo"));
}

ui::PictureBox* imglogo(FormularioArticulo& formulario) {
  return qobject_cast<ui::PictureBox*>(ui::FindControl(formulario.Ventana(), "imglogo"));
}

QLabel* lblMensaje(FormularioArticulo& formulario) {
  return qobject_cast<QLabel*>(ui::FindControl(formulario.Ventana(), "lblMensaje"));
}

}  // namespace productinfo

/*
 * Gives the shared part of the article form: default versions of the optional hooks, the two
 * helper objects created on first use, and the finders that turn control names into typed
 * pointers. The finders search inside Ventana() on each call and store nothing.
 */
#include "productinfo/formulario_articulo.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"
#include "productinfo/image_list.h"
#include "productinfo/productinfo_client.h"

namespace productinfo {

// Defined here and not in the header because the unique_ptr members need the complete
// ProductInfoClient and ImageList to destroy them.
FormularioArticulo::FormularioArticulo() = default;
FormularioArticulo::~FormularioArticulo() = default;

// A form that does not override this yields empty codes, and ObtenerDescMaestra then writes those
// into the fields.
std::string FormularioArticulo::ElCodigo(const std::string&, std::string&) { return {}; }

void FormularioArticulo::GuardarCopias(const CopiasBusqueda&) {}

// The same client is returned for the form's whole life, which lets a look-up called from another
// one join its road of requests. The form owns it; callers must not keep the reference longer.
ProductInfoClient& FormularioArticulo::Cliente() {
  if (!cliente_) cliente_ = std::make_unique<ProductInfoClient>();
  return *cliente_;
}

ImageList& FormularioArticulo::ImageList1() {
  if (!imagenes_) imagenes_ = std::make_unique<ImageList>();
  return *imagenes_;
}

// qobject_cast gives nullptr both for a missing control and for one of another class, so callers
// need a single test.
QLineEdit* CampoTexto(FormularioArticulo& formulario, const std::string& campo) {
  return qobject_cast<QLineEdit*>(ui::FindByDataField(formulario.Ventana(), "txtfields", campo));
}

// Found by its index in the array, not by its column.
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

QLabel* LblProceso(FormularioArticulo& formulario) {
  return qobject_cast<QLabel*>(ui::FindControl(formulario.Ventana(), "LblProceso"));
}

QLabel* Label9(FormularioArticulo& formulario) {
  return qobject_cast<QLabel*>(ui::FindControl(formulario.Ventana(), "Label9"));
}

QCheckBox* ChkBaseMaestra(FormularioArticulo& formulario) {
  return qobject_cast<QCheckBox*>(ui::FindControl(formulario.Ventana(), "ChkBaseMaestra"));
}

QTreeWidget* ListView1(FormularioArticulo& formulario) {
  return qobject_cast<QTreeWidget*>(ui::FindControl(formulario.Ventana(), "ListView1"));
}

// Returned as a plain QWidget because the class depends on the array; the caller casts it, as
// ObtenerDescMaestra does for lblDesc.
QWidget* MiembroPorCampo(FormularioArticulo& formulario, const char* arreglo,
                         const std::string& campo) {
  return ui::FindByDataField(formulario.Ventana(), arreglo, campo);
}

}  // namespace productinfo

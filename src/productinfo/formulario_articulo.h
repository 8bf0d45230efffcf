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
//  - "lblMensaje": the QLabel of the picture messages;
//  - for the product look-ups: the QLabels "LblProceso" and "Label9" (whose
//    Tag keeps the last bar code looked up), the QCheckBox "ChkBaseMaestra",
//    the arrays "TxtDesc" and "lblDesc" (by DataField) and the QTreeWidget
//    "ListView1" (the offers).
// The helpers below find them; each gives nullptr when the form lacks it.
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWidget;

namespace ui {
class PictureBox;
}

namespace productinfo {

class ProductInfoClient;
class ImageList;

// What a product look-up leaves for the form's caller.
struct CopiasBusqueda {
  std::string pDescription;
  std::string pDescriptionBrand;
  std::string pDescriptionUnitOfMeasurement;
  std::string pImageLinkToDownload;
  std::string pImageName;
};

class FormularioArticulo {
 public:
  FormularioArticulo();
  virtual ~FormularioArticulo();

  // The form's window: holds the controls, parents the boxes shown, carries
  // the mouse pointer.
  virtual QWidget* Ventana() = 0;
  // The pictures folder setting as the form keeps it (trimmed).
  virtual std::string CarpetaImagenes() const = 0;
  // Shows the picture file `ruta` on the form: loads it into imglogo, draws it
  // scaled into PicLogo and puts the path in imglogo's tool tip; a missing
  // file empties both and sets the tool tip "No existe el archivo...".
  virtual void AsignarFoto(const std::string& ruta) = 0;

  // Prepares the form for a new article.
  virtual void Inicializa() {}
  // The code of the description `Valor` in `Tabla` ("v_ta_rubros",
  // "V_TA_TipoArticulo", "v_ta_unidad"), the row created when missing.
  virtual std::string ElCodigo(const std::string& Tabla, std::string& Valor);
  // Keeps the copies of a look-up's texts that the form's caller reads.
  virtual void GuardarCopias(const CopiasBusqueda& copias);

  // The product-information client the form holds (its form-level variables
  // keep the last reply) and the form's image list of shop icons.
  ProductInfoClient& Cliente();
  ImageList& ImageList1();

 private:
  std::unique_ptr<ProductInfoClient> cliente_;
  std::unique_ptr<ImageList> imagenes_;
};

// The entry field bound to the column `campo` (compared without regard to
// case, so "RutaImagen" and "Rutaimagen" are one field).
QLineEdit* CampoTexto(FormularioArticulo& formulario, const std::string& campo);
// Entry field 0 (the article identifier).
QLineEdit* CampoCero(FormularioArticulo& formulario);
ui::PictureBox* PicLogo(FormularioArticulo& formulario);
ui::PictureBox* imglogo(FormularioArticulo& formulario);
QLabel* lblMensaje(FormularioArticulo& formulario);
QLabel* LblProceso(FormularioArticulo& formulario);
QLabel* Label9(FormularioArticulo& formulario);
QCheckBox* ChkBaseMaestra(FormularioArticulo& formulario);
QTreeWidget* ListView1(FormularioArticulo& formulario);
// The member of the array `arreglo` ("TxtDesc", "lblDesc", "txtfields") bound
// to the column `campo`.
QWidget* MiembroPorCampo(FormularioArticulo& formulario, const char* arreglo,
                         const std::string& campo);

}  // namespace productinfo

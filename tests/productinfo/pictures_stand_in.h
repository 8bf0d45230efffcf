/*
 * Gives the picture code a window without the real form: fourteen indexed text fields, two picture
 * boxes and a label, reached through the FormularioArticulo interface. AsignarFoto notes the path
 * and then calls MostrarFoto with this same object, so a test can read both the paths received and
 * the state the controls were left in.
 */
#pragma once
// A stand-in for the article form in the picture tests: a window with the
// controls the picture commands find by name, and the form's AsignarFoto.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"
#include "productinfo/comandos_imagen.h"
#include "productinfo/formulario_articulo.h"

namespace picturestest {

class FormularioDePrueba : public productinfo::FormularioArticulo {
 public:
  FormularioDePrueba() {
    static constexpr std::array<const char*, 14> kCampos = {
        "IdArticulo", "Descripcion",        "Precio",          "IdUnidad",  "IdRubro",
        "IdTipo",     "IdFamilia",          "Costo",           "Codigo",    "TasaIVA",
        "Utl_P1",     "CodigoArtProveedor", "CuentaProveedor", "RutaImagen"};
    // One index serves the control array, the data field and the slot in txtfields, so RutaImagen
    // is number 13 in the three of them.
    for (size_t i = 0; i < kCampos.size(); ++i) {
      auto* campo = new QLineEdit(&ventana);
      ui::SetArrayMember(campo, "txtfields", static_cast<int>(i));
      ui::SetDataField(campo, kCampos[i]);
      txtfields[i] = campo;
    }
    PicLogo = new ui::PictureBox(&ventana);
    PicLogo->setObjectName("PicLogo");
    PicLogo->setGeometry(10, 10, 120, 90);
    imglogo = new ui::PictureBox(&ventana);
    imglogo->setObjectName("imglogo");
    lblMensaje = new QLabel(&ventana);
    lblMensaje->setObjectName("lblMensaje");
  }

  QWidget* Ventana() override { return &ventana; }
  std::string CarpetaImagenes() const override { return carpeta; }
  void AsignarFoto(const std::string& ruta) override {
    fotos_asignadas.push_back(ruta);
    productinfo::MostrarFoto(*this, ruta);
  }

  // Parent of the controls: it deletes them when it is destroyed, and the pointers below do not
  // own them.
  QWidget ventana;
  std::array<QLineEdit*, 14> txtfields{};
  ui::PictureBox* PicLogo = nullptr;
  ui::PictureBox* imglogo = nullptr;
  QLabel* lblMensaje = nullptr;
  std::string carpeta = "IMG";
  std::vector<std::string> fotos_asignadas;
};

}  // namespace picturestest

#include <gtest/gtest.h>

#include "pictures_stand_in.h"

namespace {

TEST(FormularioArticulo, TheControlsAreFoundByNameAndThePictureFieldInEitherSpelling) {
  picturestest::FormularioDePrueba form;
  EXPECT_EQ(productinfo::CampoTexto(form, "RutaImagen"), form.txtfields[13]);
  EXPECT_EQ(productinfo::CampoTexto(form, "Rutaimagen"), form.txtfields[13]);
  EXPECT_EQ(productinfo::CampoTexto(form, "Codigo"), form.txtfields[8]);
  // An unknown name gives a null pointer, so callers must check the result before using it.
  EXPECT_EQ(productinfo::CampoTexto(form, "NoExiste"), nullptr);
  EXPECT_EQ(productinfo::CampoCero(form), form.txtfields[0]);
  EXPECT_EQ(productinfo::PicLogo(form), form.PicLogo);
  EXPECT_EQ(productinfo::imglogo(form), form.imglogo);
  EXPECT_EQ(productinfo::lblMensaje(form), form.lblMensaje);
}

}  // namespace

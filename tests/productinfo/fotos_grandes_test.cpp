// Photos of tens of millions of pixels: up to the program's limit of 50
// million they get their thumbnails and are shown, decoded at the size
// needed; above it they are refused with a message that says why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "fotos_grandes_archivos.h"
#include "pictures_stand_in.h"
#include "platform/basic/paths.h"
#include "platform/ui/prompts.h"
#include "productinfo/comandos_imagen.h"
#include "productinfo/rt_img_thumbs.h"
#include "support/scripted_prompts.h"

namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;

constexpr QRgb kRojo = qRgb(200, 30, 30);
constexpr QRgb kAzul = qRgb(30, 30, 200);

// The photos, made once for all the tests: 6000 x 6000 in colour (36 million
// pixels, red on the left and blue on the right), and 8000 x 7500 (60
// million; grey, its size is all that matters).
class FotosGrandesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fotos_ = new QTemporaryDir;
    {
      QImage foto(6000, 6000, QImage::Format_RGB888);
      foto.fill(QColor(kRojo));
      QPainter pintor(&foto);
      pintor.fillRect(3000, 0, 3000, 6000, QColor(kAzul));
      pintor.end();
      ASSERT_TRUE(foto.save(Foto36(), "JPG", 60));
    }
    QImage gris(8000, 7500, QImage::Format_Grayscale8);
    gris.fill(128);
    ASSERT_TRUE(gris.save(Foto60(), "JPG", 60));
  }
  static void TearDownTestSuite() {
    delete fotos_;
    fotos_ = nullptr;
  }
  static QString Foto36() { return fotos_->filePath("foto36.jpg"); }
  static QString Foto60() { return fotos_->filePath("foto60.jpg"); }

  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    programa_ = dir_.path().toStdString();
    basic::SetDataFolder(programa_);
  }
  void TearDown() override { basic::SetDataFolder(""); }

  std::string Miniatura(int k, const std::string& nombre) const {
    return programa_ + "/IMG/thumbs" + std::to_string(k) + "/" + nombre + ".bmp";
  }

  static inline QTemporaryDir* fotos_ = nullptr;
  QTemporaryDir dir_;
  std::string programa_;
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(FotosGrandesTest, APhotoOf36MillionPixelsGetsItsFiveThumbnails) {
  std::string carpeta = "IMG", destino;
  ASSERT_TRUE(
      productinfo::GenerarMiniaturas(carpeta, Foto36().toStdString(), "36", 0, destino, true));
  EXPECT_TRUE(fs::exists(programa_ + "/IMG/36.jpg"));
  const int lados[] = {20, 60, 100, 200, 300};
  for (int k = 0; k < productinfo::kMiniaturas; ++k) {
    SCOPED_TRACE(k);
    QImage miniatura;
    ASSERT_TRUE(miniatura.load(QString::fromStdString(Miniatura(k, "36")), "BMP"));
    EXPECT_EQ(miniatura.size(), QSize(lados[k], lados[k]));
    EXPECT_EQ(miniatura.depth(), 32);  // read back as 32 bits; written as 24
    const QColor izquierda = miniatura.pixelColor(0, lados[k] / 2);
    const QColor derecha = miniatura.pixelColor(lados[k] - 1, lados[k] / 2);
    EXPECT_GT(izquierda.red(), 150);
    EXPECT_LT(izquierda.blue(), 80);
    EXPECT_GT(derecha.blue(), 150);
    EXPECT_LT(derecha.red(), 80);
  }
}

TEST_F(FotosGrandesTest, APhotoOf60MillionPixelsIsRefusedAndTheMessageSaysWhy) {
  prompts_.ExpectMsgBox(AllOf(HasSubstr(Foto60().toStdString()), HasSubstr("8000 x 7500 píxeles"),
                              HasSubstr("supera el máximo de 50 millones de píxeles")),
                        ui::kAnswerOk);
  std::string carpeta = "IMG", destino;
  EXPECT_FALSE(
      productinfo::GenerarMiniaturas(carpeta, Foto60().toStdString(), "60", 0, destino, true));
  EXPECT_FALSE(fs::exists(programa_ + "/IMG/60.jpg"));
  for (int k = 0; k < productinfo::kMiniaturas; ++k) EXPECT_FALSE(fs::exists(Miniatura(k, "60")));
}

TEST_F(FotosGrandesTest, TheFormShowsA36MillionPixelPhotoAndTellsWhyNotA60MillionOne) {
  picturestest::FormularioDePrueba form;
  productinfo::MostrarFoto(form, Foto36().toStdString());
  const QImage mostrada = form.imglogo->Picture();
  ASSERT_FALSE(mostrada.isNull());
  EXPECT_LE(mostrada.width(), productinfo::kCajaVista.width());
  EXPECT_EQ(mostrada.width(), mostrada.height());
  EXPECT_EQ(form.imglogo->toolTip(), Foto36());
  EXPECT_FALSE(form.PicLogo->Imagen().isNull());

  prompts_.ExpectMsgBox(AllOf(HasSubstr("8000 x 7500 píxeles"), HasSubstr("50 millones")),
                        ui::kAnswerOk, std::nullopt, "Aviso al operador!!!");
  productinfo::MostrarFoto(form, Foto60().toStdString());
  EXPECT_EQ(form.imglogo->Picture().cacheKey(), mostrada.cacheKey());  // left as it was
}

// PNG files that the toolkit decodes whole before it reduces them (16 bits a
// channel, interlaced): with its limit of memory for one picture lowered as
// far as these are smaller than a photo, the form shows them and the web
// client takes them, as it does a photo of tens of millions of pixels.
class PngEnteraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    basic::SetDataFolder(dir_.path().toStdString());
  }
  void TearDown() override { basic::SetDataFolder(""); }

  QTemporaryDir dir_;
  fotostest::LimiteToolkit limite_{1};
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(PngEnteraTest, TheFormShowsAndTheWebClientTakesA16BitAndAnInterlacedPng) {
  struct Caso {
    const char* nombre;
    QSize tamano;  // 2 MB decoded whole, at 8 and at 4 bytes a pixel
    fotostest::FormaPng forma;
  };
  const Caso casos[] = {
      {"16bits.png", {600, 400}, {PNG_COLOR_TYPE_RGB, 16, false}},
      {"entrelazada.png", {800, 600}, {PNG_COLOR_TYPE_RGB, 8, true}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    QImage foto(caso.tamano, QImage::Format_RGB32);
    foto.fill(QColor(kRojo));
    QPainter pintor(&foto);
    pintor.fillRect(caso.tamano.width() / 2, 0, caso.tamano.width() / 2, caso.tamano.height(),
                    QColor(kAzul));
    pintor.end();
    const QString ruta = dir_.filePath(caso.nombre);
    ASSERT_TRUE(fotostest::EscribirPng(ruta.toStdString(), foto, caso.forma));

    picturestest::FormularioDePrueba form;
    productinfo::MostrarFoto(form, ruta.toStdString());
    const QImage mostrada = form.imglogo->Picture();
    EXPECT_EQ(mostrada.size(), caso.tamano);
    EXPECT_EQ(form.imglogo->toolTip(), ruta);
    EXPECT_FALSE(form.PicLogo->Imagen().isNull());

    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    QByteArray cuerpo = archivo.readAll();
    QBuffer respuesta(&cuerpo);
    ASSERT_TRUE(respuesta.open(QIODevice::ReadOnly));
    const productinfo::ImagenLeida leida =
        productinfo::LeerImagenReducida(respuesta, productinfo::kCajaVista);
    ASSERT_EQ(leida.imagen.size(), caso.tamano);
    EXPECT_EQ(leida.imagen.pixel(0, 0), kRojo);
    EXPECT_EQ(leida.imagen.pixel(caso.tamano.width() - 1, 0), kAzul);
  }
}

}  // namespace

// The memory a picture's thumbnails take, for the pictures whose ordinary
// decoders hold the whole picture: a PNG of 16 bits a channel, an
// interlaced one and a BMP (decoded whole by the toolkit before it reduces
// them) and a progressive JPEG (whose decoder keeps every coefficient until
// its last scan). Each gets its five thumbnails while the heap holds no more than a
// bound that does not grow with the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/basic/paths.h"
#include "productinfo/fotos_grandes_archivos.h"
#include "productinfo/rt_img_thumbs.h"
#include "support/medicion_memoria/medicion_memoria.h"
#include "support/scripted_prompts.h"

namespace {

namespace fs = std::filesystem;

constexpr QRgb kRojo = qRgb(200, 30, 30);
constexpr QRgb kAzul = qRgb(30, 30, 200);

// The most the five thumbnails of a picture already in its folder may take
// while they are made, whatever the picture's size: the reduced copy, a few
// rows of the file, the five bitmaps.
constexpr std::size_t kPicoMaximo = 2 * 1024 * 1024;

// The toolkit's limit of memory for one decoded picture, lowered as far as
// these pictures are smaller than a photo: what a 16-bit PNG of 49 million
// pixels meets at 128 MB, these meet at 4 (pictures decoded whole by the
// toolkit are refused above it).
constexpr int kLimiteToolkitMb = 4;

QImage Mitades(int ancho, int alto) {
  QImage imagen(ancho, alto, QImage::Format_RGB32);
  imagen.fill(kRojo);
  for (int y = 0; y < alto; ++y) {
    auto* fila = reinterpret_cast<QRgb*>(imagen.scanLine(y));
    std::fill(fila + ancho / 2, fila + ancho, kAzul);
  }
  return imagen;
}

// The largest difference of a channel (a JPEG's colours come back near).
int Distancia(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

class MemoriaMiniaturasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    programa_ = dir_.path().toStdString();
    basic::SetDataFolder(programa_);
    fs::create_directories(programa_ + "/IMG");
  }
  void TearDown() override { basic::SetDataFolder(""); }

  QTemporaryDir dir_;
  std::string programa_;
  fotostest::LimiteToolkit limite_{kLimiteToolkitMb};
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(MemoriaMiniaturasTest, PicturesDecodedWholeElsewhereGetTheirThumbnailsInBoundedMemory) {
  struct Caso {
    const char* nombre;
    int ancho, alto;
    // The bytes the ordinary decoder would hold for the whole picture.
    std::size_t entera;
    std::function<bool(const std::string&, const QImage&)> escribir;
    std::vector<QSize> tamanos;  // thumbs0 to thumbs4
  };
  const std::vector<QSize> k3por2 = {{20, 13}, {60, 40}, {100, 67}, {200, 133}, {300, 200}};
  const std::vector<QSize> k4por3 = {{20, 15}, {60, 45}, {100, 75}, {200, 150}, {300, 225}};
  const std::vector<Caso> casos = {
      {"png16", 1500, 1000, 1500 * 1000 * 8,
       [](const std::string& ruta, const QImage& imagen) {
         return fotostest::EscribirPng(ruta, imagen, {PNG_COLOR_TYPE_RGB, 16, false});
       },
       k3por2},
      {"entrelazada", 2000, 1500, 2000 * 1500 * 4,
       [](const std::string& ruta, const QImage& imagen) {
         return fotostest::EscribirPng(ruta, imagen, {PNG_COLOR_TYPE_RGB, 8, true});
       },
       k4por3},
      {"bmp", 2000, 1500, 2000 * 1500 * 4,
       [](const std::string& ruta, const QImage& imagen) {
         return fotostest::EscribirBmp(ruta, imagen, {24, false, false});
       },
       k4por3},
      // 4:2:0: a coefficient and a half a pixel, two bytes each.
      {"progresiva", 2400, 1800, 2400 * 1800 * 3,
       [](const std::string& ruta, const QImage& imagen) {
         return fotostest::EscribirJpeg(ruta, imagen, {JCS_YCbCr, 2, true, false, 0, 90});
       },
       k4por3},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    ASSERT_GE(caso.entera, 5 * kPicoMaximo) << "a picture too small to show the bound";
    const std::string guardada = programa_ + "/IMG/" + caso.nombre + ".foto";
    ASSERT_TRUE(caso.escribir(guardada, Mitades(caso.ancho, caso.alto)));

    std::size_t pico = 0;
    {
      testsupport::MedicionMemoria medicion;
      std::string carpeta = "IMG", destino;
      EXPECT_TRUE(
          productinfo::GenerarMiniaturas(carpeta, guardada, caso.nombre, 0, destino, false));
      pico = medicion.Pico();
    }
    EXPECT_LE(pico, kPicoMaximo) << pico / 1024 << " KB";
    for (int k = 0; k < productinfo::kMiniaturas; ++k) {
      SCOPED_TRACE(k);
      QImage miniatura;
      if (!miniatura.load(QString::fromStdString(programa_ + "/IMG/thumbs" + std::to_string(k) +
                                                 "/" + caso.nombre + ".bmp"),
                          "BMP")) {
        ADD_FAILURE() << "no thumbnail";
        continue;
      }
      EXPECT_EQ(miniatura.size(), caso.tamanos[static_cast<size_t>(k)]);
      const int medio = miniatura.height() / 2;
      EXPECT_LE(Distancia(miniatura.pixel(0, medio), kRojo), 3);
      EXPECT_LE(Distancia(miniatura.pixel(miniatura.width() - 1, medio), kAzul), 3);
    }
  }
}

}  // namespace

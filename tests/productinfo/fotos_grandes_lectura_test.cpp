// The decoders that read large pictures within bounded memory, against what
// the ordinary decoders give for the same files: a PNG or a BMP reduced as it
// is read is the mean of each part of the picture, and a progressive JPEG
// read from its DC coefficients is what libjpeg gives at an eighth of its
// size.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fotos_grandes_archivos.h"
#include "productinfo/lectura_imagen.h"
#include "productinfo/rt_img_thumbs.h"

namespace {

// A picture with something in every part of it: two gradients crossed, a
// disc, and an alpha that changes from column to column.
QImage Muestra(int ancho, int alto, bool con_alfa) {
  QImage imagen(ancho, alto, QImage::Format_ARGB32);
  for (int y = 0; y < alto; ++y) {
    for (int x = 0; x < ancho; ++x) {
      const int alfa = con_alfa ? (x * 37 + y * 11) % 256 : 255;
      imagen.setPixel(x, y, qRgba(x * 255 / ancho, y * 255 / alto, (x * y) % 256, alfa));
    }
  }
  QPainter pintor(&imagen);
  pintor.setBrush(QColor(30, 200, 90, con_alfa ? 140 : 255));
  pintor.setPen(Qt::NoPen);
  pintor.drawEllipse(ancho / 4, alto / 4, ancho / 2, alto / 2);
  return imagen;
}

using Lector = productinfo::Lectura (*)(QIODevice&, QSize, const std::atomic<bool>*);

QImage Leer(const QString& ruta, Lector lector, QSize destino) {
  QFile archivo(ruta);
  if (!archivo.open(QIODevice::ReadOnly)) return {};
  return lector(archivo, destino, nullptr).imagen;
}

productinfo::Lectura LeerDc(QIODevice& origen, QSize, const std::atomic<bool>* cancelada) {
  return productinfo::LeerJpegProgresivaDc(origen, cancelada);
}

// The largest difference between a copy reduced by `lado` on each side and
// the means of the blocks of the picture as the toolkit decodes it whole,
// premultiplied.
int DiferenciaConLaMedia(const QImage& entera_leida, const QImage& reducida_leida, int lado) {
  const QImage entera = entera_leida.convertToFormat(QImage::Format_ARGB32);
  const QImage reducida = reducida_leida.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int peor = 0;
  for (int y = 0; y < reducida.height(); ++y) {
    for (int x = 0; x < reducida.width(); ++x) {
      double media[4] = {};
      for (int j = 0; j < lado; ++j) {
        for (int i = 0; i < lado; ++i) {
          const QRgb c = entera.pixel(x * lado + i, y * lado + j);
          const double a = qAlpha(c) / 255.0;
          media[0] += qRed(c) * a;
          media[1] += qGreen(c) * a;
          media[2] += qBlue(c) * a;
          media[3] += qAlpha(c);
        }
      }
      const QRgb obtenido = reinterpret_cast<const QRgb*>(reducida.constScanLine(y))[x];
      const int valores[4] = {qRed(obtenido), qGreen(obtenido), qBlue(obtenido), qAlpha(obtenido)};
      for (int k = 0; k < 4; ++k) {
        const int esperado = static_cast<int>(std::lround(media[k] / (lado * lado)));
        peor = std::max(peor, std::abs(valores[k] - esperado));
      }
    }
  }
  return peor;
}

// 84 x 60 is no multiple of a PNG's passes (8 x 8); each pixel of the copy
// is a 4 x 4 block of the picture.
constexpr int kAncho = 84, kAlto = 60, kLado = 4;
constexpr QSize kReducido(kAncho / kLado, kAlto / kLado);

// The file `ruta` read by `lector` reduced by kLado: the means of the blocks
// of the picture as the toolkit decodes it whole, within 1.
void ComprobarMedias(const QString& ruta, Lector lector, bool con_alfa) {
  const QImage entera(ruta);
  ASSERT_EQ(entera.size(), QSize(kAncho, kAlto));
  const QImage reducida = Leer(ruta, lector, kReducido);
  ASSERT_EQ(reducida.size(), kReducido);
  EXPECT_EQ(reducida.hasAlphaChannel(), con_alfa);
  EXPECT_LE(DiferenciaConLaMedia(entera, reducida, kLado), 1);
}

TEST(LecturaPng, EachPixelOfTheReducedCopyIsTheMeanOfTheBlockItCovers) {
  struct Caso {
    const char* nombre;
    fotostest::FormaPng forma;
    bool con_alfa;
  };
  const std::vector<Caso> casos = {
      {"RGB de 8 bits", {PNG_COLOR_TYPE_RGB, 8, false}, false},
      {"RGB de 16 bits", {PNG_COLOR_TYPE_RGB, 16, false}, false},
      {"RGB entrelazada", {PNG_COLOR_TYPE_RGB, 8, true}, false},
      {"RGBA de 16 bits entrelazada", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true}, true},
      {"gris de 16 bits", {PNG_COLOR_TYPE_GRAY, 16, false}, false},
      {"gris con alfa entrelazada", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, true}, true},
      {"paleta con transparencia", {PNG_COLOR_TYPE_PALETTE, 8, true}, true},
  };
  QTemporaryDir dir;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    QImage muestra = Muestra(kAncho, kAlto, caso.con_alfa);
    if (caso.forma.tipo == PNG_COLOR_TYPE_PALETTE) {
      muestra = muestra.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    }
    const QString ruta = dir.filePath(QString(caso.nombre) + ".png");
    ASSERT_TRUE(fotostest::EscribirPng(ruta.toStdString(), muestra, caso.forma));
    ComprobarMedias(ruta, productinfo::LeerPngReducida, caso.con_alfa);
  }
}

TEST(LecturaBmp, EachPixelOfTheReducedCopyIsTheMeanOfTheBlockItCovers) {
  QTemporaryDir dir;
  struct Caso {
    const char* nombre;
    std::function<bool(const QString&)> escribir;
    bool con_alfa;
  };
  const QImage muestra = Muestra(kAncho, kAlto, false);
  const auto propia = [&](fotostest::FormaBmp forma, const QImage& imagen) {
    return [=](const QString& ruta) {
      return fotostest::EscribirBmp(ruta.toStdString(), imagen, forma);
    };
  };
  const auto del_toolkit = [&](QImage::Format formato) {
    return [=](const QString& ruta) {
      return muestra.convertToFormat(formato, Qt::ThresholdDither).save(ruta, "BMP");
    };
  };
  const std::vector<Caso> casos = {
      {"24 bits", del_toolkit(QImage::Format_RGB32), false},
      {"paleta de 8 bits", del_toolkit(QImage::Format_Indexed8), false},
      {"1 bit", del_toolkit(QImage::Format_Mono), false},
      {"24 bits desde arriba", propia({24, true, false}, muestra), false},
      {"16 bits 5-6-5", propia({16, false, false}, muestra), false},
      {"32 bits", propia({32, false, false}, muestra), false},
      {"32 bits con alfa, cabecera 4", propia({32, false, true}, Muestra(kAncho, kAlto, true)),
       true},
      {"32 bits, cabecera 4, desde arriba", propia({32, true, true}, Muestra(kAncho, kAlto, true)),
       true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    const QString ruta = dir.filePath(QString(caso.nombre) + ".bmp");
    ASSERT_TRUE(caso.escribir(ruta));
    ComprobarMedias(ruta, productinfo::LeerBmpReducida, caso.con_alfa);
  }
}

TEST(LecturaPng, ACopyIsNeverLargerThanThePictureNorAnInterlacedOneThanAMillionPixels) {
  QTemporaryDir dir;
  const QString ruta = dir.filePath("a.png");
  const QImage muestra = Muestra(33, 17, false).convertToFormat(QImage::Format_RGB32);
  ASSERT_TRUE(fotostest::EscribirPng(ruta.toStdString(), muestra, {PNG_COLOR_TYPE_RGB, 16, true}));
  EXPECT_EQ(Leer(ruta, productinfo::LeerPngReducida, QSize(33, 17)), muestra);
  // Never larger than the picture.
  EXPECT_EQ(Leer(ruta, productinfo::LeerPngReducida, QSize(400, 400)), muestra);

  // An interlaced file's copy holds its sums whole: within a million pixels.
  const QString grande = dir.filePath("grande.png");
  ASSERT_TRUE(fotostest::EscribirPng(grande.toStdString(), Muestra(1100, 1000, false),
                                     {PNG_COLOR_TYPE_RGB, 8, true}));
  EXPECT_EQ(Leer(grande, productinfo::LeerPngReducida, QSize(1100, 1000)).size(), QSize(1024, 930));

  QFile archivo(ruta);
  ASSERT_TRUE(archivo.open(QIODevice::ReadWrite));
  ASSERT_TRUE(archivo.resize(archivo.size() / 2));
  archivo.close();
  EXPECT_TRUE(Leer(ruta, productinfo::LeerPngReducida, QSize(10, 10)).isNull());
}

TEST(LecturaJpeg, AProgressiveFileFromItsDcCoefficientsIsWhatLibjpegGivesAtAnEighth) {
  // Subsampled chroma (4:2:0) libjpeg reduces by a 2 x 2 transform, which
  // takes coefficients of finer detail than the DC: there the luma is
  // compared, which the DC gives exactly.
  struct Caso {
    const char* nombre;
    fotostest::FormaJpeg forma;
    bool solo_luma;
    int tolerancia;
  };
  const std::vector<Caso> casos = {
      {"YCbCr 4:2:0", {JCS_YCbCr, 2, true, false, 0, 90}, true, 2},
      {"YCbCr 4:4:4", {JCS_YCbCr, 1, true, false, 0, 90}, false, 1},
      {"gris", {JCS_GRAYSCALE, 1, true, false, 0, 90}, false, 0},
      {"RGB", {JCS_RGB, 1, true, false, 0, 90}, false, 0},
      {"CMYK", {JCS_CMYK, 1, true, false, 0, 90}, false, 1},
      {"YCCK", {JCS_YCCK, 1, true, false, 0, 90}, false, 2},
      {"DC por componente", {JCS_YCbCr, 1, true, true, 0, 75}, false, 1},
      {"marcas de reinicio", {JCS_YCbCr, 2, true, false, 7, 90}, true, 2},
      {"reinicio y DC por componente", {JCS_YCbCr, 1, true, true, 5, 60}, false, 1},
  };
  const auto luma = [](QRgb c) {
    return static_cast<int>(std::lround(0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c)));
  };
  QTemporaryDir dir;
  // Sides that are no multiple of the blocks or the MCUs.
  const QImage muestra = Muestra(203, 157, false);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    const QString ruta = dir.filePath(QString(caso.nombre) + ".jpg");
    ASSERT_TRUE(fotostest::EscribirJpeg(ruta.toStdString(), muestra, caso.forma));
    const QSize octavo(26, 20);
    const QImage esperada = fotostest::LeerJpegAUnOctavo(ruta.toStdString());
    ASSERT_EQ(esperada.size(), octavo);
    const QImage obtenida = Leer(ruta, LeerDc, {});
    ASSERT_EQ(obtenida.size(), octavo);
    int peor = 0;
    double suma = 0;
    for (int y = 0; y < octavo.height(); ++y) {
      for (int x = 0; x < octavo.width(); ++x) {
        const QRgb a = esperada.pixel(x, y), b = obtenida.pixel(x, y);
        const std::vector<int> diferencias =
            caso.solo_luma
                ? std::vector<int>{luma(a) - luma(b)}
                : std::vector<int>{qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)};
        for (int d : diferencias) {
          peor = std::max(peor, std::abs(d));
          suma += std::abs(d) / double(diferencias.size());
        }
      }
    }
    EXPECT_LE(peor, caso.tolerancia);
    EXPECT_LT(suma / (octavo.width() * octavo.height()), 0.5);
  }
}

TEST(LecturaJpeg, TheDcDecoderLeavesOtherFilesToTheOrdinaryOne) {
  QTemporaryDir dir;
  const QImage muestra = Muestra(64, 48, false);
  const std::string secuencial = dir.filePath("secuencial.jpg").toStdString();
  ASSERT_TRUE(fotostest::EscribirJpeg(secuencial, muestra, {JCS_YCbCr, 2, false, false, 0, 90}));
  EXPECT_TRUE(Leer(QString::fromStdString(secuencial), LeerDc, {}).isNull());

  // Cut before its first scan.
  const std::string progresiva = dir.filePath("progresiva.jpg").toStdString();
  ASSERT_TRUE(fotostest::EscribirJpeg(progresiva, muestra, {}));
  QFile archivo(QString::fromStdString(progresiva));
  ASSERT_TRUE(archivo.open(QIODevice::ReadWrite));
  const QByteArray bytes = archivo.readAll();
  ASSERT_TRUE(archivo.resize(bytes.indexOf("\xFF\xDA")));
  archivo.close();
  EXPECT_TRUE(Leer(QString::fromStdString(progresiva), LeerDc, {}).isNull());
}

TEST(LecturaJpeg, TheHeaderTellsTheSizeAndTheCoefficientsTheOrdinaryDecoderWouldHold) {
  QTemporaryDir dir;
  const std::string ruta = dir.filePath("a.jpg").toStdString();
  ASSERT_TRUE(fotostest::EscribirJpeg(ruta, Muestra(203, 157, false), {}));
  QFile archivo(QString::fromStdString(ruta));
  ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
  const auto cabecera = productinfo::LeerCabeceraJpeg(archivo);
  ASSERT_TRUE(cabecera.has_value());
  EXPECT_EQ(archivo.pos(), 0);
  EXPECT_EQ(cabecera->tamano, QSize(203, 157));
  EXPECT_TRUE(cabecera->progresiva);
  EXPECT_EQ(cabecera->componentes, 3);
  // Luma 26 x 20 blocks (even, for 2 x 2 sampling), chroma 13 x 10 each, at
  // 128 bytes a block.
  EXPECT_EQ(cabecera->bytes_coeficientes, (26 * 20 + 2 * 13 * 10) * 128);
}

// The ordinary decoder passes over the whole picture once a scan, data or
// none: a progressive file of more scans than it is given is read from its
// DC coefficients, whose decoder's work its bytes bound, or refused when
// that decoder cannot read it (arithmetic-coded).
TEST(LecturaJpeg, AFileOfMoreScansThanTheOrdinaryDecoderIsGivenIsNotItsToRead) {
  QTemporaryDir dir;
  const QImage muestra = Muestra(400, 304, false);
  // The box of the largest thumbnail: 300 x 228, more than the eighth.
  const QSize caja(300, 360);
  for (bool aritmetica : {false, true}) {
    SCOPED_TRACE(aritmetica ? "aritmetica" : "Huffman");
    const QString ruta = dir.filePath(aritmetica ? "a.jpg" : "h.jpg");
    fotostest::FormaJpeg forma;
    forma.aritmetica = aritmetica;
    ASSERT_TRUE(fotostest::EscribirJpeg(ruta.toStdString(), muestra, forma));
    const productinfo::ImagenLeida ordinaria =
        productinfo::LeerImagenReducida(ruta.toStdString(), caja);
    ASSERT_EQ(ordinaria.imagen.size(), QSize(300, 228));

    // 150 DC refinement scans of the luma with no data (a zero bit each:
    // the picture does not change) before the end.
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    QByteArray bytes = archivo.readAll();
    archivo.close();
    const QByteArray barrido("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x10", 10);
    bytes.insert(bytes.size() - 2, barrido.repeated(150));
    const QString muchos = dir.filePath(aritmetica ? "a150.jpg" : "h150.jpg");
    QFile salida(muchos);
    ASSERT_TRUE(salida.open(QIODevice::WriteOnly));
    salida.write(bytes);
    salida.close();
    const productinfo::ImagenLeida leida =
        productinfo::LeerImagenReducida(muchos.toStdString(), caja);
    if (aritmetica) {
      EXPECT_TRUE(leida.imagen.isNull());
      EXPECT_EQ(leida.motivo, "es un JPEG progresivo de más de 100 pasadas");
    } else {
      // The file's eighth, as it is without the scans that add nothing.
      EXPECT_EQ(leida.imagen, Leer(ruta, LeerDc, {}));
      EXPECT_EQ(leida.imagen.size(), QSize(50, 38));
    }
  }
}

}  // namespace

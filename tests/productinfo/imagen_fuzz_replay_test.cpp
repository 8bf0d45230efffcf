// The picture fuzz target's seed corpus, replayed in every build (CI's under
// AddressSanitizer and UndefinedBehaviorSanitizer): every file through the
// three decoders, keeping their promises, and each seed giving what it must.
// Among them the files made to break a decoder: a check taken out would let
// it write past an array, which the sanitizers see, and read the file
// instead of refusing it, which the expectations below see.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "imagen_fuzz/imagen_fuzz_target.h"
#include "productinfo/lectura_imagen.h"
#include "productinfo/rt_img_thumbs.h"

namespace {

namespace fs = std::filesystem;
using productinfo::Lectura;
using Estado = productinfo::Lectura::Estado;

fs::path Corpus() {
  return fs::path(UTB_FIXTURES_DIR).parent_path() / "productinfo/imagen_fuzz/corpus";
}

std::string Bytes(const fs::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

enum class Lector { Png, Bmp, JpegDc };

struct Esperado {
  Lector lector;
  Estado estado;
  std::string motivo;
};

// What each seed gives with its own decoder (the other two take it for
// another format's: Ajena).
const std::map<std::string, Esperado>& Esperados() {
  static const std::map<std::string, Esperado> esperados = {
      {"bmp_1.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_1_desde_arriba.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_4.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_4_desde_arriba.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_8.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_8_desde_arriba.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_16_555.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_16_565_desde_arriba.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_24.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_24_desde_arriba.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_24_cabecera_os2.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_32.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_32_alfa_cabecera_4_desde_arriba.bmp", {Lector::Bmp, Estado::Leida, ""}},
      // Compressed rows: the toolkit's.
      {"bmp_rle8.bmp", {Lector::Bmp, Estado::Ajena, ""}},
      {"bmp_rle4.bmp", {Lector::Bmp, Estado::Ajena, ""}},
      // Bit fields without masks: the format's own 5-5-5 (colours below).
      {"bmp_16_campos_sin_mascaras.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"bmp_24_cortada.bmp", {Lector::Bmp, Estado::Danada, productinfo::kMotivoIncompleta}},
      {"bmp_4_sin_pixeles.bmp", {Lector::Bmp, Estado::Danada, productinfo::kMotivoIncompleta}},
      {"bmp_24_sin_relleno_final.bmp", {Lector::Bmp, Estado::Leida, ""}},
      // 256 colours counted, two there: the palette's count is kept to what
      // the pixels can name (colours below).
      {"bmp_1_paleta_de_256.bmp", {Lector::Bmp, Estado::Leida, ""}},
      {"png_rgb.png", {Lector::Png, Estado::Leida, ""}},
      {"png_rgb_16.png", {Lector::Png, Estado::Leida, ""}},
      {"png_rgba_16_entrelazada.png", {Lector::Png, Estado::Leida, ""}},
      {"png_gris.png", {Lector::Png, Estado::Leida, ""}},
      {"png_gris_16.png", {Lector::Png, Estado::Leida, ""}},
      {"png_gris_alfa_entrelazada.png", {Lector::Png, Estado::Leida, ""}},
      {"png_paleta.png", {Lector::Png, Estado::Leida, ""}},
      {"png_cortada.png", {Lector::Png, Estado::Danada, productinfo::kMotivoIncompleta}},
      // A baseline file is the ordinary decoder's.
      {"jpeg_base.jpg", {Lector::JpegDc, Estado::Ajena, ""}},
      {"jpeg_base_gris.jpg", {Lector::JpegDc, Estado::Ajena, ""}},
      {"jpeg_progresiva.jpg", {Lector::JpegDc, Estado::Leida, ""}},
      {"jpeg_progresiva_gris.jpg", {Lector::JpegDc, Estado::Leida, ""}},
      {"jpeg_progresiva_cmyk.jpg", {Lector::JpegDc, Estado::Leida, ""}},
      {"jpeg_progresiva_ycck.jpg", {Lector::JpegDc, Estado::Leida, ""}},
      {"jpeg_progresiva_reinicio_dc_por_componente.jpg", {Lector::JpegDc, Estado::Leida, ""}},
      // Cut inside its first scan: the rest of its blocks stay grey.
      {"jpeg_progresiva_cortada.jpg", {Lector::JpegDc, Estado::Leida, ""}},
      {"jpeg_tabla_dc_de_300_valores.jpg", {Lector::JpegDc, Estado::Danada, ""}},
      {"jpeg_cinco_componentes.jpg", {Lector::JpegDc, Estado::Danada, ""}},
      {"jpeg_1001_barridos_dc_vacios.jpg", {Lector::JpegDc, Estado::Leida, ""}},
  };
  return esperados;
}

imagenfuzz::Resultado Correr(Lector lector, const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  switch (lector) {
    case Lector::Png:
      return imagenfuzz::Png(data, bytes.size());
    case Lector::Bmp:
      return imagenfuzz::Bmp(data, bytes.size());
    case Lector::JpegDc:
      break;
  }
  return imagenfuzz::JpegDc(data, bytes.size());
}

TEST(FuzzImagen, TheSeedCorpusReplaysAndEachSeedGivesWhatItMust) {
  std::set<std::string> vistos;
  for (const auto& entry : fs::directory_iterator(Corpus())) {
    const std::string nombre = entry.path().filename().string();
    SCOPED_TRACE(nombre);
    const std::string bytes = Bytes(entry.path());
    EXPECT_TRUE(
        imagenfuzz::UnaEntrada(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const auto it = Esperados().find(nombre);
    if (it == Esperados().end()) continue;  // one the fuzzer added
    vistos.insert(nombre);
    for (Lector lector : {Lector::Png, Lector::Bmp, Lector::JpegDc}) {
      const Lectura lectura = Correr(lector, bytes).lectura;
      if (lector != it->second.lector) {
        EXPECT_EQ(lectura.estado, Estado::Ajena) << int(lector);
        continue;
      }
      EXPECT_EQ(lectura.estado, it->second.estado);
      EXPECT_EQ(lectura.motivo, it->second.motivo);
    }
  }
  for (const auto& [nombre, esperado] : Esperados()) {
    EXPECT_TRUE(vistos.count(nombre)) << nombre << " is missing from the corpus";
  }
}

QImage LeerBmp(const std::string& nombre) {
  const std::string bytes = Bytes(Corpus() / nombre);
  return imagenfuzz::Bmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())
      .lectura.imagen;
}

// A 16-bit file with bit fields and no colour mask at all was read as 24
// bits, past the end of its rows: it reads in the 5-5-5 layout, as without
// bit fields.
TEST(FuzzImagen, BitFieldsWithoutMasksReadInTheFormatsOwnLayout) {
  const QImage imagen = LeerBmp("bmp_16_campos_sin_mascaras.bmp");
  ASSERT_EQ(imagen.size(), QSize(4, 2));
  const QRgb esperados[2][4] = {
      {qRgb(248, 0, 0), qRgb(0, 248, 0), qRgb(0, 0, 248), qRgb(248, 248, 248)},
      {qRgb(0, 0, 0), qRgb(64, 64, 64), qRgb(128, 128, 128), qRgb(192, 192, 192)}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(imagen.pixel(x, y), esperados[y][x]) << x << "," << y;
  }
}

TEST(FuzzImagen, APaletteCountAboveWhatThePixelsNameTakesTheColoursThere) {
  const QImage imagen = LeerBmp("bmp_1_paleta_de_256.bmp");
  ASSERT_EQ(imagen.size(), QSize(16, 2));
  // From the bottom: blue, red, red, blue by fours; above, the other way.
  EXPECT_EQ(imagen.pixel(0, 1), qRgb(0, 0, 255));
  EXPECT_EQ(imagen.pixel(4, 1), qRgb(255, 0, 0));
  EXPECT_EQ(imagen.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(imagen.pixel(12, 0), qRgb(255, 0, 0));
}

// The toolkit reads what the row decoder leaves to it (compressed rows).
TEST(FuzzImagen, CompressedRowsAreReadByTheToolkit) {
  for (const char* nombre : {"bmp_rle8.bmp", "bmp_rle4.bmp"}) {
    SCOPED_TRACE(nombre);
    const productinfo::ImagenLeida leida =
        productinfo::LeerImagenReducida((Corpus() / nombre).string(), QSize(8, 8));
    ASSERT_FALSE(leida.imagen.isNull());
    EXPECT_EQ(leida.tamano, QSize(16, 4));
  }
}

// 7071 x 7071 pixels, 1,001 DC scans with no data: each scan stops where
// its data ends instead of walking the whole picture (1,001 times 1.2
// million blocks), so the work is bounded by the file's 14 KB.
TEST(FuzzImagen, ADcScanWithNoDataCostsNoPassOverThePicture) {
  const std::string bytes = Bytes(Corpus() / "jpeg_1001_barridos_dc_vacios.jpg");
  const imagenfuzz::Resultado r =
      imagenfuzz::JpegDc(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ASSERT_EQ(r.lectura.estado, Estado::Leida);
  EXPECT_EQ(r.lectura.imagen.size(), QSize(884, 884));
  EXPECT_LE(r.trabajo, 8 * int64_t(bytes.size()));
  EXPECT_GT(r.trabajo, 0);
}

}  // namespace

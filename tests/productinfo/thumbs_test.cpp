// The article pictures on disk: stored picture, thumbnails, deletion, paths.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "productinfo/rt_img_thumbs.h"
#include "support/file_size_limit.h"
#include "support/scripted_prompts.h"

namespace {

namespace fs = std::filesystem;
using productinfo::BorrarImagenesArticulo;
using productinfo::GenerarMiniaturas;
using productinfo::ObtenerRutaCompleta;

// Gives an empty string for a file that does not exist.
std::string Leer(const std::string& ruta) {
  std::ifstream entrada(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

// Replaces what the file had. The folder must exist already, because the stream does not create
// it; the file is closed by the end of the statement.
void Escribir(const std::string& ruta, const std::string& bytes) {
  std::ofstream(ruta, std::ios::binary) << bytes;
}

// The format argument decides the encoding, whatever the extension of the path. The pixel format
// has an alpha channel, which the transparent picture needs.
void Imagen(const std::string& ruta, int ancho, int alto, const char* formato = "JPG",
            QColor color = QColor(200, 30, 30)) {
  QImage imagen(ancho, alto, QImage::Format_ARGB32);
  imagen.fill(color);
  ASSERT_TRUE(imagen.save(QString::fromStdString(ruta), formato)) << ruta;
}

// Reads a number stored with its lowest byte first: the bytes 2C 01 give 44 + 256 = 300. Without
// the cast to unsigned char, a byte above 7F would be widened as a negative number and spoil the
// higher bits.
uint32_t Entero(const std::string& bytes, size_t desde, size_t largo) {
  uint32_t valor = 0;
  for (size_t i = 0; i < largo; ++i) {
    valor |= uint32_t(static_cast<unsigned char>(bytes.at(desde + i))) << (8 * i);
  }
  return valor;
}

// A thumbnail as written: "BM", 24 bits a pixel, its width and height.
struct Bmp {
  bool valido = false;
  int bits = 0;
  int ancho = 0;
  int alto = 0;
};
Bmp LeerBmp(const std::string& ruta) {
  const std::string bytes = Leer(ruta);
  // 54 bytes are the file header of 14 and the information header of 40, which hold the three
  // fields read below. A shorter or missing file gives a Bmp that is not valid.
  if (bytes.size() < 54 || bytes.substr(0, 2) != "BM") return {};
  // A bitmap stored from the top row down has a negative height, hence the absolute value.
  return {true, int(Entero(bytes, 28, 2)), int(Entero(bytes, 18, 4)),
          std::abs(int32_t(Entero(bytes, 22, 4)))};
}

class ThumbsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    programa_ = dir_.path().toStdString();
    // Relative paths resolve against this folder, so each test works in a temporary one of its
    // own. The setting outlives the fixture, and TearDown clears it.
    basic::SetDataFolder(programa_);
  }
  void TearDown() override { basic::SetDataFolder(""); }

  std::string Ruta(const std::string& relativa) const { return programa_ + "/" + relativa; }
  std::string Miniatura(int k, const std::string& nombre = "123",
                        const std::string& carpeta = "IMG") const {
    return Ruta(carpeta + "/thumbs" + std::to_string(k) + "/" + nombre + ".bmp");
  }
  // True as soon as one of the five thumbnails exists, so a false result means that none was
  // stored. It looks in IMG alone.
  bool HayMiniaturas(const std::string& nombre = "123") const {
    for (int k = 0; k < 5; ++k) {
      if (fs::exists(Miniatura(k, nombre))) return true;
    }
    return false;
  }

  QTemporaryDir dir_;
  std::string programa_;
  // Messages must be announced here before the call that shows them; one that was not expected
  // fails the test.
  testsupport::ScriptedPrompts prompts_;
};

TEST_F(ThumbsTest, ThumbnailsHaveTheSizesOfTheFitInTheirBoxes) {
  struct Caso {
    int ancho, alto;
    std::vector<std::pair<int, int>> tamanos;  // thumbs0 to thumbs4
  };
  // The sizes follow from boxes of 20x24, 60x80, 100x120, 200x240 and 300x360, with the
  // proportions kept. For 3000x4000 in the first box the height rules: 24/4000 = 0.006, which
  // gives 18x24. A picture smaller than the box is not enlarged, so 30x20 stays the same from
  // thumbs1 on. Sides are rounded, 15.56 to 16, though 12.5 gives 12, and a side never falls below
  // 1, as 1x1000 shows.
  const std::vector<Caso> casos = {
      {1000, 500, {{20, 10}, {60, 30}, {100, 50}, {200, 100}, {300, 150}}},
      {100, 300, {{8, 24}, {27, 80}, {40, 120}, {80, 240}, {100, 300}}},
      {30, 20, {{20, 13}, {30, 20}, {30, 20}, {30, 20}, {30, 20}}},
      {40, 25, {{20, 12}, {40, 25}, {40, 25}, {40, 25}, {40, 25}}},
      {90, 70, {{20, 16}, {60, 47}, {90, 70}, {90, 70}, {90, 70}}},
      {4000, 3000, {{20, 15}, {60, 45}, {100, 75}, {200, 150}, {300, 225}}},
      {3000, 4000, {{18, 24}, {60, 80}, {90, 120}, {180, 240}, {270, 360}}},
      {1, 1000, {{1, 24}, {1, 80}, {1, 120}, {1, 240}, {1, 360}}},
  };
  for (const Caso& caso : casos) {
    const std::string nombre = std::to_string(caso.ancho) + "x" + std::to_string(caso.alto);
    const std::string origen = Ruta(nombre + "_origen.jpg");
    Imagen(origen, caso.ancho, caso.alto);
    // Passed by reference: GenerarMiniaturas hands back the folder in its final form and the path
    // of the stored picture, so both are declared anew for each call.
    std::string carpeta = "IMG", destino;
    ASSERT_TRUE(GenerarMiniaturas(carpeta, origen, nombre, 0, destino, true)) << nombre;
    for (int k = 0; k < 5; ++k) {
      const Bmp bmp = LeerBmp(Miniatura(k, nombre));
      ASSERT_TRUE(bmp.valido) << nombre << " thumbs" << k;
      EXPECT_EQ(bmp.bits, 24) << nombre << " thumbs" << k;
      EXPECT_EQ(std::make_pair(bmp.ancho, bmp.alto), caso.tamanos[k]) << nombre << " thumbs" << k;
      // Beyond the header fields, the toolkit must be able to open the file and agree on its size.
      const QImage leida(QString::fromStdString(Miniatura(k, nombre)));
      EXPECT_EQ(leida.size(), QSize(caso.tamanos[k].first, caso.tamanos[k].second));
    }
  }
}

TEST_F(ThumbsTest, ObtenerRutaCompletaResolvesAgainstTheProgramFolder) {
  // Makes IMG.v2 a folder while IMG.v3 does not exist. Otherwise the two names would be the same
  // case.
  fs::create_directories(Ruta("IMG.v2"));
  struct Caso {
    std::string ruta, esperada;
  };
  // A last part without a point counts as a folder and gets a final slash; one with a point counts
  // as a file unless a folder of that name exists. Backslashes become slashes, absolute paths are
  // not put under the program folder, and two letters are too few to be a path.
  const std::vector<Caso> casos = {
      {"ab", ""},
      {"IMG", Ruta("IMG/")},
      {"IMG/", Ruta("IMG/")},
      {"C:\\IMG", "C:/IMG/"},
      {"IMG\\fotos\\a.jpg", Ruta("IMG/fotos/a.jpg")},
      {"fotos/a.jpg", Ruta("fotos/a.jpg")},
      {"/srv/img/a.jpg", "/srv/img/a.jpg"},
      {"/srv/img", "/srv/img/"},
      {"\\\\servidor\\fotos", "//servidor/fotos/"},
      {"IMG.v2", Ruta("IMG.v2/")},  // an existing folder, point and all
      {"IMG.v3", Ruta("IMG.v3")},   // no such folder: a file name
  };
  for (const Caso& caso : casos)
    EXPECT_EQ(ObtenerRutaCompleta(caso.ruta), caso.esperada) << caso.ruta;
}

TEST(NormalizarNombreImagen, KeepsAKnownExtensionAndTurnsOtherPointsIntoUnderscores) {
  // The extension is recognised in lower case only: X.JPG loses its point like any other. A name
  // that merely ends in the letters of an extension, with no point, is left alone.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"a.b.jpg", "a_b.jpg"},     {"foto.jpeg", "foto.jpeg"},
      {"X.JPG", "X_JPG"},         {"sinpuntos", "sinpuntos"},
      {"a.b.c.png", "a_b_c.png"}, {"1.5.gif", "1_5.gif"},
      {"fotojpeg", "fotojpeg"},   {"", ""}};
  for (const auto& [nombre, esperado] : casos) {
    EXPECT_EQ(productinfo::NormalizarNombreImagen(nombre), esperado) << nombre;
  }
}

TEST_F(ThumbsTest, ANumberedPictureKeepsTheCodeAloneInItsThumbnailNames) {
  const std::string origen = Ruta("origen.png");
  Imagen(origen, 80, 60, "PNG");
  std::string carpeta = "IMG", destino;
  // The blanks around the code are trimmed and the number 2 is added to the name of the picture,
  // 123_2. The final true stores it under .jpg whatever the source; with false it keeps the
  // source's extension.
  ASSERT_TRUE(GenerarMiniaturas(carpeta, origen, " 123 ", 2, destino, true));
  // The folder comes back with its final slash, still relative, and the stored path is built on
  // it.
  EXPECT_EQ(carpeta, "IMG/");
  EXPECT_EQ(destino, "IMG/123_2.jpg");
  EXPECT_EQ(Leer(Ruta("IMG/123_2.jpg")), Leer(origen));  // bytes as they were: PNG under .jpg
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(LeerBmp(Miniatura(k)).valido) << k;
    EXPECT_FALSE(fs::exists(Miniatura(k, "123_2"))) << k;
  }
}

// The five thumbnails are written together; one that cannot take its place
// (a folder of its name is in the way) is passed over, and the others are
// still stored, whole, with no temporary file left behind.
TEST_F(ThumbsTest, AThumbnailThatCannotBeWrittenIsPassedOverAndTheOthersAreStored) {
  // A 400x300 picture in each box. The third entry is there just to keep the index equal to k.
  const std::pair<int, int> kTamanos[] = {{20, 15}, {60, 45}, {100, 75}, {200, 150}, {300, 225}};
  const std::string origen = Ruta("origen.png");
  QImage mitades(400, 300, QImage::Format_RGB32);
  mitades.fill(QColor(200, 30, 30));
  for (int y = 0; y < 300; ++y) {
    for (int x = 200; x < 400; ++x) mitades.setPixel(x, y, qRgb(30, 30, 200));
  }
  ASSERT_TRUE(mitades.save(QString::fromStdString(origen), "PNG"));
  fs::create_directories(Miniatura(2));
  // With something inside, the folder cannot be removed as an empty one to make room for the
  // thumbnail.
  Escribir(Miniatura(2) + "/dentro", "ocupa");
  std::string carpeta = "IMG", destino;
  ASSERT_TRUE(GenerarMiniaturas(carpeta, origen, "123", 0, destino, true));
  for (int k : {0, 1, 3, 4}) {
    // Whole pictures: red on the left, blue on the right.
    const QImage leida(QString::fromStdString(Miniatura(k)));
    // A picture that failed to load has width 0, so the test stops here before asking it for
    // pixels.
    ASSERT_EQ(leida.width(), kTamanos[k].first) << k;
    EXPECT_EQ(leida.pixel(0, leida.height() / 2), qRgb(200, 30, 30)) << k;
    EXPECT_EQ(leida.pixel(leida.width() - 1, leida.height() / 2), qRgb(30, 30, 200)) << k;
  }
  EXPECT_TRUE(fs::is_directory(Miniatura(2)));
  for (int k = 0; k < 5; ++k) {
    const std::string carpeta_k = Ruta("IMG/thumbs" + std::to_string(k));
    // The name of the blocking folder is 123.bmp too, so the same check holds for thumbs2; a
    // temporary file would have another name.
    for (const auto& e : fs::directory_iterator(carpeta_k)) {
      EXPECT_EQ(e.path().filename(), "123.bmp") << carpeta_k;
    }
  }
}

TEST_F(ThumbsTest, ThePictureAlreadyInPlaceUnderAnotherSpellingIsNotCopiedOntoItself) {
  fs::create_directories(Ruta("IMG"));
  const std::string guardada = Ruta("IMG/123.jpg");
  Imagen(guardada, 120, 90);
  const std::string bytes = Leer(guardada);
  // The inode tells whether the file was replaced: equal bytes alone would not, since a copy of
  // the picture onto itself ends with the same content.
  struct stat antes {};
  ASSERT_EQ(stat(guardada.c_str(), &antes), 0);
  fs::create_symlink(guardada, Ruta("enlace.jpg"));
  const fs::path antes_cwd = fs::current_path();
  // The last two spellings are relative, and from here they lead to the stored picture from the
  // working folder as well as from the program folder. The working folder belongs to the whole
  // process, so it is put back at the end.
  fs::current_path(programa_);
  for (const std::string& origen : {guardada, Ruta("IMG/./123.jpg"), Ruta("enlace.jpg"),
                                    std::string("IMG/123.jpg"), std::string("./IMG//123.jpg")}) {
    std::string carpeta = "IMG", destino;
    ASSERT_TRUE(GenerarMiniaturas(carpeta, origen, "123", 0, destino, true)) << origen;
    struct stat despues {};
    ASSERT_EQ(stat(guardada.c_str(), &despues), 0);
    EXPECT_EQ(despues.st_ino, antes.st_ino) << origen << ": the picture was rewritten";
    EXPECT_EQ(Leer(guardada), bytes) << origen;
    // Skipping the copy does not skip the thumbnails: 120x90 fits in the largest box and keeps its
    // width.
    EXPECT_EQ(LeerBmp(Miniatura(4)).ancho, 120) << origen;
  }
  fs::current_path(antes_cwd);
}

TEST_F(ThumbsTest, AMissingSourceShowsTheCopyMessageAndMakesNoThumbnails) {
  prompts_.ExpectMsgBox("No se pudo cargar la imagen /no/existe.png\r\nen IMG/123.jpg", 1, 0);
  std::string carpeta = "IMG", destino;
  EXPECT_FALSE(GenerarMiniaturas(carpeta, "/no/existe.png", "123", 0, destino, true));
  // The destination is filled in although the copy failed, as the message needs it.
  EXPECT_EQ(destino, "IMG/123.jpg");
  EXPECT_FALSE(fs::exists(Ruta("IMG/123.jpg")));
  EXPECT_FALSE(HayMiniaturas());
}

TEST_F(ThumbsTest, AFailedCopyLeavesTheOldPictureWhole) {
  fs::create_directories(Ruta("IMG"));
  // Plain text will do, because the stored file is not decoded here; its bytes just have to
  // survive.
  Escribir(Ruta("IMG/123.jpg"), "la imagen anterior");
  const std::string origen = Ruta("grande.bmp");
  Imagen(origen, 200, 200, "BMP");  // 120 KB
  prompts_.ExpectMsgBox(::testing::StartsWith("No se pudo cargar la imagen "), 1);
  std::string carpeta = "IMG", destino;
  {
    // Caps the size of the files written at 16 KB, so the copy starts and then fails partway, as
    // on a full disk. The block ends the limit before the checks.
    testsupport::LimiteTamanoArchivo disco_lleno(16 * 1024);
    EXPECT_FALSE(GenerarMiniaturas(carpeta, origen, "123", 0, destino, true));
  }
  EXPECT_EQ(Leer(Ruta("IMG/123.jpg")), "la imagen anterior");
  EXPECT_EQ(std::distance(fs::directory_iterator(Ruta("IMG")), fs::directory_iterator()), 6)
      << "the picture and the five thumbnail folders, no temporary file";
}

TEST_F(ThumbsTest, AnAbsoluteFolderIsCreatedWithItsThumbnailFolders) {
  QTemporaryDir otro;
  // Neither of the two last folders exists yet, so both levels have to be created along with the
  // thumbnail folders.
  const std::string absoluta = otro.path().toStdString() + "/fotos/articulos";
  const std::string origen = Ruta("origen.jpg");
  Imagen(origen, 50, 40);
  std::string carpeta = absoluta, destino;
  ASSERT_TRUE(GenerarMiniaturas(carpeta, origen, "123", 0, destino, true));
  // An absolute folder gives an absolute stored path, where the other tests get one relative to
  // the program folder.
  EXPECT_EQ(destino, absoluta + "/123.jpg");
  EXPECT_EQ(Leer(destino), Leer(origen));
  for (int k = 0; k < 5; ++k) {
    EXPECT_TRUE(LeerBmp(absoluta + "/thumbs" + std::to_string(k) + "/123.bmp").valido) << k;
  }
}

TEST_F(ThumbsTest, ATransparentPictureIsWhiteBehindInItsThumbnails) {
  const std::string origen = Ruta("transparente.png");
  // Transparent black: if the alpha were merely dropped the thumbnail would come out black, so
  // white shows that a background was painted.
  Imagen(origen, 40, 40, "PNG", QColor(0, 0, 0, 0));
  std::string carpeta = "IMG", destino;
  ASSERT_TRUE(GenerarMiniaturas(carpeta, origen, "123", 0, destino, false));
  EXPECT_EQ(destino, "IMG/123.png");
  const QImage miniatura(QString::fromStdString(Miniatura(2)));
  ASSERT_FALSE(miniatura.isNull());
  // The picture is smaller than the third box and keeps its 40x40, so this point lies in its
  // middle.
  EXPECT_EQ(miniatura.pixelColor(20, 20), QColor(Qt::white));
}

// The beginning of a PNG file of the given size: its header and the start
// of its data, all a reader needs to tell its size.
std::string ComienzoPng(uint32_t ancho, uint32_t alto) {
  std::string png = "\x89PNG\r\n\x1a\n";
  const auto numero = [&](uint32_t valor) {
    for (int i = 3; i >= 0; --i) png += char((valor >> (8 * i)) & 0xFF);
  };
  const auto trozo = [&](const std::string& tipo, const std::string& datos) {
    numero(static_cast<uint32_t>(datos.size()));
    const std::string cuerpo = tipo + datos;
    png += cuerpo;
    numero(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(cuerpo.data()), static_cast<uInt>(cuerpo.size()))));
  };
  std::string cabecera;
  for (uint32_t v : {ancho, alto}) {
    for (int i = 3; i >= 0; --i) cabecera += char((v >> (8 * i)) & 0xFF);
  }
  // Eight bits a channel in red, green and blue, which is why the row below takes three bytes a
  // pixel after its filter byte.
  trozo("IHDR", cabecera + std::string("\x08\x02\0\0\0", 5));
  const std::string fila(1 + 3 * size_t(ancho), '\0');
  // compressBound gives the most the row can take; compress then sets largo to the real length,
  // and the rest is cut off.
  std::string comprimida(compressBound(static_cast<uLong>(fila.size())), '\0');
  uLongf largo = static_cast<uLongf>(comprimida.size());
  compress(reinterpret_cast<Bytef*>(comprimida.data()), &largo,
           reinterpret_cast<const Bytef*>(fila.data()), static_cast<uLong>(fila.size()));
  // One row of data and no closing chunk: the file is far from complete, so it can only be refused
  // for its size if that is checked before the pixels are read.
  trozo("IDAT", comprimida.substr(0, largo));
  return png;
}

// Nothing is stored of a picture the program cannot read, or of one above
// the limit of pixels, and the operator is told why.
TEST_F(ThumbsTest, AnUnreadableOrHugePictureIsRefusedWithItsReasonAndNothingStored) {
  // A bitmap header that announces 30000 x 30000 pixels, more than the
  // toolkit reads in that format: refused before any memory is taken for it.
  std::string bomba = "BM" + std::string(52, '\0');
  // Writes a number into the header with its lowest byte first, as bitmaps store them.
  const auto poner = [&](size_t en, uint32_t valor, size_t largo) {
    for (size_t i = 0; i < largo; ++i) bomba[en + i] = char((valor >> (8 * i)) & 0xFF);
  };
  // In order: file size, where the pixels begin, size of the information header, width, height,
  // planes and bits a pixel. The file size agrees with the 1000 bytes added below, 1054 in total;
  // the dimensions alone are out of proportion.
  poner(2, 54 + 1000, 4);
  poner(10, 54, 4);
  poner(14, 40, 4);
  poner(18, 30000, 4);
  poner(22, 30000, 4);
  poner(26, 1, 2);
  poner(28, 24, 2);
  bomba += std::string(1000, '\x7f');
  Escribir(Ruta("bomba.bmp"), bomba);
  Escribir(Ruta("texto.jpg"), "esto no es una imagen\r\n");
  // 900 million pixels in a header that can be read, so the message gives the size. The bitmap of
  // the same dimensions gets the general text, as the toolkit does not open it.
  Escribir(Ruta("grande.png"), ComienzoPng(30000, 30000));
  // A PNG cut after its first rows.
  Imagen(Ruta("entera.png"), 300, 200, "PNG");
  Escribir(Ruta("cortada.png"), Leer(Ruta("entera.png")).substr(0, 200));
  // A 24-bit BMP cut at half, and the 118 bytes of a 4-bit one's headers and
  // palette with no pixel data: the toolkit's reader would make pictures of
  // them, grey where the data is missing.
  Imagen(Ruta("entera.bmp"), 300, 200, "BMP");
  const std::string bmp = Leer(Ruta("entera.bmp"));
  // Keeps the 54 bytes of headers whole and half of the pixels, so the dimensions are still
  // announced in full.
  Escribir(Ruta("cortada.bmp"), bmp.substr(0, 54 + (bmp.size() - 54) / 2));
  const std::string sin_pixeles = (fs::path(UTB_FIXTURES_DIR).parent_path() /
                                   "productinfo/imagen_fuzz/corpus" / "bmp_4_sin_pixeles.bmp")
                                      .string();
  Escribir(Ruta("sin_pixeles.bmp"), Leer(sin_pixeles));
  // A fixture that was not found would read as empty and turn this row into a different case, so
  // the length is checked first.
  ASSERT_EQ(Leer(Ruta("sin_pixeles.bmp")).size(), 118u);
  struct Caso {
    std::string origen, mensaje;
  };
  const std::vector<Caso> casos = {
      {"texto.jpg", "La imagen " + Ruta("texto.jpg") +
                        " no se puede leer: no es una imagen o está dañada.\r\nNo se guardó."},
      {"cortada.png", "La imagen " + Ruta("cortada.png") +
                          " no se puede leer: el archivo está incompleto.\r\nNo se guardó."},
      {"cortada.bmp", "La imagen " + Ruta("cortada.bmp") +
                          " no se puede leer: el archivo está incompleto.\r\nNo se guardó."},
      {"sin_pixeles.bmp", "La imagen " + Ruta("sin_pixeles.bmp") +
                              " no se puede leer: el archivo está incompleto.\r\nNo se guardó."},
      {"bomba.bmp", "La imagen " + Ruta("bomba.bmp") +
                        " no se puede leer: no es una imagen o está dañada.\r\nNo se guardó."},
      {"grande.png", "La imagen " + Ruta("grande.png") +
                         " tiene 30000 x 30000 píxeles y supera el máximo de 50 millones de "
                         "píxeles.\r\nNo se guardó."},
  };
  for (const Caso& caso : casos) {
    // Announced row by row, just before the call, so each message is matched to its own file.
    prompts_.ExpectMsgBox(caso.mensaje, 1, 0 + 48);
    std::string carpeta = "IMG", destino;
    // The rows share the code 123 and the folder, so a picture stored by one would show in the
    // checks of the rows after it.
    EXPECT_FALSE(GenerarMiniaturas(carpeta, Ruta(caso.origen), "123", 0, destino, true))
        << caso.origen;
    EXPECT_FALSE(fs::exists(Ruta("IMG/123.jpg"))) << caso.origen;
    EXPECT_FALSE(HayMiniaturas()) << caso.origen;
  }
}

// The limit of pixels is checked on the file the program reads: a relative
// path stands in the program folder, whatever the working folder.
TEST_F(ThumbsTest, ARelativePathToAPictureAboveTheLimitIsRefusedWithItsSize) {
  fs::create_directories(Ruta("fotos"));
  // 8000 x 7500 is 60 million pixels, above the limit of 50.
  Escribir(Ruta("fotos/grande.png"), ComienzoPng(8000, 7500));
  // The message has the path as it was given, not the one it resolves to.
  prompts_.ExpectMsgBox(
      "La imagen fotos/grande.png tiene 8000 x 7500 píxeles y supera el máximo "
      "de 50 millones de píxeles.\r\nNo se guardó.",
      1, 0 + 48);
  std::string carpeta = "IMG", destino;
  EXPECT_FALSE(GenerarMiniaturas(carpeta, "fotos/grande.png", "123", 0, destino, true));
  EXPECT_FALSE(fs::exists(Ruta("IMG/123.jpg")));
  EXPECT_FALSE(HayMiniaturas());
}

// When not one thumbnail can be written the save is told so, never that
// the picture was stored with its thumbnails.
TEST_F(ThumbsTest, WhenNoThumbnailCanBeWrittenTheOperatorIsToldAndTheResultIsFalse) {
  const std::string origen = Ruta("origen.jpg");
  Imagen(origen, 400, 300);
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    // Whether the picture itself stays on disk. The result is false in both cases, so the result
    // alone does not tell.
    bool imagen_guardada;
  };
  const std::vector<Caso> casos = {
      // Each thumbnail folder is a file: no thumbnail can even be written,
      // and the picture is not stored either.
      {"carpetas que son archivos",
       [&] {
         for (int k = 0; k < 5; ++k) Escribir(Ruta("IMG/thumbs" + std::to_string(k)), "x");
       },
       false},
      // A folder of each thumbnail's name: every one is written and none
      // takes its place. The picture, stored first, stays.
      {"carpetas en el lugar de cada miniatura",
       [&] {
         for (int k = 0; k < 5; ++k) fs::create_directories(Miniatura(k) + "/dentro");
       },
       true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // The row before left folders or files under the thumbnail names, and they would get in the
    // way of this one's preparation.
    fs::remove_all(Ruta("IMG"));
    fs::create_directories(Ruta("IMG"));
    caso.preparar();
    // The text after the line break is not fixed here, so just the beginning is compared.
    prompts_.ExpectMsgBox(
        ::testing::StartsWith("No se pudieron grabar las miniaturas de la imagen " + origen +
                              "\r\n"),
        1, 0 + 48);
    std::string carpeta = "IMG", destino;
    EXPECT_FALSE(GenerarMiniaturas(carpeta, origen, "123", 0, destino, true));
    EXPECT_EQ(fs::exists(Ruta("IMG/123.jpg")), caso.imagen_guardada);
    // Asks for a regular file because in the second case the names do exist, as folders. Where
    // thumbsN is itself a file the path leads nowhere, which also counts as false.
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(fs::is_regular_file(Miniatura(k))) << k;
    for (const auto& e : fs::recursive_directory_iterator(Ruta("IMG"))) {
      EXPECT_FALSE(basic::EsTemporalPropio(e.path().filename().string())) << e.path();
    }
  }
}

TEST_F(ThumbsTest, ACodeThatIsNoFileNameWritesNothing) {
  const std::string origen = Ruta("origen.jpg");
  Imagen(origen, 50, 40);
  // An empty name, the two folder names, separators of both kinds, a colon and a control
  // character.
  for (const std::string nombre : {"", ".", "..", "../123", "a/b", "a\\b", "c:d", "a\x01z"}) {
    prompts_.ExpectMsgBox(::testing::StartsWith("No se pudo cargar la imagen " + origen), 1);
    // A folder one level down, so that "../123" would land in IMG, still within the program
    // folder, and be noticed below.
    std::string carpeta = "IMG/sub", destino;
    EXPECT_FALSE(GenerarMiniaturas(carpeta, origen, nombre, 0, destino, true)) << nombre;
  }
  // Not even the folder was made: the code is refused before anything is created.
  EXPECT_FALSE(fs::exists(Ruta("IMG")));
  // The one entry is the source picture.
  EXPECT_EQ(std::distance(fs::directory_iterator(programa_), fs::directory_iterator()), 1);
}

TEST_F(ThumbsTest, DeletionMatchesAnyLetterCaseAndStaysInsideTheFolder) {
  for (const char* sub : {"IMG", "IMG/thumbs0", "IMG/thumbs4"}) fs::create_directories(Ruta(sub));
  // 123.JPG and 123.jpg exist side by side, and one call must remove both, so deletion cannot stop
  // at the first match.
  const std::vector<std::string> borrados = {"IMG/123.JPG",         "IMG/123.jpg",
                                             "IMG/123.Png",         "IMG/123.jpeg",
                                             "IMG/thumbs0/123.BMP", "IMG/thumbs4/123.bmp"};
  // Each one is near to a match: a longer code, a numbered picture, an extension that is not
  // deleted, a picture outside the folder and another code.
  const std::vector<std::string> quedan = {"IMG/1234.jpg",         "IMG/123_2.jpg", "IMG/123.tif",
                                           "IMG/thumbs0/1234.bmp", "123.jpg",       "IMG/x.jpg"};
  for (const auto& f : borrados) Escribir(Ruta(f), "x");
  for (const auto& f : quedan) Escribir(Ruta(f), "x");

  // From IMG this code would lead to the 123.jpg of the program folder, one of the files that must
  // remain.
  BorrarImagenesArticulo("IMG", "../123", 0);  // no file name: nothing at all
  BorrarImagenesArticulo("IMG/sub", "..", 0);
  for (const auto& f : borrados) EXPECT_TRUE(fs::exists(Ruta(f))) << f;

  BorrarImagenesArticulo("IMG", " 123 ", 0);
  for (const auto& f : borrados) EXPECT_FALSE(fs::exists(Ruta(f))) << f;
  for (const auto& f : quedan) EXPECT_TRUE(fs::exists(Ruta(f))) << f;

  // The number picks out a single picture: 0 left 123_2.jpg in place, and 2 removes it.
  BorrarImagenesArticulo("IMG", "123", 2);
  EXPECT_FALSE(fs::exists(Ruta("IMG/123_2.jpg")));
  // Nothing there: silent (an unexpected prompt would fail the test).
  BorrarImagenesArticulo("IMG", "123", 0);
  // A folder that does not exist is passed over in silence as well.
  BorrarImagenesArticulo("NoExiste", "123", 0);
}

}  // namespace

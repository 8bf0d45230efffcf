// Writes the seed corpus of the picture fuzz target into the folder given:
// every kind of file the three decoders read (BMP of 1, 4, 8, 16, 24 and 32
// bits, from the bottom and from the top, RLE; PNG with a palette, grey, of
// 16 bits, interlaced; JPEG baseline, progressive, grey, CMYK, with restart
// markers), and files made to break them, each named for what it holds. The
// replay test (imagen_fuzz_replay_test.cpp) says what each must give.
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../fotos_grandes_archivos.h"

namespace {

std::string carpeta;

void Guardar(const std::string& nombre, const std::string& bytes) {
  std::ofstream(carpeta + "/" + nombre, std::ios::binary) << bytes;
}

std::string Leer(const std::string& ruta) {
  std::ifstream entrada(ruta, std::ios::binary);
  return {std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>()};
}

// A small picture with something in every part of it.
QImage Muestra(int ancho, int alto, bool con_alfa = false) {
  QImage imagen(ancho, alto, QImage::Format_ARGB32);
  for (int y = 0; y < alto; ++y) {
    for (int x = 0; x < ancho; ++x) {
      imagen.setPixel(x, y,
                      qRgba(x * 255 / ancho, y * 255 / alto, (x * y * 7) % 256,
                            con_alfa ? (x * 37 + y * 11) % 256 : 255));
    }
  }
  QPainter pintor(&imagen);
  pintor.setBrush(QColor(30, 200, 90));
  pintor.setPen(Qt::NoPen);
  pintor.drawEllipse(ancho / 4, alto / 4, ancho / 2, alto / 2);
  return imagen;
}

void Numero(std::string& bytes, uint32_t valor, int n) {
  for (int i = 0; i < n; ++i) bytes += char((valor >> (8 * i)) & 0xFF);
}

// A BMP file as its fields say, whatever they say.
struct Bmp {
  uint32_t cabecera = 40;
  int32_t ancho = 0;
  int32_t alto = 0;
  uint16_t bits = 24;
  uint32_t compresion = 0;
  uint32_t colores = 0;
  std::vector<uint32_t> mascaras;  // after the 40-byte header, or inside a longer one
  std::vector<uint32_t> paleta;    // 0x00RRGGBB
  std::string pixeles;
  int64_t datos = -1;  // the pixel data's offset; -1: right after the palette
};

std::string Escribir(const Bmp& b) {
  const bool nucleo = b.cabecera == 12;
  const uint32_t paleta = uint32_t(b.paleta.size()) * (nucleo ? 3 : 4);
  const uint32_t mascaras = b.cabecera == 40 ? uint32_t(b.mascaras.size()) * 4 : 0;
  const uint32_t datos = b.datos >= 0 ? uint32_t(b.datos) : 14 + b.cabecera + mascaras + paleta;
  std::string bytes = "BM";
  Numero(bytes, datos + uint32_t(b.pixeles.size()), 4);
  Numero(bytes, 0, 4);
  Numero(bytes, datos, 4);
  Numero(bytes, b.cabecera, 4);
  if (nucleo) {
    Numero(bytes, uint32_t(b.ancho), 2);
    Numero(bytes, uint32_t(b.alto), 2);
    Numero(bytes, 1, 2);
    Numero(bytes, b.bits, 2);
  } else {
    Numero(bytes, uint32_t(b.ancho), 4);
    Numero(bytes, uint32_t(b.alto), 4);
    Numero(bytes, 1, 2);
    Numero(bytes, b.bits, 2);
    Numero(bytes, b.compresion, 4);
    Numero(bytes, uint32_t(b.pixeles.size()), 4);
    Numero(bytes, 2835, 4);
    Numero(bytes, 2835, 4);
    Numero(bytes, b.colores, 4);
    Numero(bytes, 0, 4);
    for (uint32_t m : b.mascaras) Numero(bytes, m, 4);
    if (b.cabecera > 40) bytes.resize(14 + b.cabecera, '\0');
  }
  for (uint32_t c : b.paleta) Numero(bytes, c, nucleo ? 3 : 4);
  if (bytes.size() < datos) bytes.resize(datos, '\0');
  return bytes + b.pixeles;
}

// The rows of `imagen` as `bits` a pixel write them (indices of a palette
// of grey levels for 1, 4 and 8), each padded to four bytes.
std::string Filas(const QImage& imagen, int bits, bool de_arriba, uint16_t (*a16)(QRgb) = nullptr) {
  std::string bytes;
  for (int r = 0; r < imagen.height(); ++r) {
    const int y = de_arriba ? r : imagen.height() - 1 - r;
    std::string fila;
    uint32_t acumulado = 0;
    int en_acumulado = 0;
    for (int x = 0; x < imagen.width(); ++x) {
      const QRgb c = imagen.pixel(x, y);
      if (bits <= 8) {
        const uint32_t indice = uint32_t(qGray(c)) >> (8 - bits);
        acumulado = (acumulado << bits) | indice;
        en_acumulado += bits;
        if (en_acumulado == 8) {
          fila += char(acumulado);
          acumulado = 0;
          en_acumulado = 0;
        }
      } else if (bits == 16) {
        Numero(fila, a16(c), 2);
      } else {
        Numero(fila, uint32_t(qBlue(c) | qGreen(c) << 8 | qRed(c) << 16), 3);
        if (bits == 32) Numero(fila, uint32_t(qAlpha(c)), 1);
      }
    }
    if (en_acumulado > 0) fila += char(acumulado << (8 - en_acumulado));
    fila.resize((fila.size() + 3) / 4 * 4, '\0');
    bytes += fila;
  }
  return bytes;
}

std::vector<uint32_t> Grises(int bits) {
  std::vector<uint32_t> paleta;
  const int n = 1 << bits;
  for (int i = 0; i < n; ++i) {
    const uint32_t g = uint32_t(i * 255 / (n - 1));
    paleta.push_back(g << 16 | g << 8 | g);
  }
  return paleta;
}

uint16_t A555(QRgb c) {
  return uint16_t((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3));
}
uint16_t A565(QRgb c) {
  return uint16_t((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | (qBlue(c) >> 3));
}

void SemillasBmp() {
  for (int bits : {1, 4, 8}) {
    const QImage m = Muestra(bits == 1 ? 20 : bits == 4 ? 13 : 21, bits == 8 ? 9 : 7);
    for (bool de_arriba : {false, true}) {
      Bmp b;
      b.ancho = m.width();
      b.alto = de_arriba ? -m.height() : m.height();
      b.bits = uint16_t(bits);
      b.paleta = Grises(bits);
      b.pixeles = Filas(m, bits, de_arriba);
      Guardar("bmp_" + std::to_string(bits) + (de_arriba ? "_desde_arriba" : "") + ".bmp",
              Escribir(b));
    }
  }
  const QImage m = Muestra(11, 6);
  {
    Bmp b{.ancho = 11, .alto = 6, .bits = 16};
    b.pixeles = Filas(m, 16, false, A555);
    Guardar("bmp_16_555.bmp", Escribir(b));
    b.compresion = 3;
    b.alto = -6;
    b.mascaras = {0xF800, 0x07E0, 0x001F};
    b.pixeles = Filas(m, 16, true, A565);
    Guardar("bmp_16_565_desde_arriba.bmp", Escribir(b));
  }
  for (bool de_arriba : {false, true}) {
    Bmp b{.ancho = 11, .alto = de_arriba ? -6 : 6, .bits = 24};
    b.pixeles = Filas(m, 24, de_arriba);
    Guardar(std::string("bmp_24") + (de_arriba ? "_desde_arriba" : "") + ".bmp", Escribir(b));
  }
  {
    Bmp b{.cabecera = 12, .ancho = 11, .alto = 6, .bits = 24};
    b.pixeles = Filas(m, 24, false);
    Guardar("bmp_24_cabecera_os2.bmp", Escribir(b));
  }
  {
    Bmp b{.ancho = 11, .alto = 6, .bits = 32};
    b.pixeles = Filas(m, 32, false);
    Guardar("bmp_32.bmp", Escribir(b));
    const QImage alfa = Muestra(11, 6, true);
    b.cabecera = 108;
    b.compresion = 3;
    b.alto = -6;
    b.mascaras = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    b.pixeles = Filas(alfa, 32, true);
    Guardar("bmp_32_alfa_cabecera_4_desde_arriba.bmp", Escribir(b));
  }
  // Compressed rows, the toolkit's to read: RLE8 and RLE4 of 16 x 4, two
  // runs a row and an end of row each, the end of the picture at the end.
  {
    Bmp b{.ancho = 16, .alto = 4, .bits = 8, .compresion = 1};
    b.paleta = Grises(8);
    for (int y = 0; y < 4; ++y) b.pixeles += std::string{8, char(y * 60), 8, char(200), 0, 0};
    b.pixeles += std::string("\0\1", 2);
    Guardar("bmp_rle8.bmp", Escribir(b));
    b.bits = 4;
    b.compresion = 2;
    b.paleta = Grises(4);
    b.pixeles.clear();
    for (int y = 0; y < 4; ++y) b.pixeles += std::string{8, char(0x12 * y), 8, char(0xEF), 0, 0};
    b.pixeles += std::string("\0\1", 2);
    Guardar("bmp_rle4.bmp", Escribir(b));
  }

  // 16 bits with bit fields (compression 3) and all three masks 0, at an
  // even width: read in the format's own 5-5-5 layout. Red, green, blue and
  // white on the top row, black and three greys below.
  {
    Bmp b{.ancho = 4, .alto = -2, .bits = 16, .compresion = 3};
    b.mascaras = {0, 0, 0};
    for (uint32_t v : {0x7C00u, 0x03E0u, 0x001Fu, 0x7FFFu, 0x0000u, 0x2108u, 0x4210u, 0x6318u})
      Numero(b.pixeles, v, 2);
    Guardar("bmp_16_campos_sin_mascaras.bmp", Escribir(b));
  }
  // A 24-bit file cut at half its pixel data.
  {
    Bmp b{.ancho = 30, .alto = 20, .bits = 24};
    b.pixeles = Filas(Muestra(30, 20), 24, false);
    const std::string entero = Escribir(b);
    Guardar("bmp_24_cortada.bmp", entero.substr(0, entero.size() - b.pixeles.size() / 2));
  }
  // 118 bytes: the headers and the palette of a 4-bit picture, no pixel data.
  {
    Bmp b{.ancho = 32, .alto = 32, .bits = 4};
    b.paleta = Grises(4);
    Guardar("bmp_4_sin_pixeles.bmp", Escribir(b));
  }
  // A 24-bit file whose last row lacks its padding: a whole picture.
  {
    Bmp b{.ancho = 5, .alto = 3, .bits = 24};
    b.pixeles = Filas(Muestra(5, 3), 24, false);
    const std::string entero = Escribir(b);
    Guardar("bmp_24_sin_relleno_final.bmp", entero.substr(0, entero.size() - 1));
  }
  // A 1-bit picture whose header counts 256 colours while its pixels can
  // name two: the two are read, and the pixel data stands where the header
  // says, right after them.
  {
    Bmp b{.ancho = 16, .alto = 2, .bits = 1, .colores = 256};
    b.paleta = {0x00FF0000, 0x000000FF};
    b.pixeles = std::string("\xF0\x0F\0\0\x0F\xF0\0\0", 8);
    Guardar("bmp_1_paleta_de_256.bmp", Escribir(b));
  }
}

void SemillasPng() {
  const QImage m = Muestra(19, 13, true);
  struct Caso {
    const char* nombre;
    fotostest::FormaPng forma;
  };
  for (const Caso& caso :
       {Caso{"png_rgb.png", {PNG_COLOR_TYPE_RGB, 8, false}},
        Caso{"png_rgba_16_entrelazada.png", {PNG_COLOR_TYPE_RGB_ALPHA, 16, true}},
        Caso{"png_gris.png", {PNG_COLOR_TYPE_GRAY, 8, false}},
        Caso{"png_gris_16.png", {PNG_COLOR_TYPE_GRAY, 16, false}},
        Caso{"png_gris_alfa_entrelazada.png", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, true}},
        Caso{"png_rgb_16.png", {PNG_COLOR_TYPE_RGB, 16, false}},
        Caso{"png_paleta.png", {PNG_COLOR_TYPE_PALETTE, 8, false}}}) {
    const QImage fuente = caso.forma.tipo == PNG_COLOR_TYPE_PALETTE
                              ? m.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)
                              : m;
    const std::string ruta = carpeta + "/" + caso.nombre;
    if (!fotostest::EscribirPng(ruta, fuente, caso.forma)) std::abort();
  }
  const std::string entera = Leer(carpeta + "/png_rgb.png");
  Guardar("png_cortada.png", entera.substr(0, entera.size() / 2));
}

// A JPEG segment: marker and payload with its length.
std::string Segmento(int marcador, const std::string& cuerpo) {
  std::string s{char(0xFF), char(marcador)};
  const size_t largo = cuerpo.size() + 2;
  s += char(largo >> 8);
  s += char(largo & 0xFF);
  return s + cuerpo;
}

void SemillasJpeg() {
  const QImage m = Muestra(37, 21);
  struct Caso {
    const char* nombre;
    fotostest::FormaJpeg forma;
  };
  for (const Caso& caso : {Caso{"jpeg_base.jpg", {JCS_YCbCr, 2, false, false, 0, 85}},
                           Caso{"jpeg_base_gris.jpg", {JCS_GRAYSCALE, 1, false, false, 0, 85}},
                           Caso{"jpeg_progresiva.jpg", {JCS_YCbCr, 2, true, false, 0, 85}},
                           Caso{"jpeg_progresiva_gris.jpg", {JCS_GRAYSCALE, 1, true, false, 0, 85}},
                           Caso{"jpeg_progresiva_cmyk.jpg", {JCS_CMYK, 1, true, false, 0, 85}},
                           Caso{"jpeg_progresiva_ycck.jpg", {JCS_YCCK, 2, true, false, 0, 85}},
                           Caso{"jpeg_progresiva_reinicio_dc_por_componente.jpg",
                                {JCS_YCbCr, 1, true, true, 2, 70}}}) {
    if (!fotostest::EscribirJpeg(carpeta + "/" + caso.nombre, m, caso.forma)) std::abort();
  }
  const std::string progresiva = Leer(carpeta + "/jpeg_progresiva.jpg");
  // Cut in the middle of its first scan's data.
  const size_t sos = progresiva.find("\xFF\xDA");
  Guardar("jpeg_progresiva_cortada.jpg", progresiva.substr(0, sos + 30));

  // A DC table of 300 values (table 3, which no scan uses): refused.
  {
    std::string cuerpo(1, char(0x03));
    std::string cuentas(16, '\0');
    cuentas[14] = char(45);
    cuentas[15] = char(255);
    cuerpo += cuentas + std::string(300, char(5));
    Guardar("jpeg_tabla_dc_de_300_valores.jpg",
            progresiva.substr(0, 2) + Segmento(0xC4, cuerpo) + progresiva.substr(2));
  }
  // Five components, each with its DC scan: refused.
  {
    const std::string ruta = carpeta + "/jpeg_cinco_componentes.jpg";
    FILE* archivo = std::fopen(ruta.c_str(), "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr errores{};
    c.err = jpeg_std_error(&errores);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, archivo);
    c.image_width = 16;
    c.image_height = 8;
    c.input_components = 5;
    c.in_color_space = JCS_UNKNOWN;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, JCS_UNKNOWN);
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> fila(16 * 5);
    for (size_t i = 0; i < fila.size(); ++i) fila[i] = JSAMPLE(i * 3);
    while (c.next_scanline < c.image_height) {
      JSAMPROW filas[1] = {fila.data()};
      jpeg_write_scanlines(&c, filas, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(archivo);
  }
  // 7071 x 7071 pixels (just under the limit of 50 million) in 14 KB: a DC
  // table, then 1,001 DC scans of the three components with no data at all.
  {
    std::string bytes = "\xFF\xD8";
    bytes += Segmento(0xDB, std::string(1, '\0') + std::string(64, char(1)));
    bytes += Segmento(0xC2, std::string{8, char(7071 >> 8), char(7071 & 0xFF), char(7071 >> 8),
                                        char(7071 & 0xFF), 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0});
    std::string cuentas(16, '\0');
    cuentas[0] = 1;
    bytes += Segmento(0xC4, std::string(1, '\0') + cuentas + std::string(1, '\0'));
    for (int i = 0; i < 1001; ++i)
      bytes += Segmento(0xDA, std::string{3, 1, 0, 2, 0, 3, 0, 0, 0, 0});
    bytes += "\xFF\xD9";
    Guardar("jpeg_1001_barridos_dc_vacios.jpg", bytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s <carpeta>\n", argv[0]);
    return 2;
  }
  carpeta = argv[1];
  SemillasBmp();
  SemillasPng();
  SemillasJpeg();
  return 0;
}

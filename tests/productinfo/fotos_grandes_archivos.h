#pragma once
// Picture files of the kinds the toolkit cannot write, made for the picture
// tests with libpng and libjpeg themselves: PNG of 16 bits a channel,
// interlaced, grey, with a palette; JPEG progressive (DC scans interleaved or
// one a component, successive approximation), with restart markers, 4:4:4,
// grey, RGB, CMYK and YCCK.
#include <jpeglib.h>
#include <png.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace fotostest {

// The toolkit's limit of memory for one decoded picture (process-wide),
// lowered while this lives: small pictures then meet it as photos of tens
// of millions of pixels meet the ordinary one.
class LimiteToolkit {
 public:
  explicit LimiteToolkit(int megabytes) : anterior_(QImageReader::allocationLimit()) {
    QImageReader::setAllocationLimit(megabytes);
  }
  ~LimiteToolkit() { QImageReader::setAllocationLimit(anterior_); }
  LimiteToolkit(const LimiteToolkit&) = delete;
  LimiteToolkit& operator=(const LimiteToolkit&) = delete;

 private:
  int anterior_;
};

// The picture's colours in the file's layout, one row at a time.
struct FormaPng {
  int tipo = PNG_COLOR_TYPE_RGB;  // RGB, RGB_ALPHA, GRAY, GRAY_ALPHA or PALETTE
  int bits = 8;                   // 8 or 16 (a palette's: 8)
  bool entrelazada = false;
};

// `imagen` as a PNG file; a palette file takes the picture's first 256
// colours (with their alpha, as a tRNS chunk) and maps every pixel to one.
// In 16 bits, each 8-bit value v is written as v * 257 plus up to 100, which
// libpng's reduction to 8 bits turns back into v.
inline bool EscribirPng(const std::string& ruta, const QImage& imagen, FormaPng forma) {
  const QImage fuente = imagen.convertToFormat(QImage::Format_ARGB32);
  FILE* archivo = std::fopen(ruta.c_str(), "wb");
  if (archivo == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<QRgb> paleta;
  std::vector<png_byte> filas;
  volatile bool bien = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, archivo);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(fuente.width()),
                 static_cast<png_uint_32>(fuente.height()), forma.bits, forma.tipo,
                 forma.entrelazada ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (forma.tipo == PNG_COLOR_TYPE_PALETTE) {
      for (int y = 0; y < fuente.height() && paleta.size() < 256; ++y) {
        for (int x = 0; x < fuente.width() && paleta.size() < 256; ++x) {
          const QRgb c = fuente.pixel(x, y);
          if (std::find(paleta.begin(), paleta.end(), c) == paleta.end()) paleta.push_back(c);
        }
      }
      std::vector<png_color> colores;
      std::vector<png_byte> alfas;
      for (QRgb c : paleta) {
        colores.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
        alfas.push_back(png_byte(qAlpha(c)));
      }
      png_set_PLTE(png, info, colores.data(), static_cast<int>(colores.size()));
      png_set_tRNS(png, info, alfas.data(), static_cast<int>(alfas.size()), nullptr);
    }
    png_write_info(png, info);
    const int pasadas = png_set_interlace_handling(png);
    const int canales = png_get_channels(png, info);
    const int bytes = forma.bits / 8;
    const size_t largo = size_t(fuente.width()) * size_t(canales) * size_t(bytes);
    // The rows in the file's layout, made once for all the passes.
    filas.resize(largo * size_t(fuente.height()));
    for (int y = 0; y < fuente.height(); ++y) {
      for (int x = 0; x < fuente.width(); ++x) {
        const QRgb c = fuente.pixel(x, y);
        std::array<int, 4> valores{};
        int n = 0;
        switch (forma.tipo) {
          case PNG_COLOR_TYPE_PALETTE:
            valores[n++] =
                static_cast<int>(std::find(paleta.begin(), paleta.end(), c) - paleta.begin()) % 256;
            break;
          case PNG_COLOR_TYPE_GRAY:
          case PNG_COLOR_TYPE_GRAY_ALPHA:
            valores[n++] = qGray(c);
            break;
          default:
            valores[n++] = qRed(c);
            valores[n++] = qGreen(c);
            valores[n++] = qBlue(c);
        }
        if ((forma.tipo & PNG_COLOR_MASK_ALPHA) != 0) valores[n++] = qAlpha(c);
        for (int k = 0; k < n; ++k) {
          png_byte* p = filas.data() + largo * size_t(y) +
                        (size_t(x) * size_t(canales) + size_t(k)) * size_t(bytes);
          if (bytes == 1) {
            p[0] = static_cast<png_byte>(valores[k]);
          } else {
            const int v = valores[k] * 257 + (valores[k] < 255 ? (x * 7 + y * 13 + k) % 101 : 0);
            p[0] = static_cast<png_byte>(v >> 8);
            p[1] = static_cast<png_byte>(v & 0xFF);
          }
        }
      }
    }
    for (int pasada = 0; pasada < pasadas; ++pasada) {
      for (int y = 0; y < fuente.height(); ++y)
        png_write_row(png, filas.data() + largo * size_t(y));
    }
    png_write_end(png, info);
    bien = true;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(archivo) == 0 && bien;
}

struct FormaJpeg {
  J_COLOR_SPACE espacio = JCS_YCbCr;  // as stored: GRAYSCALE, YCbCr, RGB, CMYK, YCCK
  int muestreo = 2;                   // the first component's factors: 2 (4:2:0) or 1 (4:4:4)
  bool progresiva = true;
  bool dc_por_componente = false;  // DC scans one a component, with successive approximation
  int reinicio = 0;                // MCUs between restart markers (0: none)
  int calidad = 90;
  bool aritmetica = false;  // arithmetic coding instead of Huffman's
};

// `imagen` as a JPEG file. CMYK and YCCK files hold each pixel as
// (R, G, B, 255), which a reader that takes them as Adobe writes them (ink
// stored inverted) turns back into the picture.
inline bool EscribirJpeg(const std::string& ruta, const QImage& imagen, FormaJpeg forma) {
  const QImage fuente = imagen.convertToFormat(QImage::Format_RGB32);
  FILE* archivo = std::fopen(ruta.c_str(), "wb");
  if (archivo == nullptr) return false;
  jpeg_compress_struct c{};
  jpeg_error_mgr errores{};
  c.err = jpeg_std_error(&errores);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, archivo);
  c.image_width = static_cast<JDIMENSION>(fuente.width());
  c.image_height = static_cast<JDIMENSION>(fuente.height());
  const bool gris = forma.espacio == JCS_GRAYSCALE;
  const bool tinta = forma.espacio == JCS_CMYK || forma.espacio == JCS_YCCK;
  c.input_components = gris ? 1 : tinta ? 4 : 3;
  c.in_color_space = gris ? JCS_GRAYSCALE : tinta ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, forma.espacio);
  jpeg_set_quality(&c, forma.calidad, TRUE);
  c.comp_info[0].h_samp_factor = forma.muestreo;
  c.comp_info[0].v_samp_factor = forma.muestreo;
  if (tinta) {
    c.comp_info[3].h_samp_factor = forma.muestreo;
    c.comp_info[3].v_samp_factor = forma.muestreo;
  }
  c.restart_interval = static_cast<unsigned>(forma.reinicio);
  c.arith_code = forma.aritmetica ? TRUE : FALSE;
  std::vector<jpeg_scan_info> guion;
  if (forma.progresiva && forma.dc_por_componente) {
    for (int k = 0; k < c.num_components; ++k) guion.push_back({1, {k}, 0, 0, 0, 1});
    for (int k = 0; k < c.num_components; ++k) guion.push_back({1, {k}, 1, 63, 0, 0});
    for (int k = 0; k < c.num_components; ++k) guion.push_back({1, {k}, 0, 0, 1, 0});
    c.scan_info = guion.data();
    c.num_scans = static_cast<int>(guion.size());
  } else if (forma.progresiva) {
    jpeg_simple_progression(&c);
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> fila(size_t(fuente.width()) * size_t(c.input_components));
  while (c.next_scanline < c.image_height) {
    const auto* pixeles = reinterpret_cast<const QRgb*>(fuente.constScanLine(int(c.next_scanline)));
    for (int x = 0; x < fuente.width(); ++x) {
      JSAMPLE* p = fila.data() + size_t(x) * size_t(c.input_components);
      if (gris) {
        p[0] = static_cast<JSAMPLE>(qGray(pixeles[x]));
        continue;
      }
      p[0] = static_cast<JSAMPLE>(qRed(pixeles[x]));
      p[1] = static_cast<JSAMPLE>(qGreen(pixeles[x]));
      p[2] = static_cast<JSAMPLE>(qBlue(pixeles[x]));
      if (tinta) p[3] = 255;
    }
    JSAMPROW filas[1] = {fila.data()};
    jpeg_write_scanlines(&c, filas, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(archivo) == 0;
}

struct FormaBmp {
  int bits = 24;           // 16 (5-6-5 bit fields), 24, or 32 (8-8-8 bit fields)
  bool de_arriba = false;  // rows from the top (a negative height)
  // The masks inside a 108-byte header (alpha's among them), not after a
  // 40-byte one.
  bool cabecera_v4 = false;
};

// `imagen` as a BMP file of the kinds the toolkit does not write.
inline bool EscribirBmp(const std::string& ruta, const QImage& imagen, FormaBmp forma) {
  const QImage fuente = imagen.convertToFormat(QImage::Format_ARGB32);
  const bool campos = forma.bits != 24;
  const uint32_t cabecera = forma.cabecera_v4 ? 108 : 40;
  const uint32_t mascaras = campos && !forma.cabecera_v4 ? 12 : 0;
  const uint32_t datos = 14 + cabecera + mascaras;
  const uint32_t paso = ((uint32_t(fuente.width()) * uint32_t(forma.bits) + 31) / 32) * 4;
  std::string bytes;
  const auto numero = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += char((v >> (8 * i)) & 0xFF);
  };
  bytes += "BM";
  numero(datos + paso * uint32_t(fuente.height()), 4);
  numero(0, 4);
  numero(datos, 4);
  numero(cabecera, 4);
  numero(uint32_t(fuente.width()), 4);
  numero(forma.de_arriba ? uint32_t(-fuente.height()) : uint32_t(fuente.height()), 4);
  numero(1, 2);
  numero(uint32_t(forma.bits), 2);
  numero(campos ? 3 : 0, 4);
  numero(paso * uint32_t(fuente.height()), 4);
  numero(2835, 4);
  numero(2835, 4);
  numero(0, 4);
  numero(0, 4);
  const uint32_t m16[4] = {0xF800, 0x07E0, 0x001F, 0};
  const uint32_t m32[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  const uint32_t* m = forma.bits == 16 ? m16 : m32;
  for (int i = 0; i < (forma.cabecera_v4 ? 4 : campos ? 3 : 0); ++i) numero(campos ? m[i] : 0, 4);
  if (forma.cabecera_v4) bytes += std::string(108 - 56, '\0');
  for (int r = 0; r < fuente.height(); ++r) {
    const int y = forma.de_arriba ? r : fuente.height() - 1 - r;
    const size_t inicio = bytes.size();
    for (int x = 0; x < fuente.width(); ++x) {
      const QRgb c = fuente.pixel(x, y);
      if (forma.bits == 16) {
        numero(uint32_t((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | (qBlue(c) >> 3)), 2);
      } else {
        numero(uint32_t(qBlue(c) | qGreen(c) << 8 | qRed(c) << 16), 3);
        if (forma.bits == 32) numero(uint32_t(qAlpha(c)), 1);
      }
    }
    bytes.resize(inicio + paso, '\0');
  }
  FILE* archivo = std::fopen(ruta.c_str(), "wb");
  if (archivo == nullptr) return false;
  const bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), archivo) == bytes.size();
  return std::fclose(archivo) == 0 && escrito;
}

// What libjpeg gives for a JPEG file at an eighth of its size (DCT scaling
// 1/8), in RGB; CMYK and YCCK files as the toolkit turns them into RGB
// (ink stored inverted, as Adobe writes it). A null image when it fails.
inline QImage LeerJpegAUnOctavo(const std::string& ruta) {
  FILE* archivo = std::fopen(ruta.c_str(), "rb");
  if (archivo == nullptr) return {};
  jpeg_decompress_struct d{};
  jpeg_error_mgr errores{};
  d.err = jpeg_std_error(&errores);
  jpeg_create_decompress(&d);
  jpeg_stdio_src(&d, archivo);
  jpeg_read_header(&d, TRUE);
  d.scale_num = 1;
  d.scale_denom = 8;
  const bool tinta = d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK;
  d.out_color_space = tinta ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&d);
  QImage imagen(static_cast<int>(d.output_width), static_cast<int>(d.output_height),
                QImage::Format_RGB32);
  std::vector<JSAMPLE> fila(size_t(d.output_width) * size_t(d.output_components));
  while (d.output_scanline < d.output_height) {
    const int y = static_cast<int>(d.output_scanline);
    JSAMPROW filas[1] = {fila.data()};
    jpeg_read_scanlines(&d, filas, 1);
    auto* pixeles = reinterpret_cast<QRgb*>(imagen.scanLine(y));
    for (int x = 0; x < imagen.width(); ++x) {
      const JSAMPLE* p = fila.data() + size_t(x) * size_t(d.output_components);
      pixeles[x] = tinta ? qRgb(p[3] * p[0] / 255, p[3] * p[1] / 255, p[3] * p[2] / 255)
                         : qRgb(p[0], p[1], p[2]);
    }
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  std::fclose(archivo);
  return imagen;
}

}  // namespace fotostest

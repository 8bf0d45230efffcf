// GenerarMiniaturas on a picture already in its folder (the thumbnails alone)
// and on a picture copied in (a new article's), each against a floor that
// does, with plain Qt and POSIX calls, the work the routine must do and no
// more:
//
// - the picture decoded once at the size of the largest thumbnail (the JPEG
//   decoder reduces while it reads, as the program's may), that thumbnail
//   and four smaller ones scaled from it, each encoded as a 24-bit bitmap;
// - the five written durably into their five folders as the program's file
//   writer writes a batch: each to a new temporary file beside its target,
//   locked, its flush to disk started as soon as it is written, then every
//   flush awaited and the five folders at once, each file renamed into place
//   and its folder flushed;
// - with the copy, the picture's bytes read and written durably into the
//   pictures folder (temporary file, flush, rename, folder flush) while the
//   thumbnails' flushes run.
//
// BM_LecturaYEscaladoBase is the decode and the five bitmaps alone, nothing
// written: what the work costs before the disk. Pictures are JPEG files made
// at run time.
//
// PNG and BMP pictures have floors of their own, as their decoders reduce
// while they read: BM_MiniaturasPngBase reads the PNG with libpng a row at a
// time, BM_MiniaturasBmpBase reads the BMP's rows in blocks, each row
// box-averaged into the copy of the largest thumbnail in whole numbers (every
// source pixel added to the one cell it falls in); then the same five
// scalings and durable writes. BM_GenerarMiniaturasPng and
// BM_GenerarMiniaturasBmp are the routine on the same files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <sys/file.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/basic/paths.h"
#include "productinfo/rt_img_thumbs.h"

namespace {

QTemporaryDir& Carpeta() {
  static QTemporaryDir dir;
  return dir;
}

// A picture of the given size with detail in it (a gradient and lines), so
// the decoder has real work, in the given format; made once per size.
std::string Archivo(int ancho, int alto, const char* formato, const char* extension) {
  const std::string ruta = Carpeta().path().toStdString() + "/origen_" + std::to_string(ancho) +
                           "x" + std::to_string(alto) + "." + extension;
  if (!QFile::exists(QString::fromStdString(ruta))) {
    QImage imagen(ancho, alto, QImage::Format_RGB32);
    QPainter pintor(&imagen);
    QLinearGradient degradado(0, 0, ancho, alto);
    degradado.setColorAt(0, QColor(30, 90, 200));
    degradado.setColorAt(1, QColor(240, 200, 40));
    pintor.fillRect(imagen.rect(), degradado);
    pintor.setPen(QPen(Qt::black, 3));
    for (int x = 0; x < ancho; x += 37) pintor.drawLine(x, 0, ancho - x, alto);
    pintor.end();
    imagen.save(QString::fromStdString(ruta), formato, 85);
  }
  return ruta;
}

std::string Jpeg(int ancho, int alto) { return Archivo(ancho, alto, "JPG", "jpg"); }
// 24 bits a pixel, from the bottom, as the toolkit writes it.
std::string Bmp(int ancho, int alto) { return Archivo(ancho, alto, "BMP", "bmp"); }
// 8-bit RGB.
std::string Png(int ancho, int alto) { return Archivo(ancho, alto, "PNG", "png"); }

QSize Ajustado(int ancho, int alto, productinfo::Caja caja) {
  const auto medidas = productinfo::AjustarProporcion(float(ancho), float(alto), float(caja.ancho),
                                                      float(caja.alto));
  return QSize(std::max(1, int(std::nearbyint(medidas.ancho))),
               std::max(1, int(std::nearbyint(medidas.alto))));
}

// The five thumbnails of `mayor` (the largest, or the picture reduced to it),
// each handed to `entregar` (its number and its bitmap) as soon as it is
// encoded.
template <class F>
void MiniaturasDe(const QImage& mayor, int ancho, int alto, F entregar) {
  for (int k = productinfo::kMiniaturas - 1; k >= 0; --k) {
    const QSize tamano = Ajustado(ancho, alto, productinfo::kCajasMiniaturas[k]);
    const QImage miniatura = mayor.size() == tamano ? mayor
                                                    : mayor.scaled(tamano, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    miniatura.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
    entregar(k, bytes);
  }
}

// The five thumbnails as the program must make them from a JPEG, each
// handed to `entregar` as soon as it is encoded.
template <class F>
void HacerMiniaturas(const QString& ruta, int ancho, int alto, F entregar) {
  QImageReader reader(ruta);
  reader.setScaledSize(
      Ajustado(ancho, alto, productinfo::kCajasMiniaturas[productinfo::kMiniaturas - 1]));
  MiniaturasDe(reader.read().convertToFormat(QImage::Format_RGB32), ancho, alto, entregar);
}

// Rows of a picture box-averaged into a copy of `destino`, in whole numbers:
// every source pixel added to the one cell it falls in, each cell divided by
// its count once its rows are done.
class Promedio {
 public:
  Promedio(int ancho, int alto, QSize destino)
      : alto_(alto), destino_(destino), copia_(destino, QImage::Format_RGB32) {
    for (int x = 0; x < ancho; ++x) celda_.push_back(int(int64_t(x) * destino.width() / ancho));
    for (int x = 0; x < destino.width(); ++x) {
      columnas_.push_back(int(std::count(celda_.begin(), celda_.end(), x)));
    }
    sumas_.assign(size_t(destino.width()) * 3, 0);
  }
  // A row of 8-bit pixels of `bytes` bytes each, red at `r` and blue at `b`.
  void Fila(int y, const uint8_t* pixeles, int bytes, int r, int b) {
    const int fila = int(int64_t(y) * destino_.height() / alto_);
    if (fila != fila_) Escribir(fila);
    for (size_t x = 0; x < celda_.size(); ++x, pixeles += bytes) {
      uint32_t* s = sumas_.data() + 3 * size_t(celda_[x]);
      s[0] += pixeles[r];
      s[1] += pixeles[1];
      s[2] += pixeles[b];
    }
    ++filas_;
  }
  QImage Resultado() {
    Escribir(destino_.height());
    return copia_;
  }

 private:
  void Escribir(int siguiente) {
    if (fila_ >= 0 && filas_ > 0) {
      auto* linea = reinterpret_cast<QRgb*>(copia_.scanLine(fila_));
      for (int x = 0; x < destino_.width(); ++x) {
        const uint32_t n = uint32_t(columnas_[size_t(x)]) * uint32_t(filas_);
        const uint32_t* s = sumas_.data() + 3 * size_t(x);
        linea[x] = qRgb(int(s[0] / n), int(s[1] / n), int(s[2] / n));
      }
    }
    std::fill(sumas_.begin(), sumas_.end(), 0);
    fila_ = siguiente;
    filas_ = 0;
  }

  int alto_;
  QSize destino_;
  QImage copia_;
  std::vector<int> celda_;
  std::vector<int> columnas_;
  std::vector<uint32_t> sumas_;
  int fila_ = -1;
  int filas_ = 0;
};

QSize Mayor(int ancho, int alto) {
  return Ajustado(ancho, alto, productinfo::kCajasMiniaturas[productinfo::kMiniaturas - 1]);
}

// A PNG (8-bit RGB, not interlaced) read with libpng a row at a time.
QImage PngPromediada(const std::string& ruta, int ancho, int alto) {
  FILE* archivo = std::fopen(ruta.c_str(), "rb");
  if (archivo == nullptr) std::abort();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) std::abort();
  png_init_io(png, archivo);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8)
    std::abort();
  Promedio promedio(ancho, alto, Mayor(ancho, alto));
  std::vector<uint8_t> fila(size_t(ancho) * 3);
  for (int y = 0; y < alto; ++y) {
    png_read_row(png, fila.data(), nullptr);
    promedio.Fila(y, fila.data(), 3, 0, 2);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(archivo);
  return promedio.Resultado();
}

// A 24-bit BMP from the bottom (54 bytes of headers) read in blocks of
// whole rows, about 64 KB each.
QImage BmpPromediada(const std::string& ruta, int ancho, int alto) {
  const int fd = open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || lseek(fd, 54, SEEK_SET) != 54) std::abort();
  const size_t paso = (size_t(ancho) * 3 + 3) / 4 * 4;
  const int filas_bloque = int(std::max<size_t>(1, 64 * 1024 / paso));
  std::vector<uint8_t> bloque(size_t(filas_bloque) * paso);
  Promedio promedio(ancho, alto, Mayor(ancho, alto));
  for (int y = 0; y < alto; y += filas_bloque) {
    const int filas = std::min(filas_bloque, alto - y);
    size_t leidos = 0;
    while (leidos < size_t(filas) * paso) {
      const ssize_t n = read(fd, bloque.data() + leidos, size_t(filas) * paso - leidos);
      if (n <= 0) std::abort();
      leidos += size_t(n);
    }
    // From the bottom: the file's row y is the picture's row alto - 1 - y.
    for (int i = 0; i < filas; ++i) {
      promedio.Fila(alto - 1 - (y + i), bloque.data() + size_t(i) * paso, 3, 2, 0);
    }
  }
  close(fd);
  return promedio.Resultado();
}

void Escribir(int fd, const char* datos, size_t largo) {
  while (largo > 0) {
    const ssize_t n = write(fd, datos, largo);
    if (n <= 0) std::abort();
    datos += n;
    largo -= static_cast<size_t>(n);
  }
}

// A new temporary file beside `ruta`, locked.
int Temporal(const std::string& ruta) {
  const int fd = open((ruta + ".tmp").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) std::abort();
  return fd;
}

// Renames `ruta`'s temporary file into place and flushes its folder.
void EnSuLugar(const std::string& ruta) {
  if (rename((ruta + ".tmp").c_str(), ruta.c_str()) != 0) std::abort();
  const std::string carpeta = std::filesystem::path(ruta).parent_path().string();
  const int dfd = open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0 || fsync(dfd) != 0) std::abort();
  close(dfd);
}

// Files of one folder each, written durably with plain POSIX calls.
class LoteCrudo {
 public:
  void Agregar(const std::string& ruta, const QByteArray& bytes) {
    const int fd = Temporal(ruta);
    Escribir(fd, bytes.constData(), size_t(bytes.size()));
    archivos_.push_back({ruta, fd});
    vaciados_.emplace_back([fd] {
      if (fsync(fd) != 0) std::abort();
    });
  }
  void Confirmar() {
    for (std::thread& vaciado : vaciados_) vaciado.join();
    std::vector<std::thread> carpetas;
    for (const Archivo& a : archivos_) {
      if (close(a.fd) != 0) std::abort();
      carpetas.emplace_back([&a] { EnSuLugar(a.ruta); });
    }
    for (std::thread& carpeta : carpetas) carpeta.join();
  }

 private:
  struct Archivo {
    std::string ruta;
    int fd;
  };
  std::vector<Archivo> archivos_;
  std::vector<std::thread> vaciados_;
};

// The picture's bytes copied durably to `destino`.
void CopiarCrudo(const QString& origen, const std::string& destino) {
  QFile archivo(origen);
  if (!archivo.open(QIODevice::ReadOnly)) std::abort();
  const QByteArray bytes = archivo.readAll();
  const int fd = Temporal(destino);
  Escribir(fd, bytes.constData(), size_t(bytes.size()));
  if (fsync(fd) != 0 || close(fd) != 0) std::abort();
  EnSuLugar(destino);
}

void BM_LecturaYEscaladoBase(benchmark::State& state) {
  const int ancho = static_cast<int>(state.range(0));
  const int alto = static_cast<int>(state.range(1));
  const QString ruta = QString::fromStdString(Jpeg(ancho, alto));
  for (auto _ : state) {
    HacerMiniaturas(ruta, ancho, alto,
                    [](int, const QByteArray& bytes) { benchmark::DoNotOptimize(bytes.data()); });
  }
}

void Miniaturas(benchmark::State& state, bool con_copia) {
  const int ancho = static_cast<int>(state.range(0));
  const int alto = static_cast<int>(state.range(1));
  const QString ruta = QString::fromStdString(Jpeg(ancho, alto));
  const std::string carpeta = Carpeta().path().toStdString() + "/base/";
  for (int k = 0; k < productinfo::kMiniaturas; ++k) {
    std::filesystem::create_directories(carpeta + "thumbs" + std::to_string(k));
  }
  for (auto _ : state) {
    LoteCrudo lote;
    HacerMiniaturas(ruta, ancho, alto, [&](int k, const QByteArray& bytes) {
      lote.Agregar(carpeta + "thumbs" + std::to_string(k) + "/123.bmp", bytes);
    });
    if (con_copia) CopiarCrudo(ruta, carpeta + "123.jpg");
    lote.Confirmar();
  }
}

// A PNG or BMP floor: the picture reduced as it is read, then the five
// thumbnails written durably.
void MiniaturasPromediadas(benchmark::State& state, const std::string& ruta,
                           QImage (*promediada)(const std::string&, int, int)) {
  const int ancho = static_cast<int>(state.range(0));
  const int alto = static_cast<int>(state.range(1));
  const std::string carpeta = Carpeta().path().toStdString() + "/base/";
  for (int k = 0; k < productinfo::kMiniaturas; ++k) {
    std::filesystem::create_directories(carpeta + "thumbs" + std::to_string(k));
  }
  for (auto _ : state) {
    LoteCrudo lote;
    MiniaturasDe(promediada(ruta, ancho, alto), ancho, alto, [&](int k, const QByteArray& bytes) {
      lote.Agregar(carpeta + "thumbs" + std::to_string(k) + "/123.bmp", bytes);
    });
    lote.Confirmar();
  }
}

void BM_MiniaturasPngBase(benchmark::State& state) {
  MiniaturasPromediadas(state, Png(int(state.range(0)), int(state.range(1))), PngPromediada);
}
void BM_MiniaturasBmpBase(benchmark::State& state) {
  MiniaturasPromediadas(state, Bmp(int(state.range(0)), int(state.range(1))), BmpPromediada);
}

void BM_MiniaturasBase(benchmark::State& state) { Miniaturas(state, false); }
void BM_MiniaturasConCopiaBase(benchmark::State& state) { Miniaturas(state, true); }

// The picture is already the stored one: what is timed is the thumbnails,
// each encoded and written through the file writer.
void GenerarMiniaturasDe(benchmark::State& state, const std::string& origen) {
  const std::string nombre = std::filesystem::path(origen).stem().string();
  for (auto _ : state) {
    std::string carpeta = "", destino;
    if (!productinfo::GenerarMiniaturas(carpeta, origen, nombre, 0, destino, false)) {
      state.SkipWithError("GenerarMiniaturas failed");
    }
  }
}

void BM_GenerarMiniaturas(benchmark::State& state) {
  const int ancho = static_cast<int>(state.range(0));
  const int alto = static_cast<int>(state.range(1));
  const std::string origen = Jpeg(ancho, alto);
  const std::string nombre = "origen_" + std::to_string(ancho) + "x" + std::to_string(alto);
  for (auto _ : state) {
    std::string carpeta = "", destino;
    if (!productinfo::GenerarMiniaturas(carpeta, origen, nombre, 0, destino, true)) {
      state.SkipWithError("GenerarMiniaturas failed");
    }
  }
}

void BM_GenerarMiniaturasPng(benchmark::State& state) {
  GenerarMiniaturasDe(state, Png(int(state.range(0)), int(state.range(1))));
}
void BM_GenerarMiniaturasBmp(benchmark::State& state) {
  GenerarMiniaturasDe(state, Bmp(int(state.range(0)), int(state.range(1))));
}

// The picture copied into the folder first (a new article's picture).
void BM_GenerarMiniaturasConCopia(benchmark::State& state) {
  const int ancho = static_cast<int>(state.range(0));
  const int alto = static_cast<int>(state.range(1));
  const std::string origen = Jpeg(ancho, alto);
  for (auto _ : state) {
    std::string carpeta = "IMG", destino;
    if (!productinfo::GenerarMiniaturas(carpeta, origen, "123", 0, destino, true)) {
      state.SkipWithError("GenerarMiniaturas failed");
    }
  }
}

void Tamanos(benchmark::internal::Benchmark* b) {
  // The CPU time is the whole process's: the flushes to disk run on threads
  // of their own.
  b->Args({4000, 3000})
      ->Args({1000, 1000})
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime();
}

BENCHMARK(BM_LecturaYEscaladoBase)->Apply(Tamanos);
BENCHMARK(BM_MiniaturasBase)->Apply(Tamanos);
BENCHMARK(BM_MiniaturasConCopiaBase)->Apply(Tamanos);
BENCHMARK(BM_GenerarMiniaturas)->Apply(Tamanos);
BENCHMARK(BM_GenerarMiniaturasConCopia)->Apply(Tamanos);
BENCHMARK(BM_MiniaturasPngBase)->Apply(Tamanos);
BENCHMARK(BM_GenerarMiniaturasPng)->Apply(Tamanos);
BENCHMARK(BM_MiniaturasBmpBase)->Apply(Tamanos);
BENCHMARK(BM_GenerarMiniaturasBmp)->Apply(Tamanos);

}  // namespace

int main(int argc, char** argv) {
  // The image plug-ins (JPEG) are found through the application.
  QCoreApplication app(argc, argv);
  basic::SetDataFolder(Carpeta().path().toStdString());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

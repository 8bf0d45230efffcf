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
#include <benchmark/benchmark.h>
#include <fcntl.h>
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
#include <cmath>
#include <cstdlib>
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

// A JPEG of the given size with detail in it (a gradient and lines), so the
// decoder has real work; made once per size.
std::string Jpeg(int ancho, int alto) {
  const std::string ruta = Carpeta().path().toStdString() + "/origen_" + std::to_string(ancho) +
                           "x" + std::to_string(alto) + ".jpg";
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
    imagen.save(QString::fromStdString(ruta), "JPG", 85);
  }
  return ruta;
}

QSize Ajustado(int ancho, int alto, productinfo::Caja caja) {
  const auto medidas = productinfo::AjustarProporcion(float(ancho), float(alto), float(caja.ancho),
                                                      float(caja.alto));
  return QSize(std::max(1, int(std::nearbyint(medidas.ancho))),
               std::max(1, int(std::nearbyint(medidas.alto))));
}

// The five thumbnails as the program must make them, each handed to
// `entregar` (its number and its bitmap) as soon as it is encoded.
template <class F>
void HacerMiniaturas(const QString& ruta, int ancho, int alto, F entregar) {
  QImageReader reader(ruta);
  reader.setScaledSize(
      Ajustado(ancho, alto, productinfo::kCajasMiniaturas[productinfo::kMiniaturas - 1]));
  const QImage mayor = reader.read().convertToFormat(QImage::Format_RGB32);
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

void BM_MiniaturasBase(benchmark::State& state) { Miniaturas(state, false); }
void BM_MiniaturasConCopiaBase(benchmark::State& state) { Miniaturas(state, true); }

// The picture is already the stored one: what is timed is the thumbnails,
// each encoded and written through the file writer.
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
  b->Args({4000, 3000})->Args({1000, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_LecturaYEscaladoBase)->Apply(Tamanos);
BENCHMARK(BM_MiniaturasBase)->Apply(Tamanos);
BENCHMARK(BM_MiniaturasConCopiaBase)->Apply(Tamanos);
BENCHMARK(BM_GenerarMiniaturas)->Apply(Tamanos);
BENCHMARK(BM_GenerarMiniaturasConCopia)->Apply(Tamanos);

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

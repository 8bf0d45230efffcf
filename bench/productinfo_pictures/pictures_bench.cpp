// GenerarMiniaturas on a picture already in its folder (the thumbnails alone)
// and on a picture copied in, against the least any thumbnailer must do: one
// QImageReader decode of the file and five QImage::scaled calls to the
// thumbnail sizes, and against the honest floor that also writes the five
// 24-bit bitmaps as the program does (decoded at the size needed).
// Pictures are JPEG files made at run time.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/basic/file_writer.h"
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

// One decode and five scalings; with `escribir`, each scaled picture is also
// written as a bitmap through the file writer (what any durable store of the
// five files costs).
void LecturaYEscalado(benchmark::State& state, bool escribir) {
  const int ancho = static_cast<int>(state.range(0));
  const int alto = static_cast<int>(state.range(1));
  const QString ruta = QString::fromStdString(Jpeg(ancho, alto));
  const std::string salida = Carpeta().path().toStdString() + "/base_";
  for (auto _ : state) {
    QImageReader reader(ruta);
    const QImage imagen = reader.read();
    int k = 0;
    for (const productinfo::Caja caja : productinfo::kCajasMiniaturas) {
      const auto medidas = productinfo::AjustarProporcion(float(ancho), float(alto),
                                                          float(caja.ancho), float(caja.alto));
      const QImage miniatura = imagen.scaled(std::max(1, int(std::nearbyint(medidas.ancho))),
                                             std::max(1, int(std::nearbyint(medidas.alto))),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      benchmark::DoNotOptimize(miniatura.constBits());
      if (escribir) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        miniatura.save(&buffer, "BMP");
        basic::EscribirArchivo(salida + std::to_string(k++) + ".bmp",
                               std::string_view(bytes.constData(), bytes.size()),
                               basic::ArchivoExistente::Reemplazar, "bench");
      }
    }
  }
}

void BM_LecturaYEscaladoBase(benchmark::State& state) { LecturaYEscalado(state, false); }
void BM_LecturaEscaladoYEscrituraBase(benchmark::State& state) { LecturaYEscalado(state, true); }

// What the program must do and no more: one decode at the size of the
// largest thumbnail (the decoder reduces while it reads), that one and four
// smaller scalings of it, each written as a 24-bit bitmap, the five kept
// durably as one batch through the file writer.
void BM_MiniaturasBmp24Base(benchmark::State& state) {
  const int ancho = static_cast<int>(state.range(0));
  const int alto = static_cast<int>(state.range(1));
  const QString ruta = QString::fromStdString(Jpeg(ancho, alto));
  const std::string salida = Carpeta().path().toStdString() + "/base24_";
  const auto ajustado = [&](productinfo::Caja caja) {
    const auto medidas = productinfo::AjustarProporcion(float(ancho), float(alto),
                                                        float(caja.ancho), float(caja.alto));
    return QSize(std::max(1, int(std::nearbyint(medidas.ancho))),
                 std::max(1, int(std::nearbyint(medidas.alto))));
  };
  for (auto _ : state) {
    QImageReader reader(ruta);
    reader.setScaledSize(ajustado(productinfo::kCajasMiniaturas[productinfo::kMiniaturas - 1]));
    const QImage mayor = reader.read();
    basic::LoteArchivos lote(basic::ArchivoExistente::Reemplazar, "bench");
    for (int k = productinfo::kMiniaturas - 1; k >= 0; --k) {
      const QSize tamano = ajustado(productinfo::kCajasMiniaturas[k]);
      const QImage miniatura = mayor.size() == tamano ? mayor
                                                      : mayor.scaled(tamano, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      miniatura.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP");
      lote.Agregar(salida + std::to_string(k) + ".bmp",
                   std::string_view(bytes.constData(), bytes.size()));
    }
    lote.Confirmar();
  }
}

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
BENCHMARK(BM_LecturaEscaladoYEscrituraBase)->Apply(Tamanos);
BENCHMARK(BM_MiniaturasBmp24Base)->Apply(Tamanos);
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

#include "productinfo/rt_img_thumbs.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/routines.h"
#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace productinfo {

namespace {

namespace fs = std::filesystem;

// A source file larger than this is not copied.
constexpr std::uintmax_t kBytesMaximosCopia = 256u * 1024 * 1024;

bool EsAbsoluta(std::string_view ruta) {
  return (!ruta.empty() && ruta[0] == '/') || ruta.substr(0, 2) == "\\\\" ||
         (ruta.size() > 1 && ruta[1] == ':');
}

std::string ConBarras(std::string ruta) {
  std::replace(ruta.begin(), ruta.end(), '\\', '/');
  return ruta;
}

bool EsCarpetaExistente(const std::string& ruta) {
  std::error_code ec;
  return fs::is_directory(ruta, ec);
}

std::string NombreArchivo(const std::string& nombre, int16_t numero) {
  return numero == 0 ? nombre : nombre + "_" + std::to_string(numero);
}

bool LeerArchivo(const std::string& ruta, std::string& bytes) {
  if (!app::ExisteArchivo(ruta)) return false;
  std::error_code ec;
  const std::uintmax_t tamano = fs::file_size(ruta, ec);
  if (ec || tamano > kBytesMaximosCopia) return false;
  std::ifstream entrada(ruta, std::ios::binary);
  if (!entrada) return false;
  bytes.assign(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
  return !entrada.bad();
}

bool MismoArchivo(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

bool Excede(QSize tamano) {
  return tamano.isValid() && qint64(tamano.width()) * tamano.height() > kPixelesMaximos;
}

// A fitted side as a whole number of pixels: halves to the even neighbour,
// never below 1.
int Pixeles(float lado) { return std::max(1, static_cast<int>(std::nearbyint(lado))); }

// `tamano` fitted into `caja` in whole pixels.
QSize Ajustado(QSize tamano, QSize caja) {
  const Medidas medidas =
      AjustarProporcion(static_cast<float>(tamano.width()), static_cast<float>(tamano.height()),
                        static_cast<float>(caja.width()), static_cast<float>(caja.height()));
  return {Pixeles(medidas.ancho), Pixeles(medidas.alto)};
}

// The picture as the reader gives it, reduced to `caja` while it is decoded
// (the decoder then never holds the whole picture).
ImagenLeida Leer(QImageReader& reader, QSize caja) {
  reader.setAutoTransform(false);
  ImagenLeida leida;
  leida.tamano = reader.size();
  if (Excede(leida.tamano)) {
    leida.excedida = true;
    return leida;
  }
  if (leida.tamano.isValid() && caja.isValid()) {
    const QSize reducido = Ajustado(leida.tamano, caja);
    if (reducido != leida.tamano) reader.setScaledSize(reducido);
  }
  leida.imagen = reader.read();
  if (!leida.tamano.isValid() && !leida.imagen.isNull()) {
    // A format that does not tell its size first: decoded whole, under the
    // toolkit's own limit of memory.
    leida.tamano = leida.imagen.size();
    leida.excedida = Excede(leida.tamano);
    if (leida.excedida) leida.imagen = QImage();
  }
  return leida;
}

// The thumbnails' source: the picture decoded once at the size of the
// largest thumbnail, without transparency (laid on white). A null image when
// it cannot be read or is too large.
ImagenLeida LeerParaMiniaturas(const std::string& ruta) {
  const Caja mayor = kCajasMiniaturas[kMiniaturas - 1];
  ImagenLeida leida = LeerImagenReducida(ruta, QSize(mayor.ancho, mayor.alto));
  QImage& imagen = leida.imagen;
  if (imagen.isNull()) return leida;
  if (imagen.hasAlphaChannel()) {
    QImage sobre_blanco(imagen.size(), QImage::Format_RGB32);
    sobre_blanco.fill(Qt::white);
    QPainter pintor(&sobre_blanco);
    pintor.drawImage(0, 0, imagen);
    pintor.end();
    imagen = std::move(sobre_blanco);
  } else if (imagen.format() != QImage::Format_RGB32) {
    imagen = imagen.convertToFormat(QImage::Format_RGB32);
  }
  return leida;
}

// The thumbnail as a 24-bit bitmap file; empty when it cannot be encoded.
QByteArray Bitmap(const QImage& imagen) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!imagen.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP")) return {};
  return bytes;
}

// Each thumbnail as it is made goes into one batch, so its flush to disk
// runs while the next is scaled; all take their names at the end. A
// thumbnail that cannot be written is passed over (each is in a folder of
// its own, so a failed rename stops no other).
class Miniaturas {
 public:
  void Agregar(const std::string& ruta, const QByteArray& bytes) {
    try {
      lote_.Agregar(ruta, std::string_view(bytes.constData(), bytes.size()));
    } catch (const basic::RuntimeError&) {
    }
  }
  void Guardar() {
    try {
      lote_.Confirmar();
    } catch (const basic::RuntimeError&) {
    }
  }

 private:
  basic::LoteArchivos lote_{basic::ArchivoExistente::Reemplazar, "GenerarMiniaturas"};
};

// Deletes every regular file (or link) of `carpeta` whose name is one of
// `nombres` without regard to case.
void BorrarSinMayusculas(const std::string& carpeta, const std::vector<std::string>& nombres) {
  std::error_code ec;
  std::vector<fs::path> borrar;
  for (fs::directory_iterator it(carpeta, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code tipo_ec;
    if (it->is_directory(tipo_ec)) continue;
    const std::string nombre = it->path().filename().string();
    for (const std::string& buscado : nombres) {
      if (basic::EqualsNoCase(nombre, buscado)) {
        borrar.push_back(it->path());
        break;
      }
    }
  }
  for (const fs::path& ruta : borrar) fs::remove(ruta, ec);
}

}  // namespace

namespace {

// `ruta` with "/" for "\", after the program folder when it is relative.
std::string Resuelta(const std::string& ruta) {
  const std::string con_barras = ConBarras(ruta);
  return EsAbsoluta(ruta) ? con_barras : basic::JoinPath(basic::DataFolder(), con_barras);
}

}  // namespace

std::string RutaDeImagen(const std::string& ruta) {
  return basic::Trim(ruta).empty() ? ruta : Resuelta(ruta);
}

std::string ObtenerRutaCompleta(const std::string& ruta) {
  if (basic::CharLength(ruta) <= 2) return "";
  const std::string completa = Resuelta(ruta);
  const bool es_archivo = ruta.find('.', 1) != std::string::npos && !EsCarpetaExistente(completa);
  return es_archivo ? completa : vexo2::gFunciones().CompletarRuta(completa);
}

std::string CarpetaImagenesResuelta(const std::string& carpeta) {
  std::string resuelta = ObtenerRutaCompleta(carpeta);
  if (resuelta.empty()) resuelta = basic::JoinPath(basic::DataFolder(), ConBarras(carpeta));
  return vexo2::gFunciones().CompletarRuta(resuelta);
}

bool ExisteCarpeta(const std::string& ruta) { return EsCarpetaExistente(ruta); }

bool CrearCarpeta(const std::string& ruta) {
  std::error_code ec;
  fs::create_directories(ruta, ec);
  return EsCarpetaExistente(ruta);
}

Medidas AjustarProporcion(float ancho, float alto, float ancho_caja, float alto_caja) {
  // Each round sets one side to the box; two rounds fit any picture, the cap
  // only guards against a rounding see-saw.
  for (int ronda = 0; ronda < 8; ++ronda) {
    const bool excede_ancho = ancho > ancho_caja;
    const bool excede_alto = alto > alto_caja;
    bool por_ancho;
    if (excede_ancho && excede_alto) {
      por_ancho = !(ancho < alto);
    } else if (excede_ancho || excede_alto) {
      por_ancho = excede_ancho;
    } else {
      break;
    }
    if (por_ancho) {
      const float p = ancho > 0 ? alto * 100.0f / ancho : 0.0f;
      ancho = ancho - (ancho - ancho_caja);
      alto = ancho * p / 100.0f;
    } else {
      const float p = alto > 0 ? ancho * 100.0f / alto : 0.0f;
      alto = alto - (alto - alto_caja);
      ancho = alto * p / 100.0f;
    }
  }
  return {ancho, alto};
}

std::string NormalizarNombreImagen(const std::string& archivo) {
  std::string base = archivo;
  std::string extension;
  const auto ultimos = [&](size_t n) {
    return basic::Trim(archivo.size() >= n ? archivo.substr(archivo.size() - n) : archivo);
  };
  if (ultimos(5) == ".jpeg") {
    extension = ".jpeg";
  } else {
    const std::string cuatro = ultimos(4);
    for (const char* conocida : {".bmp", ".jpg", ".png", "jpeg", ".gif"}) {
      if (cuatro == conocida) extension = cuatro;
    }
  }
  // The extension found is exactly the characters it stands for at the end.
  base.resize(archivo.size() - extension.size());
  std::replace(base.begin(), base.end(), '.', '_');
  return base + extension;
}

bool EsNombreImagenValido(const std::string& nombre) {
  if (nombre.empty() || nombre == "." || nombre == "..") return false;
  return std::none_of(nombre.begin(), nombre.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F;
  });
}

bool GenerarMiniaturas(std::string& carpeta, const std::string& origen, const std::string& nombre,
                       int16_t numero, std::string& destino, bool jpg) {
  auto& funciones = vexo2::gFunciones();
  std::string carpeta_origen, nombre_origen, extension;
  funciones.SepararRuta(origen, carpeta_origen, nombre_origen, extension);
  if (jpg) extension = "jpg";

  carpeta = funciones.CompletarRuta(ConBarras(carpeta));
  const std::string nombre_limpio = basic::Trim(nombre);
  destino = carpeta + NombreArchivo(nombre_limpio, numero) + "." + extension;
  const auto no_se_pudo = [&] {
    ui::GetPrompts().MsgBox("No se pudo cargar la imagen " + origen + "\r\nen " + destino,
                            ui::kOkOnly);
    return false;
  };
  if (!EsNombreImagenValido(nombre_limpio)) return no_se_pudo();
  // A picture above the limit is refused before anything is stored.
  if (const QSize tamano = QImageReader(QString::fromStdString(origen)).size(); Excede(tamano)) {
    ui::GetPrompts().MsgBox(MensajeImagenExcedida(origen, tamano) + "\r\nNo se guardó.",
                            ui::kOkOnly + ui::kExclamation);
    return false;
  }

  const std::string carpeta_resuelta = CarpetaImagenesResuelta(carpeta);
  const std::string guardada =
      carpeta_resuelta + NombreArchivo(nombre_limpio, numero) + "." + extension;
  CrearCarpeta(carpeta_resuelta);
  for (int k = 0; k < kMiniaturas; ++k)
    CrearCarpeta(carpeta_resuelta + "thumbs" + std::to_string(k));

  // A relative source stands in the program folder, as the stored picture
  // paths the saves write do.
  const std::string fuente = RutaDeImagen(origen);
  if (!MismoArchivo(fuente, guardada)) {
    std::string bytes;
    if (!LeerArchivo(fuente, bytes)) return no_se_pudo();
    try {
      basic::EscribirArchivo(guardada, bytes, basic::ArchivoExistente::Reemplazar,
                             "GenerarMiniaturas");
    } catch (const basic::RuntimeError&) {
      return no_se_pudo();
    }
  }

  const ImagenLeida leida = LeerParaMiniaturas(guardada);
  const QImage& imagen = leida.imagen;
  if (imagen.isNull()) return true;
  // The largest thumbnail is scaled from the picture, the others from it when
  // it is at least their size: the smooth scaling reads every pixel of its
  // source, and the largest thumbnail has a small part of a large picture's.
  Miniaturas miniaturas;
  QImage mayor;
  for (int k = kMiniaturas - 1; k >= 0; --k) {
    const Caja caja = kCajasMiniaturas[k];
    // The sizes follow the picture's own size, not the decoded copy's.
    const QSize tamano = Ajustado(leida.tamano, QSize(caja.ancho, caja.alto));
    const QImage& fuente =
        !mayor.isNull() && mayor.width() >= tamano.width() && mayor.height() >= tamano.height()
            ? mayor
            : imagen;
    QImage miniatura = fuente.size() == tamano
                           ? fuente
                           : fuente.scaled(tamano, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QByteArray bytes = Bitmap(miniatura);
    if (mayor.isNull()) mayor = std::move(miniatura);
    if (bytes.isEmpty()) continue;
    miniaturas.Agregar(
        carpeta_resuelta + "thumbs" + std::to_string(k) + "/" + nombre_limpio + ".bmp", bytes);
  }
  miniaturas.Guardar();
  return true;
}

ImagenLeida LeerImagenReducida(const std::string& ruta, QSize caja) {
  QImageReader reader(QString::fromStdString(ruta));
  return Leer(reader, caja);
}

ImagenLeida LeerImagenReducida(QIODevice& origen, QSize caja) {
  QImageReader reader(&origen);
  return Leer(reader, caja);
}

std::string MensajeImagenExcedida(const std::string& que, QSize tamano) {
  return "La imagen " + que + " tiene " + std::to_string(tamano.width()) + " x " +
         std::to_string(tamano.height()) + " píxeles y supera el máximo de 50 millones de píxeles.";
}

void BorrarImagenesArticulo(const std::string& carpeta, const std::string& codigo, int16_t numero) {
  const std::string nombre = basic::Trim(codigo);
  if (!EsNombreImagenValido(nombre)) return;
  const std::string carpeta_resuelta = CarpetaImagenesResuelta(carpeta);
  const std::string base = NombreArchivo(nombre, numero) + ".";
  std::vector<std::string> imagenes;
  for (const char* extension : {"jpg", "jpeg", "bmp", "gif", "png"})
    imagenes.push_back(base + extension);
  BorrarSinMayusculas(carpeta_resuelta, imagenes);
  for (int k = kMiniaturas - 1; k >= 0; --k) {
    BorrarSinMayusculas(carpeta_resuelta + "thumbs" + std::to_string(k), {nombre + ".bmp"});
  }
}

}  // namespace productinfo

#include "productinfo/rt_img_thumbs.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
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
#include "productinfo/lectura_imagen.h"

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
  // In one read of the size the file has (a byte at a time costs many times
  // more); a file that grew meanwhile, the rest after it.
  bytes.resize(static_cast<size_t>(tamano));
  entrada.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(entrada.gcount()));
  if (!entrada.eof()) {
    entrada.clear();
    bytes.append(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
  }
  return !entrada.bad() && bytes.size() <= kBytesMaximosCopia;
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

// A progressive JPEG whose coefficients would take more than this is read
// from its DC coefficients alone (an eighth of it on each side), even when
// that is less than what was asked for: enough for anything shown, and more
// than the largest thumbnail of any picture it applies to (a picture of more
// than 6.9 million pixels).
constexpr qint64 kBytesCoeficientesMaximos = 64 * 1024 * 1024;

bool Cubre(QSize tamano, QSize reducido) {
  return tamano.width() >= reducido.width() && tamano.height() >= reducido.height();
}

// Whether a JPEG file is read from its DC coefficients: a progressive one
// whose eighth covers `reducido`, or whose coefficients would be too many.
bool PorDc(const std::optional<CabeceraJpeg>& cabecera, QSize reducido) {
  if (!cabecera || !cabecera->progresiva) return false;
  const QSize octavo((cabecera->tamano.width() + 7) / 8, (cabecera->tamano.height() + 7) / 8);
  return Cubre(octavo, reducido) || cabecera->bytes_coeficientes > kBytesCoeficientesMaximos;
}

bool Cortada(const std::atomic<bool>* cancelada) {
  return cancelada != nullptr && cancelada->load(std::memory_order_relaxed);
}

// What the toolkit's reader gives, reduced to `caja` while it is decoded
// where the format allows (JPEG, by the DCT itself). The toolkit's decode
// cannot be stopped half-way: `cancelada` is looked at before and after.
ImagenLeida LeerConQt(QImageReader& reader, QSize caja, const std::atomic<bool>* cancelada) {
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
  if (Cortada(cancelada)) {
    leida.cancelada = true;
    return leida;
  }
  leida.imagen = reader.read();
  if (!leida.tamano.isValid() && !leida.imagen.isNull()) {
    // A format that does not tell its size first: decoded whole, under the
    // toolkit's own limit of memory.
    leida.tamano = leida.imagen.size();
    leida.excedida = Excede(leida.tamano);
    if (leida.excedida) leida.imagen = QImage();
  }
  if (Cortada(cancelada)) {
    leida.imagen = QImage();
    leida.cancelada = true;
  }
  return leida;
}

std::string MotivoBarridos() {
  return "es un JPEG progresivo de más de " + std::to_string(kBarridosMaximos) + " pasadas";
}

// What a decoder of lectura_imagen.h read, into `leida`.
void Tomar(Lectura lectura, ImagenLeida& leida) {
  leida.imagen = std::move(lectura.imagen);
  leida.cancelada = lectura.estado == Lectura::Estado::Cancelada;
  leida.motivo = std::move(lectura.motivo);
}

// The picture reduced to `caja` while it is decoded, so that the decoder
// never holds the whole picture: PNG, BMP and progressive JPEG by the
// decoders of lectura_imagen.h, the rest by the toolkit's.
ImagenLeida Leer(QIODevice& origen, QSize caja, const std::atomic<bool>* cancelada) {
  if (origen.isSequential()) {
    QImageReader reader(&origen);
    return LeerConQt(reader, caja, cancelada);
  }
  const qint64 inicio = origen.pos();
  ImagenLeida leida;
  QByteArray formato;
  {
    QImageReader cabecera(&origen);
    formato = cabecera.format();
    leida.tamano = cabecera.size();
  }
  if (!origen.seek(inicio)) return leida;
  if (Excede(leida.tamano)) {
    leida.excedida = true;
    return leida;
  }
  if (leida.tamano.isValid() && caja.isValid()) {
    const QSize reducido = Ajustado(leida.tamano, caja);
    if (formato == "png") {
      Tomar(LeerPngReducida(origen, reducido, cancelada), leida);
      return leida;
    }
    if (formato == "bmp") {
      Lectura lectura = LeerBmpReducida(origen, reducido, cancelada);
      // Only compressed rows (and rows too long for the row reader) are the
      // toolkit's to read; a damaged file is refused with its reason.
      if (lectura.estado != Lectura::Estado::Ajena || !origen.seek(inicio)) {
        Tomar(std::move(lectura), leida);
        return leida;
      }
    }
    const auto cabecera = formato == "jpeg" ? LeerCabeceraJpeg(origen) : std::nullopt;
    bool por_dc = PorDc(cabecera, reducido);
    // A progressive file costs the ordinary decoder a pass over the whole
    // picture a scan: one of more scans than it is given is read from its DC
    // coefficients (whose decoder's work is bounded by the file's size), or
    // not at all.
    bool demasiados = false;
    if (cabecera && cabecera->por_barridos && !por_dc) {
      const std::optional<int> barridos = ContarBarridosJpeg(origen, kBarridosMaximos);
      demasiados = !barridos || *barridos > kBarridosMaximos;
      por_dc = demasiados && cabecera->progresiva;
    }
    if (por_dc) {
      Lectura lectura = LeerJpegProgresivaDc(origen, cancelada);
      if (lectura.Leida() || lectura.estado == Lectura::Estado::Cancelada) {
        Tomar(std::move(lectura), leida);
        if (!leida.imagen.isNull() && leida.imagen.size() != reducido &&
            Cubre(leida.imagen.size(), reducido)) {
          leida.imagen =
              leida.imagen.scaled(reducido, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return leida;
      }
      // Not for this decoder (arithmetic-coded, damaged): the ordinary one
      // reads it, when its coefficients fit and its scans are not too many.
      if (demasiados) {
        leida.motivo = MotivoBarridos();
        return leida;
      }
      if (cabecera->bytes_coeficientes > kBytesCoeficientesMaximos || !origen.seek(inicio)) {
        return leida;
      }
    } else if (demasiados) {
      leida.motivo = MotivoBarridos();
      return leida;
    }
  }
  QImageReader reader(&origen);
  return LeerConQt(reader, caja, cancelada);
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

// The five thumbnails of a picture, each made from the largest (or from the
// picture) and put into one batch as it is made, so that its flush to disk
// runs while the next is scaled; all take their names at Confirmar. A
// thumbnail that cannot be written is passed over: each is in a folder of
// its own, so a failed rename stops no other.
class Miniaturas {
 public:
  // `leida` is the picture as LeerParaMiniaturas gives it; `nombre` the
  // thumbnails' file name in each of the thumbsK folders of `carpeta`.
  Miniaturas(const ImagenLeida& leida, const std::string& carpeta, const std::string& nombre) {
    // The largest thumbnail is scaled from the picture, the others from it
    // when it is at least their size: the smooth scaling reads every pixel
    // of its source, and the largest thumbnail has a small part of a large
    // picture's.
    QImage mayor;
    for (int k = kMiniaturas - 1; k >= 0; --k) {
      const Caja caja = kCajasMiniaturas[k];
      // The sizes follow the picture's own size, not the decoded copy's.
      const QSize tamano = Ajustado(leida.tamano, QSize(caja.ancho, caja.alto));
      const QImage& fuente = !mayor.isNull() && Cubre(mayor.size(), tamano) ? mayor : leida.imagen;
      QImage miniatura = fuente.size() == tamano ? fuente
                                                 : fuente.scaled(tamano, Qt::IgnoreAspectRatio,
                                                                 Qt::SmoothTransformation);
      const QByteArray bytes = Bitmap(miniatura);
      if (mayor.isNull()) mayor = std::move(miniatura);
      if (bytes.isEmpty()) continue;
      const std::string ruta = carpeta + "thumbs" + std::to_string(k) + "/" + nombre + ".bmp";
      try {
        lote_.Agregar(ruta, std::string_view(bytes.constData(), bytes.size()));
        escritas_.push_back({ruta, HuellaDe(bytes)});
      } catch (const basic::RuntimeError& e) {
        error_ = e.Description();
      }
    }
  }

  // None could be written (the reason in Error).
  bool Ninguna() const { return escritas_.empty(); }
  const std::string& Error() const { return error_; }

  // Puts them in place; False when none of them took its place (the reason
  // in Error).
  bool Confirmar() {
    try {
      lote_.Confirmar();
      return true;
    } catch (const basic::RuntimeError& e) {
      error_ = e.Description();
    }
    // Which took their places, by their content: a failed rename stops its
    // folder alone.
    return std::any_of(escritas_.begin(), escritas_.end(), [](const Escrita& escrita) {
      std::string bytes;
      return LeerArchivo(escrita.ruta, bytes) &&
             HuellaDe(QByteArrayView(bytes.data(), qsizetype(bytes.size()))) == escrita.huella;
    });
  }

 private:
  // A thumbnail's size and a hash of its bytes: enough to tell it from the
  // file it replaces, and made for every thumbnail though only a failed batch
  // looks at it, so a hash as fast as the bytes can be read.
  struct Huella {
    size_t largo = 0;
    size_t valor = 0;
    bool operator==(const Huella&) const = default;
  };
  struct Escrita {
    std::string ruta;
    Huella huella;
  };
  static Huella HuellaDe(QByteArrayView bytes) { return {size_t(bytes.size()), qHash(bytes)}; }

  basic::LoteArchivos lote_{basic::ArchivoExistente::Reemplazar, "GenerarMiniaturas"};
  std::vector<Escrita> escritas_;
  std::string error_;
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
  const auto avisar = [](const std::string& texto, int botones) {
    ui::GetPrompts().MsgBox(texto, botones);
    return false;
  };
  const auto no_se_pudo = [&] {
    return avisar("No se pudo cargar la imagen " + origen + "\r\nen " + destino, ui::kOkOnly);
  };
  if (!EsNombreImagenValido(nombre_limpio)) return no_se_pudo();

  const std::string carpeta_resuelta = CarpetaImagenesResuelta(carpeta);
  const std::string guardada =
      carpeta_resuelta + NombreArchivo(nombre_limpio, numero) + "." + extension;
  // A relative source stands in the program folder, as the stored picture
  // paths the saves write do.
  const std::string fuente = RutaDeImagen(origen);
  const bool en_su_lugar = MismoArchivo(fuente, guardada);
  if (!en_su_lugar && !app::ExisteArchivo(fuente)) return no_se_pudo();

  // The picture is read before anything is stored: one above the limit of
  // pixels, or one that cannot be read, is refused with its reason.
  const ImagenLeida leida = LeerParaMiniaturas(fuente);
  if (leida.excedida) {
    return avisar(MensajeImagenExcedida(origen, leida.tamano) + "\r\nNo se guardó.",
                  ui::kOkOnly + ui::kExclamation);
  }
  if (leida.imagen.isNull()) {
    return avisar(MensajeImagenIlegible(origen, leida.motivo) + "\r\nNo se guardó.",
                  ui::kOkOnly + ui::kExclamation);
  }

  CrearCarpeta(carpeta_resuelta);
  for (int k = 0; k < kMiniaturas; ++k)
    CrearCarpeta(carpeta_resuelta + "thumbs" + std::to_string(k));
  const auto sin_miniaturas = [&](const std::string& error, const char* despues) {
    return avisar(
        "No se pudieron grabar las miniaturas de la imagen " + origen + "\r\n" + error + despues,
        ui::kOkOnly + ui::kExclamation);
  };
  Miniaturas miniaturas(leida, carpeta_resuelta, nombre_limpio);
  if (miniaturas.Ninguna()) return sin_miniaturas(miniaturas.Error(), "\r\nNo se guardó.");
  // The picture takes its place first, alone: should it fail, the batch of
  // thumbnails is dropped and nothing has changed.
  if (!en_su_lugar) {
    std::string bytes;
    if (!LeerArchivo(fuente, bytes)) return no_se_pudo();
    try {
      basic::EscribirArchivo(guardada, bytes, basic::ArchivoExistente::Reemplazar,
                             "GenerarMiniaturas");
    } catch (const basic::RuntimeError&) {
      return no_se_pudo();
    }
  }
  if (!miniaturas.Confirmar()) return sin_miniaturas(miniaturas.Error(), "");
  return true;
}

ImagenLeida LeerImagenReducida(const std::string& ruta, QSize caja) {
  QFile archivo(QString::fromStdString(ruta));
  if (!archivo.open(QIODevice::ReadOnly)) return {};
  return Leer(archivo, caja, nullptr);
}

ImagenLeida LeerImagenReducida(QIODevice& origen, QSize caja, const std::atomic<bool>* cancelada) {
  return Leer(origen, caja, cancelada);
}

std::string MensajeImagenIlegible(const std::string& que, const std::string& motivo) {
  return "La imagen " + que +
         " no se puede leer: " + (motivo.empty() ? "no es una imagen o está dañada" : motivo) + ".";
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

#include <png.h>

#include <QIODevice>
#include <atomic>
#include <climits>
#include <optional>
#include <vector>

#include "productinfo/lectura_imagen.h"
#include "productinfo/reduccion.h"

namespace productinfo {

namespace {

// The file as libpng reads it, noting where its data ended first.
struct OrigenPng {
  QIODevice& dispositivo;
  bool fin = false;
};

void LeerDatosPng(png_structp png, png_bytep datos, size_t largo) {
  auto* origen = static_cast<OrigenPng*>(png_get_io_ptr(png));
  size_t leidos = 0;
  while (leidos < largo) {
    const qint64 n = origen->dispositivo.read(reinterpret_cast<char*>(datos) + leidos,
                                              static_cast<qint64>(largo - leidos));
    if (n <= 0) {
      origen->fin = true;
      png_error(png, "end of data");
    }
    leidos += static_cast<size_t>(n);
  }
}

[[noreturn]] void ErrorPng(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void AvisoPng(png_structp, png_const_charp) {}

constexpr qint64 kCopiaEntrelazadaMaxima = 1024 * 1024;
constexpr int kFirma = 8;

// What a decode owns, outside the frame that libpng may jump back to.
struct LecturaPng {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::optional<Reduccion> reduccion;
  std::vector<uint8_t> fila;
  bool cancelada = false;
  LecturaPng() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorPng, AvisoPng);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~LecturaPng() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
  LecturaPng(const LecturaPng&) = delete;
  LecturaPng& operator=(const LecturaPng&) = delete;
};

// Runs libpng over the file into `l.reduccion`; False on any error (libpng
// jumps back here: no object of this frame needs its destructor) and when
// `cancelada` turns true (`l.cancelada`). The signature is read already.
bool DecodificarPng(LecturaPng& l, OrigenPng& origen, QSize destino,
                    const std::atomic<bool>* cancelada) {
  png_structp png = l.png;
  png_infop info = l.info;
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &origen, LeerDatosPng);
  png_set_sig_bytes(png, kFirma);
  png_read_info(png, info);
  const png_uint_32 ancho = png_get_image_width(png, info);
  const png_uint_32 alto = png_get_image_height(png, info);
  if (ancho == 0 || alto == 0 || ancho > INT_MAX / 4 || alto > INT_MAX) return false;
  const int tipo = png_get_color_type(png, info);
  const bool alfa =
      (tipo & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  if ((tipo & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  if (!alfa) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(ancho) * 4) return false;

  const QSize tamano(static_cast<int>(ancho), static_cast<int>(alto));
  QSize reducido = destino.boundedTo(tamano).expandedTo(QSize(1, 1));
  const bool entrelazada = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
  // An interlaced file's copy keeps all its sums until the last pass: it is
  // kept within a million pixels (16 MB of sums), more than a form shows.
  if (entrelazada && qint64(reducido.width()) * reducido.height() > kCopiaEntrelazadaMaxima) {
    reducido = reducido.scaled(1024, 1024, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  }
  l.reduccion.emplace(tamano, reducido, alfa, !entrelazada);
  l.fila.resize(size_t(ancho) * 4);
  // Without libpng's own interlace handling an interlaced file comes as its
  // seven passes, each a small picture of its own.
  const int pasadas = entrelazada ? PNG_INTERLACE_ADAM7_PASSES : 1;
  for (int pasada = 0; pasada < pasadas; ++pasada) {
    const png_uint_32 filas = entrelazada ? PNG_PASS_ROWS(alto, pasada) : alto;
    const png_uint_32 columnas = entrelazada ? PNG_PASS_COLS(ancho, pasada) : ancho;
    if (filas == 0 || columnas == 0) continue;
    const int y0 = entrelazada ? PNG_PASS_START_ROW(pasada) : 0;
    const int paso_y = entrelazada ? PNG_PASS_ROW_OFFSET(pasada) : 1;
    const int x0 = entrelazada ? PNG_PASS_START_COL(pasada) : 0;
    const int paso_x = entrelazada ? PNG_PASS_COL_OFFSET(pasada) : 1;
    for (png_uint_32 i = 0; i < filas; ++i) {
      if (cancelada != nullptr && cancelada->load(std::memory_order_relaxed)) {
        l.cancelada = true;
        return false;
      }
      png_read_row(png, l.fila.data(), nullptr);
      ContarTrabajo(1);
      l.reduccion->Fila(y0 + static_cast<int>(i) * paso_y, l.fila.data(), x0, paso_x,
                        static_cast<int>(columnas));
    }
  }
  return true;
}

}  // namespace

Lectura LeerPngReducida(QIODevice& dispositivo, QSize destino, const std::atomic<bool>* cancelada) {
  png_byte firma[kFirma] = {};
  if (dispositivo.read(reinterpret_cast<char*>(firma), kFirma) != kFirma ||
      png_sig_cmp(firma, 0, kFirma) != 0) {
    return {};
  }
  LecturaPng lectura;
  if (lectura.info == nullptr) return {Lectura::Estado::Danada, {}, {}};
  OrigenPng origen{dispositivo};
  if (!DecodificarPng(lectura, origen, destino, cancelada)) {
    if (lectura.cancelada) return {Lectura::Estado::Cancelada, {}, {}};
    return {Lectura::Estado::Danada, {}, origen.fin ? kMotivoIncompleta : ""};
  }
  return {Lectura::Estado::Leida, lectura.reduccion->Resultado(), {}};
}

}  // namespace productinfo

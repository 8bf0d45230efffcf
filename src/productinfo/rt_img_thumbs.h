#pragma once
// Rt_ImgThumbs: the article pictures on disk.
//
// An article's picture lives in the pictures folder (a setting, relative to
// the program folder or absolute) as <code>[_<number>].<extension>, and five
// bitmap thumbnails of it as thumbs0/<code>.bmp to thumbs4/<code>.bmp in that
// folder (the number never enters a thumbnail's name):
//
//   thumbs0  20 x 24     thumbs1  60 x 80     thumbs2  100 x 120
//   thumbs3  200 x 240   thumbs4  300 x 360
//
// A thumbnail keeps the picture's proportions inside its box and is never
// larger than the picture. Thumbnails are 24-bit BMP files; a transparent
// picture is laid on white.
//
// Paths: "the program folder" is basic::DataFolder(). Paths are built with
// "/"; a "\" in a setting or a stored path reads as "/". A path is absolute
// when it begins with "/" or with two backslashes, or has ":" as its second
// character (a drive path, which fails here as a missing folder would).
//
// Every file is written through the one file writer (a temporary file beside
// the target, then a rename), so a failure leaves the old file whole.
#include <QImage>
#include <QSize>
#include <atomic>
#include <cstdint>
#include <string>

class QIODevice;

namespace productinfo {

// The most pixels a picture may have: 50 million (a 200 MB bitmap).
inline constexpr qint64 kPixelesMaximos = 50'000'000;

// A picture read within bounded memory: decoded no larger than what fits the
// box (proportions kept, never enlarged), so a photo of tens of millions of
// pixels costs what its reduced copy costs. `tamano` is the picture's own
// size (invalid when it cannot be told). A picture above kPixelesMaximos is
// not decoded: `excedida`, and MensajeImagenExcedida says why. A null image
// otherwise means the picture cannot be read (MensajeImagenIlegible, with
// `motivo` when the decoder could tell why), or that `cancelada` turned true
// first (`cancelada`; another thread may set it, and the decoders of
// lectura_imagen.h stop soon after).
//
// What a decode holds, besides its reduced copy: a JPEG, libjpeg's reduced
// decoding (a few rows); a progressive JPEG, its DC coefficients (two bytes
// an 8 x 8 block and component) when its eighth covers the box, the ordinary
// decoder would hold more than 64 MB or it has more scans than that decoder
// is given (kBarridosMaximos), else that decoder's two bytes a sample (at
// most 64 MB); a PNG or a BMP, a few rows and the copy's sums (16 bytes a
// pixel of the copy). Other formats (GIF, a BMP of compressed rows, ...) are
// decoded whole by the toolkit, within its limit of memory for one picture.
struct ImagenLeida {
  QImage imagen;
  QSize tamano;
  bool excedida = false;
  bool cancelada = false;
  std::string motivo;
};
ImagenLeida LeerImagenReducida(const std::string& ruta, QSize caja);
// From the device's position; the device should be open for reading.
ImagenLeida LeerImagenReducida(QIODevice& origen, QSize caja,
                               const std::atomic<bool>* cancelada = nullptr);
// The box a picture shown on a form is decoded into: more than any picture
// box shows, a small part of a large photo.
inline constexpr QSize kCajaVista{2048, 2048};
// "La imagen <que> tiene <ancho> x <alto> píxeles y supera el máximo de 50
// millones de píxeles."
std::string MensajeImagenExcedida(const std::string& que, QSize tamano);
// "La imagen <que> no se puede leer: <motivo>.", the reason "no es una
// imagen o está dañada" when none is given.
std::string MensajeImagenIlegible(const std::string& que, const std::string& motivo = {});

// The number of thumbnail sizes and the box of size k (0 to 4).
inline constexpr int kMiniaturas = 5;
struct Caja {
  int ancho;
  int alto;
};
inline constexpr Caja kCajasMiniaturas[kMiniaturas] = {
    {20, 24}, {60, 80}, {100, 120}, {200, 240}, {300, 360}};

// The path resolved against the program folder: "" for a path of two
// characters or fewer; a file path (a "." after its first character, unless it
// names an existing folder) is put after the program folder when relative and
// returned as it is when absolute; a folder path likewise, with a trailing "/".
std::string ObtenerRutaCompleta(const std::string& ruta);

// A picture file's path (or a folder of pictures) as the program reads it:
// relative to the program folder, like the pictures folder itself, whatever
// the working folder; an absolute path as it is. A blank path stays as it is.
std::string RutaDeImagen(const std::string& ruta);

// The pictures folder setting resolved, with its trailing "/"; a setting too
// short to resolve is the program folder itself.
std::string CarpetaImagenesResuelta(const std::string& carpeta);

bool ExisteCarpeta(const std::string& ruta);
// Creates the folder and any missing parents; True when it exists afterwards.
bool CrearCarpeta(const std::string& ruta);

// A width and height fitted into a box: while a side exceeds the box, the
// picture is reduced by the exceeding side (by height when both exceed and
// the width is the smaller), that side set to the box and the other scaled by
// the same percentage. Never enlarged. In 32-bit floating point throughout.
struct Medidas {
  float ancho;
  float alto;
};
Medidas AjustarProporcion(float ancho, float alto, float ancho_caja, float alto_caja);

// A file name with its known picture extension (".jpeg", ".bmp", ".jpg",
// ".png", "jpeg", ".gif"; exact case) kept and every other "." turned into
// "_": "a.b.jpg" gives "a_b.jpg", "X.JPG" gives "X_JPG".
std::string NormalizarNombreImagen(const std::string& archivo);

// True when `nombre` (an article code, trimmed) can name a file in the
// pictures folder: not empty, not "." or "..", and without "/", "\", ":" or
// control characters.
bool EsNombreImagenValido(const std::string& nombre);

// Stores the picture file `origen` in the folder `carpeta` as `nombre`
// (trimmed; "_" + `numero` added when it is not 0) with the source's extension,
// or "jpg" when `jpg` is True (the bytes are never converted), and writes its
// five thumbnails. `carpeta` comes back with a trailing "/", `destino` with
// the stored picture's path (folder + name, as the setting gives the folder).
// A relative `origen` is read in the program folder. Nothing is copied when
// the source already is the stored picture (the same path, or the same file
// under another spelling).
//
// The picture is decoded first, once, at the size of the largest thumbnail:
// one above the limit of pixels (MensajeImagenExcedida) or one that cannot
// be read (MensajeImagenIlegible) is refused with its message, nothing
// stored, False. A source that cannot be copied, or a name that is no file
// name, shows "No se pudo cargar la imagen <origen>\r\nen <destino>" and
// gives False, with nothing changed. When no thumbnail can be written that
// is told ("No se pudieron grabar las miniaturas de la imagen <origen>" and
// the reason) and the result is False: before the picture is stored when
// none can be written at all (then nothing has changed: "No se guardó."),
// after it when none takes its place. A single thumbnail that cannot take
// its place is passed over.
bool GenerarMiniaturas(std::string& carpeta, const std::string& origen, const std::string& nombre,
                       int16_t numero, std::string& destino, bool jpg = false);

// Deletes the article's picture (extensions jpg, jpeg, bmp, gif, png, in any
// letter case) and its thumbnails. Absent files, and files that cannot be
// deleted, are passed over silently; a code that is no file name deletes
// nothing.
void BorrarImagenesArticulo(const std::string& carpeta, const std::string& codigo, int16_t numero);

}  // namespace productinfo

#pragma once
// The picture commands of the article form, and the members it keeps beside
// them. Each takes the form through FormularioArticulo (see
// formulario_articulo.h); the form's own members of these names call them.
#include <QImage>
#include <string>

#include "productinfo/formulario_articulo.h"

namespace ui {
class PictureBox;
}

namespace productinfo {

// Draws `Img1` into `Destino` reduced to fit with its proportions kept (never
// enlarged) and centred, after clearing what was drawn there. An empty
// picture leaves the box as it was.
void Escalar_Imagen(const QImage& Img1, ui::PictureBox& Destino);

// What the form's AsignarFoto does: a picture file that exists is loaded into
// imglogo, drawn into PicLogo and its path put in imglogo's tool tip;
// otherwise the tool tip reads "No existe el archivo..." and both pictures are
// emptied. A picture that cannot be read is reported in a box titled
// "Aviso al operador!!!".
void MostrarFoto(FormularioArticulo& formulario, const std::string& ruta);

// Does nothing.
void PerformSearch(const std::string& texto);
// Always False; does nothing else.
bool DevuelveFalso(const std::string& texto);

// The temporary folder (basic::CarpetaTemporal): TEMP, else TMP, else TMPDIR,
// else the system's; never the program folder.
std::string ObtenerCarpetaTemporal();

// "Buscar": the operator picks a picture file; the trimmed name goes into the
// RutaImagen field and the picture is shown (AsignarFoto). A cancelled dialog
// changes nothing; any failure ends the click silently.
void CmdBuscar1_Click(FormularioArticulo& formulario);

// "PEGAR": the clipboard's picture goes into imglogo, is saved as a bitmap to
// <pictures folder>/TMP_<entry field 0>.jpg, its path put in the RutaImagen
// field, and it is shown in PicLogo. A failing step (an empty clipboard
// among them) is reported for "CmdPegar_Click": Retry repeats it, Ignore goes
// on, anything else ends the click.
void CmdPegar_Click(FormularioArticulo& formulario);

// "Quitar": both pictures and the RutaImagen field emptied.
void CmdQuitar1_Click(FormularioArticulo& formulario);

}  // namespace productinfo

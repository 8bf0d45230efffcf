#pragma once
// The article form's picture download by bar code from the picture server
// (setting "WS_UPC_IMAGE_URL": scheme, host and port; the path is
// "/UPC/<code>.png"). The picture is shown in PicLogo only.
#include "productinfo/formulario_articulo.h"

namespace productinfo {

// The picture server when the setting is empty.
inline constexpr const char* kUrlImagenesPorDefecto = "http://imagenes.kalder.invalid";

// Asks for the code when the "Codigo" field is blank, writes it back trimmed
// and shows the server's picture; a missing or unreadable one is told in
// lblMensaje.
void DescargarImagen(FormularioArticulo& formulario);

}  // namespace productinfo

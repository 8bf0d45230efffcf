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
// lblMensaje, and so is a download that Esc, a window's close or the road's
// deadline ended (the form waits for it as for every request of its road).
void DescargarImagen(FormularioArticulo& formulario);

}  // namespace productinfo

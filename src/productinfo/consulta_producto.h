#pragma once
// The article form's product look-up by bar code: the product-information
// service's description, brand, unit and picture put on the form, and the
// shops' offers in the list ListView1 with the shops' icons. Beside it, the
// list's events and the web search of the description.
//
// Names that come from the service become file names in shared folders: each
// is made one safe file-name component first (NombreArchivoSeguro), and a file
// counts as cached only when it is a regular file of this user (EsArchivoCacheado).
#include <QColor>
#include <cstddef>
#include <string>

#include "productinfo/formulario_articulo.h"
#include "productinfo/productinfo_client.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace productinfo {

// The shops' icons a look-up asks for at once (the requests mostly wait on
// the service; more at once only add threads).
inline constexpr std::size_t kPedidosIconosALaVez = 4;

// The look-up. With `llenarlist` False the form is reset (Inicializa) and
// filled from the reply; with True only the picture and the offers list are
// refreshed. Returns the description put into the form; "" when the look-up
// failed or with `llenarlist` True. `pError` and `Mensaje` are not used.
// The look-up is one road of requests (ProductInfoClient::Recorrido), or a
// part of its caller's: the form waits for each request repainting, what the
// operator types or clicks meanwhile thrown away; Esc, the road's one deadline or a window's close
// ends the request under way and refuses the rest. Product data that did not
// come leaves its reason on the status label; the shops' icons that did not
// come are left out of the rows.
std::string ObtenerDescMaestra2025(FormularioArticulo& formulario, std::string& Codigo,
                                   bool& pError, std::string& Mensaje, bool llenarlist);

// True when the icon file of the shop is cached or could be downloaded.
bool TryGetFavIconCommerce(FormularioArticulo& formulario, const std::string& commerce,
                           const std::string& iconFile);

// Adds one row for the offer (shop, date, price, quantity, availability,
// address) with its shop's icon when the form's image list holds it.
QTreeWidgetItem* AddGetPriceListItem(FormularioArticulo& formulario, QTreeWidget& lista,
                                     const PrecioComercio& offer);

// Colours the row's text (`Color` in the original's blue-green-red order) and
// makes it bold or not.
void PaintListviewItem(QTreeWidgetItem* listviewItem, long Color, bool bold);

// The rows of the offers list cannot be edited.
void ListView1_BeforeLabelEdit(bool& Cancel);
void ListView1_Click();
// Opens the selected offer's address in the browser (absolute http or https
// addresses only).
void ListView1_DblClick(FormularioArticulo& formulario);

// Opens a web search for the description (entry field 1).
void CmdGoogle_Click(FormularioArticulo& formulario);
// The search address the description follows, form-encoded.
inline constexpr const char* kDireccionBusquedaWeb = "https://www.google.com/search?q=";

// The name made one file-name component: "/", "\", ":" and control characters
// become "_" and the name is cut at 100 characters; a name so changed gets "_"
// and 8 hex digits of the SHA-1 of the name as given, so two names never
// share a file. A name that needs nothing stays as it is.
std::string NombreArchivoSeguro(const std::string& nombre);
// True for a regular file (no symbolic link) owned by this user, not empty.
bool EsArchivoCacheado(const std::string& ruta);

// The colours of the offers list: the best offer, and a stale or unavailable one.
inline constexpr long kColorMejorOferta = 0xFF00;
inline constexpr long kColorOfertaVencida = 255;

}  // namespace productinfo

#pragma once
// What an operator typed or scanned turned into an article or an account:
// BuscarArticulo (an article by any of its codes), ExisteCuenta (an account by
// its main or optional code), and the decoding of weighed-item bar codes.
//
// Every code reaches the database as an escaped literal (quotes doubled), so
// a typed code can never change a statement: it is looked up as itself.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/currency.h"

namespace adodb {
class Recordset;
}
namespace data {
class DB_Dll;
}

namespace articles {

// The suite's programs that change the look-up (executable names, compared
// without regard to case): the two article-maintenance programs take no
// quantity or batch prefix; the four sales and invoicing programs check the
// article's business unit.
inline constexpr const char* kProgramasMantenimiento[] = {"abmarticulos", "articulos"};
inline constexpr const char* kProgramasVentas[] = {"ventas", "facturacion", "puntoventa",
                                                   "pedidos"};
bool EsProgramaMantenimiento();
bool EsProgramaVentas();

// A weighed-item bar code decoded by its mask.
struct ArticuloPesable {
  std::string codigo;                      // the article's code out of the bar code
  std::optional<double> cantidad;          // a quantity or weight, when the mask gives one
  std::optional<basic::Currency> importe;  // an amount, when the mask gives one
};
// Decodes `codigo` (its minus sign already removed; `signo` -1 when it had
// one, else 1) by `mascara` (one of the known masks, compared without regard
// to case) with `decimales` decimals ("" or "0" to "4") in its amounts and
// quantities. Nullopt when the mask is unknown or does not fit the length.
std::optional<ArticuloPesable> DecodificarPesable(std::string_view codigo, int signo,
                                                  std::string_view mascara,
                                                  std::string_view decimales);

// True when an article answers to Codigo as identifier, bar code, box or
// extra bar code, weighed-item code or supplier code (directly or through
// the supplier's price list). The arguments are those of the original
// look-up, in its order; see buscar_articulo.cpp for what each one does.
bool BuscarArticulo(data::DB_Dll& db, std::string& Codigo,
                    std::shared_ptr<adodb::Recordset>& rsBusqueda, bool SoloLectura,
                    bool& BusquedaDirecta, std::string& Descripcion,
                    const std::string& CuentaProveedor, std::string& UdBase,
                    const std::string& IdListaProveedor, double& Cantidad, basic::Currency& Importe,
                    std::string& Lote, const std::string& TipoComprobante,
                    int16_t& AvisoUnidadNegocio);

// True when an article answers to the code: what the creation of an article
// and the free-code search ask (read only, no direct search, no supplier).
// No business-unit notice is shown: an article of another business unit
// answers too.
bool ArticuloExiste(data::DB_Dll& db, const std::string& codigo);

// True when an account of MA_CUENTAS has Codigo as its main code or its
// optional code; Codigo becomes the main code when it was found as such or
// by the optional code, and PorCodigoOpcional True when it was found by the
// optional code after failing as a main code.
bool ExisteCuenta(data::DB_Dll& db, std::string& Codigo,
                  std::shared_ptr<adodb::Recordset>& rsCuenta, bool SoloLectura,
                  bool& PorCodigoOpcional);

}  // namespace articles

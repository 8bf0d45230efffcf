/*
 * Copies the settings table into program-wide values by building one list of small steps and
 * running it in order; a step reads one key, converts it and stores the result. Order matters: the
 * table name comes first, general values precede the steps that override them, and the user's row
 * is opened before the steps that read it. The business unit is settled before the fiscal data,
 * since the unit decides where those come from. The fiscal lookup leaves the VAT condition in
 * shared globals, which the last steps turn into a usable number. The VAT rate check stands apart
 * and reads its keys when called.
 */
#include "app/company_settings.h"

#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "app/audit_rows.h"
#include "app/globals.h"
#include "app/routines.h"
#include "app/settings.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/vexo2/funciones.h"

namespace app {

namespace {

// The sales and invoicing programs of the suite that format amounts with the
// decimals of sales (CantidadDecimalesVentas) when it is set.
const char* const kProgramasVenta[] = {
    "FACTURACION", "VENTAS",       "PUNTODEVENTA",       "PEDIDOS",         "PRESUPUESTOS",
    "REMITOS",     "NOTASCREDITO", "FACTURAELECTRONICA", "VENTASMOSTRADOR", "COBRANZAS",
};

// The conversions of the settings' texts.
bool Si(const std::string& v) { return basic::EqualsNoCase(v, "SI"); }
// Blanks around the text are ignored, so " si " counts as yes here, while Si compares the text as
// it was read.
bool SiRecortado(const std::string& v) { return Si(basic::Trim(v)); }
// On unless switched off: an empty text gives true.
bool NoEsNo(const std::string& v) { return !basic::EqualsNoCase(basic::Trim(v), "NO"); }
// Off when blank, unlike NoEsNo; a filled-in text other than NO switches the value on.
bool PresenteNoEsNo(const std::string& v) {
  if (basic::Trim(v).empty()) return false;
  return !basic::EqualsNoCase(v, "NO");
}
basic::Currency Importe(const std::string& v) { return vexo2::gFunciones().ConvertirAMoneda(v); }

// An amount to the nearest 32-bit integer; beyond the range raises 6.
int32_t Entero32(const basic::Currency& importe) {
  // The range is checked on the 64-bit value, before the cast could cut it: 2147483647 passes,
  // 2147483648 raises 6.
  const int64_t n = importe.RoundToInteger();
  if (n < INT32_MIN || n > INT32_MAX) throw basic::RuntimeError(6, "Overflow");
  return static_cast<int32_t>(n);
}

// Each key read in its own step, so a failing one leaves its value as it was.
using Paso = std::function<void()>;

// The step keeps a reference to `destino` and the bare pointer `clave`, so both must outlive the
// step list; the callers pass globals and literals.
template <typename T, typename Conversion>
Paso Clave(const char* clave, T& destino, Conversion conversion) {
  // The key is read when the step runs, not when the list is built, so it sees what earlier steps
  // have set. The assignment comes last: an error in the read or the conversion leaves `destino`
  // untouched.
  return [clave, &destino, conversion] { destino = conversion(Cfg(clave)); };
}

Paso Texto(const char* clave, std::string& destino) {
  return Clave(clave, destino, [](const std::string& v) { return basic::Trim(v); });
}

// For values that stay text exactly as read, blanks included.
std::string SinCambio(const std::string& v) { return v; }

std::string CampoTexto(adodb::Recordset& rs, const char* campo) {
  return vexo2::gFunciones().ConvertirATexto(rs.Fields()[campo].Value());
}

bool EsProgramaVenta() {
  const std::string programa = NombreEjecutable();
  for (const char* p : kProgramasVenta) {
    if (basic::EqualsNoCase(programa, p)) return true;
  }
  return false;
}

// A text to a 16-bit integer as the runtime's CInt: the text must read as a
// number in the regional profile.
int16_t EnteroDeTexto(const std::string& texto) {
  return Entero16(basic::Variant(texto).ToDouble());
}

}  // namespace

// The steps capture `rs`, `hayUsuario` and `carpeta` by reference, which holds because they all
// run before this function returns. A new step must go after the ones whose values it uses.
void CargarConfiguracion(const std::string& carpeta) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  adodb::Recordset rs;
  bool hayUsuario = false;
  std::vector<Paso> pasos = {
      [] { gTablaConfiguracion = "ta_configuracion"; },
      Clave("MostrarStockenConsultas", gMostrarStockEnConsultas, Si),
      Texto("TituloClientes", gTituloClientes),
      Texto("TituloProveedores", gTituloProveedores),
      [&carpeta] { gRutaDocTareas = carpeta + "KDDOCTareas.kdw"; },
      Clave("EXIGECLAVECONSULTALIKEARTICULOS", gExigeClaveConsultaLike, Si),
      Clave("UsaConsultaLike", gUsaConsultaLike, Si),
      Clave("CantidadDecimales", gCantidadDecimales, SinCambio),
      Clave("SS_CONFIDENCIALIDAD", data::gConfidencialidad, Si),
      [] {
        // Must follow the CantidadDecimales step, whose value it replaces. With "2" there, a sales
        // setting of "3" gives "3", while "0" or an empty text keeps "2".
        if (EsProgramaVenta()) {
          const std::string ventas = Cfg("CantidadDecimalesVentas");
          if (basic::LeadingNumber(ventas) > 0) gCantidadDecimales = ventas;
        }
      },
      Clave("UsaMultilesMonedas", gUsaMultilesMonedas, Si),
      Clave("UsaFacturaProforma", gUsaFacturaProforma, Si),
      Clave("USACCOSTO", gUsaCCosto, Si),
      Clave("USA_STK_STOCK_UDKG", gUsaStockUdKg, Si),
      // The named user's row: business unit, pro-forma switch, price classes.
      [&] {
        // The recordset stays open for the steps below. If opening fails or finds no row,
        // `hayUsuario` stays false and they do nothing.
        data::gDB_Dll().AbrirRecordset("Select * from ta_usuarios  with(nolock)  where Nombre = " +
                                           data::SqlValue(data::gUsuarioActual, data::kTipoTexto),
                                       rs);
      },
      [&] { hayUsuario = !rs.Bof(); },
      [&] {
        if (hayUsuario) gUNegocio = CampoTexto(rs, "UNegocio");
      },
      [&] {
        // The user can only switch the company's pro-forma invoicing off.
        if (hayUsuario && gUsaFacturaProforma) {
          gUsaFacturaProforma = rs.Fields()["verproforma"].Value().ToBool();
        }
      },
      [&] {
        if (hayUsuario) {
          gClasePUsa =
              vexo2::gFunciones().QuitarCaracteres(basic::Trim(CampoTexto(rs, "clasepusa")), ",");
        }
      },
      [] {
        // Fills in the unit before ObtenerDatosEmpresa is called with it, as that function skips
        // the unit lookup for an empty one.
        if (gUNegocio.empty()) gUNegocio = "   1";
      },
      Texto("UNIDADDEMEDIDA_M3", gUnidadMedidaM3),
      Texto("UNIDADDEMEDIDA_BL", gUnidadMedidaBL),
      Texto("UNIDADDEMEDIDA_KG", gUnidadMedidaKG),
      Clave("PERIODO", gPeriodo, NumeroEntero16),
      Clave("RazonSocialPorUneg", gRazonSocialPorUneg, SiRecortado),
      Clave("VALIDACODIGOBARRA", gValidaCodigoBarra, SiRecortado),
      Clave("CFondo", gColorFondo, [](const std::string& v) { return Entero32(Importe(v)); }),
      Clave("CLetra", gColorLetra, [](const std::string& v) { return Entero32(Importe(v)); }),
      [] {
        // Zero counts as not set, so a stored 0 also ends up as this colour.
        if (gColorFondo == 0) gColorFondo = 0xFFFF00;
      },
      Clave("ModuloOrdenDeTrabajo", gModuloOrdenDeTrabajo, NoEsNo),
      Clave("V_ModificaCPrecio", gVModificaCPrecio, PresenteNoEsNo),
      Clave("C_ModificaCPrecio", gCModificaCPrecio, PresenteNoEsNo),
      Clave("MADERERA", gMaderera, PresenteNoEsNo),
      Texto("MAD_TIRAS", gMadTiras),
      Texto("MAD_P2", gMadP2),
      Texto("MAD_ML", gMadML),
      Texto("MAD_M2", gMadM2),
      Texto("MAD_HOJAS", gMadHojas),
      Texto("MAD_ML_P2", gMadMLP2),
      Texto("MAD_M2_P2", gMadM2P2),
      Texto("MAD_ML_M2", gMadMLM2),
      Texto("CuentaCtroDist", gCuentaCtroDist),
      Clave("MaxDto", gMaxDto, [](const std::string& v) { return Importe(basic::Trim(v)); }),
      Clave("MaxDtoProforma", gMaxDtoProforma,
            [](const std::string& v) { return Importe(basic::Trim(v)); }),
      Clave("PideClave_StockNeg", gPideClaveStockNeg, PresenteNoEsNo),
      Clave("PideClave_MarkUpBase", gPideClaveMarkUpBase, PresenteNoEsNo),
      Clave("PideClave_LimiteCredito", gPideClaveLimiteCredito, PresenteNoEsNo),
      Clave("SS_BloqueoActivo", gBloqueoActivo, Si),
      Clave("UTILIZARFECHADIA", gUtilizarFechaDia, Si),
      Clave("AsignacionAutomaticaDeLoteING", gAsignaLoteIng, Si),
      Clave("AsignacionAutomaticaDeLoteINGOP", gAsignaLoteIngOP, Si),
      Clave("CONDIVAEMPRESA", gCondIvaEmpresa, NumeroEntero16),
      [] {
        // A fallback that lasts only if the fiscal data steps below fail to set the condition.
        if (gCondIvaEmpresa == 0) gCondIvaEmpresa = NumeroEntero16(Cfg("CONDIVA"));
      },
      [] {
        std::string razonSocial, cuit, inicio, ingresos, condicion, pdv, domicilio;
        // Called for the two VAT globals it sets; the seven texts are dropped.
        ObtenerDatosEmpresa(gUNegocio, razonSocial, cuit, inicio, ingresos, condicion, pdv,
                            domicilio);
      },
      [] { gCondIvaEmpresa = EnteroDeTexto(gCondIvaTexto); },
      [] {
        // The last word on the VAT condition: whatever failed or gave 0 before, it does not stay
        // 0.
        if (gCondIvaEmpresa == 0) gCondIvaEmpresa = 1;
      },
      [] {
        gTopDefault = Cfg("Top_Default");
        if (basic::Trim(gTopDefault).empty()) gTopDefault = "1000";
      },
  };
  // Going on after a failure is what lets the later default steps still run.
  basic::RunSteps(pasos, basic::IgnoreAll);
  try {
    data::gDB_Dll().CierraRecordset(rs);
  } catch (const std::exception&) {
  }
}

// The outputs are also inputs: a text already filled in is kept when the unit is not found, and it
// blocks the company-wide value. Pass empty strings to get fresh data.
void ObtenerDatosEmpresa(const std::string& uNegocio, std::string& razonSocial, std::string& cuit,
                         std::string& inicioActividades, std::string& ingresosBrutos,
                         std::string& condicionIva, std::string& pdv, std::string& domicilio) {
  const vexo2::Funciones& f = vexo2::gFunciones();
  if (!uNegocio.empty()) {
    adodb::Recordset rs;
    if (data::gDB_Dll().ExisteEnTabla("v_ta_unidadNegocio", f.PrepararTexto(uNegocio, 4), "codigo",
                                      &rs, basic::Variant(int32_t{8}), "", true)) {
      razonSocial = CampoTexto(rs, "razon_social");
      cuit = CampoTexto(rs, "Cuit");
      if (!cuit.empty()) {
        // The keys carry the unit without its padding: "   1" reads INICIO_ACTIVIDADES_UN_1.
        const std::string u = basic::Trim(uNegocio);
        inicioActividades = basic::Trim(Cfg("INICIO_ACTIVIDADES_UN_" + u));
        ingresosBrutos = basic::Trim(Cfg("INGRESOS_BRUTOS_UN_" + u));
        condicionIva = basic::Trim(Cfg("CONDICIONIVA_UN_" + u));
        domicilio = basic::Trim(Cfg("DOMICILIO_UN_" + u));
      } else {
        // A unit without its own CUIT gives up its name too, so the company's name and CUIT are
        // taken together below.
        razonSocial.clear();
        inicioActividades.clear();
        ingresosBrutos.clear();
        condicionIva.clear();
        domicilio.clear();
      }
      // Taken with or without a CUIT; it has no company-wide fallback.
      pdv = basic::Trim(CampoTexto(rs, "PDV"));
    }
    data::gDB_Dll().CierraRecordset(rs);
  }
  // From here each field falls back by itself, so a unit with a CUIT but no address gets the
  // company's address.
  if (razonSocial.empty()) razonSocial = Cfg("NOMBRE");
  if (cuit.empty()) cuit = Cfg("cuit");
  if (condicionIva.empty()) condicionIva = Cfg("CONDIVAEMPRESA");
  if (inicioActividades.empty()) inicioActividades = basic::Trim(Cfg("INICIOACTIVIDADES"));
  if (ingresosBrutos.empty()) ingresosBrutos = basic::Trim(Cfg("NROINGRESOSBRUTOS"));
  if (domicilio.empty()) {
    // The separators are always added: four empty settings give four blanks, not an empty text.
    domicilio = Cfg("CALLE") + " " + Cfg("NUMERO") + "  " + Cfg("PISO") + " " + Cfg("Departamento");
  }
  // Stored before the conversion, so the text is kept even when it does not read as a number and
  // the next line raises.
  gCondIvaTexto = condicionIva;
  gCondIvaEmpresa = EnteroDeTexto(condicionIva);
}

bool EsAlicuotaIvaValida(float alicuota) {
  // Compared as Currency, with four decimals, because a float rarely holds a rate exactly: 10.7 is
  // held as about 10.6999998.
  const basic::Currency buscada = basic::Currency::FromDouble(alicuota);
  for (const char* clave : {"PIVA", "PIVAREC", "PIVADIF", "PIVADIF1", "PIVADIF2"}) {
    // Stops at the first match, so an unreadable later key raises only when the earlier ones
    // differ.
    if (Importe(Cfg(clave)) == buscada) return true;
  }
  return false;
}

}  // namespace app

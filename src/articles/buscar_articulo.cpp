/*
 * Turns what was typed or scanned into an article row or an account row by trying one SQL look-up
 * after another until one returns a row. BuscarArticulo first peels prefixes off the code, then
 * tries the direct search, the weighed-item decoding, the chain of bar-code columns and finally
 * the supplier's codes. The steps share one recordset and rewrite Codigo in place, so each works
 * on what the step before left and their order decides which article wins. On a hit Codigo becomes
 * the article's identifier, except for a supplier's code found as typed. ExisteCuenta does the
 * same on a smaller scale with the two code columns of MA_CUENTAS.
 */
#include "articles/buscar_articulo.h"

#include <vector>

#include "app/globals.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"

namespace articles {

namespace {

std::string Literal(std::string_view texto) {
  return data::SqlValue(basic::Variant(std::string(texto)), data::kTipoTexto);
}

std::string Texto(const basic::Variant& valor) {
  return vexo2::gFunciones().ConvertirATexto(valor);
}

// A leading minus counts as numeric: the tests for codes starting with "-2" and "-0" rely on it.
bool EsNumerico(std::string_view texto) { return basic::Variant(std::string(texto)).IsNumeric(); }

template <size_t N>
bool EsPrograma(const char* const (&programas)[N]) {
  const std::string nombre = basic::GetHost().ExecutableName();
  for (const char* programa : programas) {
    if (basic::EqualsNoCase(nombre, programa)) return true;
  }
  return false;
}

// Mid(texto, desde, largo) of the runtime: 1-based, cut at the end.
std::string Medio(std::string_view texto, size_t desde, size_t largo) {
  // Both bounds are tested first because desde is unsigned: 0 would wrap in desde - 1, and substr
  // throws when it starts beyond the end.
  if (desde < 1 || desde > texto.size()) return "";
  return std::string(texto.substr(desde - 1, largo));
}

// Characters desde .. hasta (1-based, both included).
std::string Tramo(std::string_view texto, size_t desde, size_t hasta) {
  // The guard keeps the unsigned difference from wrapping into a huge length.
  return hasta < desde ? "" : Medio(texto, desde, hasta - desde + 1);
}

basic::Currency Valor(std::string_view digitos) {
  return vexo2::gFunciones().ConvertirAMoneda(digitos);
}

// The statement's text before the code; the code goes in as a literal.
constexpr const char* kQ1 = "SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE idarticulo =  ";
constexpr const char* kQ2 = "SELECT *,IDUNIDAD AS UDBASE FROM V_MA_ARTICULOS WHERE codigobarra =  ";
constexpr const char* kQ3 = "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE IDARTICULO = ";
constexpr const char* kQ4 =
    "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE codigobarra =  ";
constexpr const char* kQ11 = "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE idarticulo = ";
constexpr const char* kQ12 =
    "SELECT *,IDUNIDAD AS UDBASE  FROM V_MA_ARTICULOS WHERE CodigoArtProveedor = ";

// The row's IDUNIDAD is the unit tied to that bar-code column, or the article's own when that is
// null, while UDBASE keeps the article's own unit. A caller can so tell the scanned pack from the
// base unit.
std::string PorCodigoBarra(const std::string& unidad, const std::string& columna) {
  return "SELECT *,IDUNIDAD AS UDBASE , ISNULL(" + unidad + ",IDUNIDAD) AS IDUNIDAD FROM " +
         "V_MA_ARTICULOS WHERE " + columna + " = ";
}

}  // namespace

bool EsProgramaMantenimiento() { return EsPrograma(kProgramasMantenimiento); }
bool EsProgramaVentas() { return EsPrograma(kProgramasVentas); }

// Finds the mask's rule, cuts the article code and the value out by position, then turns the value
// into an amount or a quantity. With "0CCCCCPPPPP" and the 13 digits 2012345012507, p is 2: the
// code is characters 3 to 7, "12345", and the value characters 8 to 12, "01250", which gives a
// quantity of 1.25.
std::optional<ArticuloPesable> DecodificarPesable(std::string_view codigo, int signo,
                                                  std::string_view mascara,
                                                  std::string_view decimales) {
  // Importe gives the amount the sign and ImporteSinSigno leaves it unsigned; both set the
  // quantity to 1 or -1. SoloSigno sets just that quantity, and Nada sets neither, so the caller's
  // own values stand.
  enum class Efecto { Importe, ImporteSinSigno, Peso, Cantidad, SoloSigno, Nada };
  struct Regla {
    const char* mascara;
    bool solo_12_13;
    // When set, a code of another length is refused outright.
    int codigo_desde;  // from p
    int codigo_hasta;
    // -1 marks a mask whose value is either cut by name further down or not read at all.
    int valor_desde;  // from p; -1: none
    int valor_hasta;
    Efecto efecto;
  };
  // Positions relative to the base p (p + n); the three masks whose value
  // positions are fixed or depend on the length are handled below.
  static const Regla kReglas[] = {
      {"2CCCCCTTTTTT0", true, 0, 4, -1, -1, Efecto::Importe},
      {"0CCCCCPPPPPP", false, 0, 4, -1, -1, Efecto::Peso},
      {"0CCCCCTTTTT", true, 1, 5, 6, 10, Efecto::Importe},
      {"CCCCCTTTTTT", true, 0, 4, -1, -1, Efecto::Importe},
      {"CCCC0TTTTTT", false, 0, 3, -1, -1, Efecto::SoloSigno},
      {"CCCCCCTTTTT", false, 0, 5, 6, 10, Efecto::ImporteSinSigno},
      {"CCCCC0PPPPP", false, 0, 3, -1, -1, Efecto::Nada},
      {"CCCCC0QQQQQ", false, 0, 4, -1, -1, Efecto::Nada},
      {"CCCCCCPPPPP", false, 0, 5, 6, 10, Efecto::Peso},
      {"CCCCCTTTTT", false, 1, 5, 6, 10, Efecto::ImporteSinSigno},
      {"CCCCTTTTT", false, 2, 5, 6, 10, Efecto::ImporteSinSigno},
      {"CCCCCCQQQQQ", false, 0, 5, 6, 10, Efecto::Cantidad},
      {"00CCCCPPPPP", false, 2, 5, 6, 10, Efecto::Peso},
      {"00CCCCQQQQQ", false, 2, 5, 6, 10, Efecto::Cantidad},
      {"0CCCCCPPPPP", false, 1, 5, 6, 10, Efecto::Peso},
      {"0CCCCCQQQQQ", false, 1, 5, 6, 10, Efecto::Cantidad},
      {"7CCCPPPPPP", false, 1, 3, 6, 10, Efecto::Peso},
      {"CCCCCPPPPPP", false, 1, 5, 6, 10, Efecto::Peso},
  };
  const size_t largo = codigo.size();
  // A 12-character code is taken as lacking the first character of the longer form, so its
  // positions all start one earlier.
  const size_t p = largo == 12 ? 1 : 2;
  // Any text other than "1" to "4" leaves the divisor at 1, so the digits count as whole units.
  int64_t divisor = 1;
  if (decimales == "1") divisor = 10;
  if (decimales == "2") divisor = 100;
  if (decimales == "3") divisor = 1000;
  if (decimales == "4") divisor = 10000;

  for (const Regla& regla : kReglas) {
    if (!basic::EqualsNoCase(mascara, regla.mascara)) continue;
    if (regla.solo_12_13 && largo != 12 && largo != 13) return std::nullopt;
    ArticuloPesable r;
    r.codigo = Tramo(codigo, p + regla.codigo_desde, p + regla.codigo_hasta);
    std::string valor;
    // The table's spelling is compared from here on, not the caller's, so a mask given in lower
    // case still reaches its branch.
    const std::string_view nombre = regla.mascara;
    if (nombre == "2CCCCCTTTTTT0") {
      valor = largo == 12 ? Tramo(codigo, 6, 11) : Tramo(codigo, 7, 12);
    } else if (nombre == "0CCCCCPPPPPP") {
      valor = Tramo(codigo, 6, 11);
    } else if (nombre == "CCCCCTTTTTT") {
      // Twelve characters give a six-digit value, 6 to 11; thirteen give a five-digit one, 8 to
      // 12.
      valor = largo == 12 ? Tramo(codigo, p + 5, p + 10) : Tramo(codigo, p + 6, p + 10);
    } else if (regla.valor_desde >= 0) {
      valor = Tramo(codigo, p + regla.valor_desde, p + regla.valor_hasta);
    }
    const basic::Currency numero = Valor(valor);
    // Divides the raw integer, so the amount stays exact decimal and anything below the currency's
    // smallest unit is dropped.
    const auto entre = [&](int64_t d) { return basic::Currency::FromRaw(numero.raw() / d); };
    switch (regla.efecto) {
      case Efecto::Importe:
        // "12345" with two decimals and a minus sign gives an amount of -123.45 and a quantity of
        // -1.
        r.importe = entre(divisor) * int64_t{signo};
        r.cantidad = signo;
        break;
      case Efecto::ImporteSinSigno:
        r.importe = entre(divisor);
        r.cantidad = signo;
        break;
      case Efecto::Peso:
        // Weights are always in thousandths; `decimales` has no effect on them.
        r.cantidad = numero.ToDouble() / 1000.0 * signo;
        break;
      case Efecto::Cantidad:
        // Here the decimals do count: "00015" with one decimal is 1.5.
        r.cantidad = numero.ToDouble() / static_cast<double>(divisor) * signo;
        break;
      case Efecto::SoloSigno:
        r.cantidad = signo;
        break;
      case Efecto::Nada:
        break;
    }
    return r;
  }
  return std::nullopt;
}

bool BuscarArticulo(data::DB_Dll& db, std::string& Codigo,
                    std::shared_ptr<adodb::Recordset>& rsBusqueda, bool SoloLectura,
                    bool& BusquedaDirecta, std::string& Descripcion,
                    const std::string& CuentaProveedor, std::string& UdBase,
                    const std::string& IdListaProveedor, double& Cantidad, basic::Currency& Importe,
                    std::string& Lote, const std::string& TipoComprobante,
                    int16_t& AvisoUnidadNegocio) {
  auto& funciones = vexo2::gFunciones();
  // A blank code leaves before any argument is touched, so UdBase and rsBusqueda keep what the
  // caller had.
  if (basic::Trim(Codigo).empty()) return false;

  UdBase = "";
  std::shared_ptr<adodb::Recordset> rs =
      rsBusqueda ? rsBusqueda : std::make_shared<adodb::Recordset>();
  // True while the code may still be a weighed-item bar code. It also decides at the end whether
  // the quantity is adjusted, so each step that settles the code another way must clear it.
  bool candidato = true;
  // The caller's flag is changed too: codes of up to three characters go straight to the main
  // chain.
  if (basic::CharLength(Codigo) <= 3) BusquedaDirecta = false;
  const bool mantenimiento = EsProgramaMantenimiento();

  // Quantity prefix: quantity * code.
  if (const size_t estrella = Codigo.find('*');
      estrella != std::string::npos && basic::CharLength(Codigo) >= 3 && !mantenimiento) {
    // "3*1234" gives quantity 3 and code "1234". A zero quantity is stored as well, but then the
    // code stays whole, asterisk included.
    Cantidad = funciones.ConvertirAMoneda(Codigo.substr(0, estrella)).ToDouble();
    if (Cantidad != 0) {
      Codigo = basic::Trim(Codigo.substr(estrella + 1));
      // Without this a 12-character code after the asterisk could be decoded as a weighed item and
      // overwrite the typed quantity.
      candidato = false;
    }
  }

  // Batch prefix: batch A code.
  if (app::gAsignaLoteIng || app::gAsignaLoteIngOP) {
    // Runs after the quantity prefix, so both can be combined: "2*123A456" ends as quantity 2,
    // batch "123" and code "456". Both sides of the letter must be numeric, or nothing may precede
    // it, so that a code such as "AB12" stays whole.
    const size_t a = Codigo.find_first_of("Aa");
    if (basic::CharLength(Codigo) >= 3 && a != std::string::npos) {
      const std::string antes = Codigo.substr(0, a);
      const std::string despues = Codigo.substr(a + 1);
      if (EsNumerico(antes)) {
        if (EsNumerico(despues) && !mantenimiento) {
          Lote = basic::Trim(antes);
          Codigo = basic::Trim(despues);
        }
      } else if (a == 0 && EsNumerico(despues) && !mantenimiento) {
        Lote = "";
        Codigo = basic::Trim(despues);
      }
    }
  }

  const long cursor = SoloLectura ? adodb::adOpenForwardOnly : adodb::adOpenDynamic;
  const long bloqueo = SoloLectura ? adodb::adLockReadOnly : adodb::adLockOptimistic;
  // Each call reopens the shared recordset, dropping the previous row. UdBase changes only on a
  // hit, and every statement passed in must return a column of that name.
  const auto consultar = [&](const std::string& sql) {
    db.AbrirRecordset(sql, *rs, nullptr, cursor, bloqueo, adodb::adOptionUnspecified, true);
    const bool encontro = !rs->Bof();
    if (encontro) UdBase = Texto(rs->Fields()["UdBase"].Value());
    return encontro;
  };
  const auto id_de_fila = [&] { return Texto(rs->Fields()["IdArticulo"].Value()); };
  // Reads Codigo at the time of the call, so a literal made earlier goes stale once Codigo is
  // rewritten and has to be built again.
  const auto preparado = [&] { return Literal(funciones.PrepararTexto(Codigo, 25)); };

  bool encontrado = false;
  bool signo_quitado = false;
  if (BusquedaDirecta) {
    const std::string p = preparado();
    // The second statement runs only when the first finds nothing, which leaves the recordset on
    // the row that matched.
    if (consultar(kQ1 + p) || consultar(kQ2 + p)) {
      encontrado = true;
      Codigo = id_de_fila();
      candidato = false;
    }
  }

  if (!encontrado) {
    // Weighed-item candidates.
    if (candidato) {
      const std::string recortado = basic::Trim(Codigo);
      const size_t largo = Codigo.size();
      const size_t largo_recortado = recortado.size();
      const bool numerico = EsNumerico(Codigo);
      // A 13-digit code starting with "77" would otherwise pass the test for a leading 7 below and
      // be cut up as a weighed item.
      if (largo > 12 && Codigo.rfind("77", 0) == 0) {
        candidato = false;
      } else {
        candidato = (largo == 13 && Codigo[0] == '2' && numerico) ||
                    (largo == 14 && Codigo.rfind("-2", 0) == 0 && numerico) ||
                    largo_recortado == 12 ||
                    (largo_recortado == 13 && recortado.rfind("-0", 0) == 0 && numerico) ||
                    (largo_recortado == 13 && recortado[0] == '0' && numerico) ||
                    (largo_recortado == 13 && recortado[0] == '7' && numerico);
      }
      // The minus goes before decoding because mask positions count from the first digit. It stays
      // off even when no mask applies, and signo_quitado carries the sign onwards.
      if (candidato && (largo_recortado == 13 || largo_recortado == 14) && recortado[0] == '-') {
        Codigo = recortado.substr(1);
        signo_quitado = true;
      }
      if (candidato && !app::gMascaraBalanza.empty()) {
        if (const auto pesable =
                DecodificarPesable(Codigo, signo_quitado ? -1 : 1, app::gMascaraBalanza,
                                   basic::Trim(app::gDecimalesBalanza))) {
          // From here the look-ups use the short article code, not the scanned one. Quantity and
          // amount are overwritten only where the mask supplied them.
          Codigo = pesable->codigo;
          if (pesable->cantidad) Cantidad = *pesable->cantidad;
          if (pesable->importe) Importe = *pesable->importe;
        }
      }
    }

    // The main chain.
    const std::string p = preparado();
    // The first hit wins, so the order settles a code that is one article's identifier and
    // another's bar code: the identifier goes first normally, but last when a direct search was
    // asked for.
    std::vector<std::string> cadena = {(BusquedaDirecta ? kQ2 : kQ3) + p,
                                       kQ4 + p,
                                       PorCodigoBarra("UD_TTE", "CODIGOBARRADUN") + p,
                                       PorCodigoBarra("UMCB1", "CODIGOBARRA1") + p,
                                       PorCodigoBarra("UMCB2", "CODIGOBARRA2") + p,
                                       PorCodigoBarra("UMCB3", "CODIGOBARRA3") + p,
                                       PorCodigoBarra("UMCB4", "CODIGOBARRA4") + p,
                                       kQ3 + p};
    for (const std::string& sql : cadena) {
      if (consultar(sql)) {
        encontrado = true;
        Codigo = id_de_fila();
        break;
      }
    }

    // Supplier codes.
    const std::string cuenta = basic::Trim(CuentaProveedor);
    // Supplier codes are tried last and only with an account, since the same supplier code may
    // belong to different articles of different suppliers.
    if (!encontrado && !cuenta.empty()) {
      const std::string por_proveedor = " and CuentaProveedor = " + Literal(cuenta);
      bool ultima = false;
      if (!basic::Trim(IdListaProveedor).empty()) {
        const std::string lista = funciones.PrepararTexto(basic::Trim(IdListaProveedor), 4);
        if (consultar("SELECT IDARTICULO,IDARTICULOPROVEEDOR,idunidad as UdBase FROM V_MA_PRECIOS "
                      "WHERE IDARTICULOPROVEEDOR = " +
                      p + " and IDLISTA = " + Literal(lista) + " AND TIPOLISTA = 'C'")) {
          // The price-list row holds just identifiers and the unit, so the article's full row is
          // read next, with a literal rebuilt from the new Codigo.
          Codigo = Texto(rs->Fields()["IDARTICULO"].Value());
          ultima = consultar(kQ11 + preparado());
        } else {
          ultima = consultar(kQ12 + p + por_proveedor);
        }
      } else {
        ultima = consultar(kQ12 + p + por_proveedor);
      }
      if (ultima) {
        encontrado = true;
        Codigo = id_de_fila();
      } else if (Codigo.find('.') != std::string::npos) {
        // The supplier's code as typed: found, and Codigo keeps it.
        encontrado = consultar(kQ12 + Literal(basic::Trim(Codigo)) + por_proveedor);
      }
    }
  }

  // Handed back on a miss too, then holding the empty result of the last look-up.
  rsBusqueda = rs;
  if (rs->State() != adodb::adStateClosed && !rs->Bof() && !rs->Eof()) {
    Descripcion = Texto(rs->Fields()["Descripcion"].Value());
  }

  // Business unit of the sales programs.
  if (encontrado && EsProgramaVentas() && app::gRazonSocialPorUneg) {
    bool exento = false;
    for (const char* tipo : {"FP", "NCFP", "NP"})
      exento = exento || basic::EqualsNoCase(TipoComprobante, tipo);
    if (!exento && !basic::EqualsNoCase(basic::Trim(Texto(rs->Fields()["idTipo"].Value())),
                                        basic::Trim(app::gUNegocio))) {
      // 0 shows the notice and answers not found, although Codigo and Descripcion are already
      // filled. 1 shows nothing, keeps the article as found and becomes 2, which tells the caller
      // of the mismatch.
      if (AvisoUnidadNegocio == 0) {
        ui::GetPrompts().MsgBox(
            "Este articulo pertenece a una unidad de negocio distinta a la seleccionada",
            ui::kOkOnly);
        encontrado = false;
      } else if (AvisoUnidadNegocio == 1) {
        AvisoUnidadNegocio = 2;
      }
    }
  }

  // A weighed item's quantity for an article not sold by the kilogram.
  if (encontrado && candidato && !app::gMascaraBalanza.empty() &&
      basic::Trim(UdBase) != basic::Trim(app::gUnidadMedidaKG)) {
    const int signo = signo_quitado ? -1 : 1;
    if (basic::EqualsNoCase(app::gMascaraBalanza, "0CCCCCPPPPPP") ||
        basic::EqualsNoCase(app::gMascaraBalanza, "0CCCCCPPPPP")) {
      // Undoes the division by 1000 made in decoding, so the digits count as units: "00003" became
      // 0.003 and is 3 again, with its sign.
      Cantidad *= 1000;
    } else if (basic::EqualsNoCase(app::gMascaraBalanza, "0CCCCCQQQQQ")) {
      Cantidad = signo;
    }
  }
  return encontrado;
}

bool ArticuloExiste(data::DB_Dll& db, const std::string& codigo) {
  // The look-up rewrites its code argument, so it gets a copy and the caller's stays as it was.
  std::string c = codigo;
  std::shared_ptr<adodb::Recordset> rs;
  bool directa = false;
  std::string descripcion, udbase, lote;
  double cantidad = 0;
  basic::Currency importe;
  // Asked silently (it runs inside the saves' transactions), and an article
  // of another business unit answers all the same: its code is no free id.
  int16_t aviso = 1;
  return BuscarArticulo(db, c, rs, true, directa, descripcion, "", udbase, "", cantidad, importe,
                        lote, "", aviso);
}

// PorCodigoOpcional chooses the column tried first; the other is tried only when that one finds
// nothing.
bool ExisteCuenta(data::DB_Dll& db, std::string& Codigo,
                  std::shared_ptr<adodb::Recordset>& rsCuenta, bool SoloLectura,
                  bool& PorCodigoOpcional) {
  std::shared_ptr<adodb::Recordset> rs = rsCuenta ? rsCuenta : std::make_shared<adodb::Recordset>();
  const long cursor = SoloLectura ? adodb::adOpenForwardOnly : adodb::adOpenDynamic;
  const long bloqueo = SoloLectura ? adodb::adLockReadOnly : adodb::adLockOptimistic;
  const auto consultar = [&](const char* columna) {
    db.AbrirRecordset(std::string("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE ") + columna +
                          " =  " + Literal(Codigo),
                      *rs, nullptr, cursor, bloqueo, adodb::adOptionUnspecified, true);
    return !rs->Bof();
  };
  const auto codigo_de_fila = [&] { return Texto(rs->Fields()["Codigo"].Value()); };

  bool existe = false;
  if (consultar(PorCodigoOpcional ? "CodigoOpcional" : "Codigo")) {
    existe = true;
    Codigo = codigo_de_fila();
  } else if (PorCodigoOpcional) {
    // A hit here means Codigo already is the main code, so it is not rewritten.
    existe = consultar("Codigo");
  } else if (consultar("CodigoOpcional")) {
    existe = true;
    PorCodigoOpcional = true;
    // Must follow the look-up, which takes Codigo as its search value.
    Codigo = codigo_de_fila();
  }
  rsCuenta = rs;
  return existe;
}

}  // namespace articles

/*
 * Decides, from constant tables and a few settings, how the replication treats a table: which
 * columns find a row in a target, whether the group shares it, and which points of sale take it.
 * Each question strips "@ADMIN_" from the name first and then compares it without regard to case.
 * The key search goes from exact names to derived names, then prefix rules, then a last list of
 * exact names, and the first rule that answers ends it. The three answers are independent, so a
 * table added to one list is not thereby known to the others. Nothing is cached but the routes,
 * which do not change; the settings are read again on each call.
 */
#include "groups/tablas_grupo.h"

#include <optional>
#include <string_view>
#include <vector>

#include "app/globals.h"
#include "app/settings.h"
#include "data/db_dll.h"
#include "platform/basic/text.h"

namespace groups {

namespace {

using basic::EqualsNoCase;

// Tables with their key columns written out, comma-separated, in the order
// the rows are looked up.
struct ClavesFijas {
  std::string_view tabla;
  std::string_view claves;
};

// These names are tried before the prefix rules, which would answer differently for several of
// them: TA_USUARIOS gives NOMBRE,GRUPO here, while the "TA_" rule would give CODIGO. MA_CONTACTOS
// would likewise fall to the "MA_CON" prefix and MV_ASIENTOS would get no key. A list may hold at
// most eight columns, the length MV_APLICACION and MV_ASIENTOS already have, because Separar drops
// what follows.
constexpr ClavesFijas kClavesFijas[] = {
    {"V_TA_CategoriaArticulo", "IdCategoria"},
    {"s_ta_equiv", "IDARTICULO,IDUNIDAD,IDUNIDAD_EQUIV"},
    {"V_MA_ARTCATREL", "IDARTICULO,IDCATEGORIA"},
    {"V_TA_INTERODBC", "Proveedor"},
    {"AC_VENTASDIARIA", "UNEGOCIO,FECHA,IDARTICULO"},
    {"AC_VENTASMES", "UNEGOCIO,FECHA,IDARTICULO"},
    {"ta_cai", "cuenta,cai,vencimiento,tc,Sucursal,Letra"},
    {"V_TA_Cpte", "CODIGO,TALONARIO"},
    {"V_TA_PERCEPCION", "IDPERCEPCION"},
    {"V_TA_RETENCIONES", "IDRETENCION"},
    {"V_ta_PoliticaPrecios", "codigo"},
    {"V_TA_TarifaFlete", "IdTarifaFlete"},
    {"V_TA_UnidadNegocio", "Codigo"},
    {"V_TA_FAMILIAS", "IdFamilia"},
    {"V_TA_FAMILIAS_USUARIOS", "GrupoUser,IdFamilia"},
    {"P_SINDICATOS", "IdSindicato"},
    {"P_MA_Clientes", "IDCLIENTE"},
    {"TA_Cpte", "CODIGO,DESCRIPCION"},
    {"MA_MODELOS", "TIPO_REG,NOMBRE,SECUENCIA"},
    {"MA_CHOFERES", "CODIGO,NOMBRES"},
    {"MA_DESTINATARIOS", "CODIGO,NOMBRE"},
    {"MA_VEHICULOS", "PATENTE,MODELO"},
    {"MA_CONTACTOS_CUENTAS", "IDCONTACTO,CUENTA"},
    {"MA_CONTACTOS", "IDCONTACTO"},
    {"MV_EJERCICIOS", "PERIODO"},
    {"TA_USUARIOS", "NOMBRE,GRUPO"},
    {"MV_APLICACION",
     "CUENTA,TC,SUCURSAL,NUMERO,LETRA,TCO_ORIGEN,IDCOMPROBANTE_ORIGEN,IDCOMPROBANTE_PRINT"},
    {"MV_ASIENTOS", "CUENTA,SECUENCIA,TC,SUCURSAL,NUMERO,LETRA,[NUMERO ASIENTO],MES_OPERATIVO"},
    {"MV_ASIENTOSCCOSTO",
     "PERIODO,MES_OPERATIVO,[NUMERO ASIENTO],CUENTA,SECUENCIA,CCOSTO,TIPO_REG"},
    {"MA_CUENTASCCOSTO", "CODIGO,CCOSTO"},
    {"MA_CUENTASCCOSTO_UNEG", "CODIGO,CCOSTO,UNEGOCIO"},
    {"MA_CUENTAS_CCDIST", "ID"},
    {"TA_REPORTES", "NOMBRE"},
};

// Single keys made of "ID" and the table name from `desde` (the caller's
// letters), one final S dropped unless `conS`; `fija` replaces the derived
// name; `despues` follows it.
struct ClaveDerivada {
  std::string_view tabla;
  // Zero-based offset where the part kept from the name begins; it is not used when `fija` is set.
  size_t desde;
  // Keeps the final S: V_TA_Cajas gives IDCajas, while V_TA_Bancos, without the flag, gives
  // IDBanco.
  bool conS = false;
  std::string_view fija = {};
  // Becomes the second key column as one whole name; it is not split at commas.
  std::string_view despues = {};
};

constexpr size_t kTrasVTA = 5;  // after "V_TA_" (also "V_MA_")
constexpr size_t kTrasP = 5;    // from the sixth character of "P_TA_..." / "P_MA_..."
constexpr size_t kTrasTA = 3;   // after "TA_" (also "MA_")

// Tried before the prefix rules, so TA_Deposito gets IDDeposito and not the CODIGO of other "TA_"
// tables, and MA_ARTICULOS gets IDARTICULO and DESCRIPCION. The offset must fit the prefix of its
// own row: 5 for "V_TA_", "V_MA_", "P_TA_" and "P_MA_", 3 for "TA_" and "MA_".
constexpr ClaveDerivada kClavesDerivadas[] = {
    {"V_TA_Cajas", kTrasVTA, true},
    {"V_TA_Bancos", kTrasVTA},
    {"V_TA_MotivoVta", kTrasVTA},
    {"V_TA_MotivoCpra", kTrasVTA},
    {"V_TA_Deposito", kTrasVTA},
    {"V_TA_Tecnicos", kTrasVTA},
    {"V_TA_Tareas", kTrasVTA},
    {"V_TA_Unidad", kTrasVTA},
    {"V_TA_TipoArticulo", kTrasVTA, false, "IDTIPO"},
    {"V_TA_Rubros", kTrasVTA},
    {"V_TA_MotivoStock", kTrasVTA},
    {"V_TA_CPRA_VTA", kTrasVTA, false, "IDCOND_CPRA_VTA"},
    {"V_TA_CATEGORIA", kTrasVTA},
    {"V_TA_DESTINO", kTrasVTA},
    {"V_TA_ORIGEN", kTrasVTA},
    {"P_TA_NIVELESTUDIO", kTrasP},
    {"P_TA_CONOCIMIENTOS", kTrasP},
    {"P_TA_Categorizacion", kTrasP},
    {"P_TA_CentroMedico", kTrasP},
    {"P_TA_FormasDePago", kTrasP},
    {"P_MA_Empresas", kTrasP},
    {"P_TA_ZONARESIDENCIA", kTrasP},
    {"P_TA_ObraSocial", kTrasP},
    {"P_TA_MotivoEgreso", kTrasP},
    {"P_TA_Grupos", kTrasP},
    {"P_TA_EstadoBusqueda", kTrasP},
    {"P_TA_Areas", kTrasP, true},
    {"P_TA_IDIOMAS", kTrasP},
    {"P_TA_TITULOs", kTrasP},
    {"P_TA_ESTADOPOSTULANTE", kTrasP},
    {"P_TA_Parentesco", kTrasP},
    {"P_TA_EstadoCivil", kTrasP},
    {"P_TA_Funciones", kTrasP, true},
    {"TA_Categoria", kTrasTA},
    {"TA_Deposito", kTrasTA},
    {"TA_MotivoStock", kTrasTA},
    {"TA_TipoArticulo", kTrasTA, false, "IDTIPO"},
    {"TA_Rubros", kTrasTA},
    {"V_MA_ARTICULOS", kTrasVTA},
    {"MA_ARTICULOS", kTrasTA, false, {}, "DESCRIPCION"},
};

// Tables starting "TA_" whose key is not CODIGO.
constexpr ClavesFijas kExcepcionesTA[] = {
    {"ta_configuracion", "Clave"},
    {"ta_cotizacion", "FECHA_HORA"},
    {"ta_config_form", "Formulario,Usuario,TipoObjeto,Nombre"},
    {"TA_CONFIG_IMP_CPTE", "tc,usuario"},
    {"TA_LOGOS", "IDLOGO"},
    {"ta_cuentasiva", "CFI_IVARI"},
    {"ta_menu", "Menu,Clave"},
    {"TA_RANGOS_DATOS_ADIC", "DESCRIPCION"},
    {"TA_TAREAS", "USUARIO,SISTEMA,TAREA"},
    {"TA_VISTAS", "Nombre,TipoVista"},
    {"TA_MONEDAS_BILLETE", "CUENTA,DENOMINACION"},
};

// Tables starting "MA_", by their first six characters.
constexpr ClavesFijas kPrefijosMA[] = {
    {"MA_PRO", "Codigo,Razon_Social"},
    {"MA_VEN", "Codigo,Razon_Social"},
    {"MA_TRA", "Codigo,Razon_Social"},
    {"MA_AGE", "Codigo,Razon_Social"},
    {"MA_CLI", "Codigo,Codigo_sucursal"},
    {"MA_CON", "id"},
    {"MA_EST", "id"},
};

// Tables starting "MA_CUE", by name; any other of them: CODIGO.
constexpr ClavesFijas kCuentasMA[] = {
    {"MA_CUENTAS_USUARIOS", "GrupoUser,Cuenta"}, {"MA_CUENTAS", "codigo"},
    {"MA_CUENTASSUC", "CODIGO,SUCURSAL"},        {"MA_CUENTAS_AUTOCPTES", "CUENTA,SUCURSALCUENTA"},
    {"MA_CUENTAS_SALDOS", "CUENTA,IDVENDEDOR"},
};

// Other tables starting "MA_", by name; any other of them: Codigo.
constexpr ClavesFijas kOtrasMA[] = {
    {"MA_ClavePIN", "CUENTA,MOTIVO,FECHASOLICITUD"},
    {"MA_SUBDIARIOSCOMPROBANTES", "SUBDIARIO,TC"},
    {"MA_CALENDARIO", "FECHA"},
    {"MA_CASH_CONTROL", "ID"},
    {"MA_CASH-DETALLE", "ID"},
    {"MA_CASH_PROYECTADO", "ID"},
    {"MA_CASH_CTAS_PRINCIPALES", "ID"},
    {"MA_CASH-GRUPO", "CODIGO_CASH"},
};

// Tables starting "MV_", by their first six characters; any other: no key.
constexpr ClavesFijas kPrefijosMV[] = {
    {"MV_PRO", "ID,ASUNTO"},
    {"MV_AGE", "ID"},
};

// The tables left, by name.
constexpr ClavesFijas kClavesRestantes[] = {
    {"v_ta_input_compras", "IdMotivoCpra,CondIva"},
    {"v_ta_input_ventas", "IdMotivoVta,CondIva"},
    {"v_ta_colores", "Color"},
    {"v_ta_ctrl_chequeras", "idbanco,Serie,Talonario"},
    {"v_ta_cuentascomision", "id"},
    {"v_ta_interfaces", "nombre"},
    {"V_TA_Interfaces_Detalle", "INTERFACE,NOMBRE_CAMPO"},
    {"V_TA_Interfaces_asignacionCampos", "INTERFACE,CAMPO_ORIGEN,CAMPO_TABLA,TABLA_ORIGEN,CAMPO"},
    {"V_TA_Interfaces_EquiSueldo", "TIPO,SECUENCIA"},
    {"V_TA_Interfaces_Equivalencia", "INTERFACE,CAMPO_ORIGEN,CAMPO"},
    {"V_TA_INTERFACES_FILTROS", "NOMBRE_INTERFACE,CAMPO"},
    {"v_ta_vendedores", "idvendedor"},
    {"v_ta_vendedorescm", "idvendedor"},
    {"P_MA_FAMILIAR", "IDEMPRESA,LEGAJO,APELLIDO,NOMBRE"},
    {"P_MA_LEGAJOS", "IDEMPRESA,LEGAJO"},
    {"V_MA_INSUMOS", "IDARTICULO,IDARTICULOINSUMO"},
    {"V_MA_PRECIOS", "IDLISTA,TipoLista,IDARTICULO"},
    {"V_MA_PRECIOSCAB", "IDLISTA,TIPOLISTA"},
    {"V_MV_STATUS", "TC,IDCOMPROBANTE,IDTAREA,FECHAHORA"},
    {"V_MV_CPTE", "TC,IDCOMPROBANTE,IDCOMPLEMENTO"},
    {"V_MV_CPTE_ELECTRONICOS", "TC,IDCOMPROBANTE,IDREQUERIMIENTO"},
    {"V_MV_CPTE_OBSERV", "TC,IDCOMPROBANTE,IDCOMPLEMENTO,SECUENCIA"},
    {"V_MV_CPTEACCIONES", "TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO_ACCION,FECHAHORA,SYSTEMUSER"},
    {"V_MV_CPTEDOC", "TC,IDCOMPROBANTE,IDCOMPLEMENTO,DOCUMENTO"},
    {"V_MV_CPTEENCOMISION", "TC,IDCOMPROBANTE,IDCOMPLEMENTO,CUENTA,IMPORTE"},
    {"V_MV_CPTEINSUMOS", "TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDARTICULO,SECUENCIA"},
    {"V_MV_CPTETAREAS", "TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDTAREA,SECUENCIA"},
    {"V_MV_CPTETERCEROS", "TC,IDCOMPROBANTE,IDCOMPLEMENTO,CUENTA,DETALLE"},
    {"C_MV_CPTE", "TC,IDCOMPROBANTE,CUENTA"},
    {"C_MV_CPTE_OBSERV", "TC,IDCOMPROBANTE,CUENTA,TIPO_OBS"},
    {"C_MV_CPTEINSUMOS", "TC,IDCOMPROBANTE,CUENTA,IDARTICULO,CANTIDAD"},
    {"C_MV_CPTETAREAS", "TC,IDCOMPROBANTE,CUENTA,IDTAREA,HORAS"},
    {"P_MV_CTROLHORARIOS", "IDEMPRESA,LEGAJO,FECHAOPERATIVA"},
    {"P_MV_LIQUIDACIONES", "EMPRESA,NRO_LiQ,LEGAJO,PRIORIDAD,CONCEPTO"},
    {"P_MV_LIQUIDACIONESCAB", "EMPRESA,NRO_LiQ,LEGAJO"},
    {"V_MV_COMANDA", "COMANDA,IDCOMPROBANTE,IDCOMPROBANTEG"},
    {"V_MV_PRECIOSHIS", "FECHAHORA,IDARTICULO,USUARIO"},
    {"V_MV_STOCK", "TC,IDCOMPROBANTE,IDCOMPLEMENTO,SECUENCIA,IDARTICULO"},
};

using Claves = std::array<std::string, 8>;

// Fills the array from the front and leaves the remaining places empty: "tc,usuario" gives "tc",
// "usuario" and six empty strings. Blanks are not trimmed, so the lists above are written without
// spaces after the commas, and a bracketed name such as [NUMERO ASIENTO] passes whole.
Claves Separar(std::string_view lista) {
  Claves claves;
  size_t i = 0;
  // The size test stops the loop at eight columns, so a longer list cannot write past the array.
  while (!lista.empty() && i < claves.size()) {
    const size_t coma = lista.find(',');
    claves[i++] = std::string(lista.substr(0, coma));
    // Without another comma, substr above has already taken the rest, and the emptied view ends
    // the loop; coma + 1 on npos would wrap to 0 and take the same text again.
    lista = coma == std::string_view::npos ? std::string_view() : lista.substr(coma + 1);
  }
  return claves;
}

// Returns the first row whose name matches, or nullptr. The pointer refers to one of the constant
// arrays, so it stays valid after the call. The array is taken by reference so that its length is
// deduced and a new row needs no count to be updated.
template <size_t N>
const ClavesFijas* Buscar(const ClavesFijas (&tabla)[N], std::string_view nombre) {
  for (const ClavesFijas& fila : tabla) {
    if (EqualsNoCase(fila.tabla, nombre)) return &fila;
  }
  return nullptr;
}

// Works on the caller's spelling, not on the rule's: "V_TA_Bancos" loses five characters, then its
// S, and gives "IDBanco", while "v_ta_bancos" gives "IDbanco".
std::string Derivada(const std::string& nombre, const ClaveDerivada& regla) {
  // A fixed name wins over the offset and the S rule: V_TA_TipoArticulo gives IDTIPO, not
  // IDTipoArticulo.
  if (!regla.fija.empty()) return std::string(regla.fija);
  // substr throws when the offset is past the end of the string, hence the length test first.
  std::string resto = nombre.size() > regla.desde ? nombre.substr(regla.desde) : "";
  // At most one S goes, in either case; P_TA_TITULOs gives IDTITULO. The emptiness test must come
  // first because back() needs a character.
  if (!regla.conS && !resto.empty() && (resto.back() == 'S' || resto.back() == 's')) {
    resto.pop_back();
  }
  return "ID" + resto;
}

// The prefix rules; nullopt when the name has none of the prefixes.
std::optional<Claves> PorPrefijo(const std::string& nombre) {
  // Both prefixes are upper-cased because they are compared with == below. substr accepts a name
  // shorter than three or six characters and returns what there is.
  const std::string prefijo = basic::ToUpper(nombre.substr(0, 3));
  const std::string seis = basic::ToUpper(nombre.substr(0, 6));
  if (prefijo == "TA_") {
    const ClavesFijas* fila = Buscar(kExcepcionesTA, nombre);
    // An unlisted "TA_" table still gets a key, CODIGO, so a new one with another key needs a row
    // in kExcepcionesTA or in one of the lists searched earlier.
    return Separar(fila ? fila->claves : "CODIGO");
  }
  if (prefijo == "MA_") {
    // The six-letter prefixes are tested before the full names, so a name in kCuentasMA or
    // kOtrasMA is reached only if no row of kPrefijosMA matches its start. A row "MA_CUE" added
    // there would hide all of kCuentasMA.
    if (const ClavesFijas* fila = Buscar(kPrefijosMA, seis)) return Separar(fila->claves);
    if (seis == "MA_CUE") {
      const ClavesFijas* fila = Buscar(kCuentasMA, nombre);
      return Separar(fila ? fila->claves : "CODIGO");
    }
    const ClavesFijas* fila = Buscar(kOtrasMA, nombre);
    return Separar(fila ? fila->claves : "Codigo");
  }
  // A bracketed name keeps its bracket here and so misses the "MA_" rules above. Names starting
  // "[MA_CA" get Codigo,nombre; the others starting "[MA" get eight empty names.
  if (prefijo == "[MA") return seis == "[MA_CA" ? Separar("Codigo,nombre") : Claves{};
  if (prefijo == "MV_") {
    const ClavesFijas* fila = Buscar(kPrefijosMV, seis);
    // Empty keys are an answer, unlike nullopt: they tell CamposClave that the prefix was
    // recognised and that the search ends.
    return fila ? Separar(fila->claves) : Claves{};
  }
  return std::nullopt;
}

// A group of tables that share one refusal column in V_TA_TPV.
struct RutaPuntoDeVenta {
  std::vector<std::string_view> tablas;
  std::string_view columna;
};

const std::vector<RutaPuntoDeVenta>& Rutas() {
  // Built on the first call and kept until the program ends, so the reference returned stays
  // valid. The views inside point to string literals, which live as long.
  static const std::vector<RutaPuntoDeVenta> rutas = {
      {{"V_MA_ARTICULOS", "V_MA_INSUMOS", "S_TA_EQUIV", "V_MA_ARTCATREL"}, "OL_ExceptoArticulos"},
      {{"V_MA_PRECIOS", "V_MA_PRECIOSCAB", "V_MA_Precios_Borrador"}, "OL_ExceptoPrecios"},
      {{"MA_CUENTAS", "VT_CLIENTES", "VT_PROVEEDORES", "MA_CUENTASADIC", "MA_CLAVEPIN"},
       "OL_ExceptoCuentas"},
      {{"TA_CCOSTO",       "TA_CONDIVA",     "TA_CUENTASIVA",      "TA_ESTADOS",
        "TA_MONEDAS",      "TA_PAISES",      "TA_TAREAS",          "TA_TIPODOCUMENTO",
        "TA_TIPOVEHICULO", "TA_USUARIOS",    "V_TA_BANCOS",        "V_TA_CAJAS",
        "V_TA_CATEGORIA",  "V_TA_COLORES",   "V_TA_CPRA_VTA",      "V_TA_CPRA_VTADIAS",
        "V_TA_DEPOSITO",   "V_TA_FAMILIAS",  "V_TA_INPUT_COMPRAS", "V_TA_INPUT_VENTAS",
        "V_TA_MOTIVOCPRA", "V_TA_MOTIVOVTA", "V_TA_MOTIVOSTOCK",   "V_TA_PERCEPCION",
        "V_TA_ORIGEN",     "V_TA_RUBROS",    "V_TA_STATUS",        "V_TA_TAREAS",
        "V_TA_TECNICOS",   "V_TA_UNIDAD",    "V_TA_UNIDADNEGOCIO", "V_TA_VENDEDORES"},
       "OL_ExceptoTablas"},
  };
  return rutas;
}

}  // namespace

std::string SinPrefijoAdmin(const std::string& NombreTabla) {
  return data::ReemplazaTexto(NombreTabla, "@ADMIN_", "");
}

std::array<std::string, 8> CamposClave(const std::string& NombreTabla) {
  const std::string nombre = SinPrefijoAdmin(NombreTabla);
  // Exact names must come first, since the later steps accept whole families of names. Moving the
  // prefix rules up would turn the three keys of MA_CUENTASCCOSTO_UNEG into the single CODIGO of
  // "MA_CUE".
  if (const ClavesFijas* fila = Buscar(kClavesFijas, nombre)) return Separar(fila->claves);
  for (const ClaveDerivada& regla : kClavesDerivadas) {
    if (!EqualsNoCase(regla.tabla, nombre)) continue;
    Claves claves;
    claves[0] = Derivada(nombre, regla);
    // Empty for each rule that has no second column, which leaves that place as unused as the six
    // after it.
    claves[1] = std::string(regla.despues);
    return claves;
  }
  // Tests whether there is an answer, not whether it holds columns: an "MV_" table without a rule
  // returns eight empty names here and does not reach kClavesRestantes.
  if (auto claves = PorPrefijo(nombre)) return *claves;
  if (const ClavesFijas* fila = Buscar(kClavesRestantes, nombre)) return Separar(fila->claves);
  // An unknown table is not an error; the caller gets eight empty names and must check for them.
  return {};
}

void ObtenerCamposClave(const std::string& NombreTabla, std::string& CampoClave1,
                        std::string& CampoClave2, std::string& CampoClave3,
                        std::string& CampoClave4, std::string& CampoClave5,
                        std::string& CampoClave6, std::string& CampoClave7,
                        std::string& CampoClave8) {
  // The keys are complete before the first output is written, so the table name may even be one of
  // the output variables. All eight outputs are overwritten, with an empty string where the table
  // has no such key.
  Claves claves = CamposClave(NombreTabla);
  CampoClave1 = std::move(claves[0]);
  CampoClave2 = std::move(claves[1]);
  CampoClave3 = std::move(claves[2]);
  CampoClave4 = std::move(claves[3]);
  CampoClave5 = std::move(claves[4]);
  CampoClave6 = std::move(claves[5]);
  CampoClave7 = std::move(claves[6]);
  CampoClave8 = std::move(claves[7]);
}

// The decision is taken in steps whose order counts: the general switch ends it at once, the list
// can grant, two names are then granted regardless of the list, and GRP_CHECKS can only withdraw.
bool EsTablaDelGrupo(const std::string& NombreTabla) {
  const std::string nombre = SinPrefijoAdmin(NombreTabla);
  std::string sinUso;
  const std::string deshabilitado = app::Cfg("GRP_Deshabilitado", sinUso, "DATOS");
  std::string lista;
  // Here the value is taken from the second argument, while the switch above uses the returned
  // text.
  app::Cfg("GRP_Tablas", lista, "DATOS");
  // Only "0" itself switches the group's replication on: " 0" or "0 " does not.
  if (deshabilitado != "0") return false;

  bool resultado = false;
  if (!basic::Trim(lista).empty()) {
    // The name is searched with a bar on each side, so that MA_CUENTAS is not found inside
    // "|MA_CUENTASADIC|". Only the leading bar is supplied here: "TA_A|TA_B|" becomes
    // "|TA_A|TA_B|", and the bar after each name comes from the setting.
    if (lista.front() != '|') lista = "|" + lista;
    resultado = data::ContieneTexto(lista, "|" + nombre + "|") ||
                data::ContieneTexto(nombre, "V_MV_STATUS") ||
                data::ContieneTexto(nombre, "V_MV_CPTE");
  }
  // Shared even with an empty list, but only once the switch above has been passed.
  if (EqualsNoCase(nombre, "ma_contactos_cuentas") ||
      EqualsNoCase(nombre, "ma_cuentas_servicios")) {
    resultado = true;
  }
  if (EqualsNoCase(nombre, "MA_CUENTAS") || EqualsNoCase(nombre, "MA_CUENTASADIC")) {
    std::string checks = basic::Trim(app::Cfg("GRP_CHECKS", sinUso, "DATOS"));
    if (!checks.empty()) {
      // Padding makes positions 0 and 2 exist whatever the setting's length. A missing character
      // becomes a blank, which is not '0' and so withdraws nothing: "1" turns into "1" and two
      // blanks.
      checks.resize(3, ' ');
      // gParametroAdicional "1" looks at the first character, any other value at the third; the
      // second is not read. With "110" the table stays shared for "1" and is withdrawn otherwise.
      if (app::gParametroAdicional == "1" ? checks[0] == '0' : checks[2] == '0') resultado = false;
    }
  }
  return resultado;
}

DestinoPuntoDeVenta DestinoEnPuntosDeVenta(const std::string& NombreTabla) {
  const std::string nombre = SinPrefijoAdmin(NombreTabla);
  for (const RutaPuntoDeVenta& ruta : Rutas()) {
    for (std::string_view tabla : ruta.tablas) {
      if (EqualsNoCase(tabla, nombre)) return {true, std::string(ruta.columna)};
    }
  }
  // Sent to the points of sale with no column to refuse it, which the empty name tells the caller.
  // An empty name together with `enviar` false, below, means that it is not sent at all.
  if (EqualsNoCase(nombre, "TA_CONFIGURACION")) return {true, ""};
  return {false, ""};
}

}  // namespace groups

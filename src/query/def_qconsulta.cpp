/*
 * Turns a look-up table's name into the columns that list it and, when a list is wanted, runs the
 * look-up. A chain of name tests fills three strings by reference: the columns shown, the key
 * column and an extra column. The look-up then passes them to the program-wide query driver by one
 * of three ways: the family tree, the masked search or a plain SELECT. The same strings go in as
 * column names and come back as chosen values, so a caller must set them again before the next
 * look-up.
 */
#include "query/def_qconsulta.h"

#include <initializer_list>
#include <string_view>

#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"
#include "query/lib_cls_cons3.h"
#include "query/lib_frm_cons3_tree.h"

namespace query {

namespace {

bool EsUna(const std::string& tabla, std::initializer_list<std::string_view> nombres) {
  for (std::string_view n : nombres) {
    if (basic::EqualsNoCase(tabla, n)) return true;
  }
  return false;
}

// A name shorter than the prefix is no match: "TA" does not begin with "TA_".
bool Empieza(const std::string& tabla, std::string_view prefijo) {
  return tabla.size() >= prefijo.size() &&
         basic::EqualsNoCase(std::string_view(tabla).substr(0, prefijo.size()), prefijo);
}

// The text without one final "S" or "s".
std::string SinS(std::string s) {
  if (!s.empty() && (s.back() == 'S' || s.back() == 's')) s.pop_back();
  return s;
}

// "ID" + the caller's name from the character after `largo` characters.
std::string Id(const std::string& tabla, size_t largo, bool quitarS) {
  // The length test keeps substr from throwing on a name shorter than `largo`, which gives plain
  // "ID". Example: "V_TA_Bancos" with 5 and the final S dropped gives "Bancos", then "IDBanco".
  // The caller's letter case is kept.
  std::string resto = tabla.size() > largo ? tabla.substr(largo) : std::string();
  return "ID" + (quitarS ? SinS(resto) : resto);
}

// Holds references, so Fijar writes straight into the caller's strings. It replaces all three
// together: an empty description erases what the caller had there.
struct Salida {
  std::string& mostrar;
  std::string& clave;
  std::string& descripcion;
  void Fijar(std::string m, std::string c, std::string d) {
    mostrar = std::move(m);
    clave = std::move(c);
    descripcion = std::move(d);
  }
};

}  // namespace

const std::vector<std::string>& ProgramasSinMascaras() {
  static const std::vector<std::string> nombres = {"Balanza.exe", "Playa.exe", "Romaneo.exe"};
  return nombres;
}

void DefinicionConsultaTabla(std::string& Tabla, std::string& CamposMostrar,
                             std::string& CampoClave, std::string& CampoDescripcion) {
  Salida s{CamposMostrar, CampoClave, CampoDescripcion};
  // A copy, because one branch rewrites `Tabla` while the last test of this function still needs
  // the name as it came in.
  const std::string t = Tabla;
  // The first six characters in capitals, or the whole name when it is shorter; the family tests
  // on "MA_", "[MA" and "MV_" names compare against it.
  const std::string seis = basic::ToUpper(t.substr(0, std::min<size_t>(6, t.size())));
  if (EsUna(t, {"vt_proveedores", "vt_clientes"})) {
    s.Fijar("Razon_Social", "Codigo", "");
  } else if (EsUna(t, {"TA_COMPROBANTES", "V_TA_Cpte"})) {
    Tabla = "VT_TA_Cpte";
    s.Fijar("Descripcion", "Codigo", "");
  } else if (EsUna(t, {"V_TA_PERCEPCION"})) {
    s.Fijar("DESCRIPCION", "IDPERCEPCION", "");
  } else if (EsUna(t, {"V_TA_RETENCIONES"})) {
    s.Fijar("DESCRIPCION", "IDRETENCION", "");
  } else if (EsUna(t, {"V_TA_UNIDADNEGOCIO"})) {
    s.Fijar("DESCRIPCION", "CODIGO", "");
  } else if (EsUna(t, {"V_ta_PoliticaPrecios"})) {
    s.Fijar("Descripcion", "codigo", "");
  } else if (EsUna(t, {"V_TA_CATEGORIAARTICULO"})) {
    s.Fijar("DESCRIPCION", "idcategoria", "");
  } else if (EsUna(t, {"V_TA_Cajas", "V_TA_Bancos", "V_TA_MotivoVta", "V_TA_MotivoCpra",
                       "V_TA_Deposito", "V_TA_Tecnicos", "V_TA_Tareas", "V_TA_Unidad",
                       "V_TA_TipoArticulo", "V_TA_Rubros", "V_TA_MotivoStock", "V_TA_CPRA_VTA",
                       "V_TA_CATEGORIA", "V_TA_DESTINO", "V_TA_ORIGEN"})) {
    // The general rule comes first and the exceptions overwrite it: "V_TA_Rubros" gives "IDRubro",
    // but "V_TA_Cajas" would give "IDCaja" and its key is "IDCajas".
    std::string clave = Id(t, 5, true);
    if (EsUna(t, {"V_TA_CPRA_VTA"})) clave = "IDCOND_CPRA_VTA";
    if (EsUna(t, {"V_TA_TipoArticulo"})) clave = "IDTIPO";
    if (EsUna(t, {"V_TA_Cajas"})) clave = "IDCajas";
    s.Fijar(EsUna(t, {"V_TA_Tecnicos"}) ? "NOMBRE" : "DESCRIPCION", clave, "");
  } else if (EsUna(t, {"P_TA_NIVELESTUDIO", "P_TA_CONOCIMIENTOS", "P_TA_Categorizacion",
                       "P_TA_CentroMedico", "P_TA_FormasDePago", "P_MA_Empresas",
                       "P_TA_ZONARESIDENCIA", "P_TA_ObraSocial", "P_TA_MotivoEgreso", "P_TA_Grupos",
                       "P_TA_EstadoBusqueda", "P_TA_Areas", "P_TA_IDIOMAS", "P_TA_TITULOs",
                       "P_TA_ESTADOPOSTULANTE", "P_TA_Parentesco", "P_TA_EstadoCivil"})) {
    // "P_TA_Areas" keeps its final S and gives "IDAreas", while "P_TA_Grupos" gives "IDGrupo".
    s.Fijar(EsUna(t, {"P_MA_Empresas"}) ? "NombreEmpresa" : "Descripcion",
            Id(t, 5, !EsUna(t, {"P_TA_Areas"})), "");
  } else if (EsUna(t, {"P_SINDICATOS"})) {
    s.Fijar("Descripcion", "IdSindicato", "");
  } else if (EsUna(t, {"P_TA_Funciones"})) {
    s.Fijar("DESCRIPCION", Id(t, 5, false), "");
  } else if (EsUna(t, {"TA_Categoria", "TA_Deposito", "TA_MotivoStock", "TA_TipoArticulo",
                       "TA_Rubros"})) {
    s.Fijar("DESCRIPCION", EsUna(t, {"TA_TipoArticulo"}) ? "IDTIPO" : Id(t, 3, true), "");
  } else if (EsUna(t, {"P_MA_Clientes"})) {
    s.Fijar("RAZON_SOCIAL", "IDCLIENTE", "");
  } else if (EsUna(t, {"TA_Cpte"})) {
    s.Fijar("DESCRIPCION", "CODIGO", "DESCRIPCION");
  } else if (EsUna(t, {"V_TA_VENDEDORES"})) {
    s.Fijar("NOMBRE", "idvendedor", "NOMBRE");
  } else if (EsUna(t, {"V_MA_ARTICULOS"})) {
    s.Fijar("DESCRIPCION", Id(t, 5, true), "DESCRIPCION");
  } else if (EsUna(t, {"V_MV_COTIZAR"})) {
    s.Fijar("COT_OBSERVACIONES", "IDARTICULO", "COT_OBSERVACIONES");
  } else if (EsUna(t, {"MA_ARTICULOS"})) {
    s.Fijar("DESCRIPCION", Id(t, 3, true), "DESCRIPCION");
  } else if (EsUna(t, {"MA_MODELOS"})) {
    s.Fijar("NOMBRE", "NOMBRE", "NOMBRE");
  } else if (EsUna(t, {"MA_CHOFERES"})) {
    s.Fijar("APELLIDO, NOMBRES", "CODIGO", "NOMBRES");
  } else if (EsUna(t, {"MA_DESTINATARIOS"})) {
    s.Fijar("NOMBRE", "CODIGO", "NOMBRE");
  } else if (EsUna(t, {"MA_VEHICULOS"})) {
    s.Fijar("PATENTE,TIPO_VEHICULO,MODELO,TIPO", "PATENTE", "MODELO");
  } else if (EsUna(t, {"MV_EJERCICIOS"})) {
    s.Fijar("DESCRIPCION", "PERIODO", "DESCRIPCION");
  } else if (EsUna(t, {"TA_USUARIOS"})) {
    s.Fijar("NOMBRE", "NOMBRE", "");
  } else if (Empieza(t, "TA_")) {
    s.Fijar("DESCRIPCION", "CODIGO", "DESCRIPCION");
  } else if (Empieza(t, "MA_")) {
    if (seis == "MA_PRO" || seis == "MA_VEN" || seis == "MA_TRA" || seis == "MA_CON" ||
        seis == "MA_AGE") {
      s.Fijar("Razon_Social", "Codigo", "Razon_Social");
    } else if (seis == "MA_CLI") {
      s.Fijar("Razon_Social", "Codigo", "Codigo_sucursal");
    } else {
      s.Fijar("Descripcion", "Codigo", "Descripcion");
    }
  } else if (Empieza(t, "[MA") && seis == "[MA_CA") {
    s.Fijar("nombre", "Codigo", "nombre");
  } else if (Empieza(t, "MV_") && seis == "MV_PRO") {
    s.Fijar("ASUNTO", "ID", "ASUNTO");
  }
  // This name also begins with "TA_", so the chain has already given it the general columns; the
  // test stands after the chain to replace them.
  if (EsUna(t, {"ta_codigospostales"})) s.Fijar("LOCALIDAD", "cp", "LOCALIDAD");
}

void EjecutaConsultaTabla(std::string& Tabla, std::string& CamposMostrar, std::string& CampoClave,
                          std::string& CampoDescripcion, bool& Ejecutar, std::string& Where) {
  DefinicionConsultaTabla(Tabla, CamposMostrar, CampoClave, CampoDescripcion);
  // A table no definition knows has no columns to show: it is listed by its
  // mask or its own columns, and returns the key column the caller named.
  const bool sinDefinicion = basic::Trim(CamposMostrar).empty();

  bool programaConMascaras = true;
  for (const std::string& n : ProgramasSinMascaras()) {
    if (basic::EqualsNoCase(basic::GetHost().ExecutableName(), n)) programaConMascaras = false;
  }
  // The file is looked for only when the program uses masks. The driver decides by its own
  // gUsarMascarasConsultas whether to read it.
  const bool mascaras =
      programaConMascaras && basic::FindFileNoCase(basic::DataFolder(), "consultas.kdw");
  Lib_ClsCons3& g = gConsulta();
  vexo2::Funciones& f = vexo2::gFunciones();
  // The driver takes these by reference: no initial search text, and a place for the search column
  // it reports, which is not used here.
  std::string vacio1, vacio2;
  bool arbol = false;
  if ((mascaras || Ejecutar) && sinDefinicion && EsUna(basic::Trim(Tabla), {"V_TA_FAMILIAS"})) {
    // The families are a tree of codes: they are chosen in the family tree.
    g.CampoDevuelto = "IDFAMILIA";
    bool enArbol = true;
    std::string ninguna;
    g.ConsultaSearch(kSqlFamilias, g.CmpsDevueltos, vacio1, vacio2, Where, ninguna, enArbol);
    CampoClave = f.ConvertirATexto(g.ValorDevuelto);
    // A tree search fills no `Valores`, so there is no description to return.
    CampoDescripcion.clear();
    return;
  }
  if (mascaras) {
    if (EsUna(Tabla, {"VT_CLIENTES", "VT_PROVEEDORES"})) CampoClave = "CODIGO";
    // Used by the driver only when the table turns out to have no mask. For "V_TA_Bancos" it
    // begins "select DESCRIPCION,IDBanco from V_TA_Bancos". Left empty, it makes the driver list
    // the table's own columns.
    std::string opcional = sinDefinicion ? std::string()
                                         : "select " + CamposMostrar + "," + CampoClave + " from " +
                                               Tabla + " " + Where;
    // Set before each search, because the driver clears it at the end of every one.
    g.CampoDevuelto = CampoClave;
    if (!g.CmpsDevueltos) g.CmpsDevueltos = std::make_shared<std::vector<std::string>>();
    // Asks for this column's value from the chosen row; it is read back below from the front of
    // `Valores`. The driver empties its own collection after a search, so names do not pile up.
    if (!CampoDescripcion.empty()) g.CmpsDevueltos->push_back(CampoDescripcion);
    g.ConsultaSearch(Tabla, g.CmpsDevueltos, vacio1, vacio2, Where, opcional, arbol);
    const std::string valor = f.ConvertirATexto(g.ValorDevuelto);
    // The driver blanks its result before searching, so empty text means that nothing was chosen
    // or the form failed.
    if (!valor.empty()) {
      CampoClave = valor;
      // `Valores` can be null here, since the driver resets it before showing the list.
      if (g.Valores && !g.Valores->empty()) CampoDescripcion = g.Valores->front();
    } else {
      // Both still hold column names, which the caller would take for chosen values.
      CampoClave.clear();
      CampoDescripcion.clear();
    }
    return;
  }
  // Without masks or `Ejecutar` only the definitions apply: `CampoClave` is still a column name,
  // not a key.
  if (!Ejecutar) return;
  if (basic::Trim(CamposMostrar).empty()) CamposMostrar = " * ";
  g.CampoDevuelto = CampoClave;
  Coleccion ninguna;
  std::string vacio3, vacio4;
  // The text holds "select", so the driver runs it as it stands, with no mask and no row limit
  // added. `Where` is already inside it, hence the empty filter. The null collection asks for no
  // extra values, so `CampoDescripcion` keeps its column name.
  g.ConsultaSearch("select " + CamposMostrar + "," + CampoClave + " from " + Tabla + " " + Where,
                   ninguna, vacio1, vacio2, vacio3, vacio4, arbol);
  const std::string valor = f.ConvertirATexto(g.ValorDevuelto);
  CampoClave = valor.empty() ? std::string() : valor;
}

}  // namespace query

#pragma once
// The table-driven decisions of the replication: which tables the company
// group shares, which points of sale receive a table, and the key columns by
// which a row is found in a target database. Table names compare without
// regard to case.
#include <array>
#include <string>

namespace groups {

// True when `NombreTabla` is shared with the group (GRP_Deshabilitado "0",
// GRP_Tablas, GRP_CHECKS). Settings read errors reach the caller.
bool EsTablaDelGrupo(const std::string& NombreTabla);

// The key columns of a table, up to eight, all empty first. Derived names
// ("ID" and part of the table name) keep the caller's letter case; the
// others are returned as the rules write them. "@ADMIN_" is removed first.
void ObtenerCamposClave(const std::string& NombreTabla, std::string& CampoClave1,
                        std::string& CampoClave2, std::string& CampoClave3,
                        std::string& CampoClave4, std::string& CampoClave5,
                        std::string& CampoClave6, std::string& CampoClave7,
                        std::string& CampoClave8);
// The same eight names as an array.
std::array<std::string, 8> CamposClave(const std::string& NombreTabla);

// Whether the points of sale receive a table and which column of V_TA_TPV
// lets a point refuse it ("" when none can: always sent).
struct DestinoPuntoDeVenta {
  bool enviar = false;
  std::string columnaExcepcion;
};
DestinoPuntoDeVenta DestinoEnPuntosDeVenta(const std::string& NombreTabla);

// "@ADMIN_" removed from a table name, every occurrence, in any case.
std::string SinPrefijoAdmin(const std::string& NombreTabla);

}  // namespace groups

#pragma once
// Def_QConsulta: the suite's look-up tables, each with the columns that
// describe a row, its key column and the second column a look-up returns;
// EjecutaConsultaTabla runs the generic look-up of the query driver for one.
#include <string>
#include <vector>

namespace query {

// Executable names of the suite's sibling programs that list their look-ups
// without query masks (compared without regard to case). This program is
// none of them.
const std::vector<std::string>& ProgramasSinMascaras();

// Step 1 alone: the outputs the definitions give `Tabla` (which one entry
// rewrites). A name that matches no definition leaves them as they are.
void DefinicionConsultaTabla(std::string& Tabla, std::string& CamposMostrar,
                             std::string& CampoClave, std::string& CampoDescripcion);

// The look-up of `Tabla`: the definitions, then (masks in use, or `Ejecutar`)
// the driver's list. Afterwards `CampoClave` holds the chosen key ("" when
// nothing was chosen) and, after a masked look-up, `CampoDescripcion` the
// chosen row's value of that column. `Where` follows the table name in the
// statement (bringing its own keyword) and is the driver's filter. A table
// that no definition knows is listed by its mask or its own columns and
// returns the column the caller gave as `CampoClave`; the families are
// chosen in the family tree.
void EjecutaConsultaTabla(std::string& Tabla, std::string& CamposMostrar, std::string& CampoClave,
                          std::string& CampoDescripcion, bool& Ejecutar, std::string& Where);

}  // namespace query

#pragma once
// Company-group replication: a master row just saved in the company's own
// database is copied to the database of every active point of sale that
// takes the table, then, when the group shares the table, to the group's
// database. Each target is written on its own connection (gDB_Grupo); the
// main connection is only read.
#include <cstdint>
#include <string>

namespace groups {

// Replicates the row of `Tabla` selected by `CondicionAdicional` and the
// values of the table's first six key columns (SQL literals as the caller
// writes them; an empty one leaves its key out). `Operacion` 1 or 2 inserts
// or updates, 3 deletes, anything else does nothing. "@ADMIN_" is removed
// from `Tabla` (the caller's variable too). `Reservado` and `ForzarGrupo` do
// not change what is written.
//
// Every failed target is told to the operator and leaves an AUX_ERR row; the
// call goes on with the next target. A call that selects no row by key or
// condition, or gives a value for a key the table lacks, writes nothing.
void ActualizaGEmpresas(std::string& Tabla, int32_t Operacion, const std::string& Valor1,
                        const std::string& Valor2, const std::string& Valor3,
                        const std::string& Valor4, const std::string& Valor5,
                        const std::string& Valor6, const std::string& CondicionAdicional,
                        const std::string& Reservado = "", int16_t ForzarGrupo = 0);

}  // namespace groups

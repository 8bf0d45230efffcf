#pragma once
// The codes of the small master tables an article refers to (rubro, brand,
// unit, family, colour, size, sex), found by their description and created
// with the next free code when missing.
//
// Creating a row is safe with several workstations at once: the next code is
// read and the row inserted inside a transaction that holds the table's write
// lock (SQLite takes it at BeginTrans; on SQL Server the maximum is read WITH
// (UPDLOCK, HOLDLOCK)), and with the lock held the description is looked up
// again, so one new description typed on two workstations gives one row.
#include <string>

namespace data {
class DB_Dll;
}

namespace articles {

// Error number raised (inside a caller's transaction) when a code space is
// full or the insert of a new row fails.
inline constexpr long kErrSinCodigosLibres = 5;

// The code of the description `Valor` in `Tabla` ("v_ta_rubros",
// "v_ta_tipoarticulo", "v_ta_unidad", "v_ta_familias", "Color", "Talle",
// "Sexo"; compared without regard to case), the row created when missing.
// Valor comes back without apostrophes, double quotes and commas. An unknown
// table gives "" and runs nothing; a blank description gives "" (sex: "F").
//
// With `EnTransaccion` False the call takes its own transaction, and a failed
// insert shows its error in a box (the code is still returned) after the lock
// is released; a full code space shows "No quedan códigos libres en <tabla>"
// and gives "". With `EnTransaccion` True the caller's transaction is joined:
// no box is shown under its lock, both failures raise basic::RuntimeError for
// the caller to roll back and report.
std::string ElCodigo(data::DB_Dll& db, const std::string& Tabla, std::string& Valor,
                     bool EnTransaccion = false);

}  // namespace articles

/*
 * Finds an account in MA_CUENTAS by either of two code columns, trying first the one
 * PorCodigoOpcional selects, then the other. On success rsCuenta stays open with the account
 * found, for the caller to read.
 */
#include "articles/cuentas.h"

#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace articles {

namespace {

bool Buscar(const char* columna, const std::string& codigo, adodb::Recordset& rs,
            bool soloLectura) {
  data::DB_Dll& db = data::gDB_Dll();
  // Both attempts share one recordset, so the first, empty result is closed before the second
  // opens.
  if (rs.State() != adodb::adStateClosed) rs.Close();
  db.AbrirRecordset(std::string("SELECT * FROM MA_CUENTAS  with(nolock)  WHERE ") + columna +
                        " =  " + data::SqlValue(codigo, data::kTipoTexto),
                    rs, nullptr, soloLectura ? adodb::adOpenForwardOnly : adodb::adOpenKeyset,
                    soloLectura ? adodb::adLockReadOnly : adodb::adLockOptimistic,
                    adodb::adOptionUnspecified, true);
  // Just after opening, Bof holds only when there are no rows.
  return rs.State() != adodb::adStateClosed && !rs.Bof();
}

std::string CodigoDe(adodb::Recordset& rs) {
  return vexo2::gFunciones().ConvertirATexto(rs.Fields()["Codigo"].Value());
}

}  // namespace

bool ExisteCuenta(std::string& Codigo, adodb::Recordset& rsCuenta, bool SoloLectura,
                  bool& PorCodigoOpcional) {
  if (Buscar(PorCodigoOpcional ? "CodigoOpcional" : "Codigo", Codigo, rsCuenta, SoloLectura)) {
    Codigo = CodigoDe(rsCuenta);
    return true;
  }
  // A match here is on Codigo itself, so the text needs no replacing; the flag stays True.
  if (PorCodigoOpcional) return Buscar("Codigo", Codigo, rsCuenta, SoloLectura);
  if (Buscar("CodigoOpcional", Codigo, rsCuenta, SoloLectura)) {
    // Tells the caller which column matched, while Codigo changes from the optional code to the
    // main one.
    PorCodigoOpcional = true;
    Codigo = CodigoDe(rsCuenta);
    return true;
  }
  return false;
}

}  // namespace articles

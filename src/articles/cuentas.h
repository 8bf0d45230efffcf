#pragma once
// Accounts of MA_CUENTAS by their code or their optional code.
#include <string>

namespace adodb {
class Recordset;
}

namespace articles {

// True when an account answers to `Codigo`: first as the code (or, with
// `PorCodigoOpcional`, as the optional code), then the other way. Found, the
// code becomes the account's Codigo (except when found as typed on the second
// try with `PorCodigoOpcional`), and `PorCodigoOpcional` becomes True when the
// optional code found it. `rsCuenta` holds the last query's rows. The code is
// put in the statement as one escaped literal. Errors reach the caller.
bool ExisteCuenta(std::string& Codigo, adodb::Recordset& rsCuenta, bool SoloLectura,
                  bool& PorCodigoOpcional);

}  // namespace articles

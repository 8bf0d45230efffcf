#pragma once
// The company settings table TA_CONFIGURACION: one row per key and group.
// Cfg / GrabaDfg work on the main connection, CfgKD / GrabaCfgKD on the
// statistics connection. Booleans are stored as the text "SI"; a key without
// a row reads as one blank.
#include <string>

#include "platform/basic/variant.h"

namespace app {

// The value of `clave` on the main connection; `valorAux` receives the
// auxiliary value. " " when the key has no row (valorAux then ""), "" when the
// main connection is closed or after an error the operator did not ignore.
// The key "THEME" reads "1" when blank.
std::string Cfg(const std::string& clave, std::string& valorAux,
                const std::string& grupo = "DATOS");
// The same in group "DATOS", the auxiliary value discarded.
std::string Cfg(const std::string& clave);

// The statement Cfg reads `clave` with on the main connection: VALOR and
// valoraux of its rows, in group `grupo` unless that is "DATOS". For a reader
// that runs it in a transaction of its own and treats a failure itself.
std::string SentenciaCfg(const std::string& clave, const std::string& grupo = "DATOS");

// Writes (or with `borrar` deletes) the row of `clave`. Reports nothing: a
// failing step is passed over. Deleting a key that has no row does nothing.
void GrabaDfg(const std::string& clave, const basic::Variant& valor,
              const std::string& valorAux = "", bool politicaNegocio = false,
              const std::string& grupo = "DATOS", bool recortar = false, bool borrar = false);

// The twins on the statistics connection (table "TA_CONFIGURACION", no
// group filter).
std::string CfgKD(const std::string& clave, std::string& valorAux);
std::string CfgKD(const std::string& clave);
void GrabaCfgKD(const std::string& clave, const basic::Variant& valor,
                const std::string& valorAux = "", bool politicaNegocio = false,
                const std::string& grupo = "DATOS", bool recortar = false);

}  // namespace app

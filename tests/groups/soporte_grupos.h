#pragma once
// What the replication's tests share.
#include "data/db_dll.h"

namespace groups::testing {

// A data-access object back to its first-use state: no connection, no
// connection data.
inline void Reiniciar(data::DB_Dll& db) {
  db.SetCnn(nullptr);
  db.gOpenFlag = false;
  db.gServidor.clear();
  db.gDBName.clear();
  db.gUsuario.clear();
  db.gUserPassWord.clear();
  db.gProveedor.clear();
}

}  // namespace groups::testing

#pragma once
// What the article form's tests share: a fresh database that is the data
// folder and the program-wide connection, a host whose program is named as
// the test says, user "ana", two configured decimals, no settings rows.
#include <string>

#include "app/globals.h"
#include "articles/busqueda_producto.h"
#include "articles/colaboradores.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "support/test_db.h"

namespace articles::prueba {

// The first value of the first row of `sql`, read through a connection of
// its own to `db` (what another workstation sees): "NULL" for Null, "" when
// there is no row.
inline std::string LeerDeOtraConexion(const testsupport::TestDb& db, const std::string& sql) {
  adodb::Connection otra;
  otra.Open(db.ConnectionString(), "", "", -1);
  auto rs = otra.Execute(sql);
  if (rs == nullptr || rs->Eof()) return "";
  const basic::Variant v = rs->Fields()[0].Value();
  return v.IsNull() ? "NULL" : v.ToString();
}

class Host : public basic::testing::FakeHost {
 public:
  std::string executable = "utbovrix";
  std::string ExecutableName() override { return executable; }
};

class EntornoFormulario {
 public:
  EntornoFormulario() {
    host_.env["TEMP"] = "x";
    host_.env["TMP"] = db_.Folder();
    host_.program_folder = db_.Folder();
    basic::SetHost(&host_);
    data::gDB_Dll().OpenServerADODB(false, 3, db_.ConnectionString(), false, false);
    data::gUsuarioActual = "ana";
    app::gSeccionIni = "PLANTA-01|OPERADOR";
    app::gCantidadDecimales = "2";
    Ejecutar("DELETE FROM TA_CONFIGURACION");
  }
  ~EntornoFormulario() {
    SetBusquedaProducto(nullptr);
    SetColaboradores({});
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    data::gUsuarioActual.clear();
    app::gSeccionIni.clear();
    app::gCantidadDecimales.clear();
    basic::SetHost(nullptr);
  }
  EntornoFormulario(const EntornoFormulario&) = delete;
  EntornoFormulario& operator=(const EntornoFormulario&) = delete;

  static void Ejecutar(const std::string& sql) { data::gDB_Dll().gCnn().Execute(sql); }

  testsupport::TestDb db_;
  Host host_;
};

}  // namespace articles::prueba

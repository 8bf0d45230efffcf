#pragma once
// A fresh embedded database opened as the program's connection with
// administrator rights for the lifetime of the object; the connection is
// left unopened again when it goes.
#include <memory>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "support/test_db.h"

namespace query::prueba {

class BaseDePrueba {
 public:
  BaseDePrueba()
      : db_(std::make_unique<testsupport::TestDb>()), cn_(std::make_shared<adodb::Connection>()) {
    cn_->Open(db_->ConnectionString());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
  }
  ~BaseDePrueba() {
    data::gDB_Dll().gOpenFlag = false;
    data::gDB_Dll().SetCnn(std::make_shared<adodb::Connection>());
  }
  BaseDePrueba(const BaseDePrueba&) = delete;
  BaseDePrueba& operator=(const BaseDePrueba&) = delete;

  adodb::Connection& Conexion() { return *cn_; }

 private:
  std::unique_ptr<testsupport::TestDb> db_;
  std::shared_ptr<adodb::Connection> cn_;
};

}  // namespace query::prueba

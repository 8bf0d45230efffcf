#pragma once
// What the database tests of the tax-agency files share: a fresh embedded
// database behind the program-wide data-access object (administrator rights)
// filled with the test's rows, an empty output folder, and both taken down
// again; a file read as bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/basic/regional.h"
#include "support/test_db.h"

namespace taxfiles {

inline std::string LeerBytes(const std::filesystem::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class PruebaConBase : public ::testing::Test {
 protected:
  void Preparar(const std::vector<std::string>& datos) {
    db_ = std::make_unique<testsupport::TestDb>();
    cn_ = std::make_shared<adodb::Connection>();
    cn_->Open(db_->ConnectionString());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    for (const auto& sql : datos) cn_->Execute(sql);
    std::string plantilla = (std::filesystem::temp_directory_path() / "taxfiles-XXXXXX").string();
    ASSERT_NE(mkdtemp(plantilla.data()), nullptr);
    carpeta_ = plantilla;
  }
  void Desmontar() {
    data::gDB_Dll().gOpenFlag = false;
    data::gDB_Dll().SetCnn(std::make_shared<adodb::Connection>());
    cn_.reset();
    db_.reset();
    std::filesystem::remove_all(carpeta_);
  }

  basic::ScopedRegional plant_{basic::RegionalProfile::Plant()};
  std::unique_ptr<testsupport::TestDb> db_;
  std::shared_ptr<adodb::Connection> cn_;
  std::filesystem::path carpeta_;
};

}  // namespace taxfiles

#pragma once
// What the tests of the interface-file windows share: a file read as bytes,
// and a fixture base that puts a fresh embedded database behind the
// program-wide data-access object, makes an empty output folder and creates
// the window under test, and takes it all down again in the reverse order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "support/test_db.h"

namespace testsupport {

inline std::string LeerArchivo(const std::filesystem::path& ruta) {
  std::ifstream in(ruta, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class Formulario>
class PruebaFormularioBovrix : public ::testing::Test {
 public:
  // The database, open as the program's connection with administrator
  // rights and filled by `datos`; the output folder "/tmp/<prefijo>-XXXXXX";
  // then the window.
  void Preparar(const std::vector<std::string>& datos, const std::string& prefijo) {
    db_ = std::make_unique<TestDb>();
    cn_ = std::make_shared<adodb::Connection>();
    cn_->Open(db_->ConnectionString());
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
    for (const std::string& sql : datos) cn_->Execute(sql);

    std::string plantilla = "/tmp/" + prefijo + "-XXXXXX";
    if (mkdtemp(plantilla.data()) == nullptr) {
      throw std::runtime_error("no temporary folder " + plantilla);
    }
    carpeta_ = plantilla;
    form_ = std::make_unique<Formulario>();
  }

  // The window first, then the program's connection (left unopened), the
  // database and the folder.
  void Desmontar() {
    form_.reset();
    data::gDB_Dll().gOpenFlag = false;
    data::gDB_Dll().SetCnn(std::make_shared<adodb::Connection>());
    cn_.reset();
    db_.reset();
    if (!carpeta_.empty()) std::filesystem::remove_all(carpeta_);
  }

  QLineEdit* Campo(const std::string& nombre) {
    return form_->txtfields[form_->IndiceCampo(nombre)];
  }

  // The names of the files in the output folder, sorted.
  std::vector<std::string> ArchivosEnCarpeta() {
    std::vector<std::string> nombres;
    for (const auto& e : std::filesystem::directory_iterator(carpeta_)) {
      nombres.push_back(e.path().filename().string());
    }
    std::sort(nombres.begin(), nombres.end());
    return nombres;
  }

  std::unique_ptr<TestDb> db_;
  std::shared_ptr<adodb::Connection> cn_;
  std::filesystem::path carpeta_;
  std::unique_ptr<Formulario> form_;
};

}  // namespace testsupport

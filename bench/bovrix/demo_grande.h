#pragma once
// The large demo database (10,000 lots, or as many as asked) of the bovrix
// benchmarks, built in a temporary folder that becomes the data folder, and
// opened as the program-wide connection. The folder goes with the object.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "data/db_dll.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/basic/paths.h"
#include "temporary_folder.h"

namespace bench_bovrix {

class DemoGrande {
 public:
  // `ahora`: the demo's last slaughter day is its date.
  explicit DemoGrande(const basic::Date& ahora, long tropas = demo::kLargeLots) {
    carpeta = CarpetaTemporalDeBanco("bovrix-bench");
    basic::SetDataFolder(carpeta.string());
    demo::GenerateOptions opciones;
    opciones.folder = carpeta.string();
    opciones.demo_dir = UTB_DEMO_DIR;
    opciones.seed.large = true;
    opciones.seed.large_lots = tropas;
    opciones.seed.base_date = ahora.DateOnly();
    demo::Generate(opciones);

    cn = std::make_shared<adodb::Connection>();
    cn->Open(demo::SqliteConnectionString(opciones.name));
    Activar();
  }
  ~DemoGrande() { std::filesystem::remove_all(carpeta); }

  // Its folder the data folder again, and its connection the program-wide
  // one (another demo may have taken them meanwhile).
  void Activar() {
    basic::SetDataFolder(carpeta.string());
    data::gDB_Dll().SetCnn(cn);
    data::gDB_Dll().gOpenFlag = true;
    data::gDB_Dll().gEsAdmin = true;
  }
  DemoGrande(const DemoGrande&) = delete;
  DemoGrande& operator=(const DemoGrande&) = delete;

  std::filesystem::path carpeta;
  std::shared_ptr<adodb::Connection> cn;
};

}  // namespace bench_bovrix

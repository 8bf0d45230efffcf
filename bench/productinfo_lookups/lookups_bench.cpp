// The product look-up (ObtenerDescMaestra2025) on the article form, offscreen,
// against the loopback server, compared in the same run with what it cannot
// do without: bare GETs of the addresses it asks through the web layer (and
// one decode of the picture).
//  - BM_Consulta/20 with the picture and every shop icon cached, against
//    BM_Base: the product GET, the picture GET and one decode;
//  - BM_ConsultaSinIconos/20 with no icon cached (one request per shop),
//    against BM_BaseConIconos: the product GET and one GET per shop's icon,
//    and against BM_BaseConIconosEnParalelo, the honest floor: those GETs
//    as many at once as the look-up makes them;
//  - BM_Consulta/1000 and /2000: the growth with the offers listed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QTreeWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "articles/frm_art_alta.h"
#include "data/db_dll.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/basic/parallel.h"
#include "platform/basic/paths.h"
#include "platform/http/cliente.h"
#include "productinfo/consulta_producto.h"
#include "productinfo/productinfo_client.h"
#include "support/fixture_server/fixture_server.h"
#include "temporary_folder.h"
#include "windows_main.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FixtureReply;

constexpr int kTiendas = 10;

std::string Tienda(int i) { return "Tienda " + std::to_string(i % kTiendas); }

std::string Respuesta(int ofertas) {
  std::string r =
      "{\"data\":{\"description\":\"Queso cremoso\",\"imageLinkToDownload\":\"\","
      "\"imageName\":\"queso.png\",\"descriptionBrand\":\"La Vaquita\","
      "\"descriptionUnitOfMeasurement\":\"kg\",\"prices\":[";
  for (int i = 0; i < ofertas; ++i) {
    if (i > 0) r += ",";
    r += "{\"commerce\":\"" + Tienda(i) + "\",\"priceDate\":\"2030-01-0" +
         std::to_string(1 + i % 9) + "\",\"currentPrice\":" + std::to_string(100 + i % 97) +
         ".50,\"isAvailable\":" + (i % 7 ? "true" : "false") +
         ",\"availableQuantity\":" + std::to_string(i % 5) + ",\"url\":\"https://tienda" +
         std::to_string(i % kTiendas) + ".example/p/" + std::to_string(i) + "\"}";
  }
  return r + "]}}";
}

const std::string& Foto() {
  static const std::string foto = testsupport::PictureBytes(640, 480, "JPG");
  return foto;
}

class Entorno {
 public:
  Entorno() {
    carpeta_ = CarpetaTemporalDeBanco("lookups-bench");
    temp_ = carpeta_ / "temp";
    fs::create_directories(temp_);
    setenv("Temp", temp_.c_str(), 1);
    basic::SetDataFolder(carpeta_.string());
    const std::string esquema = demo::ReadTextFile(std::string(UTB_DEMO_DIR) + "/schema.sql");
    adodb::CreateSqliteDatabase((carpeta_ / "lookups.db").string(), esquema);
    cn_ = std::make_shared<adodb::Connection>();
    cn_->Open(demo::SqliteConnectionString("lookups"));
    cn_->Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('PIVA','DATOS','21'),"
        "('WS_PRODUCTINFO_URL','DATOS','" +
        server_.BaseUrl() +
        "/api/v1'),"
        "('WS_PRODUCTINFO_API_KEY','DATOS','clave')");
    data::gDB_Dll().SetCnn(cn_);
    data::gDB_Dll().gOpenFlag = true;
    for (int n : {20, 1000, 2000}) {
      server_.Route("/api/v1/ProductInfo/" + std::to_string(n), FixtureReply::Json(Respuesta(n)));
    }
    server_.Route("/api/v1/ProductImage/*", FixtureReply::Bytes(Foto(), "image/jpeg"));
    server_.Route("/api/v1/CommerceFavIcon/*",
                  FixtureReply::Bytes(testsupport::IconBytes(16, 0x3366CC), "image/x-icon"));
    form_ = std::make_unique<articles::FrmArtAlta>();
    form_->ChkBaseMaestra->setChecked(true);
  }
  ~Entorno() {
    form_.reset();
    data::gDB_Dll().SetCnn(nullptr);
    fs::remove_all(carpeta_);
  }
  articles::FrmArtAlta& Form() { return *form_; }
  const fs::path& Temp() const { return temp_; }
  std::string Url(const std::string& resto) const { return server_.BaseUrl() + "/api/v1" + resto; }
  void BorrarIconos() {
    for (const auto& e : fs::directory_iterator(temp_)) {
      if (e.path().filename().string().find("fav-icon.ico") != std::string::npos) fs::remove(e);
    }
  }

 private:
  testsupport::FixtureServer server_;
  fs::path carpeta_;
  fs::path temp_;
  std::shared_ptr<adodb::Connection> cn_;
  std::unique_ptr<articles::FrmArtAlta> form_;
};

Entorno& Env() {
  static Entorno* e = new Entorno;
  return *e;
}

void Consultar(benchmark::State& state, const std::string& codigo) {
  std::string c = codigo;
  bool error = false;
  std::string mensaje;
  if (productinfo::ObtenerDescMaestra2025(Env().Form(), c, error, mensaje, false).empty()) {
    state.SkipWithError("the look-up failed");
  }
}

void BM_Consulta(benchmark::State& state) {
  const std::string codigo = std::to_string(state.range(0));
  Consultar(state, codigo);  // the picture and the icons into the cache
  for (auto _ : state) Consultar(state, codigo);
  state.counters["filas"] = Env().Form().ListView1->topLevelItemCount();
}
BENCHMARK(BM_Consulta)->Arg(20)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Base(benchmark::State& state) {
  const std::string info = Env().Url("/ProductInfo/20?ApiKey=clave");
  const std::string foto = Env().Url("/ProductImage/20?ApiKey=clave&format=JPG");
  for (auto _ : state) {
    http::Respuesta a = http::GetCliente().Get(info);
    http::Respuesta b = http::GetCliente().Get(foto);
    QImage imagen;
    imagen.loadFromData(reinterpret_cast<const uchar*>(b.cuerpo.data()),
                        static_cast<int>(b.cuerpo.size()));
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(imagen);
  }
}
BENCHMARK(BM_Base)->Unit(benchmark::kMicrosecond);

void BM_ConsultaSinIconos(benchmark::State& state) {
  Consultar(state, "20");
  for (auto _ : state) {
    state.PauseTiming();
    Env().BorrarIconos();
    state.ResumeTiming();
    Consultar(state, "20");
  }
}
BENCHMARK(BM_ConsultaSinIconos)->Unit(benchmark::kMicrosecond);

// The addresses of the shops' icons, one a shop.
std::vector<std::string> DireccionesIconos() {
  std::vector<std::string> iconos;
  for (int i = 0; i < kTiendas; ++i) {
    iconos.push_back(Env().Url("/CommerceFavIcon/" +
                               productinfo::ProductInfoClient::URLEncode(Tienda(i), false) +
                               "?ApiKey=clave&format=ICO"));
  }
  return iconos;
}

void BM_BaseConIconos(benchmark::State& state) {
  const std::string info = Env().Url("/ProductInfo/20?ApiKey=clave");
  const std::vector<std::string> iconos = DireccionesIconos();
  for (auto _ : state) {
    http::Respuesta a = http::GetCliente().Get(info);
    benchmark::DoNotOptimize(a);
    for (const std::string& icono : iconos) {
      http::Respuesta b = http::GetCliente().Get(icono);
      benchmark::DoNotOptimize(b);
    }
  }
}
BENCHMARK(BM_BaseConIconos)->Unit(benchmark::kMicrosecond);

// The honest floor of BM_ConsultaSinIconos: the product GET, then one GET per
// shop's icon, as many at once as the look-up asks them.
void BM_BaseConIconosEnParalelo(benchmark::State& state) {
  const std::string info = Env().Url("/ProductInfo/20?ApiKey=clave");
  const std::vector<std::string> iconos = DireccionesIconos();
  for (auto _ : state) {
    http::Respuesta a = http::GetCliente().Get(info);
    benchmark::DoNotOptimize(a);
    basic::EnParalelo(
        iconos.size(),
        [&](std::size_t i) {
          http::Respuesta b = http::GetCliente().Get(iconos[i]);
          benchmark::DoNotOptimize(b);
        },
        productinfo::kPedidosIconosALaVez);
  }
}
BENCHMARK(BM_BaseConIconosEnParalelo)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // As the program's data layer does: big blocks (pictures, replies) stay
  // with the allocator instead of going back to the system each time.
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  return RunWindowBenchmarks(argc, argv);
}

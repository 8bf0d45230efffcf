// The product look-up (ObtenerDescMaestra2025) on the article form, offscreen,
// against the loopback server, compared in the same run with its floors: the
// work the look-up cannot do without, done plainly. Each floor reads the three
// settings the look-up reads with the raw sqlite3 C API, GETs the product
// (through the same thin web client, one connection a request, as the
// look-up asks), reads the reply with Qt's own JSON reader, decodes the
// cached picture and draws it scaled into a box of the form's picture size,
// and fills the offers into a tree widget, each row with its shop's icon:
//  - BM_Consulta/20 with the picture and every shop icon cached, against
//    BM_Base, where the icons are decoded from their cached files;
//  - BM_ConsultaSinIconos/20 with no icon cached (one request per shop),
//    against BM_BaseConIconos, where each shop's icon is fetched, decoded and
//    written to its file one after another, and BM_BaseConIconosEnParalelo,
//    the honest floor: those requests as many at once as the look-up makes
//    them;
//  - BM_Consulta/1000 and /2000: the growth with the offers listed;
//    BM_ConsultaProceso/1000 with the whole process's CPU time.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "articles/frm_art_alta.h"
#include "data/db_dll.h"
#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/basic/parallel.h"
#include "platform/basic/paths.h"
#include "platform/http/cliente.h"
#include "productinfo/consulta_producto.h"
#include "productinfo/productinfo_client.h"
#include "raw_sqlite_step.h"
#include "sql_como_el_motor.h"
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
    if (crudo_ != nullptr) sqlite3_close_v2(crudo_);
    form_.reset();
    data::gDB_Dll().SetCnn(nullptr);
    fs::remove_all(carpeta_);
  }
  articles::FrmArtAlta& Form() { return *form_; }
  // The database file opened raw as our engine opens it (once).
  sqlite3* Crudo() {
    if (crudo_ == nullptr) crudo_ = OpenAsOurEngine((carpeta_ / "lookups.db").string());
    return crudo_;
  }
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
  sqlite3* crudo_ = nullptr;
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

// The look-up's requests run on the waits' worker thread while the windows'
// thread waits for them: the CPU time of the whole process, the loopback
// server's included.
void BM_ConsultaProceso(benchmark::State& state) { BM_Consulta(state); }
BENCHMARK(BM_ConsultaProceso)->Arg(1000)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// The shops' icon files of the temporary folder, as the look-up names them.
std::vector<fs::path> ArchivosIconos() {
  std::vector<fs::path> iconos;
  for (const auto& e : fs::directory_iterator(Env().Temp())) {
    if (e.path().filename().string().find("fav-icon.ico") != std::string::npos) {
      iconos.push_back(e.path());
    }
  }
  return iconos;
}

// The plain work of a floor, made once: the settings' statements as the
// engine runs them, the cached picture's file and the box it is drawn in,
// and a tree widget for the offers.
class Suelo {
 public:
  Suelo() {
    Consultar20();  // the picture and the icons into the cache
    for (const char* clave :
         {"WS_PRODUCTINFO_URL", "WS_PRODUCTINFO_API_KEY", "PRODUCTINFO_CACHE_IMAGE_DIRECTORY"}) {
      ajustes_.push_back(SqlComoElMotor(
          Env().Crudo(),
          std::string(
              "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = '") +
              clave + "'",
          "lookups"));
    }
    for (const auto& e : fs::directory_iterator(Env().Temp())) {
      if (e.path().filename().string().find("fav-icon.ico") == std::string::npos) foto_ = e.path();
    }
    if (const QWidget* caja = Env().Form().Ventana()->findChild<QWidget*>("PicLogo")) {
      caja_ = caja->size();
    }
    lista_.setColumnCount(6);
  }
  bool Listo() const { return !foto_.empty() && !caja_.isEmpty(); }
  // The look-up's own icons in the cache again, after a floor that wrote
  // its own.
  static void Recachear() {
    Env().BorrarIconos();
    Consultar20();
  }

  // The settings read raw; false after telling `state`.
  bool Ajustes(benchmark::State& state) {
    for (const std::string& sql : ajustes_) {
      if (StepPreparada(state, Env().Crudo(), sql) < 0) return false;
    }
    return true;
  }
  // The product's reply read: its texts and its offers as (shop, texts).
  void Leer(const std::string& respuesta) {
    const QJsonObject datos = QJsonDocument::fromJson(QByteArray::fromStdString(respuesta))
                                  .object()
                                  .value("data")
                                  .toObject();
    descripcion_ = datos.value("description").toString().toUpper();
    marca_ = datos.value("descriptionBrand").toString().toUpper();
    unidad_ = datos.value("descriptionUnitOfMeasurement").toString().toUpper();
    ofertas_.clear();
    for (const QJsonValue& v : datos.value("prices").toArray()) {
      const QJsonObject o = v.toObject();
      ofertas_.push_back({o.value("commerce").toString(), o.value("priceDate").toString(),
                          QString::number(o.value("currentPrice").toDouble(), 'f', 2),
                          o.value("isAvailable").toBool() ? "Si" : "No",
                          QString::number(o.value("availableQuantity").toInt()),
                          o.value("url").toString()});
    }
  }
  // The cached picture decoded and drawn scaled into the box.
  void Foto() {
    const QImage imagen(QString::fromStdString(foto_.string()));
    QImage lienzo(caja_, QImage::Format_RGB32);
    lienzo.fill(Qt::white);
    const QSizeF medida = QSizeF(imagen.size()).scaled(QSizeF(caja_), Qt::KeepAspectRatio);
    QPainter pintor(&lienzo);
    pintor.drawImage(QRectF(QPointF((caja_.width() - medida.width()) / 2,
                                    (caja_.height() - medida.height()) / 2),
                            medida),
                     imagen);
    benchmark::DoNotOptimize(lienzo);
  }
  // The offers as rows, each with its shop's icon from `iconos` (by name).
  void Filas(const std::map<QString, QIcon>& iconos) {
    lista_.clear();
    for (const std::vector<QString>& oferta : ofertas_) {
      auto* fila = new QTreeWidgetItem(QStringList(oferta.begin(), oferta.end()));
      const auto icono = iconos.find(oferta[0]);
      if (icono != iconos.end()) fila->setIcon(0, icono->second);
      lista_.addTopLevelItem(fila);
    }
  }
  size_t Ofertas() const { return ofertas_.size(); }

 private:
  static void Consultar20() {
    std::string c = "20";
    bool error = false;
    std::string mensaje;
    productinfo::ObtenerDescMaestra2025(Env().Form(), c, error, mensaje, false);
  }
  std::vector<std::string> ajustes_;
  fs::path foto_;
  QSize caja_;
  QTreeWidget lista_;
  QString descripcion_, marca_, unidad_;
  std::vector<std::vector<QString>> ofertas_;
};

Suelo& ElSuelo() {
  static Suelo* suelo = new Suelo;
  return *suelo;
}

// The icons of the shops: name -> picture.
using Iconos = std::map<QString, QIcon>;

// The icon bytes of `tienda` decoded and kept under its name.
void GuardarIcono(Iconos& iconos, std::mutex& candado, const std::string& tienda,
                  const QByteArray& bytes) {
  QImage imagen;
  imagen.loadFromData(bytes);
  const QIcon icono(QPixmap::fromImage(imagen));
  std::lock_guard<std::mutex> bloqueo(candado);
  iconos[QString::fromStdString(tienda)] = icono;
}

void BM_Base(benchmark::State& state) {
  Suelo& suelo = ElSuelo();
  const std::string info = Env().Url("/ProductInfo/20?ApiKey=clave");
  Suelo::Recachear();
  const std::vector<fs::path> archivos = ArchivosIconos();
  if (!suelo.Listo() || archivos.size() != kTiendas) {
    state.SkipWithError("the look-up did not cache its picture and icons");
    return;
  }
  for (auto _ : state) {
    if (!suelo.Ajustes(state)) break;
    http::Respuesta a = http::GetCliente().Get(info);
    suelo.Leer(a.cuerpo);
    suelo.Foto();
    Iconos iconos;
    for (int i = 0; i < kTiendas; ++i) {
      const QImage imagen(QString::fromStdString(archivos[static_cast<size_t>(i)].string()));
      iconos[QString::fromStdString(Tienda(i))] = QIcon(QPixmap::fromImage(imagen));
    }
    suelo.Filas(iconos);
  }
  if (suelo.Ofertas() != 20) state.SkipWithError("offers");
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

// The floor with the icons fetched one after another (each decoded and
// written to its file); removing them again is not timed.
void BM_BaseConIconos(benchmark::State& state) {
  Suelo& suelo = ElSuelo();
  const std::string info = Env().Url("/ProductInfo/20?ApiKey=clave");
  const std::vector<std::string> direcciones = DireccionesIconos();
  std::mutex candado;
  for (auto _ : state) {
    state.PauseTiming();
    Env().BorrarIconos();
    state.ResumeTiming();
    if (!suelo.Ajustes(state)) break;
    http::Respuesta a = http::GetCliente().Get(info);
    suelo.Leer(a.cuerpo);
    suelo.Foto();
    Iconos iconos;
    for (size_t i = 0; i < direcciones.size(); ++i) {
      http::Respuesta b = http::GetCliente().Get(direcciones[i]);
      std::ofstream(Env().Temp() / (std::to_string(i) + "fav-icon.ico"), std::ios::binary)
          << b.cuerpo;
      GuardarIcono(iconos, candado, Tienda(static_cast<int>(i)),
                   QByteArray::fromStdString(b.cuerpo));
    }
    suelo.Filas(iconos);
  }
}
BENCHMARK(BM_BaseConIconos)->Unit(benchmark::kMicrosecond);

// The honest floor of BM_ConsultaSinIconos: BM_BaseConIconos with the icons'
// requests as many at once as the look-up makes them.
void BM_BaseConIconosEnParalelo(benchmark::State& state) {
  Suelo& suelo = ElSuelo();
  const std::string info = Env().Url("/ProductInfo/20?ApiKey=clave");
  const std::vector<std::string> direcciones = DireccionesIconos();
  std::mutex candado;
  for (auto _ : state) {
    state.PauseTiming();
    Env().BorrarIconos();
    state.ResumeTiming();
    if (!suelo.Ajustes(state)) break;
    http::Respuesta a = http::GetCliente().Get(info);
    Iconos iconos;
    basic::EnParalelo(
        direcciones.size(),
        [&](std::size_t i) {
          http::Respuesta b = http::GetCliente().Get(direcciones[i]);
          std::ofstream(Env().Temp() / (std::to_string(i) + "fav-icon.ico"), std::ios::binary)
              << b.cuerpo;
          GuardarIcono(iconos, candado, Tienda(static_cast<int>(i)),
                       QByteArray::fromStdString(b.cuerpo));
        },
        productinfo::kPedidosIconosALaVez);
    suelo.Leer(a.cuerpo);
    suelo.Foto();
    suelo.Filas(iconos);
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

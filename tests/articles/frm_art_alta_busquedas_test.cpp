// The product look-ups on the article form, offscreen, against the loopback
// server, with prompts scripted and the clock pinned: the product look-up and
// its offers list, the list's events, the web search, the master-base look-up
// and the picture download.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "articles/busqueda_producto.h"
#include "articles/frm_art_alta.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/http/cliente.h"
#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/ui_test_helpers.h"
#include "productinfo/consulta_producto.h"
#include "productinfo/desc_maestra.h"
#include "productinfo/descargar_imagen.h"
#include "productinfo/image_list.h"
#include "productinfo/productinfo_client.h"
#include "support/fake_db.h"
#include "support/fixture_server/fixture_server.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace {

namespace fs = std::filesystem;
using articles::FrmArtAlta;
using ::testing::HasSubstr;
using testsupport::FixtureReply;
using testsupport::FixtureServer;

std::string T(const QString& s) { return s.toStdString(); }

// Catches what the program opens in the browser: the process seam writes it
// down instead of starting the desktop's opener.
class Navegador {
 public:
  Navegador() : scope_(opener_) {}
  const std::vector<std::string>& abiertas() const { return opener_.opened; }
  void Olvidar() { opener_.opened.clear(); }

 private:
  basic::testing::RecordingOpener opener_;
  basic::testing::ProcessScope scope_;
};

std::string Oferta(const std::string& commerce, const std::string& fecha, const std::string& precio,
                   bool disponible, int cantidad, const std::string& url) {
  return "{\"commerce\":\"" + commerce + "\",\"priceDate\":\"" + fecha +
         "\",\"currentPrice\":" + precio + ",\"isAvailable\":" + (disponible ? "true" : "false") +
         ",\"availableQuantity\":" + std::to_string(cantidad) + ",\"url\":\"" + url + "\"}";
}

std::string Producto(const std::string& ofertas, const std::string& imagen = "queso.png") {
  return "{\"data\":{\"description\":\"Queso cremoso\",\"imageLinkToDownload\":\"http://i/q\","
         "\"imageName\":\"" +
         imagen +
         "\",\"descriptionBrand\":\"La Vaquita\",\"descriptionUnitOfMeasurement\":\"kg\","
         "\"prices\":[" +
         ofertas + "]}}";
}

// Today is 15/06/2026 for every test.
const std::string kTresOfertas =
    Oferta("Super Uno", "2026-06-15", "120.50", true, 4, "https://uno.example/q") + "," +
    Oferta("Almacen Dos", "2026-06-16", "99.90", true, 2, "http://dos.example/q") + "," +
    Oferta("Vieja", "2026-06-01", "50", true, 9, "file:///etc/passwd");

// A photo of one colour as JPEG bytes.
std::string Jpeg(int ancho, int alto, QImage::Format formato) {
  QImage foto(ancho, alto, formato);
  foto.fill(QColor(30, 90, 200));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  foto.save(&buffer, "JPG", 60);
  return bytes.toStdString();
}

// The tests' clock: the day pinned, the monotonic time (the waits'
// deadlines) moved by hand, also from the loopback server's thread as a
// request arrives there.
class RelojDePrueba : public basic::Clock {
 public:
  explicit RelojDePrueba(basic::Date hoy) : hoy_(hoy) {}
  basic::Date Now() override { return hoy_; }
  int64_t MonotonicMs() override { return ms.load(); }
  std::atomic<int64_t> ms{1'000'000};

 private:
  basic::Date hoy_;
};

// A reply that drips: one byte a second, for longer than any test lasts.
FixtureReply Goteo(FixtureReply respuesta) {
  respuesta.drip = std::chrono::seconds(1);
  return respuesta;
}

// Runs `accion` on the form's thread the next time it looks at its events.
// A route of the loopback server calls it as a request arrives there, so the
// action comes while the form waits for that request.
void MientrasEspera(QObject* ventana, std::function<void()> accion) {
  QMetaObject::invokeMethod(ventana, std::move(accion), Qt::QueuedConnection);
}

void Tecla(QWidget* destino, Qt::Key tecla, const QString& texto = {}) {
  QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
  QApplication::sendEvent(destino, &evento);
}

// Counts the paints of the status label.
class Pinturas : public QObject {
 public:
  int cuantas = 0;

 protected:
  bool eventFilter(QObject*, QEvent* evento) override {
    if (evento->type() == QEvent::Paint) ++cuantas;
    return false;
  }
};

// An operator who, while the form waits, asks the status label to repaint,
// types into the description, clicks "Descripcion y precio" and, once the
// label has painted, presses Esc.
class Operador {
 public:
  explicit Operador(FrmArtAlta& f) : f_(f) { f_.LblProceso->installEventFilter(&pinturas_); }
  ~Operador() { f_.LblProceso->removeEventFilter(&pinturas_); }
  Operador(const Operador&) = delete;
  Operador& operator=(const Operador&) = delete;

  // For a route of the loopback server, as its request arrives.
  void Actuar() {
    MientrasEspera(&f_, [this] {
      actuo = true;
      if (alActuar) alActuar();
      const int antes = pinturas_.cuantas;
      f_.LblProceso->update();
      QCoreApplication::postEvent(f_.txtfields[1],
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
      uitest::Clic(f_.ChkOrdenDP);
      auto* mirar = new QTimer(&f_);
      QObject::connect(mirar, &QTimer::timeout, &f_, [this, mirar, antes, vueltas = 0]() mutable {
        if (pinturas_.cuantas == antes && ++vueltas < 500) return;
        mirar->stop();
        pintadas = pinturas_.cuantas - antes;
        QCoreApplication::postEvent(
            &f_, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      });
      mirar->start(10);
    });
  }

  std::function<void()> alActuar;  // first of all, while the form waits
  bool actuo = false;
  int pintadas = 0;  // paints of the label between the request's arrival and Esc

 private:
  FrmArtAlta& f_;
  Pinturas pinturas_;
};

class LookupTest : public ::testing::Test {
 public:
  LookupTest() : reloj_(*basic::Date::FromParts(2026, 6, 15, 11)) {
    temp_ = fs::path(db_.Folder()) / "temp";
    fs::create_directories(temp_);
    host_.env["Temp"] = temp_.string();
    host_.env["TMP"] = db_.Folder();
    host_.program_folder = db_.Folder();
    basic::SetHost(&host_);
    basic::SetClock(&reloj_);
    data::gDB_Dll().OpenServerADODB(false, 3, db_.ConnectionString(), false, false);
    data::gUsuarioActual = "ana";
    Ejecutar("DELETE FROM TA_CONFIGURACION");
    Fijar("WS_PRODUCTINFO_URL", server_.BaseUrl() + "/api/v1");
    Fijar("WS_PRODUCTINFO_API_KEY", "clave");
    server_.Route("/api/v1/*", FixtureReply::Status(404));
    server_.Route("/api/v1/ProductImage/*",
                  FixtureReply::Bytes(testsupport::PictureBytes(40, 30, "JPG"), "image/jpeg"));
    server_.Route("/api/v1/CommerceFavIcon/*",
                  FixtureReply::Bytes(testsupport::IconBytes(16, 0x00AA00), "image/x-icon"));
    f_.ChkBaseMaestra->setChecked(true);
  }
  ~LookupTest() override {
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    data::gUsuarioActual.clear();
    basic::SetClock(nullptr);
    basic::SetHost(nullptr);
  }

  static void Ejecutar(const std::string& sql) { data::gDB_Dll().gCnn().Execute(sql); }
  static void Fijar(const std::string& clave, const std::string& valor) {
    Ejecutar("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '" + clave + "'");
    Ejecutar("INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('" + clave + "','DATOS','" +
             valor + "')");
  }
  std::string Campo(const char* columna) {
    return T(static_cast<QLineEdit*>(ui::FindByDataField(&f_, "txtfields", columna))->text());
  }
  int Pedidos(const std::string& prefijo) {
    int n = 0;
    for (const auto& r : server_.Log()) n += r.Path().rfind(prefijo, 0) == 0 ? 1 : 0;
    return n;
  }
  std::string Buscar(std::string codigo, bool llenar = false) {
    bool error = false;
    std::string mensaje;
    return productinfo::ObtenerDescMaestra2025(f_, codigo, error, mensaje, llenar);
  }
  void Producto200(const std::string& cuerpo) {
    server_.Route("/api/v1/ProductInfo/*", FixtureReply::Json(cuerpo));
  }
  static std::string Leer(const fs::path& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  testsupport::TestDb db_;
  RelojDePrueba reloj_;
  testsupport::ScriptedPrompts avisos_;
  FixtureServer server_;
  fs::path temp_;
  basic::testing::FakeHost host_;
  FrmArtAlta f_;
};

// -- the product look-up ------------------------------------------------------

TEST_F(LookupTest, AKnownCodeFillsTheFormThePictureAndTheOffers) {
  Producto200(Producto(kTresOfertas));
  f_.txtfields[13]->setText("viejo");
  EXPECT_EQ(Buscar("7790001"), "QUESO CREMOSO");
  EXPECT_EQ(Campo("Codigo"), "7790001");
  EXPECT_EQ(ui::Tag(f_.Label9), "7790001");
  EXPECT_EQ(Campo("Descripcion"), "QUESO CREMOSO");
  EXPECT_EQ(T(f_.TxtDesc[1]->text()) + "|" + T(f_.TxtDesc[2]->text()), "LA VAQUITA|KG");
  EXPECT_EQ(f_.pDescription, "QUESO CREMOSO");
  EXPECT_EQ(f_.pDescriptionBrand, "LA VAQUITA");
  EXPECT_EQ(f_.pDescriptionUnitOfMeasurement, "KG");
  EXPECT_EQ(f_.pImageName, "queso.png");
  EXPECT_EQ(f_.pImageLinkToDownload, "http://i/q");
  EXPECT_EQ(T(f_.LblProceso->text()), "Consultando Base Maestra...");
  // The picture: named as the service said, cut at its "." and ended in .jpg.
  const fs::path foto = temp_ / "queso.jpg";
  EXPECT_TRUE(fs::is_regular_file(foto));
  EXPECT_EQ(Campo("RutaImagen"), foto.string());
  const QImage visto = f_.PicLogo->Imagen();
  EXPECT_NE(QColor(visto.pixel(visto.width() / 2, visto.height() / 2)), QColor(Qt::white));
  // The rows, in order, with the Part's format, and their icons.
  ASSERT_EQ(f_.ListView1->topLevelItemCount(), 3);
  const QTreeWidgetItem* uno = f_.ListView1->topLevelItem(0);
  std::vector<std::string> columnas;
  for (int c = 0; c < 6; ++c) columnas.push_back(T(uno->text(c)));
  EXPECT_THAT(columnas, ::testing::ElementsAre("Super Uno", "15/06/26", "$ 120,50", "4", "SI",
                                               "https://uno.example/q"));
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(f_.ListView1->topLevelItem(i)->icon(0).isNull());
  EXPECT_EQ(f_.ImageList1().Count(), 3);
  // The icons written together: each file holds its shop's icon, and nothing
  // else (no temporary file) is left in the folder.
  std::vector<std::string> archivos;
  for (const auto& e : fs::directory_iterator(temp_)) archivos.push_back(e.path().filename());
  EXPECT_THAT(archivos,
              ::testing::UnorderedElementsAre("queso.jpg", "Super Unofav-icon.ico",
                                              "Almacen Dosfav-icon.ico", "Viejafav-icon.ico"));
  for (const char* icono : {"Super Unofav-icon.ico", "Almacen Dosfav-icon.ico"}) {
    const QImage leido((temp_ / icono).c_str());
    ASSERT_FALSE(leido.isNull()) << icono;
    EXPECT_EQ(leido.size(), QSize(16, 16));
    EXPECT_EQ(QColor(leido.pixel(8, 8)), QColor(0x00AA00)) << icono;
  }
}

TEST_F(LookupTest, TheBestOfferIsGreenAndBoldStaleOrUnavailableOnesRed) {
  Producto200(Producto(
      Oferta("A", "2026-06-15", "80", true, 3, "http://a/") + "," +   // best candidate first
      Oferta("B", "2026-06-20", "70", true, 0, "http://b/") + "," +   // no quantity: red
      Oferta("C", "2026-06-10", "60", true, 5, "http://c/") + "," +   // five days old: red
      Oferta("D", "2026-06-11", "65", true, 5, "http://d/") + "," +   // four days old: plain
      Oferta("E", "2026-06-15", "75", false, 5, "http://e/") + "," +  // unavailable: red
      Oferta("F", "2026-06-16", "79.99", true, 1, "http://f/") + "," +
      Oferta("G", "2026-06-17", "79.99", true, 1, "http://g/")));  // equal price: first stays
  Buscar("1");
  const QColor verde(0, 255, 0), rojo(255, 0, 0);
  struct Esperado {
    std::optional<QColor> color;
    bool negrita;
  };
  const Esperado esperados[] = {{std::nullopt, false}, {rojo, false}, {rojo, false},
                                {std::nullopt, false}, {rojo, false}, {verde, true},
                                {std::nullopt, false}};
  ASSERT_EQ(f_.ListView1->topLevelItemCount(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    const QTreeWidgetItem* fila = f_.ListView1->topLevelItem(i);
    const QBrush brocha = fila->foreground(2);
    if (esperados[i].color) {
      EXPECT_EQ(brocha.color(), *esperados[i].color);
    } else {
      EXPECT_EQ(brocha.style(), Qt::NoBrush);
    }
    EXPECT_EQ(fila->font(0).bold(), esperados[i].negrita);
  }
}

// Needs the fixture's members: a friend-free way through a derived test.
class LookupCases : public LookupTest {
 public:
  using LookupTest::Buscar;
  using LookupTest::Campo;
  using LookupTest::f_;
  using LookupTest::Fijar;
  using LookupTest::Leer;
  using LookupTest::Pedidos;
  using LookupTest::Producto200;
  using LookupTest::server_;
  using LookupTest::temp_;
  void TestBody() override {}
};

TEST(LookupEdgeCases, OfTheProductLookUp) {
  const QImage previa = [] {
    QImage i(8, 8, QImage::Format_RGB32);
    i.fill(Qt::magenta);
    return i;
  }();
  struct Caso {
    const char* nombre;
    std::function<void(LookupCases&)> preparar;
    std::function<void(LookupCases&, const std::string&)> comprobar;
  };
  const Caso casos[] = {
      {"unknown code",
       [](LookupCases& t) {
         t.server_.Route("/api/v1/ProductInfo/*",
                         FixtureReply::Json("{\"error\":{\"message\":\"BARCODE NOT FOUND\"}}"));
       },
       [](LookupCases& t, const std::string& r) {
         EXPECT_EQ(r, "");
         EXPECT_EQ(T(t.f_.LblProceso->text()),
                   "No se ha podido consultar el EAN en el webservice, ha ocurrido el siguiente "
                   "error: \r\n\r\nNo se ha encontrado el CODIGO de BARRAS en nuestro web service");
         EXPECT_EQ(t.f_.ListView1->topLevelItemCount(), 0);
         EXPECT_EQ(t.Campo("Codigo"), "7790001");
         EXPECT_EQ(t.Campo("Descripcion"), "");
       }},
      {"master base box not ticked: no picture, offers and icons still",
       [](LookupCases& t) { t.f_.ChkBaseMaestra->setChecked(false); },
       [](LookupCases& t, const std::string&) {
         EXPECT_EQ(t.Pedidos("/api/v1/ProductImage/"), 0);
         EXPECT_EQ(t.Campo("RutaImagen"), "");
         EXPECT_EQ(t.f_.ListView1->topLevelItemCount(), 3);
         EXPECT_EQ(t.Pedidos("/api/v1/CommerceFavIcon/"), 3);
       }},
      {"picture already in the folder: no request",
       [](LookupCases& t) {
         QImage i(5, 5, QImage::Format_RGB32);
         i.fill(Qt::yellow);
         i.save(QString::fromStdString((t.temp_ / "queso.jpg").string()), "JPG");
       },
       [](LookupCases& t, const std::string&) {
         EXPECT_EQ(t.Pedidos("/api/v1/ProductImage/"), 0);
         EXPECT_EQ(t.f_.imglogo->Picture().width(), 5);
       }},
      {"cache setting names a missing folder: the temporary folder",
       [](LookupCases& t) { t.Fijar("PRODUCTINFO_CACHE_IMAGE_DIRECTORY", "/no/existe"); },
       [](LookupCases& t, const std::string&) {
         EXPECT_EQ(t.Campo("RutaImagen"), (t.temp_ / "queso.jpg").string());
       }},
      {"cache setting names a folder: the picture goes there",
       [](LookupCases& t) {
         fs::create_directories(t.temp_ / "cache");
         t.Fijar("PRODUCTINFO_CACHE_IMAGE_DIRECTORY", (t.temp_ / "cache").string());
       },
       [](LookupCases& t, const std::string&) {
         EXPECT_EQ(t.Campo("RutaImagen"), (t.temp_ / "cache" / "queso.jpg").string());
       }},
      {"picture file that is no picture: path kept, picture kept",
       [&previa](LookupCases& t) {
         std::ofstream(t.temp_ / "queso.jpg") << "no soy una imagen";
         t.f_.imglogo->SetPicture(previa);
       },
       [](LookupCases& t, const std::string& r) {
         EXPECT_EQ(r, "QUESO CREMOSO");
         EXPECT_EQ(t.Campo("RutaImagen"), (t.temp_ / "queso.jpg").string());
         EXPECT_EQ(t.f_.imglogo->Picture().width(), 8);
         EXPECT_EQ(t.Pedidos("/api/v1/ProductImage/"), 0);
       }},
      {"shop icon already cached: no icon request for it",
       [](LookupCases& t) {
         std::ofstream(t.temp_ / "Super Unofav-icon.ico", std::ios::binary)
             << testsupport::IconBytes(16, 0x0000FF);
       },
       [](LookupCases& t, const std::string&) {
         EXPECT_EQ(t.Pedidos("/api/v1/CommerceFavIcon/"), 2);
         EXPECT_FALSE(t.f_.ListView1->topLevelItem(0)->icon(0).isNull());
       }},
      {"a cached shop icon that is no picture is fetched again",
       [](LookupCases& t) {
         std::ofstream(t.temp_ / "Super Unofav-icon.ico", std::ios::binary) << "<html>no</html>";
       },
       [](LookupCases& t, const std::string&) {
         EXPECT_EQ(t.Pedidos("/api/v1/CommerceFavIcon/"), 3);
         EXPECT_FALSE(t.f_.ListView1->topLevelItem(0)->icon(0).isNull());
         const QImage guardado((t.temp_ / "Super Unofav-icon.ico").c_str());
         ASSERT_FALSE(guardado.isNull());
         EXPECT_EQ(QColor(guardado.pixel(8, 8)), QColor(0x00AA00));
       }},
      {"a 200 HTML page is not cached as the picture",
       [](LookupCases& t) {
         t.server_.Route("/api/v1/ProductImage/*",
                         FixtureReply::Text("<html>hola</html>", "text/html"));
       },
       [](LookupCases& t, const std::string&) {
         EXPECT_FALSE(fs::exists(t.temp_ / "queso.jpg"));
         EXPECT_EQ(t.Campo("RutaImagen"), "");
       }},
      {"a symbolic link planted as the picture is not followed",
       [](LookupCases& t) {
         std::ofstream(t.temp_ / "ajeno.txt") << "ajeno";
         fs::create_symlink(t.temp_ / "ajeno.txt", t.temp_ / "queso.jpg");
       },
       [](LookupCases& t, const std::string&) {
         EXPECT_EQ(LookupCases::Leer(t.temp_ / "ajeno.txt"), "ajeno");
         EXPECT_FALSE(fs::is_symlink(t.temp_ / "queso.jpg"));
         EXPECT_EQ(t.Pedidos("/api/v1/ProductImage/"), 1);
         EXPECT_EQ(t.f_.imglogo->Picture().width(), 40);
       }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    LookupCases t;
    t.Producto200(Producto(kTresOfertas));
    caso.preparar(t);
    const std::string r = t.Buscar("7790001");
    caso.comprobar(t, r);
  }
}

// The service's picture of a product may be a photo of tens of millions of
// pixels: up to the limit it is kept and shown; above it, the look-up goes on
// without it.
TEST_F(LookupTest, AServicePhotoOf36MillionPixelsIsShownAndOneOf60MillionLeftOut) {
  Producto200(Producto(kTresOfertas));
  server_.Route("/api/v1/ProductImage/*",
                FixtureReply::Bytes(Jpeg(6000, 6000, QImage::Format_RGB888), "image/jpeg"));
  EXPECT_EQ(Buscar("7790001"), "QUESO CREMOSO");
  EXPECT_EQ(Campo("RutaImagen"), (temp_ / "queso.jpg").string());
  EXPECT_FALSE(f_.imglogo->Picture().isNull());
  const QImage visto = f_.PicLogo->Imagen();
  const QColor centro(visto.pixel(visto.width() / 2, visto.height() / 2));
  EXPECT_GT(centro.blue(), 150);  // the photo's blue, give or take its compression
  EXPECT_LT(centro.red(), 80);

  fs::remove(temp_ / "queso.jpg");
  server_.Route("/api/v1/ProductImage/*",
                FixtureReply::Bytes(Jpeg(8000, 7500, QImage::Format_Grayscale8), "image/jpeg"));
  EXPECT_EQ(Buscar("7790001"), "QUESO CREMOSO");
  EXPECT_EQ(Campo("RutaImagen"), "");
  EXPECT_FALSE(fs::exists(temp_ / "queso.jpg"));
  EXPECT_THAT(f_.Cliente().ErrMessage, HasSubstr("8000 x 7500 píxeles"));
  EXPECT_EQ(f_.ListView1->topLevelItemCount(), 3);
}

TEST_F(LookupTest, ACachedPictureReplacedOnDiskIsReadAgain) {
  Producto200(Producto(kTresOfertas));
  const QString ruta = QString::fromStdString((temp_ / "queso.jpg").string());
  for (int ancho : {5, 7}) {
    SCOPED_TRACE(ancho);
    QImage i(ancho, 5, QImage::Format_RGB32);
    i.fill(Qt::yellow);
    fs::remove(temp_ / "queso.jpg");
    ASSERT_TRUE(i.save(ruta, "JPG"));
    Buscar("7790001");
    EXPECT_EQ(f_.imglogo->Picture().width(), ancho);
  }
  // An empty file (a download cut by a power failure) is fetched again.
  std::ofstream(temp_ / "queso.jpg", std::ios::trunc).close();
  Buscar("7790001");
  EXPECT_EQ(Pedidos("/api/v1/ProductImage/"), 1);
  EXPECT_EQ(f_.imglogo->Picture().width(), 40);
}

TEST_F(LookupTest, FillFlagTrueLeavesTheFieldsAndTheCopiesAlone) {
  Producto200(Producto(kTresOfertas));
  f_.txtfields[1]->setText("MI QUESO");
  f_.txtfields[8]->setText("otro");
  f_.pDescription = "antes";
  EXPECT_EQ(Buscar("7790001", true), "");
  EXPECT_EQ(Campo("Descripcion"), "MI QUESO");
  EXPECT_EQ(Campo("Codigo"), "otro");
  EXPECT_EQ(T(f_.TxtDesc[1]->text()), "");
  EXPECT_EQ(f_.pDescription, "");
  EXPECT_EQ(f_.pImageName, "");
  EXPECT_EQ(f_.ListView1->topLevelItemCount(), 3);
  // The picture keeps the service's name as given.
  EXPECT_EQ(Campo("RutaImagen"), (temp_ / "queso.png").string());
}

TEST_F(LookupTest, NamesFromTheServiceWriteOnlyInsideTheirFolder) {
  Producto200(Producto(Oferta("../../fuera", "2026-06-15", "1", true, 1, "http://x/") + "," +
                           Oferta("a/b:c\\\\d", "2026-06-15", "1", true, 1, "http://x/") + "," +
                           Oferta("../../fuera", "2026-06-15", "2", true, 1, "http://x/"),
                       "../../arriba"));
  Buscar("7790001");
  // Nothing outside the temporary folder; one icon request per shop.
  for (const auto& e : fs::directory_iterator(temp_.parent_path())) {
    EXPECT_TRUE(e.path() == temp_ ||
                e.path().filename().string().find("fuera") == std::string::npos)
        << e.path();
  }
  EXPECT_EQ(Pedidos("/api/v1/CommerceFavIcon/"), 2);
  std::vector<std::string> nombres;
  for (const auto& e : fs::directory_iterator(temp_)) nombres.push_back(e.path().filename());
  EXPECT_THAT(nombres, ::testing::UnorderedElementsAre(
                           productinfo::NombreArchivoSeguro("../../fuera") + "fav-icon.ico",
                           productinfo::NombreArchivoSeguro("a/b:c\\d") + "fav-icon.ico",
                           // "../../arriba" is made safe, then cut at its first ".".
                           "7790001.jpg"));
}

TEST_F(LookupTest, OneRequestPerShopAndAFailedIconIsNotAskedAgain) {
  server_.Route("/api/v1/CommerceFavIcon/Rota*", FixtureReply::Status(500));
  Producto200(Producto(Oferta("Rota", "2026-06-15", "1", true, 1, "http://x/") + "," +
                       Oferta("Sana", "2026-06-15", "1", true, 1, "http://x/") + "," +
                       Oferta("Rota", "2026-06-15", "1", true, 1, "http://x/") + "," +
                       Oferta("Sana", "2026-06-15", "1", true, 1, "http://x/")));
  Buscar("1");
  EXPECT_EQ(Pedidos("/api/v1/CommerceFavIcon/Rota"), 1);
  EXPECT_EQ(Pedidos("/api/v1/CommerceFavIcon/Sana"), 1);
  EXPECT_TRUE(f_.ListView1->topLevelItem(0)->icon(0).isNull());
  EXPECT_FALSE(f_.ListView1->topLevelItem(3)->icon(0).isNull());
  EXPECT_EQ(f_.ImageList1().Count(), 1);
}

// Many shops, their icons asked for together: each row shows its own shop's
// icon (the cached one where there is one), each shop is asked once, a shop
// whose icon fails shows none, and each file holds its own shop's icon.
TEST_F(LookupTest, EachRowShowsItsOwnShopsIcon) {
  constexpr int kTiendas = 9;
  const auto color = [](int tienda) { return 0x100000 * (tienda + 1) + 0x000F30 * tienda; };
  std::string ofertas;
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    for (int i = 0; i < kTiendas; ++i) {
      const std::string tienda = "Tienda " + std::to_string((i * 4 + vuelta) % kTiendas);
      if (!ofertas.empty()) ofertas += ",";
      ofertas += Oferta(tienda, "2026-06-15", "10", true, 1, "http://x/");
      server_.Route("/api/v1/CommerceFavIcon/Tienda%20" + std::to_string(i) + "*",
                    FixtureReply::Bytes(testsupport::IconBytes(16, color(i)), "image/x-icon"));
    }
  }
  server_.Route("/api/v1/CommerceFavIcon/Tienda%203*", FixtureReply::Status(500));
  std::ofstream(temp_ / "Tienda 5fav-icon.ico", std::ios::binary)
      << testsupport::IconBytes(16, 0x123456);
  Producto200(Producto(ofertas));
  Buscar("1");
  ASSERT_EQ(f_.ListView1->topLevelItemCount(), 2 * kTiendas);
  for (int fila = 0; fila < 2 * kTiendas; ++fila) {
    const QTreeWidgetItem* item = f_.ListView1->topLevelItem(fila);
    const int tienda = std::stoi(T(item->text(0)).substr(7));
    SCOPED_TRACE(T(item->text(0)));
    if (tienda == 3) {
      EXPECT_TRUE(item->icon(0).isNull());
      continue;
    }
    const QImage icono = item->icon(0).pixmap(16, 16).toImage();
    EXPECT_EQ(QColor(icono.pixel(8, 8)), QColor(tienda == 5 ? 0x123456 : color(tienda)));
  }
  for (int i = 0; i < kTiendas; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Pedidos("/api/v1/CommerceFavIcon/Tienda%20" + std::to_string(i)), i == 5 ? 0 : 1);
    const QImage guardado((temp_ / ("Tienda " + std::to_string(i) + "fav-icon.ico")).c_str());
    EXPECT_EQ(guardado.isNull(), i == 3);
    if (i != 3) {
      EXPECT_EQ(QColor(guardado.pixel(8, 8)), QColor(i == 5 ? 0x123456 : color(i)));
    }
  }
  EXPECT_EQ(f_.ImageList1().Count(), kTiendas - 1);
}

// Eight shops whose icons take far longer than a look-up may: the look-up
// has one deadline, the time-out of one request (driven by the clock seam),
// after which the rows show without the icons that have not come.
TEST_F(LookupTest, IconsThatDripEndWithTheLookUpsOneDeadline) {
  std::string ofertas;
  for (int i = 0; i < 8; ++i) {
    if (!ofertas.empty()) ofertas += ",";
    ofertas += Oferta("Lenta " + std::to_string(i), "2026-06-15", "10", true, 1, "http://x/");
  }
  FixtureReply goteo = FixtureReply::Bytes(testsupport::IconBytes(16, 0x00AA00), "image/x-icon");
  goteo.delay = std::chrono::seconds(10);
  // The first icon request to arrive finds the look-up's time spent.
  std::atomic<bool> primera{true};
  server_.Route("/api/v1/CommerceFavIcon/*", [&, goteo](const testsupport::FixtureRequest&) {
    if (primera.exchange(false)) reloj_.ms += f_.Cliente().TiempoMaximo.count() + 1;
    return goteo;
  });
  Producto200(Producto(ofertas));
  f_.ChkBaseMaestra->setChecked(false);
  EXPECT_EQ(Buscar("1"), "QUESO CREMOSO");
  ASSERT_EQ(f_.ListView1->topLevelItemCount(), 8);
  for (int fila = 0; fila < 8; ++fila) {
    EXPECT_TRUE(f_.ListView1->topLevelItem(fila)->icon(0).isNull()) << fila;
  }
  EXPECT_EQ(f_.ImageList1().Count(), 0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(fs::exists(temp_ / ("Lenta " + std::to_string(i) + "fav-icon.ico"))) << i;
  }
}

// The production client, but the shops' icons never answer: each icon request
// lasts its whole time-out, in the machine's time as a request that gets no
// answer does, unless the look-up ends it first. The time-outs the icon
// requests were given are kept.
class IconosMudos : public http::Cliente {
 public:
  IconosMudos() : real_(http::GetCliente()) { http::SetCliente(this); }
  ~IconosMudos() override { http::SetCliente(nullptr); }
  IconosMudos(const IconosMudos&) = delete;
  IconosMudos& operator=(const IconosMudos&) = delete;

  http::Respuesta Get(const std::string& url, const http::Limites& limites) override {
    if (url.find("/CommerceFavIcon/") == std::string::npos) return real_.Get(url, limites);
    {
      const std::lock_guard<std::mutex> cerrojo(mutex_);
      plazos_.push_back(limites.total);
    }
    http::Respuesta r;
    r.fallo = http::Fallo::TiempoAgotado;
    const auto fin = std::chrono::steady_clock::now() + limites.total;
    while (std::chrono::steady_clock::now() < fin) {
      if (limites.cancelada != nullptr && limites.cancelada->load()) {
        r.fallo = http::Fallo::Cancelada;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r;
  }
  http::Respuesta Post(const std::string& url, const std::string& cuerpo, const std::string& tipo,
                       const http::Limites& limites) override {
    return real_.Post(url, cuerpo, tipo, limites);
  }
  // The icon requests given some time to answer in, and those given none.
  std::pair<int, int> ConTiempoYSinEl() const {
    const std::lock_guard<std::mutex> cerrojo(mutex_);
    int con = 0;
    for (const std::chrono::milliseconds plazo : plazos_) con += plazo.count() > 0 ? 1 : 0;
    return {con, static_cast<int>(plazos_.size()) - con};
  }

 private:
  http::Cliente& real_;
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> plazos_;
};

// Eight shops whose icons never answer, with the clock seam standing still:
// the requests count their time-outs in the machine's own time, and every
// request of the look-up shares the look-up's one end there too. The first
// four requests spend the look-up's time; the four behind them get none (not
// a time-out of their own each, which made the look-up last one time-out per
// four shops), and the rows show without icons.
TEST_F(LookupTest, EightIconsThatNeverAnswerEndAtTheOneDeadline) {
  constexpr int kTiendas = 8;
  std::string ofertas;
  for (int i = 0; i < kTiendas; ++i) {
    if (!ofertas.empty()) ofertas += ",";
    ofertas += Oferta("Muda " + std::to_string(i), "2026-06-15", "10", true, 1, "http://x/");
  }
  Producto200(Producto(ofertas));
  f_.ChkBaseMaestra->setChecked(false);
  f_.Cliente().TiempoMaximo = std::chrono::milliseconds(300);
  IconosMudos mudos;
  EXPECT_EQ(Buscar("1"), "QUESO CREMOSO");
  ASSERT_EQ(f_.ListView1->topLevelItemCount(), kTiendas);
  for (int fila = 0; fila < kTiendas; ++fila) {
    EXPECT_TRUE(f_.ListView1->topLevelItem(fila)->icon(0).isNull()) << fila;
  }
  const int primeros = static_cast<int>(productinfo::kPedidosIconosALaVez);
  EXPECT_EQ(mudos.ConTiempoYSinEl(), std::make_pair(primeros, kTiendas - primeros));
}

// While the icons are awaited the form repaints, what the operator types
// does not reach it, and Esc ends the wait: the rows show without the icons,
// and the form stays open.
TEST_F(LookupTest, WhileTheIconsAreAwaitedTheFormRepaintsAndEscEndsTheWait) {
  FixtureReply goteo = FixtureReply::Bytes(testsupport::IconBytes(16, 0x00AA00), "image/x-icon");
  goteo.delay = std::chrono::seconds(10);
  Producto200(Producto(kTresOfertas));
  f_.ChkBaseMaestra->setChecked(false);
  f_.show();
  Pinturas pinturas;
  bool esperaba = false;
  // As the first icon request arrives, so while the form waits for it.
  std::atomic<bool> primera{true};
  server_.Route("/api/v1/CommerceFavIcon/*", [&, goteo](const testsupport::FixtureRequest&) {
    if (!primera.exchange(false)) return goteo;
    MientrasEspera(&f_, [&] {
      esperaba = true;
      f_.LblProceso->installEventFilter(&pinturas);
      f_.LblProceso->update();
      QCoreApplication::postEvent(f_.txtfields[1],
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
      QCoreApplication::postEvent(&f_,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    return goteo;
  });
  EXPECT_EQ(Buscar("7790001"), "QUESO CREMOSO");
  EXPECT_TRUE(esperaba);
  EXPECT_GT(pinturas.cuantas, 0);
  EXPECT_EQ(Campo("Descripcion"), "QUESO CREMOSO");
  ASSERT_EQ(f_.ListView1->topLevelItemCount(), 3);
  EXPECT_TRUE(f_.ListView1->topLevelItem(0)->icon(0).isNull());
  EXPECT_EQ(f_.ImageList1().Count(), 0);
  EXPECT_TRUE(f_.isVisible());
  f_.LblProceso->removeEventFilter(&pinturas);
  f_.hide();
}

TEST_F(LookupTest, ErrorsOfTheLookUpAreAnsweredRetryIgnoreAbort) {
  Producto200(Producto(kTresOfertas));
  // A form without its offers list: every step that needs it fails (424).
  f_.ListView1->setObjectName("otro");
  struct Caso {
    const char* nombre;
    std::vector<int> respuestas;
    std::string resultado;
    std::string descripcion;
  };
  const Caso casos[] = {
      // Ignore goes on: the form is filled, the three steps of the list fail.
      {"ignore", {5, 5, 5}, "QUESO CREMOSO", "QUESO CREMOSO"},
      // Abort leaves at the first failing step (before the form is filled).
      {"abort", {3}, "", ""},
      // Retry runs the failing step again.
      {"retry, then abort", {4, 3}, "", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (int r : c.respuestas) {
      avisos_.ExpectMsgBox(HasSubstr("Error 424"), r, std::nullopt, "PerformSearch");
    }
    EXPECT_EQ(Buscar("7790001"), c.resultado);
    EXPECT_EQ(Campo("Descripcion"), c.descripcion);
    avisos_.VerifyAndClear();
  }
}

// -- the list's events and the web search ---------------------------------------

TEST_F(LookupTest, ADoubleClickOpensOnlyWebAddresses) {
  Navegador navegador;
  Producto200(Producto(kTresOfertas));
  Buscar("7790001");
  // Nothing selected.
  avisos_.ExpectMsgBox("Debe seleccionar un item para abrir. Verifiquelo y vuelva a intentarlo", 1,
                       16, "Aviso al operador");
  productinfo::ListView1_DblClick(f_);
  // A web address opens.
  f_.ListView1->topLevelItem(1)->setSelected(true);
  productinfo::ListView1_DblClick(f_);
  EXPECT_THAT(navegador.abiertas(), ::testing::ElementsAre("http://dos.example/q"));
  // A local file is refused.
  f_.ListView1->clearSelection();
  f_.ListView1->topLevelItem(2)->setSelected(true);
  avisos_.ExpectMsgBox("La oferta no tiene una direccion web valida para abrir.", 1, 16,
                       "Aviso al operador");
  productinfo::ListView1_DblClick(f_);
  EXPECT_EQ(navegador.abiertas().size(), 1u);
  avisos_.VerifyAndClear();
  bool cancelar = false;
  productinfo::ListView1_BeforeLabelEdit(cancelar);
  EXPECT_TRUE(cancelar);
  EXPECT_EQ(f_.ListView1->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(LookupTest, TheGoogleButtonSearchesTheTrimmedDescriptionFormEncoded) {
  Navegador navegador;
  const std::pair<const char*, const char*> casos[] = {
      {"  queso de campo  ", "https://www.google.com/search?q=queso+de+campo"},
      {"50% & más", "https://www.google.com/search?q=50%25+%26+m%C3%A1s"},
  };
  for (const auto& [descripcion, direccion] : casos) {
    navegador.Olvidar();
    f_.txtfields[1]->setText(QString::fromUtf8(descripcion));
    f_.CmdGoogle->click();
    EXPECT_THAT(navegador.abiertas(), ::testing::ElementsAre(direccion));
  }
}

// -- the master-base look-up ---------------------------------------------------

// The production client with a total time-out the test chooses.
class ClienteApurado : public http::Cliente {
 public:
  explicit ClienteApurado(std::chrono::milliseconds total)
      : real_(http::GetCliente()), total_(total) {
    http::SetCliente(this);
  }
  ~ClienteApurado() override { http::SetCliente(nullptr); }
  http::Respuesta Get(const std::string& url, const http::Limites& limites) override {
    http::Limites l = limites;
    l.total = total_;
    return real_.Get(url, l);
  }
  http::Respuesta Post(const std::string& url, const std::string& cuerpo, const std::string& tipo,
                       const http::Limites& limites) override {
    return real_.Post(url, cuerpo, tipo, limites);
  }

 private:
  http::Cliente& real_;
  std::chrono::milliseconds total_;
};

class MaestraTest : public LookupTest {
 public:
  void TestBody() override {}
  MaestraTest() {
    Producto200(Producto(kTresOfertas));
    Fijar("WSArticulos", server_.BaseUrl() + "/maestra/");
  }
  void Maestra(FixtureReply respuesta) { server_.Route("/maestra/*", std::move(respuesta)); }
  std::string Consultar(std::string codigo = "7790001") {
    return productinfo::ObtenerDescMaestra(f_, codigo, error_, mensaje_);
  }
  std::string Celda(const std::string& sql) {
    adodb::Recordset rs;
    rs.Open(sql, data::gDB_Dll().gCnn());
    return rs.Eof() ? "(ninguna)" : rs.Fields()[0].Value().ToString();
  }
  bool error_ = false;
  std::string mensaje_ = "sin tocar";
};

constexpr const char* kDesactivada = "Consultando Base Maestra DESACTIVADA...";
constexpr const char* kNoConfigurado =
    "NO ESTA CONFIGURADO EL WEB SERVICE DE ARTICULOS,  Vaya a Utilidades, Configuracion del "
    "Sistema, Solapa Articulos";
const std::string kCompleta =
    "{\"descripcion\":\"Leche entera [1L]\",\"descRubro\":\"LACTEOS\",\"descMarca\":\"LA "
    "VAQUITA\",\"descUnidad\":\"LITRO\"}";

TEST(MaestraEdgeCases, OfTheMasterBase) {
  struct Caso {
    const char* nombre;
    std::function<void(MaestraTest&)> preparar;
    std::string codigo;
    std::string resultado;
    std::string etiqueta;
    bool error;
    std::string mensaje;
    int pedidosMaestra;
    std::string descripcion;  // the form's description field afterwards
  };
  const std::string nada = "sin tocar";
  const Caso casos[] = {
      {"box not ticked", [](MaestraTest& t) { t.f_.ChkBaseMaestra->setChecked(false); }, "7790001",
       "", kDesactivada, false, nada, 0, ""},
      {"service not configured", [](MaestraTest& t) { t.Fijar("WSArticulos", "   "); }, "7790001",
       "", kNoConfigurado, false, nada, 0, ""},
      {"blank code",
       [](MaestraTest& t) {
         t.avisos_.ExpectMsgBox("Debe informar el numero de Codigo de Barras", 1, 16,
                                "Aviso al Operador");
       },
       "   ", "", "Consultando Base Maestra...", true, "Debe informar el codigo.", 0, ""},
      {"only brackets and blanks",
       [](MaestraTest& t) { t.Maestra(FixtureReply::Json(" [ [] ] ")); }, "7790001", "",
       productinfo::kNoExisteEnBaseMaestra, true, productinfo::kNoExisteEnBaseMaestra, 1, ""},
      {"an empty list", [](MaestraTest& t) { t.Maestra(FixtureReply::Json("[]")); }, "7790001", "",
       productinfo::kNoExisteEnBaseMaestra, true, productinfo::kNoExisteEnBaseMaestra, 1, ""},
      {"empty description: the product service fills the form",
       [](MaestraTest& t) { t.Maestra(FixtureReply::Json("{\"descripcion\":\"  \"}")); }, "7790001",
       "", productinfo::kNoExisteEnBaseMaestra, true, productinfo::kNoExisteEnBaseMaestra, 1,
       "QUESO CREMOSO"},
      {"found, brackets kept", [](MaestraTest& t) { t.Maestra(FixtureReply::Json(kCompleta)); },
       "7790001", "Leche entera [1L]", "Consultando Base Maestra...", false, nada, 1, ""},
      {"found in a list",
       [](MaestraTest& t) { t.Maestra(FixtureReply::Json("[" + kCompleta + "]")); }, "7790001",
       "Leche entera [1L]", "Consultando Base Maestra...", false, nada, 1, ""},
      {"closed port: the product service instead",
       [](MaestraTest& t) {
         static testsupport::ClosedPort cerrado;
         t.Fijar("WSArticulos", cerrado.BaseUrl() + "/maestra/");
       },
       "7790001", "QUESO CREMOSO", "Consultando Base Maestra...", false, nada, 0, "QUESO CREMOSO"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MaestraTest t;
    c.preparar(t);
    EXPECT_EQ(t.Consultar(c.codigo), c.resultado);
    EXPECT_EQ(T(t.f_.LblProceso->text()), c.etiqueta);
    EXPECT_EQ(t.error_, c.error);
    EXPECT_EQ(t.mensaje_, c.mensaje);
    EXPECT_EQ(t.Pedidos("/maestra/"), c.pedidosMaestra);
    EXPECT_EQ(t.Campo("Descripcion"), c.descripcion);
    t.avisos_.VerifyAndClear();
  }
}

TEST_F(MaestraTest, NewDescriptionsGetTheirRowsAndCodesThenThePictureAndOffersFollow) {
  Maestra(FixtureReply::Json(kCompleta));
  f_.txtfields[1]->setText("LO QUE ESCRIBIO");
  EXPECT_EQ(Consultar("77 90001"), "Leche entera [1L]");
  // The code travels as one escaped path segment.
  EXPECT_EQ(server_.Log().front().target, "/maestra/77%2090001");
  const std::string rubro = Celda("SELECT idrubro FROM V_TA_RUBROS WHERE descripcion = 'LACTEOS'");
  const std::string marca =
      Celda("SELECT idTipo FROM V_TA_TipoArticulo WHERE descripcion = 'LA VAQUITA'");
  const std::string unidad = Celda("SELECT idunidad FROM V_TA_UNIDAD WHERE descripcion = 'LITRO'");
  EXPECT_NE(rubro, "(ninguna)");
  EXPECT_NE(marca, "(ninguna)");
  EXPECT_NE(unidad, "(ninguna)");
  EXPECT_EQ(Campo("IdRubro"), rubro);
  EXPECT_EQ(Campo("IdTipo"), marca);
  EXPECT_EQ(Campo("IdUnidad"), unidad);
  auto etiqueta = [&](const char* columna) {
    return T(static_cast<QLabel*>(ui::FindByDataField(&f_, "lblDesc", columna))->text());
  };
  EXPECT_EQ(etiqueta("idRubro") + "|" + etiqueta("idTipo") + "|" + etiqueta("idUnidad"),
            "LACTEOS|LA VAQUITA|LITRO");
  // The product look-up ran with its fill flag: fields kept, offers listed.
  EXPECT_EQ(Campo("Descripcion"), "LO QUE ESCRIBIO");
  EXPECT_EQ(f_.ListView1->topLevelItemCount(), 3);
  // "Encontrado..." gave way to the product look-up's own label.
  EXPECT_EQ(T(f_.LblProceso->text()), "Consultando Base Maestra...");
}

TEST_F(MaestraTest, AnErrorPageOrASilentServerIsReported) {
  // An HTML error page: the status is named; Retry asks again, Abort leaves.
  Maestra(FixtureReply::Text("<html><body>Error interno</body></html>", "text/html", 500));
  avisos_.ExpectMsgBox(HasSubstr("estado HTTP 500"), 4)
      .ExpectMsgBox(HasSubstr("estado HTTP 500"), 3);
  EXPECT_EQ(Consultar(), "");
  EXPECT_EQ(Pedidos("/maestra/"), 2);
  avisos_.VerifyAndClear();
  // A silent server under a short time-out: reported, Ignore goes on.
  FixtureReply mudo = FixtureReply::Json(kCompleta);
  mudo.delay = std::chrono::seconds(5);
  Maestra(mudo);
  ClienteApurado apurado(std::chrono::milliseconds(300));
  avisos_.ExpectMsgBox(HasSubstr("no respondió en el tiempo permitido"), 3, std::nullopt,
                       std::nullopt);
  EXPECT_EQ(Consultar(), "");
  EXPECT_THAT(avisos_.Records().back().title, HasSubstr("AltaArticulos"));
  EXPECT_EQ(T(f_.LblProceso->text()), "NO SE PUDO CONECTAR AL WEB SERVICE DE ARTICULOS");
  avisos_.VerifyAndClear();
}

// -- the picture download --------------------------------------------------------

TEST_F(LookupTest, DownloadingThePictureOfACode) {
  Fijar("WS_UPC_IMAGE_URL", server_.BaseUrl());
  server_.Route("/UPC/779.png",
                FixtureReply::Bytes(testsupport::PictureBytes(20, 10), "image/png"));
  server_.Route("/UPC/404.png", FixtureReply::Status(404));
  server_.Route("/UPC/html.png", FixtureReply::Text("<html>no</html>", "text/html"));
  // Photos of 36 million pixels (in colour) and of 60 million (grey).
  server_.Route("/UPC/foto36.png",
                FixtureReply::Bytes(Jpeg(6000, 6000, QImage::Format_RGB888), "image/jpeg"));
  server_.Route("/UPC/foto60.png",
                FixtureReply::Bytes(Jpeg(8000, 7500, QImage::Format_Grayscale8), "image/jpeg"));
  struct Caso {
    const char* campo;
    std::optional<std::string> entrada;  // what the input box is answered
    std::string mensaje;
    std::string campoDespues;
    bool imagen;
  };
  const Caso casos[] = {
      {"  779 ", std::nullopt, "Imagen descargada con exito...", "779", true},
      {"404", std::nullopt, "No se encontro la imagen para el Codigo 404", "404", false},
      {"html", std::nullopt, "No se encontro la imagen para el Codigo html", "html", false},
      {"   ", "", "para descargar la imagen debe informar el codigo de barras...", "   ", false},
      {"", "779", "Imagen descargada con exito...", "779", true},
      {"foto36", std::nullopt, "Imagen descargada con exito...", "foto36", true},
      {"foto60", std::nullopt,
       "La imagen para el Codigo foto60 tiene 8000 x 7500 píxeles y supera el máximo de 50 "
       "millones de píxeles.",
       "foto60", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.campo);
    f_.PicLogo->SetPicture(QImage());
    f_.txtfields[8]->setText(QString::fromStdString(c.campo));
    if (c.entrada)
      avisos_.ExpectInputBox("Ingrese el codigo de barras", *c.entrada, "Codigo de Barra");
    productinfo::DescargarImagen(f_);
    EXPECT_EQ(T(f_.lblMensaje->text()), c.mensaje);
    EXPECT_EQ(Campo("Codigo"), c.campoDespues);
    EXPECT_EQ(!f_.PicLogo->Picture().isNull(), c.imagen);
    avisos_.VerifyAndClear();
  }
  // Nothing is left in the pictures folder or the temporary folder.
  EXPECT_TRUE(fs::is_empty(temp_));
}

// -- the waits of the form's requests -------------------------------------------

// Every outside request of the form is waited for in one wait. A reply that
// drips leaves the form repainting; what the operator types or clicks
// meanwhile reaches no window, then or later; Esc ends the request, not the
// form: the fields stay as typed, the form tells why on its own labels, no box
// is shown and the road's later requests are not made.
TEST(EsperasDelFormulario, ADrippingReplyIsWaitedForAndEscEndsTheRequestNotTheForm) {
  const std::string interrumpida = "Consulta interrumpida por el operador";
  auto proceso = [](LookupCases& t) { return T(t.f_.LblProceso->text()); };
  struct Caso {
    const char* nombre;
    const char* ruta;                                // the request that drips
    std::function<void(LookupCases&)> pedir;         // the operator's key
    std::function<std::string(LookupCases&)> aviso;  // where the form tells
    std::string esperando;                           // what it tells meanwhile
    std::string texto;
    std::vector<std::string> noPedidos;  // requests not made after it
  };
  const Caso casos[] = {
      {"the product look-up of a stored article",
       "/api/v1/ProductInfo/",
       [](LookupCases& t) { t.Buscar("7790001", true); },
       proceso,
       "Consultando Base Maestra...",
       "No se ha podido consultar el EAN en el webservice, ha ocurrido el siguiente error: "
       "\r\n\r\n" +
           interrumpida,
       {"/api/v1/ProductImage/", "/api/v1/CommerceFavIcon/"}},
      {"the master base of a scanned code",
       "/maestra/",
       [](LookupCases& t) { Tecla(t.f_.txtfields[8], Qt::Key_Return); },
       proceso,
       "Consultando Base Maestra...",
       interrumpida,
       {"/api/v1/"}},
      {"the picture of a code",
       "/UPC/",
       [](LookupCases& t) { productinfo::DescargarImagen(t.f_); },
       [](LookupCases& t) { return T(t.f_.lblMensaje->text()); },
       "Descargando imagen...",
       interrumpida,
       {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LookupCases t;
    t.Producto200(Producto(kTresOfertas));
    t.Fijar("WSArticulos", t.server_.BaseUrl() + "/maestra/");
    t.Fijar("WS_UPC_IMAGE_URL", t.server_.BaseUrl());
    t.f_.show();
    t.f_.txtfields[1]->setText("MI QUESO");
    t.f_.txtfields[2]->setText("150");
    t.f_.txtfields[8]->setText("7790001");
    Operador operador(t.f_);
    std::string esperando;
    operador.alActuar = [&] { esperando = c.aviso(t); };
    t.server_.Route(std::string(c.ruta) + "*", [&](const testsupport::FixtureRequest&) {
      operador.Actuar();
      return Goteo(FixtureReply::Json(kCompleta));
    });
    c.pedir(t);
    EXPECT_TRUE(operador.actuo);
    EXPECT_GT(operador.pintadas, 0);
    EXPECT_EQ(esperando, c.esperando);
    EXPECT_EQ(c.aviso(t), c.texto);
    for (const std::string& ruta : c.noPedidos) EXPECT_EQ(t.Pedidos(ruta), 0) << ruta;
    // Nothing of what the operator did during the wait arrives afterwards.
    QCoreApplication::processEvents();
    EXPECT_TRUE(t.f_.isVisible());
    EXPECT_EQ(t.Campo("Descripcion"), "MI QUESO");
    EXPECT_EQ(t.Campo("Precio"), "150");
    EXPECT_EQ(t.Campo("Codigo"), "7790001");
    EXPECT_FALSE(t.f_.ChkOrdenDP->isChecked());
    // The same click outside a wait reaches the box.
    uitest::Clic(t.f_.ChkOrdenDP);
    QCoreApplication::processEvents();
    EXPECT_TRUE(t.f_.ChkOrdenDP->isChecked());
    t.f_.hide();
  }
}

// An Esc pressed as the reply comes, while the look-up still works, is taken
// by the look-up: it never reaches the form afterwards, which stays open.
TEST_F(LookupTest, AnEscAsTheReplyComesNeverClosesTheFormAfterwards) {
  f_.ChkBaseMaestra->setChecked(false);
  f_.show();
  f_.txtfields[1]->setText("MI QUESO");
  server_.Route("/api/v1/ProductInfo/*", [&](const testsupport::FixtureRequest&) {
    QCoreApplication::postEvent(&f_,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    return FixtureReply::Json(Producto(""));
  });
  EXPECT_EQ(Buscar("7790001", true), "");
  QCoreApplication::processEvents();
  EXPECT_TRUE(f_.isVisible());
  EXPECT_EQ(Campo("Descripcion"), "MI QUESO");
  f_.hide();
}

// The look-ups of a scanned code have one deadline from the key to the rows:
// what the master base took is not given again to the product request. Time
// moves through the clock seam, as each request arrives at the server.
TEST_F(MaestraTest, TheLookUpsOfAScannedCodeShareOneDeadline) {
  server_.Route("/maestra/*", [&](const testsupport::FixtureRequest&) {
    reloj_.ms += 20'000;
    return FixtureReply::Json(kCompleta);
  });
  server_.Route("/api/v1/ProductInfo/*", [&](const testsupport::FixtureRequest&) {
    reloj_.ms += 15'000;
    return Goteo(FixtureReply::Json(Producto(kTresOfertas)));
  });
  f_.show();
  f_.txtfields[8]->setText("7790001");
  Tecla(f_.txtfields[8], Qt::Key_Return);
  EXPECT_EQ(T(f_.LblProceso->text()),
            "No se ha podido consultar el EAN en el webservice, ha ocurrido el siguiente error: "
            "\r\n\r\nLa consulta no termin\xC3\xB3 en el tiempo permitido");
  // What came within the deadline stays: the master base's description and
  // codes.
  EXPECT_EQ(Campo("Descripcion"), "Leche entera [1L]");
  EXPECT_EQ(Campo("IdRubro"),
            Celda("SELECT idrubro FROM V_TA_RUBROS WHERE descripcion = 'LACTEOS'"));
  EXPECT_EQ(Pedidos("/api/v1/ProductImage/"), 0);
  EXPECT_EQ(f_.ListView1->topLevelItemCount(), 0);
  EXPECT_TRUE(f_.isVisible());
  f_.hide();
}

// A window asked to close while a look-up waits (here the form itself, opened
// as its caller opens it: deleted once closed) ends the request and closes
// once the look-up is over: its closeEvent runs then, once, with the form's
// state saved; the window goes; the look-up never writes into a closed or
// deleted form.
TEST(EsperasDelFormulario, AFormClosedWhileALookUpWaitsClosesOnceTheLookUpIsOver) {
  struct Caso {
    const char* nombre;
    const char* ruta;  // the request during whose wait the form is closed
    std::string etiqueta;
    int filas;
    bool escaneado = false;  // the road of a scanned code: the master base first
  };
  const Caso casos[] = {
      {"the product request", "/api/v1/ProductInfo/",
       "No se ha podido consultar el EAN en el webservice, ha ocurrido el siguiente error: "
       "\r\n\r\nConsulta interrumpida al cerrar la ventana",
       0},
      {"the shops' icons", "/api/v1/CommerceFavIcon/", "Consultando Base Maestra...", 3},
      {"the master base of a scanned code", "/maestra/",
       "Consulta interrumpida al cerrar la ventana", 0, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    LookupCases t;
    t.Producto200(Producto(kTresOfertas));
    t.Fijar("WSArticulos", t.server_.BaseUrl() + "/maestra/");
    auto* form = new FrmArtAlta;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->ChkBaseMaestra->setChecked(c.escaneado);
    form->show();
    const QPointer<FrmArtAlta> vivo(form);
    // What the form shows as its closeEvent comes.
    struct Cierres : QObject {
      FrmArtAlta* form = nullptr;
      int cuantos = 0;
      std::string etiqueta;
      int filas = -1;
      bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::Close) {
          ++cuantos;
          etiqueta = T(form->LblProceso->text());
          filas = form->ListView1->topLevelItemCount();
        }
        return false;
      }
    } cierres;
    cierres.form = form;
    form->installEventFilter(&cierres);
    auto estadoGuardado = [] {
      adodb::Recordset rs;
      rs.Open("SELECT COUNT(*) FROM TA_CONFIG_FORM", data::gDB_Dll().gCnn());
      return rs.Fields()[0].Value().ToString();
    };
    ASSERT_EQ(estadoGuardado(), "0");
    std::atomic<bool> primera{true};
    t.server_.Route(std::string(c.ruta) + "*", [&](const testsupport::FixtureRequest&) {
      if (primera.exchange(false)) {
        MientrasEspera(form, [&] { EXPECT_FALSE(form->close()); });
      }
      return Goteo(FixtureReply::Json(Producto(kTresOfertas)));
    });
    std::string codigo = "7790001";
    if (c.escaneado) {
      form->txtfields[8]->setText(QString::fromStdString(codigo));
      Tecla(form->txtfields[8], Qt::Key_Return);
      EXPECT_EQ(t.Pedidos("/api/v1/"), 0);
    } else {
      bool error = false;
      std::string mensaje;
      productinfo::ObtenerDescMaestra2025(*form, codigo, error, mensaje, true);
    }
    ASSERT_FALSE(vivo.isNull());
    EXPECT_EQ(cierres.cuantos, 1);
    EXPECT_EQ(cierres.etiqueta, c.etiqueta);
    EXPECT_EQ(cierres.filas, c.filas);
    EXPECT_FALSE(form->isVisible());
    EXPECT_NE(estadoGuardado(), "0");
    form->removeEventFilter(&cierres);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vivo.isNull());
    delete vivo.data();
  }
}

}  // namespace

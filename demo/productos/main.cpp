// utb_demo_productos: the product-information service, the master base and
// the picture server of the demo, on 127.0.0.1 at a free port. While it runs,
// the demo database's settings WS_PRODUCTINFO_URL, WSArticulos and
// WS_UPC_IMAGE_URL point at it; it puts back what they held when it ends
// (SIGTERM or SIGINT). It prints "puerto <n>" once it listens.
//
// The bar codes it knows:
//   7790001000017  both services: the master base's description and codes,
//                  the product's picture and four offers (a best and a stale one)
//   7790001000024  only the product service
//   any other      neither ("BARCODE NOT FOUND")
#include <pthread.h>

#include <QColor>
#include <QDate>
#include <QGuiApplication>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string>

#include "demo_seed.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/variant.h"
#include "support/fixture_server/fixture_server.h"

namespace {

using testsupport::FixtureReply;
using testsupport::FixtureRequest;

constexpr const char* kAmbos = "7790001000017";
constexpr const char* kSoloProductos = "7790001000024";
// Every key that main overwrites has to be listed here, because only the listed ones are read
// beforehand and put back at the end.
constexpr const char* kClaves[] = {"WS_PRODUCTINFO_URL", "WSArticulos", "WS_UPC_IMAGE_URL"};

// Dates are counted from today: 0 is today, 1 tomorrow and -9 nine days ago, so an offer meant to
// be old stays old whatever day the demo runs.
std::string Fecha(int dias) {
  return QDate::currentDate().addDays(dias).toString("yyyy-MM-dd").toStdString();
}

// The price comes as text and is written without quotes, so "1450.00" reaches the JSON as a number
// with both its decimals. Nothing is escaped: the shop's name and the url must hold no quote or
// backslash.
std::string Oferta(const std::string& comercio, int dias, const char* precio, bool disponible,
                   int cantidad, const std::string& url) {
  return "{\"commerce\":\"" + comercio + "\",\"priceDate\":\"" + Fecha(dias) +
         "\",\"currentPrice\":" + precio + ",\"isAvailable\":" + (disponible ? "true" : "false") +
         ",\"availableQuantity\":" + std::to_string(cantidad) + ",\"url\":\"" + url + "\"}";
}

// `ofertas` is the inside of the prices array: objects made by Oferta, already joined with commas.
// As in Oferta, the texts are put in unescaped.
std::string Producto(const std::string& descripcion, const std::string& marca,
                     const std::string& unidad, const std::string& imagen,
                     const std::string& ofertas) {
  return "{\"data\":{\"description\":\"" + descripcion +
         "\",\"imageLinkToDownload\":\"\",\"imageName\":\"" + imagen +
         "\",\"descriptionBrand\":\"" + marca + "\",\"descriptionUnitOfMeasurement\":\"" + unidad +
         "\",\"prices\":[" + ofertas + "]}}";
}

// The last segment of the request's path, unescaped.
std::string Ultimo(const FixtureRequest& r) {
  // The cut comes before the unescaping, so an escaped slash inside the segment does not split it.
  // "/api/v1/CommerceFavIcon/Almacen%20del%20Sur" gives "Almacen del Sur"; a path with no slash is
  // taken whole, since npos + 1 is 0.
  const std::string path = r.Path();
  return QUrl::fromPercentEncoding(QByteArray::fromStdString(path.substr(path.rfind('/') + 1)))
      .toStdString();
}

// The product replies are built once, here, so their dates are those of the day the service
// started, even if it runs past midnight.
void Rutas(testsupport::FixtureServer& s) {
  // The lowest price, 1200.00, is nine days old, and 1420.00 is marked as not available with
  // quantity 0. Among the recent offers that can be bought, 1390.50 beats 1450.00.
  const std::string ofertas =
      Oferta("Supermercado Norte", 0, "1450.00", true, 12, "https://norte.example/leche") + "," +
      Oferta("Almacen del Sur", 1, "1390.50", true, 4, "https://sur.example/p/leche") + "," +
      Oferta("Mayorista Centro", -9, "1200.00", true, 30, "https://centro.example/leche") + "," +
      Oferta("Despensa Oeste", 0, "1420.00", false, 0, "https://oeste.example/leche");
  const std::string conocido =
      Producto("Leche entera larga vida 1 L", "La Vaquita", "Litro", "leche-entera.png", ofertas);
  const std::string soloProductos =
      Producto("Yerba mate suave 500 g", "Campo Verde", "Unidad", "yerba-suave.jpg",
               Oferta("Supermercado Norte", 0, "2100.00", true, 8, "https://norte.example/yerba"));
  // The handler captures by copy because it runs after this function has returned and its strings
  // are gone. An unknown code still gets a JSON body, with an error object in place of data.
  s.Route("/api/v1/ProductInfo/*", [=](const FixtureRequest& r) {
    const std::string codigo = Ultimo(r);
    if (codigo == kAmbos) return FixtureReply::Json(conocido);
    if (codigo == kSoloProductos) return FixtureReply::Json(soloProductos);
    return FixtureReply::Json("{\"error\":{\"message\":\"BARCODE NOT FOUND\"}}");
  });
  // The picture is chosen by the bar code in the path, not by the imageName that the product reply
  // carries. The two products have their sizes swapped, 240 by 180 and 180 by 240, so both shapes
  // can be seen.
  s.Route("/api/v1/ProductImage/*", [](const FixtureRequest& r) {
    const std::string codigo = Ultimo(r);
    if (codigo == kAmbos)
      return FixtureReply::Bytes(testsupport::PictureBytes(240, 180, "JPG", 0x2E7DD1),
                                 "image/jpeg");
    if (codigo == kSoloProductos)
      return FixtureReply::Bytes(testsupport::PictureBytes(180, 240, "JPG", 0x3C9A3C),
                                 "image/jpeg");
    return FixtureReply::Status(404);
  });
  // Each shop its own colour.
  s.Route("/api/v1/CommerceFavIcon/*", [](const FixtureRequest& r) {
    // The keys must match, letter for letter, the shop names given to Oferta above; a shop added
    // there without a colour here gets a 404 for its icon.
    static const std::map<std::string, uint32_t> colores = {{"Supermercado Norte", 0x1565C0},
                                                            {"Almacen del Sur", 0xE65100},
                                                            {"Mayorista Centro", 0x6A1B9A},
                                                            {"Despensa Oeste", 0x2E7D32}};
    const auto it = colores.find(Ultimo(r));
    if (it == colores.end()) return FixtureReply::Status(404);
    return FixtureReply::Bytes(testsupport::IconBytes(16, it->second), "image/x-icon");
  });
  // The master base answers with an array, and a code it lacks gets an empty one rather than an
  // error object. The code known only to the product service therefore ends in "[]" here.
  s.Route("/maestra/*", [](const FixtureRequest& r) {
    if (Ultimo(r) == kAmbos)
      return FixtureReply::Json(
          "[{\"descripcion\":\"LECHE ENTERA LARGA VIDA [1L]\",\"descRubro\":\"LACTEOS\","
          "\"descMarca\":\"LA VAQUITA\",\"descUnidad\":\"LITRO\"}]");
    return FixtureReply::Json("[]");
  });
  // The segment asked for is the bar code plus ".png", so the extension is part of the comparison.
  // Both codes have a picture on this route, including the one the master base does not know.
  s.Route("/UPC/*", [](const FixtureRequest& r) {
    if (Ultimo(r) == std::string(kAmbos) + ".png" ||
        Ultimo(r) == std::string(kSoloProductos) + ".png")
      return FixtureReply::Bytes(testsupport::PictureBytes(200, 200, "PNG", 0xD1A02E), "image/png");
    return FixtureReply::Status(404);
  });
}

// Doubling the quotes keeps a value from ending its literal early: O'Higgins becomes 'O''Higgins'.
std::string Literal(const std::string& s) {
  std::string r = "'";
  for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
  return r + "'";
}

// No row gives nullopt, while a row holding NULL gives an empty text. Escribir relies on that
// difference to know whether a row should exist at all.
std::optional<std::string> Leer(adodb::Connection& cn, const std::string& clave) {
  adodb::Recordset rs;
  rs.Open(
      "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = " + Literal(clave) + " AND GRUPO = 'DATOS'",
      cn);
  if (rs.Eof()) return std::nullopt;
  const basic::Variant v = rs.Fields()[0].Value();
  return v.IsNull() ? std::string() : v.ToString();
}

// Deleting first makes the same call work whether or not the key had a row, and leaves a single
// one. With nullopt only the delete runs, which is how a key that was absent at the start becomes
// absent again.
void Escribir(adodb::Connection& cn, const std::string& clave,
              const std::optional<std::string>& valor) {
  cn.Execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE = " + Literal(clave) +
             " AND GRUPO = 'DATOS'");
  if (valor) {
    cn.Execute("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES (" + Literal(clave) +
               ", 'DATOS', " + Literal(*valor) + ")");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication aplicacion(argc, argv);  // the picture and icon encoders
  const std::string base = argc > 1 ? argv[1] : "demo";
  // Signals are waited for, not handled.
  sigset_t senales;
  sigemptyset(&senales);
  sigaddset(&senales, SIGTERM);
  sigaddset(&senales, SIGINT);
  // This has to come before the server is created: threads started later inherit the mask, and
  // sigwait needs the signals blocked. Unblocked, their default action would end the process with
  // the settings still pointing here.
  pthread_sigmask(SIG_BLOCK, &senales, nullptr);
  try {
    testsupport::FixtureServer servidor;
    Rutas(servidor);
    adodb::Connection cn;
    cn.Open(demo::SqliteConnectionString(base));
    std::map<std::string, std::optional<std::string>> antes;
    // All the old values are read before the first write.
    for (const char* clave : kClaves) antes[clave] = Leer(cn, clave);
    // Each setting ends differently, and together with what the program appends it must match the
    // paths registered in Rutas: "/api/v1" without a final slash, "/maestra/" with one, and the
    // bare address for the UPC pictures.
    Escribir(cn, "WS_PRODUCTINFO_URL", servidor.BaseUrl() + "/api/v1");
    Escribir(cn, "WSArticulos", servidor.BaseUrl() + "/maestra/");
    Escribir(cn, "WS_UPC_IMAGE_URL", servidor.BaseUrl());
    std::printf("puerto %u\n", static_cast<unsigned>(servidor.Port()));
    // Output to a pipe is held in a buffer, and the process is about to sleep in sigwait; without
    // the flush, whoever waits for the port would not see it. By then the settings are already
    // written.
    std::fflush(stdout);
    int senal = 0;
    sigwait(&senales, &senal);
    for (const auto& [clave, valor] : antes) Escribir(cn, clave, valor);
    cn.Close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "utb_demo_productos: %s\n", e.what());
    return 1;
  }
  return 0;
}

// The product-information client against the loopback server.
#include "productinfo/productinfo_client.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "productinfo/lectura_imagen.h"
#include "support/fixture_server/fixture_server.h"

namespace {

using productinfo::ProductInfoClient;
using testsupport::FixtureReply;
using testsupport::FixtureServer;
namespace fs = std::filesystem;

// The plus, ampersand, space and hash have a meaning in a query string. The requests are expected
// to carry the last three escaped and the plus as it stands.
const std::string kKey = "cl+ave&secreta #1";

// Apart from commerce, the arguments go into the JSON as they come, so the caller adds the quotes
// where the value is to be a string: a price can be sent as text or as a number.
std::string Offer(const std::string& commerce, const std::string& date, const std::string& price,
                  const std::string& available, const std::string& quantity) {
  return "{\"commerce\":\"" + commerce + "\",\"priceDate\":" + date + ",\"currentPrice\":" + price +
         ",\"isAvailable\":" + available + ",\"availableQuantity\":" + quantity +
         ",\"url\":\"http://s.example/" + commerce + "\"}";
}

// An empty prices leaves the member out of the reply, which is not the same case as "[]", an empty
// list. The description is also inserted raw, so that null can be passed for it.
std::string Data(const std::string& prices, const std::string& description = "\"Queso\"") {
  return "{\"data\":{\"description\":" + description +
         ",\"imageLinkToDownload\":\"http://i/x.jpg\",\"imageName\":null,"
         "\"descriptionBrand\":\"Marca\",\"descriptionUnitOfMeasurement\":\"KG\"" +
         (prices.empty() ? std::string() : ",\"prices\":" + prices) + "}}";
}

// Flattens the offers into one string, so a single comparison covers their number, their order and
// the six fields. Offers left half filled show up with their default values.
std::string DumpOffers(const ProductInfoClient& c) {
  std::string out;
  for (const auto& o : c.Ofertas())
    out += o.commerce + "|" + o.priceDate.ToIsoDate() + "|" + o.currentPrice.ToInvariantString() +
           "|" + (o.isAvailable ? "T" : "F") + "|" + std::to_string(o.availableQuantity) + "|" +
           o.url + ";";
  return out;
}

class ProductInfoClientTest : public ::testing::Test {
 protected:
  ProductInfoClientTest() {
    client.URL_SERVICE = server.BaseUrl() + "/api/v1";
    client.API_KEY = kKey;
  }

  // The wildcard makes the reply independent of the barcode asked for. Tests call this again
  // before the next request to change what the service answers.
  void Reply(FixtureReply reply) { server.Route("/api/v1/ProductInfo/*", std::move(reply)); }

  // Declared before the client, so it is destroyed after it and is there for as long as the client
  // lives.
  FixtureServer server;
  ProductInfoClient client;
};

// One reply and the state expected after it. The description and the offers are compared on
// failures too, because a failed call can leave part of the reply stored.
struct Caso {
  const char* nombre;
  FixtureReply reply;
  bool result;
  std::string err;          // exact ErrMessage
  std::string description;  // Description afterwards
  std::string offers;       // DumpOffers afterwards
};

TEST_F(ProductInfoClientTest, RepliesOfTheService) {
  // The price sent as text, 1234.5 with a point, must be read as that same number while this
  // profile is in force.
  basic::ScopedRegional plant(basic::RegionalProfile::Plant());
  const std::string two = "[" + Offer("Uno", "\"2026-03-05T10:15:00\"", "\"1234.5\"", "true", "7") +
                          "," + Offer("Dos", "\"2026-12-31\"", "99.99", "false", "0") + "]";
  // With a blank between the brace and "data" the reply is not taken for a data reply, though it
  // is valid JSON: its whole text is expected as the error message.
  const std::string spaced = "{ \"data\":{\"description\":\"x\"}}";
  // A message of blanks tells the operator nothing, so the raw reply is expected in its place.
  const std::string blank_error = "{\"error\":{\"message\":\"   \"}}";
  // 1500 characters, expected back as the first 1000 followed by three dots.
  const std::string long_text(1500, 'z');
  // One element more than 32767, the highest signed 16-bit number. The result is Overflow with no
  // offer stored, unlike a bad value inside one offer, which leaves that offer in the list.
  std::string many = "[";
  for (int i = 0; i < 32768; ++i) many += i ? ",{}" : "{}";
  many += "]";
  // The last two columns show how far the reading got. With the bad date the offer keeps its
  // commerce and defaults for the rest; with the quantity of 2^31, one above the 32-bit maximum,
  // the date and the availability are already in, while price, quantity and address are still at
  // their defaults. A null description stops the reading before anything is stored in the two
  // columns.
  const Caso casos[] = {
      {"offers", FixtureReply::Json(Data(two)), true, "", "Queso",
       "Uno|2026-03-05|1234.5|T|7|http://s.example/Uno;Dos|2026-12-31|99.99|F|0|http://s.example/"
       "Dos;"},
      {"blank before data", FixtureReply::Json(spaced), false, spaced, "", ""},
      {"no prices", FixtureReply::Json(Data("")), false, "Object required", "Queso", ""},
      {"empty prices", FixtureReply::Json(Data("[]")), true, "", "Queso", ""},
      {"not found", FixtureReply::Json("{\"error\":{\"message\":\"barcode not found\"}}"), false,
       "No se ha encontrado el CODIGO de BARRAS en nuestro web service", "", ""},
      {"other error", FixtureReply::Json("{\"error\":{\"message\":\"Cuota agotada\"}}"), false,
       "Cuota agotada", "", ""},
      {"blank error", FixtureReply::Json(blank_error), false, blank_error, "", ""},
      {"unparsable error", FixtureReply::Json("{\"error\": x"), false, "Object required", "", ""},
      {"neither marker", FixtureReply::Text("Servicio detenido"), false, "Servicio detenido", "",
       ""},
      {"long reply", FixtureReply::Text(long_text), false, std::string(1000, 'z') + "...", "", ""},
      {"404", FixtureReply::Status(404), false, "HTTP Status = 404", "", ""},
      {"marker without member", FixtureReply::Json("{\"DATA\":"), false, "Object required", "", ""},
      {"malformed with marker", FixtureReply::Json("oops {\"data\": 1"), false,
       "Error parsing JSON", "", ""},
      {"bad date",
       FixtureReply::Json(Data("[" + Offer("A", "\"2026-13-45\"", "1", "true", "1") + "]")), false,
       "Type mismatch", "Queso", "A|1899-12-30|0|F|0|;"},
      {"quantity 2^31",
       FixtureReply::Json(
           Data("[" + Offer("A", "\"2026-01-02\"", "1", "true", "2147483648") + "]")),
       false, "Overflow", "Queso", "A|2026-01-02|0|T|0|;"},
      {"32768 offers", FixtureReply::Json(Data(many)), false, "Overflow", "Queso", ""},
      {"null description", FixtureReply::Json(Data("[]", "null")), false, "Invalid use of Null", "",
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new client for each row: a failed call keeps earlier values, so with a shared one the
    // offers of the first row would appear in the rows that expect none.
    ProductInfoClient fresh;
    fresh.URL_SERVICE = client.URL_SERVICE;
    fresh.API_KEY = client.API_KEY;
    Reply(c.reply);
    EXPECT_EQ(fresh.GetProductInfo("7790001000011"), c.result);
    EXPECT_EQ(fresh.ErrMessage, c.err);
    EXPECT_EQ(fresh.Description, c.description);
    EXPECT_EQ(DumpOffers(fresh), c.offers);
  }
}

// The second reply has a description but no prices. The call fails on the missing list after the
// description has been stored, so the client ends with the new description, "Otro", beside the
// offer of the first call.
TEST_F(ProductInfoClientTest, AFailedCallKeepsWhatItHadStoredAndThePreviousOffers) {
  Reply(FixtureReply::Json(Data("[" + Offer("A", "\"2026-01-02\"", "1", "true", "1") + "]")));
  ASSERT_TRUE(client.GetProductInfo("1"));
  EXPECT_EQ(client.ImageLinkToDownload, "http://i/x.jpg");
  // The reply has null here and it reads as an empty text, whereas a null description is an error
  // in the table of replies.
  EXPECT_EQ(client.ImageName, "");
  EXPECT_EQ(client.DescriptionBrand, "Marca");
  EXPECT_EQ(client.DescriptionUnitOfMeasurement, "KG");
  Reply(FixtureReply::Json(Data("", "\"Otro\"")));
  EXPECT_FALSE(client.GetProductInfo("1"));
  EXPECT_EQ(client.Description, "Otro");
  EXPECT_EQ(DumpOffers(client), "A|2026-01-02|1|T|1|http://s.example/A;");
}

TEST_F(ProductInfoClientTest, AnUnreliableServiceFailsWithAClearTextAndNeverShowsTheKey) {
  // Kept alive for the whole test, as the first row uses its address.
  testsupport::ClosedPort closed;
  FixtureReply cut = FixtureReply::Json(Data("[]"));
  // The body ends before its announced length, and must be reported as incomplete although the
  // status was a good one.
  cut.cut_short = 5;
  struct {
    const char* nombre;
    std::string base;
    // Empty in the rows whose address is not the fixture server's: there is nothing to route for
    // them. The huge reply is 9 x 2^20 = 9437184 blanks, expected to be over the size the client
    // accepts.
    std::optional<FixtureReply> reply;
    std::string err_part;
  } casos[] = {
      {"closed port", closed.BaseUrl() + "/api/v1", std::nullopt, "No se puede conectar"},
      {"unset service", productinfo::kUrlProductInfoPorDefecto, std::nullopt,
       "productinfo.kalder.invalid:5712"},
      {"cut short", server.BaseUrl() + "/api/v1", cut, "incompleta"},
      {"to a file", server.BaseUrl() + "/api/v1", FixtureReply::Redirect("file:///etc/passwd"),
       "rechazada"},
      {"huge", server.BaseUrl() + "/api/v1", FixtureReply::Json(std::string(9u << 20, ' ')),
       "supera el tamaño permitido"},
      {"echoes the key", server.BaseUrl() + "/api/v1",
       FixtureReply::Text("bad key " + kKey + " or cl%2Bave"), "bad key *** or"},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.reply) Reply(*c.reply);
    // The same client goes through the rows, so each call must also replace the message left by
    // the one before.
    client.URL_SERVICE = c.base;
    EXPECT_FALSE(client.GetProductInfo("7790001000011"));
    EXPECT_NE(client.ErrMessage.find(c.err_part), std::string::npos) << client.ErrMessage;
    // Looks for a piece from the middle of the key, not the whole of it, so a key that was cut, or
    // escaped around that piece, would be found as well. It is checked on every row, not just on
    // the one where the server sends the key back.
    EXPECT_EQ(client.ErrMessage.find("secreta"), std::string::npos) << client.ErrMessage;
  }
}

TEST_F(ProductInfoClientTest, TheRequestsCarryTheKeyAndOneSegmentEach) {
  // A 404 is enough here: the test looks at what was asked, not at the results, and with no
  // picture received nothing goes to the destination paths.
  server.Route("/api/v1/*", FixtureReply::Status(404));
  std::string err;
  client.GetProductInfo("7790001 000011");
  client.DownloadProductImage("7790001000011", "/nonexistent/x.jpg", err, "");
  client.DownloadProductImage("7790001000011", "/nonexistent/x.jpg", err);
  // Names that would change the shape of the address if they went in unescaped: a slash adds a
  // segment, a question mark or hash ends the path, and two points mean the parent folder. The
  // second one has a letter of two bytes in UTF-8.
  const std::string shops[] = {"Shop Name", "Caf\xC3\xA9", "A/B", "x?y#z", "..\\..\\evil", ".."};
  for (const std::string& shop : shops)
    client.DownloadCommerceFavIcon(shop, "/nonexistent/i.ico", err, "ICO");

  const auto log = server.Log();
  // Three requests come before the shops, so shop i is at log[3 + i]. It is an ASSERT because the
  // lines below index the log: with six shops it must hold nine entries.
  ASSERT_EQ(log.size(), 3u + std::size(shops));
  const std::string key = "?ApiKey=cl+ave%26secreta%20%231";
  EXPECT_EQ(log[0].target, "/api/v1/ProductInfo/7790001%20000011" + key);
  // An empty format is sent as JPG; in the next request, where the argument was left out, there is
  // no format parameter. The two calls are not equivalent.
  EXPECT_EQ(log[1].target, "/api/v1/ProductImage/7790001000011" + key + "&format=JPG");
  EXPECT_EQ(log[2].target, "/api/v1/ProductImage/7790001000011" + key);
  const std::string prefix = "/api/v1/CommerceFavIcon/";
  for (std::size_t i = 0; i < std::size(shops); ++i) {
    SCOPED_TRACE(shops[i]);
    const std::string path = log[3 + i].Path();
    // Also catches a name of two points that was resolved as a parent folder, since the path would
    // then have lost this prefix.
    ASSERT_TRUE(path.starts_with(prefix)) << path;
    const std::string segment = path.substr(prefix.size());
    EXPECT_EQ(segment.find('/'), std::string::npos);
    // Compares the decoded segment, so the test does not depend on how each character was escaped.
    // The spelling itself is checked once, after the loop.
    EXPECT_EQ(ProductInfoClient::URLDecode(segment, false), shops[i]);
    EXPECT_TRUE(log[3 + i].target.ends_with(key + "&format=ICO")) << log[3 + i].target;
  }
  EXPECT_EQ(log[3].target, prefix + "Shop%20Name" + key + "&format=ICO");
}

TEST(URLEncodeTest, LimitFlagAndRoundTrip) {
  // 2048 is the longest text accepted, and 2049 the first one refused.
  EXPECT_EQ(ProductInfoClient::URLEncode(std::string(2048, 'a'), false), std::string(2048, 'a'));
  try {
    ProductInfoClient::URLEncode(std::string(2049, 'a'), false);
    // Reached just when the call did not throw. It records the failure without leaving the test,
    // so the checks below still run.
    ADD_FAILURE() << "no error";
  } catch (const basic::RuntimeError& e) {
    EXPECT_EQ(e.Number(), ProductInfoClient::kErrUrlTooLong);
    // The value is written out as well as the constant, so changing the constant makes this test
    // fail.
    EXPECT_EQ(e.Number(), -2147166464);
    EXPECT_EQ(e.Description(), "URL parameter too long");
    EXPECT_EQ(e.Source(), "URLUtility.URLEncode");
  }
  // 2048 characters, not bytes.
  std::string accents;
  for (int i = 0; i < 2048; ++i) accents += "\xC3\xA9";
  // The text is 4096 bytes long and still accepted. Each letter is two bytes and each byte becomes
  // three characters, %C3%A9, hence 2048 x 6 = 12288.
  EXPECT_EQ(ProductInfoClient::URLEncode(accents, false).size(), 2048u * 6);

  EXPECT_EQ(ProductInfoClient::URLEncode("a b+c~-._/%", false), "a%20b%2Bc~-._%2F%25");
  // With the flag on, a space becomes a plus, and a real plus must still be escaped: otherwise
  // decoding could not tell one from the other.
  EXPECT_EQ(ProductInfoClient::URLEncode("a b+c", true), "a+b%2Bc");
  // Escapes that are not two hexadecimal digits, or that the end of the text cuts short, stay as
  // they are and raise no error.
  EXPECT_EQ(ProductInfoClient::URLDecode("a+b%2Bc%zz%4", true), "a b+c%zz%4");
  // With the flag off a plus is an ordinary character, so both directions must be called with the
  // same flag.
  EXPECT_EQ(ProductInfoClient::URLDecode("a+b%20", false), "a+b ");
  const std::string texts[] = {"Caf\xC3\xA9 /x?y#z&+ ~%", "", "++  %%"};
  for (const std::string& t : texts)
    for (bool flag : {false, true})
      EXPECT_EQ(ProductInfoClient::URLDecode(ProductInfoClient::URLEncode(t, flag), flag), t);
}

class DownloadTest : public ProductInfoClientTest {
 protected:
  DownloadTest() {
    // The port of the server that is running now sets this folder apart from that of another test
    // process at work at the same time.
    dir = fs::temp_directory_path() / ("utb_download_" + std::to_string(server.Port()));
    // A run that was killed may have left files under the same port, and the count of files at the
    // end of a test would include them.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~DownloadTest() override { fs::remove_all(dir); }

  // A file that does not exist reads as an empty string.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir;
};

TEST_F(DownloadTest, OnlyPicturesAreWrittenAndALinkIsReplacedNotFollowed) {
  // The picture is a PNG and is saved under a .jpg name: the bytes are expected on disk exactly as
  // received, with no conversion to fit the extension.
  const std::string png = testsupport::PictureBytes(8, 6, "PNG");
  const std::string ico = testsupport::IconBytes(16);
  server.Route("/api/v1/ProductImage/1", FixtureReply::Bytes(png, "image/png"));
  server.Route("/api/v1/ProductImage/2", FixtureReply::Status(404));
  server.Route("/api/v1/ProductImage/3",
               FixtureReply::Text("<html>Error</html>", "text/html; charset=utf-8"));
  server.Route("/api/v1/CommerceFavIcon/Shop%20Name", FixtureReply::Bytes(ico, "image/x-icon"));
  // Starts with a text in it, so the first download shows that success clears the message.
  std::string err = "previous";

  EXPECT_TRUE(client.DownloadProductImage("1", (dir / "1.jpg").string(), err, "JPG"));
  EXPECT_EQ(err, "");
  EXPECT_EQ(Read(dir / "1.jpg"), png);

  EXPECT_FALSE(client.DownloadProductImage("2", (dir / "2.jpg").string(), err));
  EXPECT_EQ(err, "HTTP Status: 404");
  EXPECT_FALSE(fs::exists(dir / "2.jpg"));

  // The status is good but the body is a web page: the content decides, and the destination file
  // is not created.
  EXPECT_FALSE(client.DownloadProductImage("3", (dir / "3.jpg").string(), err));
  EXPECT_EQ(err, "La respuesta del servidor no es una imagen");
  EXPECT_FALSE(fs::exists(dir / "3.jpg"));

  FixtureReply cut = FixtureReply::Bytes(png, "image/png");
  cut.cut_short = 10;
  server.Route("/api/v1/ProductImage/4", cut);
  EXPECT_FALSE(client.DownloadProductImage("4", (dir / "4.jpg").string(), err));
  EXPECT_NE(err.find("incompleta"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "4.jpg"));

  EXPECT_TRUE(client.DownloadCommerceFavIcon("Shop Name", (dir / "shop.ico").string(), err, "ICO"));
  EXPECT_EQ(Read(dir / "shop.ico"), ico);

  const fs::path target = dir / "elsewhere.txt";
  std::ofstream(target) << "keep me";
  // The destination is a link to a file that exists. Writing through it would overwrite that file;
  // the download must put a regular file in place of the link and leave the target with its text.
  fs::create_symlink(target, dir / "link.jpg");
  EXPECT_TRUE(client.DownloadProductImage("1", (dir / "link.jpg").string(), err));
  EXPECT_FALSE(fs::is_symlink(dir / "link.jpg"));
  EXPECT_EQ(Read(dir / "link.jpg"), png);
  EXPECT_EQ(Read(target), "keep me");

  // The parent folder does not exist, and the download is expected to fail with a message instead
  // of creating it.
  EXPECT_FALSE(client.DownloadProductImage("1", (dir / "missing" / "x.jpg").string(), err));
  EXPECT_NE(err, "");
  // Nothing of ours is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  // The four are 1.jpg, shop.ico, elsewhere.txt and link.jpg. One more would be a temporary file
  // or the remains of a failed download.
  EXPECT_EQ(files, 4);
}

// A grey PNG of the given size, black all over: a few dozen KB that take
// the decoder a row of work each.
std::string PngNegra(int ancho, int alto) {
  std::string png = "\x89PNG\r\n\x1a\n";
  // PNG stores its numbers with the highest byte first.
  const auto numero = [](std::string& a, uint32_t v) {
    for (int i = 3; i >= 0; --i) a += char((v >> (8 * i)) & 0xFF);
  };
  // Writes one chunk: length, type, data and checksum. The length counts the data alone, while the
  // checksum covers the type and the data.
  const auto trozo = [&](const std::string& tipo, const std::string& datos) {
    numero(png, static_cast<uint32_t>(datos.size()));
    const std::string cuerpo = tipo + datos;
    png += cuerpo;
    numero(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(cuerpo.data()),
                                            static_cast<uInt>(cuerpo.size()))));
  };
  std::string cabecera;
  numero(cabecera, static_cast<uint32_t>(ancho));
  numero(cabecera, static_cast<uint32_t>(alto));
  // Eight bits a pixel, grey, not interlaced. The length of 5 is given because a string built from
  // the literal alone would end at its first zero.
  trozo("IHDR", cabecera + std::string("\x08\0\0\0\0", 5));
  z_stream z{};
  deflateInit(&z, 1);
  // A filter byte of 0, meaning none, and one byte for each pixel. The same row is compressed
  // again for each line, so the whole picture, some 49 MB at 7000 x 7000, is never held in memory.
  std::string fila(1 + size_t(ancho), '\0');
  std::string datos;
  std::vector<char> salida(1 << 16);
  for (int y = 0; y < alto; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(fila.data());
    z.avail_in = static_cast<uInt>(fila.size());
    // Only the last row closes the stream; finishing sooner would leave the later rows out.
    const int modo = y + 1 == alto ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer means zlib may have more to give, so it is called again until it leaves
    // room unused.
    do {
      z.next_out = reinterpret_cast<Bytef*>(salida.data());
      z.avail_out = static_cast<uInt>(salida.size());
      deflate(&z, modo);
      datos.append(salida.data(), salida.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  trozo("IDAT", datos);
  trozo("IEND", "");
  return png;
}

// The picture is decoded within the request's wait, whose Esc ends the
// decode under way: nothing is written, and the decode stopped short.
TEST_F(DownloadTest, EscEndsAPictureRequestWhoseBodyIsBeingDecoded) {
  // 49 million pixels: long enough to decode for the key to arrive midway, and under the 50
  // million that the thumbnail messages give as the limit.
  constexpr int kLado = 7000;
  server.Route("/api/v1/ProductImage/5", FixtureReply::Bytes(PngNegra(kLado, kLado), "image/png"));
  QWidget ventana;
  // The counter may already have moved in this process, so the test works with the difference from
  // here.
  const int64_t antes = productinfo::TrabajoDeLectura();
  QTimer mirar;
  QObject::connect(&mirar, &QTimer::timeout, [&] {
    // A key sent before the decode began would end the wait for the network, which is another
    // case.
    if (productinfo::TrabajoDeLectura() == antes) return;  // not decoding yet
    // Stopped first, so that the key is posted once.
    mirar.stop();
    QCoreApplication::postEvent(&ventana,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  mirar.start(1);
  std::string err;
  EXPECT_FALSE(client.DownloadProductImage("5", (dir / "5.jpg").string(), err, "JPG"));
  EXPECT_EQ(err, "Consulta interrumpida por el operador");
  EXPECT_FALSE(fs::exists(dir / "5.jpg"));
  // Fewer steps than the picture has rows: the decode was abandoned, not run to its end and then
  // discarded.
  EXPECT_LT(productinfo::TrabajoDeLectura() - antes, kLado);
}

}  // namespace

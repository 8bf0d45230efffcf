/*
 * Runs the HTTP client against a local fixture server and checks what comes back: status and
 * decoded text when a request completes, a Fallo with a description when it does not. The fixture
 * sets up canned routes, and the tests build their URLs from the server's base address. Cases that
 * need no server, such as a closed port or a refused scheme, run outside the fixture. The two
 * tables also put a key in query strings to check that descriptions do not repeat it.
 */
#include "platform/http/cliente.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/fixture_server/fixture_server.h"

namespace {

using http::Fallo;
using testsupport::FixtureReply;
using testsupport::FixtureServer;
using namespace std::chrono_literals;

struct Caso {
  const char* nombre;
  std::string ruta;  // requested path
  Fallo fallo;
  long status;        // expected when the request completes
  std::string texto;  // expected ResponseText when the request completes
};

class ClienteTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so routes and request log start afresh.
  ClienteTest() {
    server.Route("/ok", FixtureReply::Text("hola"));
    server.Route("/no", FixtureReply::Status(404));
    server.Route("/falla", FixtureReply::Status(500));
    server.Route("/salta", FixtureReply::Redirect("/ok"));
    // Two hops: an absolute address to /salta, then a relative one to /ok, which answers "hola".
    server.Route("/salta-lejos", FixtureReply::Redirect(server.BaseUrl() + "/salta"));
    server.Route("/a-archivo", FixtureReply::Redirect("file:///etc/passwd"));
    server.Route("/a-ftp", FixtureReply::Redirect("ftp://127.0.0.1/x"));
    // Redirects to itself, so the request ends only if the client gives up following.
    server.Route("/bucle", FixtureReply::Redirect("/bucle"));
    // 1000 bytes stay under the table's cap of 1500, so the failure expected here cannot be put
    // down to size.
    FixtureReply corta = FixtureReply::Text(std::string(1000, 'x'));
    corta.cut_short = 10;
    server.Route("/corta", corta);
    server.Route("/grande", FixtureReply::Text(std::string(2000, 'x')));
    server.Route("/latin1", FixtureReply::Text("caf\xE9", "text/plain; charset=ISO-8859-1"));
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in ISO-8859-1, so this
    // row tells the two decodings apart.
    server.Route("/ansi", FixtureReply::Text("\x80 caf\xE9", "text/plain; charset=windows-1252"));
    server.Route("/bom", FixtureReply::Text("\xEF\xBB\xBF{\"a\":1}", "application/json"));
    FixtureReply muda = FixtureReply::Text("tarde");
    muda.delay = 10000ms;
    server.Route("/muda", muda);
  }

  FixtureServer server;
};

TEST_F(ClienteTest, AnswersAndFailuresOfTheLayer) {
  const Caso casos[] = {
      {"200", "/ok", Fallo::Ninguno, 200, "hola"},
      {"404", "/no", Fallo::Ninguno, 404, "Not Found"},
      {"500", "/falla", Fallo::Ninguno, 500, "Internal Server Error"},
      {"redirect on loopback", "/salta-lejos", Fallo::Ninguno, 200, "hola"},
      {"redirect to file:", "/a-archivo", Fallo::DireccionRechazada, 0, ""},
      {"redirect to ftp:", "/a-ftp", Fallo::DireccionRechazada, 0, ""},
      {"endless redirects", "/bucle", Fallo::DireccionRechazada, 0, ""},
      {"cut short", "/corta", Fallo::Cortada, 0, ""},
      {"over the cap", "/grande", Fallo::DemasiadoGrande, 0, ""},
      {"ISO-8859-1", "/latin1", Fallo::Ninguno, 200, "caf\xC3\xA9"},
      {"Windows-1252", "/ansi", Fallo::Ninguno, 200, "\xE2\x82\xAC caf\xC3\xA9"},
      {"UTF-8 BOM dropped", "/bom", Fallo::Ninguno, 200, "{\"a\":1}"},
  };
  http::Limites limites;
  // Lies between the 1000 bytes of /corta and the 2000 of /grande, so only the latter exceeds it.
  limites.max_cuerpo = 1500;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const http::Respuesta r =
        http::GetCliente().Get(server.BaseUrl() + c.ruta + "?k=secreto", limites);
    EXPECT_EQ(r.fallo, c.fallo) << r.descripcion;
    if (c.fallo == Fallo::Ninguno) {
      EXPECT_EQ(r.status, c.status);
      EXPECT_EQ(r.Texto(), c.texto);
      EXPECT_EQ(r.descripcion, "");
    } else {
      // What arrived before the failure is not handed over, even for a body cut short or over the
      // cap.
      EXPECT_EQ(r.cuerpo, "");
      // For a refused redirect this is the server that sent it, not the target: the ftp: target
      // carries no such port.
      EXPECT_NE(r.descripcion.find("127.0.0.1:" + std::to_string(server.Port())), std::string::npos)
          << r.descripcion;
      EXPECT_EQ(r.descripcion.find("secreto"), std::string::npos);
    }
  }
}

TEST_F(ClienteTest, ASilentServerEndsWithTheTimeOut) {
  http::Limites limites;
  // Far below the 10 seconds /muda takes to answer, so the limit must run out first.
  limites.total = 300ms;
  const http::Respuesta r = http::GetCliente().Get(server.BaseUrl() + "/muda", limites);
  EXPECT_EQ(r.fallo, Fallo::TiempoAgotado) << r.descripcion;
  EXPECT_NE(r.descripcion.find("127.0.0.1"), std::string::npos);
}

TEST(ClienteSinServidor, ClosedPortUnknownHostAndRefusedSchemes) {
  testsupport::ClosedPort closed;
  // The .invalid domain is reserved and does not resolve. Where the address gives no port, the
  // description must show the scheme's default: 443 for https, 21 for ftp.
  struct {
    std::string url;
    Fallo fallo;
    std::string lugar;
  } casos[] = {
      {closed.BaseUrl() + "/x?ApiKey=k", Fallo::NoConecta,
       "127.0.0.1:" + std::to_string(closed.Port())},
      {"http://servicio.kalder.invalid:5712/api/v1/x?ApiKey=k", Fallo::HostDesconocido,
       "servicio.kalder.invalid:5712"},
      {"https://otro.invalid/x", Fallo::HostDesconocido, "otro.invalid:443"},
      {"file:///etc/passwd", Fallo::DireccionRechazada, "rechazada"},
      {"ftp://127.0.0.1/x", Fallo::DireccionRechazada, "127.0.0.1:21"},
      {"no es una dirección", Fallo::DireccionRechazada, "no es válida"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.url);
    const http::Respuesta r = http::GetCliente().Get(c.url);
    EXPECT_EQ(r.fallo, c.fallo);
    EXPECT_NE(r.descripcion.find(c.lugar), std::string::npos) << r.descripcion;
    EXPECT_EQ(r.descripcion.find("ApiKey"), std::string::npos);
  }
}

TEST_F(ClienteTest, PostSendsTheBodyAndTheServerLogsIt) {
  server.Route("/subir", FixtureReply::Text("recibido"));
  const std::string cuerpo(5000, 'z');
  const http::Respuesta r =
      http::GetCliente().Post(server.BaseUrl() + "/subir?x=1", cuerpo, "text/plain");
  ASSERT_TRUE(r.Completa()) << r.descripcion;
  EXPECT_EQ(r.Texto(), "recibido");
  const auto log = server.Log();
  // Stops here unless exactly one request was logged, since log[0] is read below.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].target, "/subir?x=1");
  EXPECT_EQ(log[0].Header("content-type"), "text/plain");
  EXPECT_EQ(log[0].body, cuerpo);
}

}  // namespace

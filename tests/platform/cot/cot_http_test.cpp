// The web adapter of the transport-code component against a loopback server.
#include "platform/cot/cot_http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/basic/runtime_error.h"
#include "platform/cot/cot.h"
#include "support/fixture_server/fixture_server.h"

namespace cot {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class CotHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the name of the running test, so tests of this fixture do not share
    // files.
    carpeta_ = fs::temp_directory_path() /
               ("cot-http-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(carpeta_);
    archivo_ = (carpeta_ / "COT_FC.TXT").string();
    // Binary mode keeps the \r\n pairs as written, since the body is later compared with these
    // bytes. The unnamed stream closes at once, so the file is complete before it is sent.
    std::ofstream(archivo_, std::ios::binary) << "01|30123456789\r\n04|0\r\n";
  }
  void TearDown() override {
    // The limits are shared by the whole process. The time-out test shortens them, so each test
    // ends by setting 10 and 60 seconds again.
    SetTiemposCot(std::chrono::seconds(10), std::chrono::seconds(60));
    fs::remove_all(carpeta_);
  }
  // Gives a component ready to present a file. Conectar checks the address and raises on a bad
  // one, but sends nothing: the server's log below holds only the post.
  std::unique_ptr<Componente> Conectado(const std::string& url) {
    auto c = CrearObjeto("COT");  // the web adapter is the default
    c->Usuario("30123456789");
    c->Password("secreta");
    c->Conectar(url);
    return c;
  }

  testsupport::FixtureServer servidor_;
  fs::path carpeta_;
  std::string archivo_;
};

TEST_F(CotHttpTest, PostsTheFileWithUserAndPasswordAndReadsTheCode) {
  servidor_.Route("/TransporteBienes/presentar",
                  testsupport::FixtureReply::Text(
                      "<respuesta><cuitEmpresa>30123456789</cuitEmpresa><procesado>SI</procesado>"
                      "<cot>987654321098</cot></respuesta>",
                      "text/xml"));
  auto c = Conectado(servidor_.BaseUrl() + "/TransporteBienes/presentar");
  c->PresentarRemito(archivo_, "");
  const auto log = servidor_.Log();
  // Stops here on another count, because the lines below read log[0].
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].Path(), "/TransporteBienes/presentar");
  EXPECT_THAT(log[0].Header("Content-Type"), HasSubstr("multipart/form-data; boundary="));
  // In multipart data an empty line parts the headers of a field from its value, and the \r\n
  // after the value belongs to the boundary that follows.
  EXPECT_THAT(log[0].body, HasSubstr("name=\"user\"\r\n\r\n30123456789\r\n"));
  EXPECT_THAT(log[0].body, HasSubstr("name=\"password\"\r\n\r\nsecreta\r\n"));
  // The file travels under its bare name, without the folder, and its bytes are unchanged: the
  // last \r\n is the one before the boundary.
  EXPECT_THAT(log[0].body, HasSubstr("filename=\"COT_FC.TXT\"\r\nContent-Type: text/plain\r\n\r\n"
                                     "01|30123456789\r\n04|0\r\n\r\n"));
  EXPECT_EQ(c->Excepcion(), "");
  EXPECT_EQ(c->codigoError(), "");
  // An accepted file has no validation errors, so the first read already finds none.
  EXPECT_FALSE(c->LeerErrorValidacion());
  EXPECT_EQ(c->CuitEmpresa(), "30123456789");
  EXPECT_EQ(c->Procesado(), "SI");
  EXPECT_EQ(c->COT(), "987654321098");
}

TEST_F(CotHttpTest, ARejectedFileGivesItsErrorsAndKeepsTheAnswer) {
  const std::string respuesta =
      "<respuesta><error><tipo>ARCHIVO</tipo><codigo>E10</codigo><mensaje>Formato &amp; "
      "largo</mensaje></error><validaciones><errorValidacion><tipo>REG</tipo><codigo>V1</codigo>"
      "<mensaje>Patente</mensaje></errorValidacion><errorValidacion><tipo>REG</tipo>"
      "<codigo>V2</codigo><mensaje>Fecha</mensaje></errorValidacion></validaciones></respuesta>";
  servidor_.Route("/p", testsupport::FixtureReply::Text(respuesta, "text/xml"));
  auto c = Conectado(servidor_.BaseUrl() + "/p");
  const std::string errores = (carpeta_ / "prueba_cot_error.xml").string();
  // The second argument names the file in which the server's answer is kept.
  c->PresentarRemito(archivo_, errores);
  // Until LeerErrorValidacion is called, the error getters describe the error of the file as a
  // whole.
  EXPECT_EQ(c->tipoError(), "ARCHIVO");
  EXPECT_EQ(c->codigoError(), "E10");
  EXPECT_EQ(c->MensajeError(), "Formato & largo");
  // Each successful call moves the same getters on to the next validation error, so the values
  // must be read before calling again. False means there are no more.
  ASSERT_TRUE(c->LeerErrorValidacion());
  EXPECT_EQ(c->codigoError() + " " + c->MensajeError(), "V1 Patente");
  ASSERT_TRUE(c->LeerErrorValidacion());
  EXPECT_EQ(c->codigoError() + " " + c->MensajeError(), "V2 Fecha");
  EXPECT_FALSE(c->LeerErrorValidacion());
  std::ifstream in(errores, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  // The answer is kept as received: &amp; is still encoded here, while MensajeError gave it
  // decoded.
  EXPECT_EQ(s.str(), respuesta);
}

TEST_F(CotHttpTest, SilentRefusedAndUnsafeAddressesRaise) {
  testsupport::FixtureReply callado = testsupport::FixtureReply::Text("<respuesta/>");
  // The reply waits longer than either limit set below, 500 and 300 ms, so the call must give up
  // before it arrives.
  callado.delay = std::chrono::milliseconds(1000);
  servidor_.Route("/lento", callado);
  SetTiemposCot(std::chrono::milliseconds(500), std::chrono::milliseconds(300));
  auto c = Conectado(servidor_.BaseUrl() + "/lento");
  try {
    c->PresentarRemito(archivo_, "");
    // FAIL returns from the test at once, so a missing exception also skips the checks that
    // follow.
    FAIL() << "no time-out";
  } catch (const basic::RuntimeError& e) {
    EXPECT_THAT(e.Description(), HasSubstr("127.0.0.1"));
  }

  // Wider limits again, so the failures below come from their own causes and not from a short
  // time-out.
  SetTiemposCot(std::chrono::seconds(10), std::chrono::seconds(10));

  testsupport::ClosedPort cerrado;
  auto r = Conectado(cerrado.BaseUrl() + "/p");
  EXPECT_THROW(r->PresentarRemito(archivo_, ""), basic::RuntimeError);

  // Despite its name this route answers 500, and that status must appear in the message.
  servidor_.Route("/404", testsupport::FixtureReply::Status(500));
  auto e = Conectado(servidor_.BaseUrl() + "/404");
  try {
    e->PresentarRemito(archivo_, "");
    FAIL() << "no error";
  } catch (const basic::RuntimeError& err) {
    EXPECT_THAT(err.Description(), HasSubstr("500"));
  }

  auto sinArchivo = Conectado(servidor_.BaseUrl() + "/p");
  // A missing file raises before anything is sent; the count at the end of the test confirms it.
  EXPECT_THROW(sinArchivo->PresentarRemito((carpeta_ / "no.txt").string(), ""),
               basic::RuntimeError);

  // Plain http to another machine is refused, ftp is refused even on the loopback address, and the
  // last text has no scheme. Conectar raises by itself, before a file is presented.
  for (const char* url : {"http://cot.example.com/p", "ftp://127.0.0.1/p", "cot"}) {
    auto x = CrearObjeto("COT");
    try {
      x->Conectar(url);
      FAIL() << url;
    } catch (const basic::RuntimeError& err) {
      EXPECT_THAT(err.Description(), HasSubstr("debe ser https")) << url;
    }
  }
  EXPECT_EQ(servidor_.Log().size(), 2u);  // the silent one and the 500: nothing else left
}

TEST(CotRegistro, NothingRegisteredIs429) {
  // A null factory takes the component out of the registry, so creating it raises error 429.
  Registrar("COT", nullptr);
  try {
    CrearObjeto("cot");
    FAIL() << "created";
  } catch (const basic::RuntimeError& e) {
    EXPECT_EQ(e.Number(), 429);
  }
  // The registry is shared by the whole process and the tests above rely on this default, so it
  // must be put back. The name is found in any case: registered as "COT", asked for as "cot".
  Registrar("COT", CrearComponenteHttp);
  EXPECT_NE(CrearObjeto("cot"), nullptr);
}

}  // namespace
}  // namespace cot

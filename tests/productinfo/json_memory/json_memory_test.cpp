// The JSON reader's memory: a reply just under the web client's cap, whatever
// its shape, takes at most ten bytes per byte while it is read, the tree it
// leaves included. Shapes that tell no more at the cap are read at an eighth
// of it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/http/cliente.h"
#include "productinfo/json/json.h"
#include "support/formas_json.h"
#include "support/medicion_memoria/medicion_memoria.h"

namespace {

constexpr std::size_t kTamano = http::kMaxDatos - 64;
constexpr std::size_t kBytesPorByte = 10;

TEST(MemoriaJSON, AReplyUnderTheCapTakesAtMostTenBytesPerByteWhateverItsShape) {
  for (const testsupport::FormaJSON& forma : testsupport::FormasJSON()) {
    SCOPED_TRACE(forma.nombre);
    const std::size_t tamano = forma.al_tope ? kTamano : kTamano / 8;
    const std::string texto = forma.texto(tamano);
    ASSERT_LE(texto.size(), tamano);
    ASSERT_GT(texto.size(), tamano * 9 / 10);
    std::size_t pico = 0;
    {
      testsupport::MedicionMemoria medicion;
      const json::LecturaJSON lectura = json::LeerJSON(std::string_view(texto));
      pico = medicion.Pico();
      EXPECT_TRUE(lectura.raiz.EsContenedor());
      EXPECT_EQ(lectura.errores, QString());
    }
    EXPECT_LE(pico, kBytesPorByte * texto.size())
        << static_cast<double>(pico) / static_cast<double>(texto.size()) << " bytes per byte";
  }
}

}  // namespace

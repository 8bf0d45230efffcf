// Names that the product service sends become one file-name component.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "productinfo/consulta_producto.h"

namespace {

using productinfo::NombreArchivoSeguro;

TEST(LookupsNombres, ANameBecomesOneSafeComponent) {
  const std::string largo(120, 'a');
  struct Caso {
    std::string nombre;
    std::string esperado;  // "" = changed: checked below
  };
  // Safe names stay as they are, so existing cache files still serve.
  for (const char* seguro : {"Super Uno", "Almacén Doña Rosa", "queso.png", "..", "a_b"}) {
    EXPECT_EQ(NombreArchivoSeguro(seguro), seguro);
  }
  // Changed names: no separator, colon or control character left, at most
  // 100 characters before the "_" and 8 hex digits, and two names never meet.
  const std::string cambiados[] = {"../../fuera",
                                   "a/b",
                                   "a\\b",
                                   "a:b",
                                   "a\nb",
                                   "a\x7f"
                                   "b",
                                   largo,
                                   largo + "b"};
  std::set<std::string> vistos;
  for (const std::string& nombre : cambiados) {
    SCOPED_TRACE(nombre);
    const std::string r = NombreArchivoSeguro(nombre);
    EXPECT_EQ(r.find_first_of("/\\:\n\x7f"), std::string::npos);
    ASSERT_GT(r.size(), 9u);
    EXPECT_EQ(r[r.size() - 9], '_');
    EXPECT_EQ(r.substr(r.size() - 8).find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_LE(r.size(), 109u);
    EXPECT_TRUE(vistos.insert(r).second);
  }
  EXPECT_EQ(NombreArchivoSeguro("a/b").substr(0, 3), "a_b");
  EXPECT_NE(NombreArchivoSeguro("a/b"), NombreArchivoSeguro("a_b"));
}

}  // namespace

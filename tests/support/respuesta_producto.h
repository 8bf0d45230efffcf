#pragma once
// A reply of the product-information service with a number of shop offers
// (about 165 bytes each), as the service writes it. Header only: the tests
// and the benchmarks read it.
#include <cstdio>
#include <string>

namespace testsupport {

inline std::string RespuestaProducto(int ofertas) {
  std::string s =
      "{\"data\":{\"description\":\"Queso cremoso horma x 4 kg\",\"imageLinkToDownload\":"
      "\"http://img.example.invalid/7790001.jpg\",\"imageName\":\"7790001.jpg\","
      "\"descriptionBrand\":\"La Seren\xC3\xADsima\",\"descriptionUnitOfMeasurement\":\"KG\","
      "\"prices\":[";
  char buf[256];
  for (int i = 0; i < ofertas; ++i) {
    std::snprintf(buf, sizeof buf,
                  "%s{\"commerce\":\"Comercio %d\",\"priceDate\":\"2026-%02d-%02dT10:15:00\","
                  "\"currentPrice\":%d.%02d,\"isAvailable\":%s,\"availableQuantity\":%d,"
                  "\"url\":\"https://shop%d.example.invalid/p/7790001?ref=%d\"}",
                  i ? "," : "", i, i % 12 + 1, i % 28 + 1, 1000 + i % 9000, i % 100,
                  i % 3 ? "true" : "false", i % 500, i % 50, i);
    s += buf;
  }
  return s + "]}}";
}

}  // namespace testsupport

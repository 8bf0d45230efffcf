// GetProductInfo on replies of the loopback server, against a bare GET of the
// same address through the web layer in the same run; and its growth with
// the number of offers.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_common.h"
#include "platform/http/cliente.h"
#include "productinfo/productinfo_client.h"
#include "support/fixture_server/fixture_server.h"
#include "support/respuesta_producto.h"

namespace {

testsupport::FixtureServer& Server() {
  static auto* server = [] {
    auto* s = new testsupport::FixtureServer;
    for (int n : {20, 1000, 2000})
      s->Route("/api/v1/ProductInfo/" + std::to_string(n),
               testsupport::FixtureReply::Json(testsupport::RespuestaProducto(n)));
    return s;
  }();
  return *server;
}

void BM_GetProductInfo(benchmark::State& state) {
  productinfo::ProductInfoClient client;
  client.URL_SERVICE = Server().BaseUrl() + "/api/v1";
  client.API_KEY = productinfo::kApiKeyPorDefecto;
  const std::string ean = std::to_string(state.range(0));
  for (auto _ : state) {
    if (!client.GetProductInfo(ean)) state.SkipWithError(client.ErrMessage.c_str());
  }
}
BENCHMARK(BM_GetProductInfo)->Arg(20)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_BareGet(benchmark::State& state) {
  const std::string url = Server().BaseUrl() + "/api/v1/ProductInfo/" +
                          std::to_string(state.range(0)) +
                          "?ApiKey=" + productinfo::kApiKeyPorDefecto;
  for (auto _ : state) {
    http::Respuesta r = http::GetCliente().Get(url);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_BareGet)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return benchjson::Main(argc, argv); }

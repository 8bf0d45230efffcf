#include <gtest/gtest.h>

#include <future>

#include "platform/adodb/engine.h"

namespace {

TEST(EngineRegistry, AFactoryMayAskTheRegistryForAnotherEngine) {
  // A stand-in registered under a second name builds the engine it stands
  // for; creating it must not wait on the registry it is called from.
  adodb::RegisterEngine("sqlite-alias", [] { return adodb::CreateEngine("sqlite"); });
  auto creado = std::async(std::launch::async, [] { return adodb::CreateEngine("sqlite-alias"); });
  ASSERT_EQ(creado.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(creado.get(), nullptr);
  EXPECT_EQ(adodb::CreateEngine("no-such-engine"), nullptr);
}

}  // namespace

// The fuzz target's seed corpus, replayed in every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "json_fuzz/json_fuzz_target.h"

namespace {

TEST(FuzzJSON, TheSeedCorpusReplays) {
  const std::filesystem::path corpus =
      std::filesystem::path(UTB_FIXTURES_DIR).parent_path() / "productinfo/json_fuzz/corpus";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    SCOPED_TRACE(entry.path().filename().string());
    // Binary mode keeps line ends and control bytes as stored, whatever the platform.
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(jsonfuzz::UnaEntrada(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ++seeds;
  }
  // An empty directory would otherwise pass without replaying anything.
  EXPECT_GT(seeds, 0);
}

}  // namespace

// The system's process seam hands a target to the desktop's opener and reads
// its exit status: a stand-in opener on the path, in the test's own folder,
// plays the desktop's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"

namespace basic {
namespace {

namespace fs = std::filesystem;
using testing::OnlyPath;

// The arguments the stand-in opener wrote down (they hold no blank).
std::string Arguments(const fs::path& file) {
  std::string arguments;
  std::ifstream(file) >> arguments;
  return arguments;
}

// Asks for the opener's status until it has ended (no time limit: the opener
// ends by itself at once).
int EndedWith(Opening& opening) {
  for (;;) {
    if (const std::optional<int> status = opening.ExitStatus()) return *status;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class OpenerTest : public ::testing::Test {
 protected:
  // A stand-in "xdg-open" that writes down its arguments and exits with
  // `status`.
  void Opener(int status) {
    const fs::path script = scratch_.path() / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > '"
                          << (scratch_.path() / "args").string() << "'\nexit " << status << "\n";
    fs::permissions(script, fs::perms::owner_all);
  }

  testing::ScratchFolder scratch_;
};

TEST_F(OpenerTest, TheOpenersExitStatusComesBack) {
  OnlyPath path(scratch_.path());
  for (int status : {0, 3, 4}) {
    SCOPED_TRACE(status);
    Opener(status);
    std::unique_ptr<Opening> opening = GetProcess().Open("https://example.org/a%20b");
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(EndedWith(*opening), status);
    EXPECT_EQ(opening->ExitStatus(), status);  // kept once known
    EXPECT_EQ(Arguments(scratch_.path() / "args"), "https://example.org/a%20b|");
    fs::remove(scratch_.path() / "args");
  }
  // A document by its absolute path.
  Opener(2);
  std::unique_ptr<Opening> opening = GetProcess().Open("/no/such/ERROR_ARCIBA.LOG");
  ASSERT_NE(opening, nullptr);
  EXPECT_EQ(EndedWith(*opening), 2);
  EXPECT_EQ(Arguments(scratch_.path() / "args"), "/no/such/ERROR_ARCIBA.LOG|");
}

// Without an opener on the path nothing starts.
TEST_F(OpenerTest, WithoutAnOpenerNothingStarts) {
  OnlyPath path(scratch_.path());
  EXPECT_EQ(GetProcess().Open("https://example.org/"), nullptr);
  EXPECT_EQ(GetProcess().Open("/no/such/ERROR_ARCIBA.LOG"), nullptr);
}

}  // namespace
}  // namespace basic

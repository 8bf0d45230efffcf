#include "platform/basic/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"

namespace basic {
namespace {

namespace fs = std::filesystem;

using testing::FakeHost;

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHost(&host_); }
  void TearDown() override {
    SetHost(nullptr);
    SetDataFolder("");
  }
  testing::ScratchFolder scratch_;
  const fs::path& root_ = scratch_.path();
  FakeHost host_;
};

TEST_F(PathsTest, DataFolderIsTheProgramFolderWhenWritable) {
  host_.program_folder = root_.string();
  EXPECT_EQ(DataFolder(), root_.string());
}

TEST_F(PathsTest, DataFolderFallsBackToTheUsersDataFolder) {
  // A program folder that cannot be written (here: one that does not exist).
  host_.program_folder = (root_ / "no-existe").string();
  struct Case {
    std::map<std::string, std::string> env;
    fs::path expected;
  };
  const std::vector<Case> cases = {
      {{{"XDG_DATA_HOME", (root_ / "datos").string()}, {"HOME", (root_ / "casa").string()}},
       root_ / "datos" / "utbovrix"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", (root_ / "casa").string()}},
       root_ / "casa" / ".local/share/utbovrix"},
      {{{"HOME", (root_ / "hogar").string()}}, root_ / "hogar" / ".local/share/utbovrix"},
  };
  for (const auto& c : cases) {
    host_.env = c.env;
    EXPECT_EQ(DataFolder(), c.expected.string());
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }
}

TEST_F(PathsTest, DataFolderCanBePinned) {
  host_.program_folder = root_.string();
  SetDataFolder("/tmp/fijo");
  EXPECT_EQ(DataFolder(), "/tmp/fijo");
  SetDataFolder("");
  EXPECT_EQ(DataFolder(), root_.string());
  EXPECT_EQ(ProgramFolder(), root_.string());
}

TEST_F(PathsTest, FindFileNoCase) {
  std::ofstream(root_ / "Dorvial.INI") << "x";
  std::ofstream(root_ / "bases.txt") << "x";
  EXPECT_EQ(FindFileNoCase(root_.string(), "Dorvial.INI"), (root_ / "Dorvial.INI").string());
  EXPECT_EQ(FindFileNoCase(root_.string(), "DORVIAL.ini"), (root_ / "Dorvial.INI").string());
  EXPECT_EQ(FindFileNoCase(root_.string(), "BASES.TXT"), (root_ / "bases.txt").string());
  std::ofstream(root_ / "dorvial.ini") << "x";
  std::ofstream(root_ / "DORVIAL.INI") << "x";
  EXPECT_EQ(FindFileNoCase(root_.string(), "Dorvial.ini"), (root_ / "DORVIAL.INI").string());
  EXPECT_FALSE(FindFileNoCase(root_.string(), "otro.txt"));
  EXPECT_FALSE(FindFileNoCase((root_ / "no-existe").string(), "bases.txt"));
}

TEST(JoinPathTest, OneSeparatorBetween) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  const std::vector<Case> cases = {{"/a/b", "c.txt", "/a/b/c.txt"},
                                   {"/a/b/", "c.txt", "/a/b/c.txt"},
                                   {"/a/b//", "/c.txt", "/a/b/c.txt"},
                                   {"/", "c.txt", "/c.txt"},
                                   {"", "c.txt", "c.txt"},
                                   {"rel", "x/y", "rel/x/y"}};
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.folder, c.name), c.path) << c.folder;
}

class RecordingProcess : public Process {
 public:
  std::vector<int> codes;
  void End(int code) override { codes.push_back(code); }
};

TEST(SeamsTest, EndProgramAsksTheProcessSeamAndUnwinds) {
  RecordingProcess process;
  SetProcess(&process);
  try {
    EndProgram(3);
    ADD_FAILURE() << "EndProgram returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 3);
  }
  SetProcess(nullptr);
  EXPECT_EQ(process.codes, std::vector<int>{3});
}

TEST(SeamsTest, SystemSeams) {
  Host& host = GetHost();
  EXPECT_FALSE(host.ComputerName().empty());
  EXPECT_FALSE(host.UserName().empty());
  // The running test executable itself.
  EXPECT_TRUE(fs::is_regular_file(fs::path(host.ProgramFolder()) / host.ExecutableName()));
  EXPECT_NE(host.ExecutableName().find("test"), std::string::npos);
  EXPECT_FALSE(host.Env("UTB_SURELY_NOT_SET_VARIABLE"));
  int64_t a = GetClock().MonotonicMs();
  EXPECT_GE(GetClock().MonotonicMs(), a);
  EXPECT_GT(GetClock().Now().year(), 2000);
  int yields = 0;
  SetEventYield([&] { ++yields; });
  DoEvents();
  SetEventYield(nullptr);
  DoEvents();
  EXPECT_EQ(yields, 1);
}

}  // namespace
}  // namespace basic

#include "platform/basic/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/basic/seams.h"

namespace basic {
namespace {

namespace fs = std::filesystem;

class FakeHost : public Host {
 public:
  std::string program_folder;
  std::map<std::string, std::string> env;
  std::string ComputerName() override { return "PLANTA-01"; }
  std::string UserName() override { return "operador"; }
  std::optional<std::string> Env(const std::string& name) override {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  std::string ProgramFolder() override { return program_folder; }
  std::string ExecutableName() override { return "utbovrix"; }
};

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("utb_paths_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_);
    SetHost(&host_);
  }
  void TearDown() override {
    SetHost(nullptr);
    SetDataFolder("");
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root_);
  }
  fs::path root_;
  FakeHost host_;
};

TEST_F(PathsTest, DataFolderIsTheProgramFolderWhenWritable) {
  host_.program_folder = root_.string();
  EXPECT_EQ(DataFolder(), root_.string());
}

TEST_F(PathsTest, DataFolderFallsBackToTheUsersDataFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "root can write any folder";
  fs::path program = root_ / "programa";
  fs::create_directories(program);
  fs::permissions(program, fs::perms::owner_read | fs::perms::owner_exec);
  host_.program_folder = program.string();
  host_.env["XDG_DATA_HOME"] = (root_ / "datos").string();
  EXPECT_EQ(DataFolder(), (root_ / "datos" / "utbovrix").string());
  EXPECT_TRUE(fs::is_directory(root_ / "datos" / "utbovrix"));
  fs::permissions(program, fs::perms::owner_all);
}

TEST_F(PathsTest, DataFolderFallbackWithoutXdgUsesHome) {
  host_.program_folder = (root_ / "no-existe").string();
  host_.env["HOME"] = root_.string();
  EXPECT_EQ(DataFolder(), (root_ / ".local/share/utbovrix").string());
  EXPECT_TRUE(fs::is_directory(root_ / ".local/share/utbovrix"));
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
  EXPECT_TRUE(fs::is_directory(host.ProgramFolder()));
  EXPECT_EQ(host.ExecutableName(), "platform_basic_tests");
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

/*
 * Checks how the program finds its folders and files and how it reaches the machine through
 * replaceable seams. The fixture installs a fake host, and each test sets that host's program
 * folder and environment before asking for a path, so the answers depend on those two fields. The
 * tests after the fixture's own cover path joining, the end of the program, the desktop opener,
 * and the real host, clock and event yield. The host, the process, the pinned data folder, the
 * event yield and PATH are settings shared by the whole process, so a test that changes one puts
 * it back before it ends.
 */
#include "platform/basic/paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"

namespace basic {
namespace {

namespace fs = std::filesystem;

using testing::FakeHost;
using testing::ScratchFolder;

// Each test gets a new fixture object, and with it an empty fake host and its own scratch folder.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetHost(&host_); }
  void TearDown() override {
    // The seam holds a pointer to host_, a member that dies with the fixture, so it has to let go
    // here.
    SetHost(nullptr);
    // An empty folder removes the pin. Without this, a test that stopped while the folder was
    // pinned would change the answers of the next one.
    SetDataFolder("");
  }
  testing::ScratchFolder scratch_;
  // Bound to what scratch_ returns, so scratch_ must stay declared above it: members are
  // initialised in declaration order.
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
  // XDG_DATA_HOME wins when both variables are set. Set but empty it counts as missing, so the
  // second case goes on to HOME and adds .local/share, as the third does with no XDG_DATA_HOME at
  // all.
  const std::vector<Case> cases = {
      {{{"XDG_DATA_HOME", (root_ / "datos").string()}, {"HOME", (root_ / "casa").string()}},
       root_ / "datos" / "utbovrix"},
      {{{"XDG_DATA_HOME", ""}, {"HOME", (root_ / "casa").string()}},
       root_ / "casa" / ".local/share/utbovrix"},
      {{{"HOME", (root_ / "hogar").string()}}, root_ / "hogar" / ".local/share/utbovrix"},
  };
  for (const auto& c : cases) {
    // Replaces the whole map, so a variable from the previous case cannot linger and decide this
    // one.
    host_.env = c.env;
    EXPECT_EQ(DataFolder(), c.expected.string());
    // The test never creates these folders, so finding them on disk shows that DataFolder made
    // them, parents included.
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
  }
}

TEST_F(PathsTest, TheTemporaryFolderIsTempElseTmpElseTmpdirElseTheSystemsNeverTheProgramFolder) {
  host_.program_folder = root_.string();
  struct Case {
    std::map<std::string, std::string> env;
    std::string expected;
  };
  // Variable names match in any case, as with Temp in the second row. An empty or blank value is
  // passed over: TMP holding one space gives way to TMPDIR. With no variable at all the answer is
  // /tmp.
  const std::vector<Case> cases = {
      {{{"TEMP", "/t/temp"}, {"TMP", "/t/tmp"}, {"TMPDIR", "/t/tmpdir"}}, "/t/temp"},
      {{{"Temp", "/t/Temp"}, {"TMP", "/t/tmp"}}, "/t/Temp"},
      {{{"TEMP", ""}, {"TMP", "/t/tmp"}, {"TMPDIR", "/t/tmpdir"}}, "/t/tmp"},
      {{{"TMP", " "}, {"TMPDIR", "/t/tmpdir"}}, "/t/tmpdir"},
      {{{"TMPDIR", "/t/tmpdir"}}, "/t/tmpdir"},
      {{}, "/tmp"},
  };
  for (const auto& c : cases) {
    host_.env = c.env;
    // The map may be empty in the last case, where begin() must not be dereferenced.
    EXPECT_EQ(CarpetaTemporal(), c.expected) << (c.env.empty() ? "" : c.env.begin()->first);
  }
}

TEST_F(PathsTest, DataFolderCanBePinned) {
  host_.program_folder = root_.string();
  // The pinned folder need not be the host's: it is returned although the program folder is
  // writable.
  SetDataFolder("/tmp/fijo");
  EXPECT_EQ(DataFolder(), "/tmp/fijo");
  SetDataFolder("");
  EXPECT_EQ(DataFolder(), root_.string());
  EXPECT_EQ(ProgramFolder(), root_.string());
}

TEST_F(PathsTest, FindFileNoCase) {
  // The unnamed stream closes at the end of the statement, so the file is on disk before the
  // search starts.
  std::ofstream(root_ / "Dorvial.INI") << "x";
  std::ofstream(root_ / "bases.txt") << "x";
  EXPECT_EQ(FindFileNoCase(root_.string(), "Dorvial.INI"), (root_ / "Dorvial.INI").string());
  EXPECT_EQ(FindFileNoCase(root_.string(), "DORVIAL.ini"), (root_ / "Dorvial.INI").string());
  EXPECT_EQ(FindFileNoCase(root_.string(), "BASES.TXT"), (root_ / "bases.txt").string());
  std::ofstream(root_ / "dorvial.ini") << "x";
  std::ofstream(root_ / "DORVIAL.INI") << "x";
  // Three files now differ only in case and none is spelled as asked. The expected one comes first
  // in byte order, where capitals precede small letters: DORVIAL.INI, Dorvial.INI, dorvial.ini.
  EXPECT_EQ(FindFileNoCase(root_.string(), "Dorvial.ini"), (root_ / "DORVIAL.INI").string());
  EXPECT_FALSE(FindFileNoCase(root_.string(), "otro.txt"));
  // A folder that does not exist gives no result, not an exception.
  EXPECT_FALSE(FindFileNoCase((root_ / "no-existe").string(), "bases.txt"));
}

// Of several names, the first that FindFileNoCase would find: an earlier
// name in another case wins over a later name as written.
TEST_F(PathsTest, FindFirstFileNoCase) {
  std::ofstream(root_ / "anchos.cfg") << "x";
  std::ofstream(root_ / "NUEVO.cfg") << "x";
  std::ofstream(root_ / "nuevo.CFG") << "x";
  struct Caso {
    std::vector<std::string> nombres;
    const char* hallado;  // "" for none
  };
  // The first row finds anchos.cfg through another spelling although NUEVO.cfg exists exactly as
  // written. The third prefers the exact nuevo.CFG to NUEVO.cfg, which sorts before it. The fourth
  // has no exact match, so byte order picks NUEVO.cfg.
  const Caso casos[] = {
      {{"ANCHOS.CFG", "NUEVO.cfg"}, "anchos.cfg"},
      {{"anchos.cfg", "NUEVO.cfg"}, "anchos.cfg"},
      {{"otro.cfg", "nuevo.CFG"}, "nuevo.CFG"},
      {{"otro.cfg", "Nuevo.Cfg"}, "NUEVO.cfg"},
      {{"otro.cfg", "mas.cfg"}, ""},
      {{}, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.hallado);
    const auto hallado = FindFirstFileNoCase(root_.string(), c.nombres);
    // Joining root_ with an empty name would give a path, so "none" needs its own check.
    if (*c.hallado == '\0') {
      EXPECT_FALSE(hallado);
    } else {
      EXPECT_EQ(hallado, (root_ / c.hallado).string());
    }
  }
  EXPECT_EQ(FindFirstFileNoCase((root_ / "no-existe").string(), {"a.cfg"}), std::nullopt);
}

TEST(JoinPathTest, OneSeparatorBetween) {
  struct Case {
    const char* folder;
    const char* name;
    const char* path;
  };
  // Separators at the joint shrink to one, even with "/a/b//" and "/c.txt". The root keeps its
  // only slash, and an empty folder adds none, so the name stays relative.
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
  // Returns to the caller instead of ending the process, which lets the test run on and read the
  // code.
  void End(int code) override { codes.push_back(code); }
};

TEST(SeamsTest, EndProgramAsksTheProcessSeamAndUnwinds) {
  RecordingProcess process;
  SetProcess(&process);
  try {
    // Since the recorder's End returns, EndProgram itself has to throw ProgramEnded to leave the
    // calling code.
    EndProgram(3);
    ADD_FAILURE() << "EndProgram returned";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.code, 3);
  }
  // The recorder is a local variable, so the seam must drop it before the test returns.
  SetProcess(nullptr);
  EXPECT_EQ(process.codes, std::vector<int>{3});
}

// The system's opener hands web addresses and absolute paths, as one argument,
// to the desktop's opener found on the PATH (here a script that writes down
// what it got), and refuses anything else without starting it.
TEST(SeamsTest, TheSystemOpenerStartsTheDesktopsOpenerOnlyForWebAddressesAndDocuments) {
  ScratchFolder scratch;
  const fs::path opener = scratch.path() / "xdg-open";
  const fs::path got = scratch.path() / "abierto";
  {
    std::ofstream script(opener);
    // Writes a bar after each argument it receives. A target split in two would leave an extra bar
    // in the record and fail the final comparison.
    script << "#!/bin/sh\nprintf '%s|' \"$@\" >> '" << got.string() << "'\n";
  }
  fs::permissions(opener, fs::perms::owner_all);
  const char* old_path = std::getenv("PATH");
  // Copied into a string because the setenv below may invalidate the pointer that getenv returned.
  const std::string saved = old_path != nullptr ? old_path : "";
  // PATH holds nothing but the scratch folder, so the real desktop opener cannot be started by the
  // test. The script still runs because it names /bin/sh in full.
  setenv("PATH", scratch.path().c_str(), 1);
  struct Case {
    std::string target;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/a%20b?q=1&r=2", true},
      {"HTTP://example.org/", true},
      {"/home/operador/informe.txt", true},
      {"", false},
      {"-x", false},
      {"file:///etc/passwd", false},
      {"mailto:a@example.org", false},
      {"ftp://example.org/", false},
      {"http://", false},
      {"informe.txt", false},
  };
  std::string expected;
  for (const Case& c : cases) {
    const std::unique_ptr<Opening> opening = GetProcess().Open(c.target);
    EXPECT_EQ(opening != nullptr, c.opened) << c.target;
    // A refused target gives a null pointer and must leave nothing in the record, so it is not
    // added to the expected text.
    if (!opening) continue;
    expected += c.target + "|";
    // One at a time, so the record keeps their order: until the opener ends.
    while (!opening->ExitStatus()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  setenv("PATH", saved.c_str(), 1);
  std::ifstream in(got);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  const std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(record, expected);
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
  // Equality is allowed because both readings can fall in the same millisecond.
  EXPECT_GE(GetClock().MonotonicMs(), a);
  EXPECT_GT(GetClock().Now().year(), 2000);
  int yields = 0;
  // The callback refers to a local counter, so it must be removed before the test ends.
  SetEventYield([&] { ++yields; });
  DoEvents();
  SetEventYield(nullptr);
  // With no callback installed DoEvents does nothing, so the count stays at 1.
  DoEvents();
  EXPECT_EQ(yields, 1);
}

}  // namespace
}  // namespace basic

#pragma once
// Test doubles of the machine seams, and a scratch folder per test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/seams.h"

namespace basic::testing {

// The test program's own home folder (the test mains point HOME at a
// temporary folder): a fake environment carries it, so a folder the program
// derives from the home never falls back to the account's real one.
inline std::map<std::string, std::string> TestProgramHome() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return {{"HOME", home}};
}

// A host with fixed names and an environment of the test's choosing (the test
// program's HOME unless the test changes it).
class FakeHost : public Host {
 public:
  std::string program_folder = "/opt/utbovrix";
  std::map<std::string, std::string> env = TestProgramHome();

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

// An opener that has ended with `status`, or is still running (nullopt).
class FixedOpening : public Opening {
 public:
  explicit FixedOpening(std::optional<int> status) : status_(status) {}
  std::optional<int> ExitStatus() override { return status_; }

 private:
  std::optional<int> status_;
};

// A process seam that writes down what the program asks it to open (and
// every End) instead of doing it. Open starts nothing when `opens` is false;
// otherwise its opener ends with `status` (nullopt: it keeps running).
class RecordingOpener : public Process {
 public:
  std::vector<std::string> opened;
  std::vector<int> ends;
  bool opens = true;
  std::optional<int> status = 0;

  void End(int code) override { ends.push_back(code); }
  std::unique_ptr<Opening> Open(const std::string& target) override {
    opened.push_back(target);
    if (!opens) return nullptr;
    return std::make_unique<FixedOpening>(status);
  }
};

// A clock that moves only while the program naps: its monotonic time is the
// sum of the naps taken so far. A wait (for another program's lock, for a
// refused rollback) passes at once, without sleeping, and how long the
// program waited is exactly how far the clock moved: one wait of the lock
// time-out moves it by exactly that much. Installed for the lifetime of the
// object. (Something that waits for time to pass without napping would wait
// for ever on it.)
class NappingClock : public Clock {
 public:
  NappingClock() { SetClock(this); }
  ~NappingClock() override { SetClock(nullptr); }
  NappingClock(const NappingClock&) = delete;
  NappingClock& operator=(const NappingClock&) = delete;

  Date Now() override { return *Date::FromParts(2026, 3, 16, 9, 7, 3); }
  int64_t MonotonicMs() override { return ms_; }
  void SleepMs(int64_t ms) override { ms_ += ms; }
  int64_t Ms() const { return ms_; }

 private:
  std::atomic<int64_t> ms_{0};
};

// Installs a process seam for the lifetime of the object.
class ProcessScope {
 public:
  explicit ProcessScope(Process& process) { SetProcess(&process); }
  ~ProcessScope() { SetProcess(nullptr); }
  ProcessScope(const ProcessScope&) = delete;
  ProcessScope& operator=(const ProcessScope&) = delete;
};

// PATH names only `folder` while the object lives (a stand-in for a program
// the system would find on the path).
class OnlyPath {
 public:
  explicit OnlyPath(const std::filesystem::path& folder) {
    const char* path = std::getenv("PATH");
    old_ = path != nullptr ? path : "";
    setenv("PATH", folder.c_str(), 1);
  }
  ~OnlyPath() { setenv("PATH", old_.c_str(), 1); }
  OnlyPath(const OnlyPath&) = delete;
  OnlyPath& operator=(const OnlyPath&) = delete;

 private:
  std::string old_;
};

// An empty folder named after the running test, removed with everything in it
// at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() / ("utb_" + std::to_string(getpid()) + "_" +
                                                      test->test_suite_name() + "_" + test->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace basic::testing

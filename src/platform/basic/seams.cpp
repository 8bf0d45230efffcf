#include "platform/basic/seams.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

namespace basic {

std::unique_ptr<Opening> Process::Open(const std::string& /*target*/) { return nullptr; }

void Clock::SleepMs(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int Disk::Sync(int fd, const std::string& /*path*/, bool /*folder*/) {
  return fsync(fd) == 0 ? 0 : errno;
}

int Disk::RenameNoReplace(const std::string& from, const std::string& to) {
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}

void Disk::BetweenRenameSteps(const std::string& /*from*/, const std::string& /*to*/) {}

void Disk::FolderChecked(const std::string& /*folder*/) {}
int Disk::Lock(int fd, const std::string& /*path*/) {
  return flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

namespace {

class SystemClock : public Clock {
 public:
  Date Now() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    auto date = Date::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec);
    return date.value_or(Date());
  }
  int64_t MonotonicMs() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

class SystemHost : public Host {
 public:
  std::string ComputerName() override {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
  }
  std::string UserName() override {
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_name != nullptr) {
      return pw->pw_name;
    }
    return Env("USER").value_or("");
  }
  std::optional<std::string> Env(const std::string& name) override {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  }
  std::string ProgramFolder() override { return Executable().parent_path().string(); }
  std::string ExecutableName() override { return Executable().filename().string(); }

 private:
  // The program's file, read once: it stays the same for the whole run (an
  // update that replaces the file meanwhile does not move the program).
  static std::filesystem::path Executable() {
    static const std::optional<std::filesystem::path> leido =
        []() -> std::optional<std::filesystem::path> {
      std::error_code ec;
      auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
      if (ec) return std::nullopt;
      return path;
    }();
    if (leido) return *leido;
    std::error_code ec;
    return std::filesystem::current_path(ec) / "utbovrix";
  }
};

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// What may be handed to the desktop's opener: a web address, or a document by
// its absolute path (never something the opener could take for an option or
// for another kind of address).
bool MayOpen(const std::string& target) {
  if (target.empty() || target.find_first_of("\r\n", 0) != std::string::npos) return false;
  if (target.front() == '/') return true;
  return (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) &&
         target.size() > target.find("://") + 3;
}

// The desktop's opener started for one target. Its status is asked for
// without waiting; when it is dropped still running, a thread reaps it.
class OpenerChild : public Opening {
 public:
  explicit OpenerChild(pid_t pid) : pid_(pid) {}
  ~OpenerChild() override {
    if (status_) return;
    std::thread([pid = pid_] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  }
  OpenerChild(const OpenerChild&) = delete;
  OpenerChild& operator=(const OpenerChild&) = delete;

  std::optional<int> ExitStatus() override {
    if (status_) return status_;
    int status = 0;
    pid_t ended = 0;
    do {
      ended = waitpid(pid_, &status, WNOHANG);
    } while (ended < 0 && errno == EINTR);
    if (ended == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (ended < 0) {
      // Reaped by someone else: nothing more can be learnt of it.
      status_ = 0;
    }
    return status_;
  }

 private:
  pid_t pid_;
  std::optional<int> status_;
};

class SystemProcess : public Process {
 public:
  void End(int code) override {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::exit(code);
  }
  // The desktop's opener (as the toolkit's own desktop services use) in a
  // session of its own, with no input. It ends with its status once it has
  // handed the target over, or failed to.
  std::unique_ptr<Opening> Open(const std::string& target) override {
    if (!MayOpen(target)) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    std::string opener = "xdg-open";
    std::string argument = target;
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, "xdg-open", &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return nullptr;
    return std::make_unique<OpenerChild>(pid);
  }
};

SystemClock gSystemClock;
SystemHost gSystemHost;
SystemProcess gSystemProcess;
Disk gSystemDisk;
Clock* gClock = nullptr;
Host* gHost = nullptr;
Process* gProcess = nullptr;
std::atomic<Disk*> gDisk = nullptr;

std::function<void()>& EventYield() {
  static std::function<void()> yield;
  return yield;
}

}  // namespace

Clock& GetClock() { return gClock != nullptr ? *gClock : gSystemClock; }
Host& GetHost() { return gHost != nullptr ? *gHost : gSystemHost; }
Process& GetProcess() { return gProcess != nullptr ? *gProcess : gSystemProcess; }
Disk& GetDisk() {
  Disk* disk = gDisk.load();
  return disk != nullptr ? *disk : gSystemDisk;
}
void SetClock(Clock* clock) { gClock = clock; }
void SetHost(Host* host) { gHost = host; }
void SetProcess(Process* process) { gProcess = process; }
void SetDisk(Disk* disk) { gDisk = disk; }

void EndProgram(int code) {
  GetProcess().End(code);
  throw ProgramEnded{code};
}

void DoEvents() {
  if (auto& yield = EventYield()) yield();
}

void SetEventYield(std::function<void()> yield) { EventYield() = std::move(yield); }

}  // namespace basic

#include "platform/basic/seams.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>

namespace basic {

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
  static std::filesystem::path Executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::current_path(ec) / "utbovrix";
    return path;
  }
};

class SystemProcess : public Process {
 public:
  void End(int code) override {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::exit(code);
  }
};

SystemClock gSystemClock;
SystemHost gSystemHost;
SystemProcess gSystemProcess;
Clock* gClock = nullptr;
Host* gHost = nullptr;
Process* gProcess = nullptr;

std::function<void()>& EventYield() {
  static std::function<void()> yield;
  return yield;
}

}  // namespace

Clock& GetClock() { return gClock != nullptr ? *gClock : gSystemClock; }
Host& GetHost() { return gHost != nullptr ? *gHost : gSystemHost; }
Process& GetProcess() { return gProcess != nullptr ? *gProcess : gSystemProcess; }
void SetClock(Clock* clock) { gClock = clock; }
void SetHost(Host* host) { gHost = host; }
void SetProcess(Process* process) { gProcess = process; }

void EndProgram(int code) {
  GetProcess().End(code);
  throw ProgramEnded{code};
}

void DoEvents() {
  if (auto& yield = EventYield()) yield();
}

void SetEventYield(std::function<void()> yield) { EventYield() = std::move(yield); }

}  // namespace basic

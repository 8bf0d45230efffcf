#pragma once
// What a data-layer test pins around the fake engine: the engine registered
// (also for the server providers, so the strings the system builds for SQL
// Server and Oracle reach scripted servers instead of the network), a fixed
// clock, a host with a known program name, and a process end that is
// recorded instead of ending the test run.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/adodb/fake_engine.h"
#include "platform/basic/seams.h"

namespace testsupport {

class PinnedClock : public basic::Clock {
 public:
  explicit PinnedClock(basic::Date now) : now_(now) {}
  basic::Date Now() override { return now_; }
  int64_t MonotonicMs() override { return 0; }
  void Set(basic::Date now) { now_ = now; }

 private:
  basic::Date now_;
};

class StubHost : public basic::Host {
 public:
  std::string ComputerName() override { return "PUESTO1"; }
  std::string UserName() override { return "operador"; }
  // Only the test program's own home folder (see the test mains): the
  // program's files never fall back to the account's real home.
  std::optional<std::string> Env(const std::string& name) override {
    const char* valor = name == "HOME" ? std::getenv("HOME") : nullptr;
    if (valor == nullptr || *valor == '\0') return std::nullopt;
    return std::string(valor);
  }
  std::string ProgramFolder() override { return "/opt/utbovrix"; }
  std::string ExecutableName() override { return executable; }

  std::string executable = "utbovrix";
};

// Records every End instead of ending; EndProgram then throws
// basic::ProgramEnded to the test.
class RecordingProcess : public basic::Process {
 public:
  void End(int code) override { ends.push_back(code); }
  std::vector<int> ends;
};

// For the lifetime of the object: the fake engine under "fake" and in place
// of the server engines ("odbc"), every fake server reset, the clock pinned
// to `now`, the stub host and the recording process installed. Everything is
// reset again, the seams restored and the real server engine registered again
// when it goes.
class FakeDbScope {
 public:
  explicit FakeDbScope(basic::Date now = *basic::Date::FromParts(2026, 3, 16, 9, 5, 7));
  ~FakeDbScope();
  FakeDbScope(const FakeDbScope&) = delete;
  FakeDbScope& operator=(const FakeDbScope&) = delete;

  adodb::FakeServer& Server(const std::string& name = "PLANTA") {
    return adodb::GetFakeServer(name);
  }

  PinnedClock clock;
  StubHost host;
  RecordingProcess process;
};

// "PROVIDER=FAKE;Server=<server>;Database =CARNES;UId=sa;Pwd=x;"
std::string FakeConnectionString(const std::string& server = "PLANTA");

}  // namespace testsupport

#pragma once
// The state a Connection shares with its recordsets (internal to the layer).
#include <memory>
#include <optional>
#include <string>

#include "platform/adodb/constants.h"
#include "platform/adodb/engine.h"
#include "platform/adodb/errors.h"
#include "platform/basic/runtime_error.h"

namespace adodb::detail {

struct ConnectionCore {
  std::unique_ptr<Engine> engine;  // set while open
  std::string engine_name;
  std::string connection_string;
  std::string provider;
  long command_timeout = 30;
  long lock_timeout = kLockTimeoutDefault;
  long connection_timeout = 15;
  long cursor_location = adUseServer;
  long isolation_level = adXactReadCommitted;
  adodb::Errors errors;
  // Failed operations of the connection and its recordsets so far, and the
  // last of them (see Connection::FailureCount).
  long failures = 0;
  std::optional<basic::RuntimeError> last_failure;

  bool IsOpen() const { return engine != nullptr; }

  // The Errors rule for a failed engine call: the collection becomes the
  // failure's diagnostics, then the failure is raised.
  [[noreturn]] void Raise(const EngineError& e);
  [[noreturn]] void Raise(const basic::RuntimeError& e);

  // An empty statement fails as a command without text (Errors hold it).
  void RequireText(const std::string& sql);

  // Runs `f`, turning an engine failure into Errors and a raised error.
  template <class F>
  auto Guard(F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const EngineError& e) {
      Raise(e);
    }
  }
};

// The layer's own errors (no engine diagnostics, Errors untouched).
[[noreturn]] void RaiseClosed(const char* source);        // 3704
[[noreturn]] void RaiseOpen(const char* source);          // 3705
[[noreturn]] void RaiseNoConnection(const char* source);  // 3709

}  // namespace adodb::detail

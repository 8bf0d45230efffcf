/*
 * Implements the connection as a thin object over a shared core that holds the engine, the
 * settings and the error list; recordsets receive the same core. An operation first checks that
 * the connection is in the right state, then runs the engine's work inside the core's Guard. An
 * engine exists only between a successful Open and Close, and settings made before Open are handed
 * over with the request. Failures that go through Raise are listed, counted and remembered, while
 * the state checks throw directly and leave no such trace.
 */
#include "platform/adodb/connection.h"

#include "platform/adodb/connection_core.h"
#include "platform/adodb/connection_string.h"
#include "platform/adodb/engine.h"
#include "platform/adodb/recordset.h"

namespace adodb {

namespace detail {

// Turns each diagnostic into an entry of the error list, all under the engine error's number, and
// throws the first one as the exception. The other entries can be read only from the list, which
// replaces that of the failure before.
void ConnectionCore::Raise(const EngineError& e) {
  std::vector<Error> list;
  for (const auto& d : e.Diagnostics()) {
    list.emplace_back(e.Number(), d.description, d.source, d.sql_state, d.native_error);
  }
  // The exception is built from list.front(), so an error without diagnostics needs one entry made
  // from its own text.
  if (list.empty()) list.emplace_back(e.Number(), e.what(), "ADODB.Connection", "HY000", 0);
  errors.Replace(list);
  ++failures;
  last_failure.emplace(e.Number(), list.front().Description(), list.front().Source());
  throw *last_failure;
}

// Records an error that has no engine diagnostics as a single entry, with the general state HY000
// and native code 0, and then throws it on.
void ConnectionCore::Raise(const basic::RuntimeError& e) {
  errors.Replace({Error(e.Number(), e.Description(), e.Source(), "HY000", 0)});
  ++failures;
  last_failure = e;
  throw e;
}

// Refuses text that is empty or only blanks, tabs and line breaks before it gets to the engine. It
// goes through Raise, so it counts as a failure of the connection.
void ConnectionCore::RequireText(const std::string& sql) {
  if (sql.find_first_not_of(" \t\r\n") == std::string::npos) {
    Raise(EngineError(kNoCommandText,
                      Diagnostic{"42000", 0, "Command text was not set for the command object.",
                                 "ADODB.Command"}));
  }
}

// This and the two functions after it throw without touching the core: a call made in the wrong
// state leaves the error list, the failure count and the last failure as they were.
void RaiseClosed(const char* source) {
  throw basic::RuntimeError(basic::err::kObjectClosed,
                            "Operation is not allowed when the object is closed.", source);
}

void RaiseOpen(const char* source) {
  throw basic::RuntimeError(basic::err::kObjectOpen,
                            "Operation is not allowed when the object is open.", source);
}

void RaiseNoConnection(const char* source) {
  throw basic::RuntimeError(basic::err::kNoConnection,
                            "The connection cannot be used to perform this operation. It is either "
                            "closed or invalid in this context.",
                            source);
}

}  // namespace detail

namespace {
constexpr const char* kSource = "ADODB.Connection";
}

Connection::Connection() : core_(std::make_shared<detail::ConnectionCore>()) {}

// The core is shared and may outlive this object, so the engine is closed and released here and
// not left to the core's own end. Unlike Close, this does not call EndBeforeClose.
Connection::~Connection() {
  if (core_->engine) core_->engine->Close();
  core_->engine.reset();
}

void Connection::Open(const std::string& connection_string, const std::string& user,
                      const std::string& password, long /*options*/) {
  auto& core = *core_;
  if (core.IsOpen()) detail::RaiseOpen(kSource);
  // An empty argument keeps the string set earlier through SetConnectionString. A new one is
  // stored before it is parsed, so it remains even if opening fails.
  if (!connection_string.empty()) core.connection_string = connection_string;
  adodb::ConnectionString parsed;
  try {
    parsed = adodb::ConnectionString::Parse(core.connection_string);
  } catch (const basic::RuntimeError& e) {
    // Parsing happens outside Guard, so its error is passed to Raise by hand to be recorded like
    // the others.
    core.Raise(e);
  }
  core.Guard([&] {
    std::string name = EngineNameFor(parsed);
    std::unique_ptr<Engine> engine = CreateEngine(name);
    if (!engine) {
      throw EngineError(
          basic::err::kUnspecified,
          Diagnostic{"IM002", 0,
                     "Provider cannot be found. It may not be properly installed. (no " + name +
                         " engine)",
                     kSource});
    }
    OpenRequest request;
    request.connection_string = parsed;
    request.user = user;
    request.password = password;
    request.connection_timeout = core.connection_timeout;
    request.command_timeout = core.command_timeout;
    request.lock_timeout = core.lock_timeout;
    // The core takes the engine only after this succeeds. If it throws, the local pointer destroys
    // the engine and the connection stays closed, ready for another Open.
    engine->Open(request);
    core.engine = std::move(engine);
    core.engine_name = name;
    core.provider = parsed.Provider();
  });
}

void Connection::Close() {
  if (!core_->IsOpen()) detail::RaiseClosed(kSource);
  // Must run while the engine is still there. An error that leaves Guard skips the two lines
  // below, so the connection then remains open.
  core_->Guard([&] { core_->engine->EndBeforeClose(); });
  core_->engine->Close();
  core_->engine.reset();
}

long Connection::State() const { return core_->IsOpen() ? adStateOpen : adStateClosed; }

const std::string& Connection::ConnectionString() const { return core_->connection_string; }

void Connection::SetConnectionString(const std::string& value) {
  if (core_->IsOpen()) detail::RaiseOpen(kSource);
  core_->connection_string = value;
}

const std::string& Connection::EngineName() const { return core_->engine_name; }

// While open, this is the provider found at Open. While closed it is read from the stored string,
// and a string that cannot be parsed gives an empty name without recording a failure.
std::string Connection::Provider() const {
  if (core_->IsOpen()) return core_->provider;
  try {
    return adodb::ConnectionString::Parse(core_->connection_string).Provider();
  } catch (const basic::RuntimeError&) {
    return {};
  }
}

long Connection::CommandTimeout() const { return core_->command_timeout; }
long Connection::LockTimeout() const { return core_->lock_timeout; }
void Connection::SetLockTimeout(long seconds) {
  core_->lock_timeout = seconds;
  // An open engine is told at once; a closed connection only stores the value, and Open passes it
  // on.
  if (core_->IsOpen()) core_->engine->SetLockTimeout(seconds);
}
void Connection::SetCommandTimeout(long seconds) {
  // Zero is accepted. The value is handed over with each Execute, so a change made while open
  // applies from the next command.
  if (seconds < 0) {
    throw basic::RuntimeError(
        basic::err::kInvalidArgument,
        "Arguments are of the wrong type, are out of acceptable range, or are "
        "in conflict with one another.",
        kSource);
  }
  core_->command_timeout = seconds;
}
long Connection::ConnectionTimeout() const { return core_->connection_timeout; }
void Connection::SetConnectionTimeout(long seconds) {
  // The value is used only in the request built by Open, so changing it later would have no
  // effect.
  if (core_->IsOpen()) detail::RaiseOpen(kSource);
  core_->connection_timeout = seconds;
}
long Connection::CursorLocation() const { return core_->cursor_location; }
void Connection::SetCursorLocation(long location) { core_->cursor_location = location; }
long Connection::IsolationLevel() const { return core_->isolation_level; }
// Only stored; BeginTrans reads it, so a change does not affect a transaction already begun.
void Connection::SetIsolationLevel(long level) { core_->isolation_level = level; }

std::string Connection::DefaultDatabase() const {
  if (!core_->IsOpen()) detail::RaiseClosed(kSource);
  return core_->Guard([&] { return core_->engine->DefaultDatabase(); });
}

void Connection::SetDefaultDatabase(const std::string& name) {
  if (!core_->IsOpen()) detail::RaiseClosed(kSource);
  core_->Guard([&] { core_->engine->SetDefaultDatabase(name); });
}

// Returns a recordset object even when the command yields no rows to read; it is then simply not
// opened, so callers test its state and not the pointer. Of several results only the first is
// kept. `records_affected` may be null.
std::shared_ptr<Recordset> Connection::Execute(const std::string& sql, long* records_affected,
                                               long /*options*/) {
  if (!core_->IsOpen()) detail::RaiseNoConnection(kSource);
  core_->RequireText(sql);
  Outcome outcome =
      core_->Guard([&] { return core_->engine->Execute(sql, {}, core_->command_timeout); });
  if (records_affected) *records_affected = outcome.records_affected;
  auto rs = std::make_shared<Recordset>();
  if (!outcome.results.empty()) rs->OpenFromResult(std::move(outcome.results.front()), core_, sql);
  return rs;
}

void Connection::BeginTrans() {
  if (!core_->IsOpen()) detail::RaiseClosed(kSource);
  // Serializable asks for a transaction that holds its commit's locks from
  // the start.
  core_->Guard([&] {
    if (core_->isolation_level == adXactSerializable) {
      core_->engine->BeginTransExclusive();
    } else {
      core_->engine->BeginTrans();
    }
  });
}

void Connection::CommitTrans() {
  if (!core_->IsOpen()) detail::RaiseClosed(kSource);
  core_->Guard([&] { core_->engine->CommitTrans(); });
}

void Connection::RollbackTrans() {
  if (!core_->IsOpen()) detail::RaiseClosed(kSource);
  core_->Guard([&] { core_->engine->RollbackTrans(); });
}

// The open test comes first because a closed connection has no engine to ask; here and in
// RollbackOwed the answer is then false.
bool Connection::InTransaction() const { return core_->IsOpen() && core_->engine->InTransaction(); }

bool Connection::RollbackOwed() const { return core_->IsOpen() && core_->engine->RollbackOwed(); }

std::shared_ptr<Recordset> Connection::OpenSchema(long schema,
                                                  const std::vector<basic::Variant>& restrictions) {
  if (!core_->IsOpen()) detail::RaiseClosed(kSource);
  ResultSet result = core_->Guard([&] { return core_->engine->Schema(schema, restrictions); });
  auto rs = std::make_shared<Recordset>();
  // The rows come from the engine's schema call and not from a command, so the recordset gets an
  // empty text as its source.
  rs->OpenFromResult(std::move(result), core_, "");
  return rs;
}

long Connection::FailureCount() const { return core_->failures; }
const std::optional<basic::RuntimeError>& Connection::LastFailure() const {
  return core_->last_failure;
}

adodb::Errors& Connection::Errors() { return core_->errors; }
const adodb::Errors& Connection::Errors() const { return core_->errors; }

}  // namespace adodb

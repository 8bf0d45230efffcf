// The engine registry and the choice of an engine for a connection string.
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include <map>
#include <mutex>

#include "platform/adodb/engine.h"
#include "platform/adodb/sqlite_engine.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace adodb {
namespace {

std::string FirstDescription(const std::vector<Diagnostic>& diagnostics) {
  return diagnostics.empty() ? std::string("Unspecified error") : diagnostics.front().description;
}

// Results are fully fetched: a large one is hundreds of thousands of small
// blocks. By default glibc hands the freed top of the heap back to the system
// as soon as 128 KB of it is free, so the next large result touches every page
// anew, and on a virtual machine those page faults cost several times the
// reading itself. The program keeps up to 256 MB of freed heap for
// the next result instead (set once, before the first connection opens).
void KeepFreedHeapForResults() {
#ifdef M_TRIM_THRESHOLD
  mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

struct Registry {
  std::mutex mutex;
  std::map<std::string, EngineFactory> factories;

  Registry() {
    KeepFreedHeapForResults();
    factories["sqlite"] = [] { return CreateSqliteEngine(); };
#ifdef UTB_HAVE_ODBC_ENGINE
    factories["odbc"] = [] { return CreateOdbcEngine(); };
#endif
  }
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && basic::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

[[noreturn]] void Refuse(const std::string& description) {
  throw EngineError(basic::err::kUnspecified,
                    Diagnostic{"IM002", 0, description, "ADODB.Connection"});
}

}  // namespace

EngineError::EngineError(long number, std::vector<Diagnostic> diagnostics)
    : std::runtime_error(FirstDescription(diagnostics)),
      number_(number),
      diagnostics_(std::move(diagnostics)) {}

EngineError::EngineError(long number, Diagnostic diagnostic)
    : EngineError(number, std::vector<Diagnostic>{std::move(diagnostic)}) {}

void RegisterEngine(std::string name, EngineFactory factory) {
  auto& registry = GetRegistry();
  std::lock_guard lock(registry.mutex);
  registry.factories[basic::ToLower(name)] = std::move(factory);
}

std::unique_ptr<Engine> CreateEngine(const std::string& name) {
  auto& registry = GetRegistry();
  EngineFactory factory;
  {
    std::lock_guard lock(registry.mutex);
    auto it = registry.factories.find(basic::ToLower(name));
    if (it == registry.factories.end() || !it->second) return nullptr;
    factory = it->second;
  }
  // The factory runs without the lock: one engine may be built on top of
  // another (a stand-in registered under a second name), which asks the
  // registry again.
  return factory();
}

std::string EngineNameFor(const ConnectionString& cs) {
  const std::string provider = basic::Trim(cs.Provider());
  if (basic::EqualsNoCase(basic::Trim(cs.Server()), "SQLITE")) return "sqlite";
  if (StartsWithNoCase(provider, "Microsoft.Jet.OLEDB") ||
      StartsWithNoCase(provider, "Microsoft.ACE.OLEDB")) {
    return "sqlite";
  }
  if (basic::EqualsNoCase(provider, "FAKE")) return "fake";
  for (std::string_view odbc :
       {"SQLOLEDB", "SQLNCLI", "MSOLEDBSQL", "OraOLEDB", "MSDAORA", "MSDASQL"}) {
    if (StartsWithNoCase(provider, odbc)) return "odbc";
  }
  if (provider.empty()) {
    if (cs.Has("DRIVER") || cs.Has("DSN")) return "odbc";
    Refuse("The connection string names no provider, driver or data source name");
  }
  Refuse("Provider cannot be found. It may not be properly installed. (" + provider + ")");
}

std::string SqliteDatabasePath(const ConnectionString& cs) {
  if (basic::EqualsNoCase(basic::Trim(cs.Server()), "SQLITE")) {
    std::string name = basic::Trim(cs.Database());
    if (name.empty()) Refuse("The connection string names no database");
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") {
      Refuse("Invalid database name: " + name);
    }
    if (!(name.size() > 3 && basic::EqualsNoCase(name.substr(name.size() - 3), ".db"))) {
      name += ".db";
    }
    const std::string folder = basic::DataFolder();
    if (auto found = basic::FindFileNoCase(folder, name)) return *found;
    return basic::JoinPath(folder, name);
  }
  std::string path = basic::Trim(cs.GetAny({"Data Source", "DBQ", "Database"}).value_or(""));
  if (path.empty()) Refuse("The connection string names no database file");
  return path;
}

}  // namespace adodb

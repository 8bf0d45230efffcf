// From the system's OLE DB connection strings to ODBC ones, and the small
// rules the odbc engine shares with its tests.
#include <cstdlib>
#include <mutex>

#include "platform/adodb/odbc_engine.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace adodb {

namespace {

// Guards configured_drivers; GetOdbcDrivers and SetOdbcDrivers both take it and pass the settings
// by value, so no reference escapes the lock.
std::mutex drivers_mutex;
OdbcDrivers configured_drivers;

// A variable that is set but empty counts as not set.
std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value && *value ? value : fallback;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && basic::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return basic::ToLower(text).find(basic::ToLower(part)) != std::string::npos;
}

// A value already written in ODBC's braces ("{SQLite3}") loses them.
std::string Unbrace(std::string value) {
  // A value without both outer braces is returned unchanged.
  if (value.size() < 2 || value.front() != '{' || value.back() != '}') return value;
  std::string out;
  for (size_t i = 1; i + 1 < value.size(); ++i) {
    out += value[i];
    // A doubled closing brace stands for one: "{a}}b}" gives "a}b". The bound keeps the final
    // brace from being taken as the second of a pair.
    if (value[i] == '}' && i + 2 < value.size() && value[i + 1] == '}') ++i;
  }
  return out;
}

class OdbcString {
 public:
  // Values are quoted here, so callers must pass them plain; an already braced value would be
  // quoted twice.
  void Add(std::string_view key, std::string_view value, bool brace = false) {
    text_ += key;
    text_ += '=';
    text_ += OdbcQuote(value, brace);
    text_ += ';';
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

[[noreturn]] void Unserved(const std::string& provider) {
  throw EngineError(
      basic::err::kUnspecified,
      Diagnostic{"IM002", 0, "Proveedor no admitido: " + provider, "ADODB.Connection"});
}

// SQLOLEDB's server forms: "HOST", "HOST\INSTANCE", "HOST,PORT", "tcp:HOST",
// "(local)" and "." for this machine.
void AddSqlServer(OdbcString& out, std::string server) {
  server = basic::Trim(server);
  if (StartsWithNoCase(server, "tcp:")) server = server.substr(4);
  std::string port;
  if (auto comma = server.find(','); comma != std::string::npos) {
    port = basic::Trim(server.substr(comma + 1));
    server = basic::Trim(server.substr(0, comma));
  }
  std::string instance;
  if (auto slash = server.find('\\'); slash != std::string::npos) {
    // The instance keeps its backslash, so it can be joined to the host again as it is.
    instance = server.substr(slash);
    server = server.substr(0, slash);
  }
  // Tested after the instance is cut off, so ".\INST" becomes "localhost\INST".
  if (server == "." || basic::EqualsNoCase(server, "(local)") || server.empty())
    server = "localhost";
  out.Add("SERVER", server + instance);
  if (!port.empty()) out.Add("PORT", port);
}

}  // namespace

// For each driver a configured name wins, then the environment variable, then the built-in name.
// The defaults go into the copy only, so a change in the environment is seen by the next call.
OdbcDrivers GetOdbcDrivers() {
  std::lock_guard lock(drivers_mutex);
  OdbcDrivers d = configured_drivers;
  if (d.sql_server.empty()) d.sql_server = FromEnvironment("UTB_ODBC_SQLSERVER_DRIVER", "FreeTDS");
  if (d.oracle.empty()) d.oracle = FromEnvironment("UTB_ODBC_ORACLE_DRIVER", "Oracle");
  return d;
}

void SetOdbcDrivers(OdbcDrivers drivers) {
  std::lock_guard lock(drivers_mutex);
  configured_drivers = std::move(drivers);
}

// Braces are added when asked for, for outer spaces, or for characters that ODBC would read as
// syntax. Closing braces inside are doubled: "a;b}" becomes "{a;b}}}".
std::string OdbcQuote(std::string_view value, bool always) {
  bool needs = always || (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  for (char c : value)
    if (c == ';' || c == '{' || c == '}' || c == '=') needs = true;
  if (!needs) return std::string(value);
  std::string out = "{";
  for (char c : value) {
    out += c;
    if (c == '}') out += '}';
  }
  return out + "}";
}

std::string ToOdbcConnectionString(const ConnectionString& cs, const std::string& user,
                                   const std::string& password) {
  const std::string provider = basic::Trim(cs.Provider());
  // An empty argument means "not given", so the string's own user or password is used.
  const std::string uid = user.empty() ? cs.User() : user;
  const std::string pwd = password.empty() ? cs.Password() : password;
  const OdbcDrivers drivers = GetOdbcDrivers();
  OdbcString out;

  // Matching by prefix accepts versioned names such as "SQLOLEDB.1".
  if (StartsWithNoCase(provider, "SQLOLEDB") || StartsWithNoCase(provider, "SQLNCLI") ||
      StartsWithNoCase(provider, "MSOLEDBSQL")) {
    out.Add("DRIVER", drivers.sql_server, true);
    AddSqlServer(out, cs.Server());
    // A blank database is left out, so the server picks the login's default.
    if (const std::string db = basic::Trim(cs.Database()); !db.empty()) out.Add("DATABASE", db);
    out.Add("UID", uid);
    out.Add("PWD", pwd, true);
    if (auto app = cs.Get("Application Name")) out.Add("APP", *app);
    if (auto wsid = cs.Get("Workstation ID")) out.Add("WSID", *wsid);
    out.Add("TDS_Version", "7.4");
    // Asks FreeTDS to exchange text with the client as UTF-8.
    out.Add("ClientCharset", "UTF-8");
    return out.Text();
  }

  if (StartsWithNoCase(provider, "OraOLEDB") || StartsWithNoCase(provider, "MSDAORA")) {
    out.Add("DRIVER", drivers.oracle, true);
    out.Add("DBQ", basic::Trim(cs.Server()));
    out.Add("UID", uid);
    out.Add("PWD", pwd, true);
    return out.Text();
  }

  // Only an empty provider or MSDASQL gets past this point, and the next check asks for a DRIVER
  // or DSN, without which ODBC has nothing to connect to.
  if (!provider.empty() && !StartsWithNoCase(provider, "MSDASQL")) Unserved(provider);
  if (!cs.Has("DRIVER") && !cs.Has("DSN")) Unserved(provider.empty() ? "(ninguno)" : provider);

  // Pass-through: every pair but the provider, user and password replaced by
  // Open's arguments when given.
  bool has_uid = false, has_pwd = false, no_create = false, foreign_keys = false;
  for (const auto& [key, raw] : cs.Items()) {
    if (basic::EqualsNoCase(key, "Provider")) continue;
    // Add quotes again, so braces must come off first; otherwise "{SQLite3}" would go out as
    // "{{SQLite3}}}".
    std::string value = Unbrace(raw);
    const bool is_uid = basic::EqualsNoCase(key, "UID") || basic::EqualsNoCase(key, "User Id");
    const bool is_pwd = basic::EqualsNoCase(key, "PWD") || basic::EqualsNoCase(key, "Password");
    if (is_uid) {
      has_uid = true;
      out.Add("UID", uid);
    } else if (is_pwd) {
      has_pwd = true;
      out.Add("PWD", pwd, true);
    } else {
      // Notes that the string settles these two options itself, so the SQLite defaults below do
      // not add them a second time.
      if (basic::EqualsNoCase(key, "NoCreat")) no_create = true;
      if (basic::EqualsNoCase(key, "FKSupport")) foreign_keys = true;
      out.Add(key, value, basic::EqualsNoCase(key, "DRIVER"));
    }
  }
  // Only a user given as an argument is added here, so a string without credentials gets no empty
  // UID pair. The password follows the same rule.
  if (!has_uid && !user.empty()) out.Add("UID", user);
  if (!has_pwd && !password.empty()) out.Add("PWD", password, true);
  // The SQLite driver creates a missing database file unless told not to (a
  // wrong name must give an error, never a new empty database), and checks
  // references only when asked to, as SQL Server always does.
  if (ContainsNoCase(Unbrace(cs.Value("DRIVER")), "sqlite")) {
    if (!no_create) out.Add("NoCreat", "1");
    if (!foreign_keys) out.Add("FKSupport", "1");
  }
  return out.Text();
}

std::string ToOdbcConnectionString(std::string_view ole_db, const std::string& user,
                                   const std::string& password) {
  return ToOdbcConnectionString(ConnectionString::Parse(ole_db), user, password);
}

// Drops the leading bracketed names: "[FreeTDS][SQL Server]Login failed" gives "Login failed". A
// bracket that never closes ends the loop and stays in the text.
std::string StripDriverPrefixes(std::string_view message) {
  size_t start = 0;
  while (start < message.size() && message[start] == '[') {
    const size_t close = message.find(']', start);
    if (close == std::string_view::npos) break;
    start = close + 1;
  }
  return basic::Trim(message.substr(start));
}

// The order of the tests decides. Login failures come before the opening test, so they keep their
// own number while connecting. "HYT" comes before "HY", which is also a prefix of it: HYT00 on a
// statement is a time-out, but while opening it counts as an unspecified failure.
long OdbcErrorNumber(std::string_view sql_state, long native_error, bool opening) {
  auto cls = [&](std::string_view prefix) { return StartsWithNoCase(sql_state, prefix); };
  if (cls("08")) return basic::err::kUnspecified;
  if (cls("28") || native_error == 18456) return basic::err::kLoginFailed;
  if (cls("HYT")) return opening ? basic::err::kUnspecified : basic::err::kTimeout;
  if (opening || cls("IM") || cls("HY")) return basic::err::kUnspecified;
  if (cls("23")) return basic::err::kIntegrityViolation;
  if (cls("42S02")) return basic::err::kNoSuchTable;
  return basic::err::kCommandError;
}

// SQL states of class 01 are warnings. The others keep their order, and the result is empty when
// there were only warnings.
std::vector<Diagnostic> FailureDiagnostics(std::vector<Diagnostic> records) {
  std::vector<Diagnostic> faults;
  for (auto& record : records) {
    if (!StartsWithNoCase(record.sql_state, "01")) faults.push_back(std::move(record));
  }
  return faults;
}

}  // namespace adodb

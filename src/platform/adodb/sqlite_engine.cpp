// The embedded engine: SQLite through its C API, speaking the system's T-SQL
// through the adapter, and reporting failures as SQL Server would.
#include "platform/adodb/sqlite_engine.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/transaction_keeper.h"
#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"

namespace adodb {
namespace {

constexpr const char* kSource = "SQLite";
constexpr size_t kTranslationCacheSize = 512;
// Prepared statements kept for statements that run again (a form reads the
// same settings and look-ups over and over).
constexpr size_t kPreparedCacheSize = 128;

[[noreturn]] void Fail(long number, const std::string& state, long native,
                       const std::string& message) {
  throw EngineError(number, Diagnostic{state, native, message, kSource});
}

bool Contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

std::string After(const std::string& s, std::string_view marker) {
  auto pos = s.find(marker);
  return pos == std::string::npos ? std::string() : s.substr(pos + marker.size());
}

// SQLite's failure as SQL Server reports it.
[[noreturn]] void FailFromSqlite(sqlite3* db, int rc) {
  const int ext = db ? sqlite3_extended_errcode(db) : rc;
  const std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  switch (ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: {
      std::string detail = After(msg, "failed: ");
      std::string table = detail.substr(0, detail.find('.'));
      Fail(
          basic::err::kIntegrityViolation, "23000", 2627,
          "Violation of PRIMARY KEY or UNIQUE constraint. Cannot insert duplicate key in object '" +
              table + "' (" + detail + ").");
    }
    case SQLITE_CONSTRAINT_NOTNULL: {
      std::string detail = After(msg, "failed: ");
      const auto dot = detail.find('.');
      std::string table = detail.substr(0, dot);
      std::string column = dot == std::string::npos ? detail : detail.substr(dot + 1);
      Fail(basic::err::kIntegrityViolation, "23000", 515,
           "Cannot insert the value NULL into column '" + column + "', table '" + table +
               "'; column does not allow nulls.");
    }
    case SQLITE_CONSTRAINT_FOREIGNKEY:
      Fail(basic::err::kIntegrityViolation, "23000", 547,
           "The statement conflicted with a FOREIGN KEY constraint.");
    case SQLITE_CONSTRAINT_CHECK:
      Fail(basic::err::kIntegrityViolation, "23000", 547,
           "The statement conflicted with a CHECK constraint (" + After(msg, "failed: ") + ").");
    default:
      break;
  }
  const int primary = ext & 0xff;
  if (primary == SQLITE_CONSTRAINT) Fail(basic::err::kIntegrityViolation, "23000", 547, msg);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    Fail(basic::err::kTimeout, "HYT00", 1222, kTextoBaseBloqueada);
  }
  if (primary == SQLITE_INTERRUPT) Fail(basic::err::kTimeout, "HYT00", 0, "Query timeout expired");
  if (primary == SQLITE_CANTOPEN || primary == SQLITE_NOTADB || primary == SQLITE_IOERR ||
      primary == SQLITE_CORRUPT || primary == SQLITE_FULL || primary == SQLITE_READONLY) {
    Fail(basic::err::kUnspecified, "HY000", 0, TextoSqlite(msg));
  }
  if (primary == SQLITE_MISMATCH)
    Fail(basic::err::kCommandError, "22018", 245, "Conversion failed: " + msg);
  if (Contains(msg, "no such table: ")) {
    Fail(basic::err::kNoSuchTable, "42S02", 208,
         "Invalid object name '" + After(msg, "no such table: ") + "'.");
  }
  if (Contains(msg, "no such column: ")) {
    Fail(basic::err::kCommandError, "42S22", 207,
         "Invalid column name '" + After(msg, "no such column: ") + "'.");
  }
  if (Contains(msg, "ambiguous column name: ")) {
    Fail(basic::err::kCommandError, "42000", 209,
         "Ambiguous column name '" + After(msg, "ambiguous column name: ") + "'.");
  }
  if (Contains(msg, "no such function: ")) {
    Fail(basic::err::kCommandError, "42000", 195,
         "'" + After(msg, "no such function: ") + "' is not a recognized built-in function name.");
  }
  if (Contains(msg, "incomplete input")) {
    Fail(basic::err::kCommandError, "42000", 102,
         "Incorrect syntax near the end of the statement.");
  }
  if (Contains(msg, "syntax error")) {
    std::string near = After(msg, "near \"");
    near = near.substr(0, near.find('"'));
    Fail(basic::err::kCommandError, "42000", 102, "Incorrect syntax near '" + near + "'.");
  }
  if (Contains(msg, "Conversion failed") || Contains(msg, "Error converting")) {
    Fail(basic::err::kCommandError, "22007", 241, msg);
  }
  if (Contains(msg, "already exists")) Fail(basic::err::kCommandError, "42S01", 2714, msg);
  Fail(basic::err::kCommandError, "42000", 0, msg);
}

void Check(sqlite3* db, int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) FailFromSqlite(db, rc);
}

// ------------------------------------------------------ declared types

struct TypeInfo {
  int type = adVarChar;
  long size = 0;
  int precision = 0;
  int scale = 0;
};

long SizeInParens(const std::string& upper, long fallback) {
  auto open = upper.find('(');
  if (open == std::string::npos) return fallback;
  if (Contains(upper, "MAX")) return 2147483647;
  return std::atol(upper.c_str() + open + 1);
}

TypeInfo TypeFromDecl(const char* decl_text) {
  const std::string decl = basic::ToUpper(basic::Trim(decl_text ? decl_text : ""));
  const std::string base = basic::Trim(decl.substr(0, decl.find('(')));
  auto is = [&](std::initializer_list<std::string_view> names) {
    for (auto n : names) {
      if (base == n) return true;
    }
    return false;
  };
  if (is({"BIT", "BOOLEAN"})) return {adBoolean, 2};
  if (is({"TINYINT"})) return {adUnsignedTinyInt, 1};
  if (is({"SMALLINT"})) return {adSmallInt, 2};
  if (is({"BIGINT"})) return {adBigInt, 8};
  if (is({"MONEY", "SMALLMONEY"})) return {adCurrency, 8, 19, 4};
  if (is({"DECIMAL", "NUMERIC"})) {
    int precision = 18, scale = 0;
    if (auto open = decl.find('('); open != std::string::npos) {
      std::sscanf(decl.c_str() + open + 1, "%d,%d", &precision, &scale);
    }
    return {adNumeric, 19, precision, scale};
  }
  if (is({"REAL", "SINGLE"})) return {adSingle, 4};
  if (is({"FLOAT", "DOUBLE", "DOUBLE PRECISION"})) return {adDouble, 8};
  if (is({"DATETIME", "SMALLDATETIME", "DATETIME2", "TIMESTAMP"})) return {adDBTimeStamp, 16};
  if (is({"DATE"})) return {adDBDate, 6};
  if (is({"TIME"})) return {adDBTime, 6};
  if (is({"UNIQUEIDENTIFIER", "GUID"})) return {adGUID, 16};
  if (is({"CHAR", "CHARACTER"})) return {adChar, SizeInParens(decl, 1)};
  if (is({"NCHAR"})) return {adWChar, SizeInParens(decl, 1)};
  if (is({"VARCHAR"})) {
    long size = SizeInParens(decl, 1);
    return {size == 2147483647 ? adLongVarChar : adVarChar, size};
  }
  if (is({"NVARCHAR"})) {
    long size = SizeInParens(decl, 1);
    return {size == 2147483647 ? adLongVarWChar : adVarWChar, size};
  }
  if (is({"TEXT", "CLOB"})) return {adLongVarChar, 2147483647};
  if (is({"NTEXT"})) return {adLongVarWChar, 1073741823};
  if (is({"BLOB", "BINARY", "VARBINARY", "IMAGE"}))
    return {adBinary, SizeInParens(decl, 2147483647)};
  if (Contains(base, "INT")) return {adInteger, 4};
  if (Contains(base, "CHAR") || Contains(base, "TEXT"))
    return {adVarChar, SizeInParens(decl, 2147483647)};
  return {adEmpty, 0};  // unknown: decided from the values
}

ColumnKind KindOfType(int type) {
  switch (type) {
    case adChar:
    case adWChar:
    case adVarChar:
    case adVarWChar:
    case adLongVarChar:
    case adLongVarWChar:
    case adGUID:
      return ColumnKind::kText;
    case adDate:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
      return ColumnKind::kDate;
    default:
      return ColumnKind::kOther;
  }
}

// ---------------------------------------------------------- value reads

std::string_view ColumnText(sqlite3_stmt* st, int i) {
  const unsigned char* p = sqlite3_column_text(st, i);
  return p ? std::string_view(reinterpret_cast<const char*>(p),
                              static_cast<size_t>(sqlite3_column_bytes(st, i)))
           : std::string_view();
}

std::string_view ValueText(sqlite3_value* value) {
  const unsigned char* p = sqlite3_value_text(value);
  return p ? std::string_view(reinterpret_cast<const char*>(p),
                              static_cast<size_t>(sqlite3_value_bytes(value)))
           : std::string_view();
}

// What the values of a column without a declared type (an expression) say
// of its type, looked at as they are fetched: dates when every value that is
// not Null is text of the stored form 'YYYY-MM-DD HH:MM:SS' (and there is
// one); otherwise the kind of its first value that is not Null (a whole
// number, a double or text), a whole number widened by a later larger one
// or a double.
struct TypeFromValues {
  bool dates = true;  // every value so far that is not Null is a stored date
  bool any = false;   // a value that is not Null was seen
  int type = adVarChar;
  long longest = 0;  // the longest text

  void See(sqlite3_value* value, int storage) {
    switch (storage) {
      case SQLITE_NULL:
        return;
      case SQLITE_INTEGER: {
        dates = false;
        const sqlite3_int64 v = sqlite3_value_int64(value);
        const bool wide = v < INT32_MIN || v > INT32_MAX;
        if (!any) {
          type = wide ? adBigInt : adInteger;
        } else if (wide && type == adInteger) {
          type = adBigInt;
        }
        break;
      }
      case SQLITE_FLOAT:
        dates = false;
        if (!any || type != adVarChar) type = adDouble;
        break;
      default: {
        // Text, and a blob (kept as its bytes).
        const std::string_view s =
            storage == SQLITE_BLOB
                ? std::string_view(static_cast<const char*>(sqlite3_value_blob(value)),
                                   static_cast<size_t>(sqlite3_value_bytes(value)))
                : ValueText(value);
        longest = std::max<long>(longest, static_cast<long>(s.size()));
        if (dates && (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' ||
                      s[13] != ':' || s[16] != ':' || !basic::Date::ParseIso(s))) {
          dates = false;
        }
        if (!any) type = adVarChar;
        break;
      }
    }
    any = true;
  }
};

// Appends a stored value in its own kind (a whole number as a Long when it
// fits); a blob as its bytes.
void AddStored(RowStore& rows, sqlite3_value* value, int storage) {
  switch (storage) {
    case SQLITE_NULL:
      rows.AddNull();
      return;
    case SQLITE_INTEGER: {
      const sqlite3_int64 v = sqlite3_value_int64(value);
      if (v >= INT32_MIN && v <= INT32_MAX) {
        rows.AddInt32(static_cast<int32_t>(v));
      } else {
        rows.AddInt64(static_cast<int64_t>(v));
      }
      return;
    }
    case SQLITE_FLOAT:
      rows.AddDouble(sqlite3_value_double(value));
      return;
    case SQLITE_BLOB: {
      const char* p = static_cast<const char*>(sqlite3_value_blob(value));
      rows.AddText(p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(value)))
                     : std::string_view());
      return;
    }
    default:
      rows.AddText(ValueText(value));
      return;
  }
}

// Appends the value of column i to the row being built, in the Variant kind
// of ADO type `type`. Stored values that do not fit the declared type come
// back as they are stored.
//
// The value is read through the column's value object: one look-up of the
// column instead of one per call. Its accessors skip the connection's lock,
// which is safe here because the engine's connections have none (opened
// without a mutex, each used by one thread).
void AddValue(RowStore& rows, sqlite3_stmt* st, int i, int type) {
  sqlite3_value* value = sqlite3_column_value(st, i);
  const int storage = sqlite3_value_type(value);
  if (storage == SQLITE_NULL) {
    rows.AddNull();
    return;
  }
  switch (type) {
    case adInteger:
    case adBigInt:
      if (storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(value);
        if (type == adBigInt) {
          rows.AddInt64(static_cast<int64_t>(v));
          return;
        }
        break;  // a Long, or a larger number as it is stored
      }
      break;
    case adSmallInt:
    case adUnsignedTinyInt:
      if (storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_value_int64(value);
        if (v >= INT16_MIN && v <= INT16_MAX) {
          rows.AddInt16(static_cast<int16_t>(v));
          return;
        }
      }
      break;
    case adBoolean:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        rows.AddBool(sqlite3_value_double(value) != 0);
        return;
      }
      break;
    case adCurrency:
    case adNumeric:
    case adDecimal:
      // Integers exactly; text as stored, never through a double. A real
      // below 1e11 is the nearest double to a decimal of at most four places,
      // which rounding to four places gives back exactly; larger reals go
      // through SQLite's 15-digit text form.
      if (storage == SQLITE_INTEGER) {
        rows.AddCurrency(basic::Currency::FromInteger(sqlite3_value_int64(value)));
        return;
      }
      if (storage == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(value);
        if (d > -1e11 && d < 1e11) {
          // d * 10000 is within 0.45 of the whole number of ten-thousandths here.
          rows.AddCurrency(
              basic::Currency::FromRaw(static_cast<int64_t>(std::nearbyint(d * 10000.0))));
          return;
        }
      }
      if (auto c = basic::Currency::ParseInvariant(ValueText(value))) {
        rows.AddCurrency(*c);
        return;
      }
      if (storage == SQLITE_FLOAT) {
        rows.AddCurrency(basic::Currency::FromDouble(sqlite3_value_double(value)));
        return;
      }
      break;
    case adSingle:
    case adDouble:
      if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        rows.AddDouble(sqlite3_value_double(value));
        return;
      }
      break;
    case adDBTimeStamp:
    case adDBDate:
    case adDBTime:
    case adDate:
      if (storage == SQLITE_TEXT) {
        std::string_view text = ValueText(value);
        if (type == adDBTime && text.size() == 8 && text[2] == ':') {
          if (auto d = basic::Date::ParseIso("1899-12-30 " + std::string(text))) {
            rows.AddDate(*d);
            return;
          }
        }
        if (auto d = basic::Date::ParseIso(text)) {
          rows.AddDate(*d);
          return;
        }
      }
      break;
    default:
      // Text columns take any stored value as text (a blob as its bytes).
      if (type == adBinary || KindOfType(type) == ColumnKind::kText) {
        if (storage != SQLITE_BLOB) {
          rows.AddText(ValueText(value));
          return;
        }
      }
      break;
  }
  AddStored(rows, value, storage);
}

// ------------------------------------------------------------- binding

void Bind(sqlite3* db, sqlite3_stmt* st, int index, const basic::Variant& v) {
  int rc = SQLITE_OK;
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, basic::NullValue>) {
          rc = sqlite3_bind_null(st, index);
        } else if constexpr (std::is_same_v<T, bool>) {
          rc = sqlite3_bind_int(st, index, x ? 1 : 0);
        } else if constexpr (std::is_integral_v<T>) {
          rc = sqlite3_bind_int64(st, index, x);
        } else if constexpr (std::is_same_v<T, double>) {
          rc = sqlite3_bind_double(st, index, x);
        } else if constexpr (std::is_same_v<T, basic::Currency>) {
          // Whole amounts as integers, others as their exact text (the column's affinity decides).
          if (x.raw() % basic::Currency::kScale == 0) {
            rc = sqlite3_bind_int64(st, index, x.raw() / basic::Currency::kScale);
          } else {
            const std::string s = x.ToInvariantString();
            rc = sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()),
                                   SQLITE_TRANSIENT);
          }
        } else if constexpr (std::is_same_v<T, basic::Date>) {
          const std::string s = x.ToIso();
          rc = sqlite3_bind_text(st, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        } else {
          rc = sqlite3_bind_text(st, index, x.data(), static_cast<int>(x.size()), SQLITE_TRANSIENT);
        }
      },
      v.storage());
  Check(db, rc);
}

struct Finalizer {
  sqlite3_stmt* st = nullptr;
  ~Finalizer() { sqlite3_finalize(st); }
};

bool StartsWithWord(const std::string& sql, std::initializer_list<std::string_view> words) {
  size_t i = 0;
  while (i < sql.size() &&
         (sql[i] == ' ' || sql[i] == '(' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n'))
    ++i;
  size_t j = i;
  while (j < sql.size() && std::isalpha(static_cast<unsigned char>(sql[j]))) ++j;
  const std::string word = basic::ToUpper(std::string_view(sql).substr(i, j - i));
  for (auto w : words) {
    if (word == w) return true;
  }
  return false;
}

// ---------------------------------------------------------------- engine

// Milliseconds to wait for a lock: the lock time-out (0: none at all),
// never more than the command time-out (0: no limit) nor ten minutes.
int EsperaBloqueo(long command_seconds, long lock_seconds) {
  long segundos = std::clamp<long>(lock_seconds, 0, 600);
  if (command_seconds > 0) segundos = std::min(segundos, command_seconds);
  return static_cast<int>(segundos * 1000);
}

// The wait for another connection's lock, measured by the program's clock
// and napped through it: SQLite asks again after each nap until the time is
// up. (A clock that stands still, in a test, would never let it end: the
// machine's own clock bounds it too.)
struct EsperaPorBloqueo {
  int ms = 0;  // how long one wait lasts
  int64_t desde = 0;
  std::chrono::steady_clock::time_point desdeReal;

  void Fijar(sqlite3* db, int milisegundos) {
    ms = milisegundos;
    sqlite3_busy_handler(db, &EsperaPorBloqueo::Otra, this);
  }

  // SQLite's busy handler: `vez` counts the calls of this one wait.
  static int Otra(void* esta, int vez) {
    auto& e = *static_cast<EsperaPorBloqueo*>(esta);
    if (e.ms <= 0) return 0;
    basic::Clock& reloj = basic::GetClock();
    const int64_t ahora = reloj.MonotonicMs();
    const auto ahoraReal = std::chrono::steady_clock::now();
    if (vez == 0) {
      e.desde = ahora;
      e.desdeReal = ahoraReal;
    }
    const int64_t resta = e.ms - (ahora - e.desde);
    if (resta <= 0 || ahoraReal - e.desdeReal >= std::chrono::milliseconds(e.ms)) return 0;
    reloj.SleepMs(std::min(detail::NapMs(vez), resta));
    return 1;
  }
};

class SqliteEngine : public detail::KeptTransactionEngine {
 public:
  ~SqliteEngine() override { Close(); }

  void Open(const OpenRequest& request) override {
    Close();
    const ConnectionString& cs = request.connection_string;
    const std::string path = SqliteDatabasePath(cs);
    std::error_code ec;
    const bool server_form = basic::EqualsNoCase(basic::Trim(cs.Server()), "SQLITE");
    std::string name =
        server_form ? basic::Trim(cs.Database()) : std::filesystem::path(path).stem().string();
    if (name.size() > 3 && basic::EqualsNoCase(name.substr(name.size() - 3), ".db"))
      name.resize(name.size() - 3);
    if (!std::filesystem::is_regular_file(path, ec)) {
      Fail(basic::err::kUnspecified, "08004", 4060,
           "Cannot open database \"" + name +
               "\" requested by the login. The login failed. (No database file " + path + ")");
    }
    lock_timeout_ = request.lock_timeout;
    KeptTransactionEngine::SetLockTimeout(lock_timeout_);
    OpenFile(path, request.command_timeout);
    name_ = name;
    path_ = path;
  }

  void Close() override {
    ForgetPrepared();
    if (db_) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
    transaccion_.Reset();
    translations_.clear();
    columns_.clear();
    attached_.clear();
  }

  Outcome Execute(const std::string& sql, const std::vector<basic::Variant>& parameters,
                  long timeout_seconds) override {
    RequireOpen();
    // Held here: a DDL statement of the batch empties the cache.
    const std::shared_ptr<const Translation> held = Translate(sql);
    const Translation& translation = *held;
    for (const auto& database : translation.databases) Attach(database);
    if (!parameters.empty() && translation.units.size() != 1) {
      Fail(basic::err::kCommandError, "07002", 0,
           "Parameters are only accepted for a single statement.");
    }
    // Waiting for another program's lock: the lock time-out, within the
    // command's own limit.
    espera_.Fijar(db_, EsperaBloqueo(timeout_seconds, lock_timeout_));
    Deadline deadline(db_, timeout_seconds);
    Outcome outcome;
    const auto& units = translation.units;
    try {
      for (size_t i = 0; i < units.size(); ++i) {
        const SqlUnit& unit = units[i];
        switch (unit.kind) {
          case SqlUnit::Kind::kBegin:
            transaccion_.Begin();
            break;
          case SqlUnit::Kind::kCommit:
            CommitTrans();
            break;
          case SqlUnit::Kind::kRollback:
            RollbackTrans();
            break;
          case SqlUnit::Kind::kBlockBegin:
          case SqlUnit::Kind::kBlockEnd:
            break;
          case SqlUnit::Kind::kIf: {
            transaccion_.BeforeStatement();
            Outcome condition;
            RunStatement(unit.sql, {}, condition);
            const bool holds = !condition.results.empty() && !condition.results[0].rows.empty() &&
                               condition.results[0].rows[0][0] == basic::Variant(int32_t{1});
            if (!holds) i = SkipGuardedUnit(units, i + 1);
            break;
          }
          case SqlUnit::Kind::kStatement:
            transaccion_.BeforeStatement();
            RunStatement(unit.sql, parameters, outcome);
            break;
        }
      }
    } catch (const EngineError&) {
      // SQLite ends the transaction itself after some failures (a full disk,
      // an I/O error, the command time-out): the transaction then failed as
      // a whole.
      transaccion_.AfterFailure();
      throw;
    }
    transaccion_.AfterSuccess();
    return outcome;
  }

  void SetLockTimeout(long seconds) override {
    lock_timeout_ = seconds;
    KeptTransactionEngine::SetLockTimeout(seconds);
    if (db_) espera_.Fijar(db_, EsperaBloqueo(0, lock_timeout_));
  }

  void BeginTransExclusive() override {
    RequireOpen();
    // Readers are waited for now, not at the commit: once this has begun,
    // the commit needs no lock it does not hold. Such a transaction is its
    // own: it never joins one that is open already.
    transaccion_.BeforeStatement();
    if (transaccion_.Level() > 0) {
      Fail(basic::err::kCommandError, "25000", 0,
           "No se puede iniciar una transacción exclusiva dentro de otra transacción.");
    }
    exclusiva_ = true;
    try {
      transaccion_.Begin();
    } catch (...) {
      exclusiva_ = false;
      throw;
    }
    exclusiva_ = false;
  }

  ResultSet Schema(long schema, const std::vector<basic::Variant>& restrictions) override {
    RequireOpen();
    auto restriction = [&](size_t i) -> std::optional<std::string> {
      if (i >= restrictions.size() || restrictions[i].IsEmpty() || restrictions[i].IsNull())
        return std::nullopt;
      return restrictions[i].ToString();
    };
    auto matches = [](const std::optional<std::string>& r, const std::string& value) {
      return !r || basic::EqualsNoCase(basic::Trim(*r), value);
    };
    const auto catalog = restriction(0);
    const auto owner = restriction(1);
    if (!matches(catalog, name_) || !matches(owner, "dbo")) return EmptySchema(schema);
    std::vector<std::pair<std::string, std::string>> tables;  // name, type
    {
      Finalizer f;
      Check(db_, sqlite3_prepare_v2(
                     db_,
                     "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                     "AND name NOT LIKE 'sqlite_%' ORDER BY name",
                     -1, &f.st, nullptr));
      while (sqlite3_step(f.st) == SQLITE_ROW) {
        tables.emplace_back(std::string(ColumnText(f.st, 0)), std::string(ColumnText(f.st, 1)));
      }
    }
    ResultSet rs = EmptySchema(schema);
    const auto table_name = restriction(2);
    for (const auto& [table, type] : tables) {
      if (!matches(table_name, table)) continue;
      if (schema == adSchemaTables) {
        const std::string kind = type == "view" ? "VIEW" : "TABLE";
        if (!matches(restriction(3), kind)) continue;
        rs.rows.push_back({basic::Variant(name_), basic::Variant("dbo"), basic::Variant(table),
                           basic::Variant(kind)});
        continue;
      }
      Finalizer f;
      const std::string sql = "PRAGMA table_info(\"" + QuoteName(table) + "\")";
      Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), -1, &f.st, nullptr));
      while (sqlite3_step(f.st) == SQLITE_ROW) {
        const std::string column(ColumnText(f.st, 1));
        if (!matches(restriction(3), column)) continue;
        const TypeInfo info =
            TypeFromDecl(reinterpret_cast<const char*>(sqlite3_column_text(f.st, 2)));
        const bool has_default = sqlite3_column_type(f.st, 4) != SQLITE_NULL;
        const bool text = KindOfType(info.type) == ColumnKind::kText;
        rs.rows.push_back(
            {basic::Variant(name_), basic::Variant("dbo"), basic::Variant(table),
             basic::Variant(column),
             basic::Variant(static_cast<int32_t>(sqlite3_column_int(f.st, 0) + 1)),
             basic::Variant(has_default),
             has_default ? basic::Variant(ColumnText(f.st, 4)) : basic::Variant(basic::Null),
             basic::Variant(sqlite3_column_int(f.st, 3) == 0 && sqlite3_column_int(f.st, 5) == 0),
             basic::Variant(static_cast<int16_t>(info.type == adEmpty ? adVarChar : info.type)),
             text ? basic::Variant(static_cast<int32_t>(info.size)) : basic::Variant(basic::Null),
             info.precision ? basic::Variant(static_cast<int16_t>(info.precision))
                            : basic::Variant(basic::Null),
             info.precision ? basic::Variant(static_cast<int16_t>(info.scale))
                            : basic::Variant(basic::Null)});
      }
    }
    return rs;
  }

  std::string DefaultDatabase() override {
    RequireOpen();
    return name_;
  }

  void SetDefaultDatabase(const std::string& name) override {
    RequireOpen();
    const std::string wanted = basic::Trim(name);
    if (basic::EqualsNoCase(wanted, name_)) return;
    const std::string path = ExistingDatabase(wanted, basic::err::kUnspecified, "08004");
    if (transaccion_.InTransaction()) {
      Fail(basic::err::kCommandError, "25000", 226,
           "The default database cannot change inside a transaction.");
    }
    OpenFile(path, 0);
    name_ = wanted;
    path_ = path;
  }

 private:
  // Stops a statement that runs past the command time-out. (The file may be
  // opened again meanwhile, when a refused rollback drops the session: the
  // handler then went with the old one.)
  class Deadline {
   public:
    Deadline(sqlite3* const& db, long seconds) : actual_(db), db_(db) {
      if (seconds > 0) {
        end_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        sqlite3_progress_handler(db_, 10000, &Deadline::Tick, this);
      }
    }
    ~Deadline() {
      if (actual_ == db_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    }

   private:
    static int Tick(void* self) {
      auto* d = static_cast<Deadline*>(self);
      return std::chrono::steady_clock::now() > d->end_ ? 1 : 0;
    }
    sqlite3* const& actual_;
    sqlite3* db_;
    std::chrono::steady_clock::time_point end_;
  };

  static std::string QuoteName(const std::string& name) {
    std::string out;
    for (char c : name) {
      out += c;
      if (c == '"') out += c;
    }
    return out;
  }

  static ResultSet EmptySchema(long schema) {
    ResultSet rs;
    auto col = [&](const char* name, int type) {
      Column c;
      c.name = name;
      c.type = type;
      c.defined_size = type == adVarWChar   ? 128
                       : type == adSmallInt ? 2
                       : type == adBoolean  ? 2
                                            : 4;
      rs.columns.push_back(std::move(c));
    };
    if (schema == adSchemaTables) {
      for (const char* name : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE"})
        col(name, adVarWChar);
    } else if (schema == adSchemaColumns) {
      for (const char* name : {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME"})
        col(name, adVarWChar);
      col("ORDINAL_POSITION", adInteger);
      col("COLUMN_HASDEFAULT", adBoolean);
      col("COLUMN_DEFAULT", adVarWChar);
      col("IS_NULLABLE", adBoolean);
      col("DATA_TYPE", adSmallInt);
      col("CHARACTER_MAXIMUM_LENGTH", adInteger);
      col("NUMERIC_PRECISION", adSmallInt);
      col("NUMERIC_SCALE", adSmallInt);
    } else {
      Fail(basic::err::kCommandError, "HY000", 0,
           "Object or provider is not capable of performing requested operation (schema " +
               std::to_string(schema) + ").");
    }
    return rs;
  }

  void RequireOpen() const {
    if (!db_) Fail(basic::err::kNoConnection, "08003", 0, "The connection is not open.");
  }
  void EnsureOpen() override { RequireOpen(); }

  void OpenFile(const std::string& path, long command_timeout) {
    sqlite3* db = nullptr;
    // One connection is used by one thread at a time: no per-call locking.
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string msg = TextoSqlite(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
      sqlite3_close_v2(db);
      Fail(basic::err::kUnspecified, "08004", 4060,
           "Cannot open database file " + path + ": " + msg);
    }
    // The wait for another program's lock applies from the first statement on.
    espera_.Fijar(db, EsperaBloqueo(command_timeout, lock_timeout_));
    rc = sqlite3_exec(db, "PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr);
    long tablas = 0;
    if (rc == SQLITE_OK) {
      rc = sqlite3_exec(
          db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'",
          [](void* cuenta, int, char** valores, char**) {
            *static_cast<long*>(cuenta) = valores[0] ? std::atol(valores[0]) : 0;
            return 0;
          },
          &tablas, nullptr);
    }
    if (rc == SQLITE_OK) rc = RegisterSqliteFunctions(db);
    if (rc != SQLITE_OK) {
      std::string msg = TextoSqlite(sqlite3_errmsg(db));
      sqlite3_close_v2(db);
      Fail(basic::err::kUnspecified, "08004", 4060,
           "Cannot open database file " + path + ": " + msg);
    }
    // An empty file (or one without a single table) opens as an empty
    // database: every statement would then fail on its own. It is no
    // database of the system, and is said so once, as a failed open.
    if (tablas == 0) {
      sqlite3_close_v2(db);
      Fail(basic::err::kUnspecified, "08004", 4060,
           "El archivo " + path +
               " no es una base de datos del sistema (está vacío o no tiene "
               "tablas).");
    }
    Close();
    db_ = db;
  }

  // ---- the engine's own transaction, for its keeper

  void StartTransaction() override {
    // The write lock is taken at once: two workstations that read a maximum
    // and write the next number inside a transaction run one after the other
    // (the second waits within the busy time-out) instead of both reading the
    // same maximum. Readers outside transactions are not held up.
    Check(db_, sqlite3_exec(db_, exclusiva_ ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr,
                            nullptr, nullptr));
  }
  void CommitTransaction() override {
    Check(db_, sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
  }
  void RollbackTransaction() override {
    Check(db_, sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr));
  }
  detail::TransactionState AskTransaction() override {
    return db_ && !sqlite3_get_autocommit(db_) ? detail::TransactionState::kOpen
                                               : detail::TransactionState::kEnded;
  }
  // Closing the file undoes its open transaction (SQLite rolls it back
  // itself, whatever refused the ROLLBACK statement); it is opened again at
  // once, a session of its own.
  bool DropSession() override {
    if (!db_) return true;
    ForgetPrepared();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    attached_.clear();
    try {
      OpenFile(path_, 0);
    } catch (const EngineError&) {
      // The file cannot be opened again: the connection stays closed.
    }
    return true;
  }
  [[noreturn]] void FailWithoutTransaction(bool commit) override {
    if (commit) {
      Fail(basic::err::kCommandError, "25000", 3902,
           "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.");
    }
    Fail(basic::err::kCommandError, "25000", 3903,
         "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.");
  }
  std::string TransactionSource() const override { return kSource; }

  std::shared_ptr<const Translation> Translate(const std::string& sql) {
    auto it = translations_.find(sql);
    if (it != translations_.end()) return it->second;
    Translation translation;
    columna_fallida_ = false;
    try {
      translation = TranslateTsql(
          sql, name_, [this](const std::vector<std::string>& tables, const std::string& column) {
            return LookupColumn(tables, column);
          });
    } catch (const AdapterError& e) {
      const long number = basic::err::kCommandError;
      Fail(number, e.Native() == 242 ? "22007" : "42000", e.Native(), e.what());
    }
    auto shared = std::make_shared<const Translation>(std::move(translation));
    // Made without a column's kind that could not be looked up: used once,
    // never kept.
    if (columna_fallida_) return shared;
    if (translations_.size() >= kTranslationCacheSize) translations_.clear();
    translations_.emplace(sql, shared);
    return shared;
  }

  ColumnKind LookupColumn(const std::vector<std::string>& tables, const std::string& column) {
    const std::string col = basic::ToUpper(column);
    for (const auto& table : tables) {
      const auto& columns = TableColumns(table);
      auto it = columns.find(col);
      if (it != columns.end()) return it->second;
    }
    return ColumnKind::kUnknown;
  }

  const std::map<std::string, ColumnKind>& TableColumns(const std::string& table) {
    const std::string key = basic::ToUpper(table);
    auto it = columns_.find(key);
    if (it != columns_.end()) return it->second;
    std::map<std::string, ColumnKind> columns;
    Finalizer f;
    const std::string sql = "PRAGMA table_info(\"" + QuoteName(table) + "\")";
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &f.st, nullptr);
    bool leida = rc == SQLITE_OK;
    while (leida && (rc = sqlite3_step(f.st)) == SQLITE_ROW) {
      const TypeInfo info =
          TypeFromDecl(reinterpret_cast<const char*>(sqlite3_column_text(f.st, 2)));
      const ColumnKind kind = KindOfType(info.type);
      columns[basic::ToUpper(ColumnText(f.st, 1))] = kind;
      columns["#" + std::to_string(sqlite3_column_int(f.st, 0) + 1)] = kind;
    }
    leida = leida && rc == SQLITE_DONE;
    // The database locked by another program: the look-up has waited for it
    // as the statement would, and the statement fails as it would, without
    // a second wait.
    if (!leida && ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)) {
      FailFromSqlite(db_, rc);
    }
    // A look-up that failed otherwise is not remembered as a table without
    // columns: the next one asks again.
    if (!leida) {
      columna_fallida_ = true;
      static const std::map<std::string, ColumnKind> kNinguna;
      return kNinguna;
    }
    return columns_.emplace(key, std::move(columns)).first->second;
  }

  // The file of another database of the data folder; 911 when there is none.
  static std::string ExistingDatabase(const std::string& name, long number, const char* state) {
    ConnectionString cs;
    cs.Set("Server", "SQLITE");
    cs.Set("Database", name);
    std::string path;
    try {
      path = SqliteDatabasePath(cs);
    } catch (const EngineError&) {
      path.clear();
    }
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
      Fail(number, state, 911,
           "Database '" + name + "' does not exist. Make sure that the name is entered correctly.");
    }
    return path;
  }

  void Attach(const std::string& database) {
    for (const auto& a : attached_) {
      if (basic::EqualsNoCase(a, database)) return;
    }
    const std::string path = ExistingDatabase(database, basic::err::kNoSuchTable, "42S02");
    Finalizer f;
    const std::string sql = "ATTACH DATABASE ?1 AS \"" + QuoteName(database) + "\"";
    Check(db_, sqlite3_prepare_v2(db_, sql.c_str(), -1, &f.st, nullptr));
    Check(db_, sqlite3_bind_text(f.st, 1, path.c_str(), -1, SQLITE_TRANSIENT));
    Check(db_, sqlite3_step(f.st));
    attached_.push_back(database);
  }

  void RunStatement(const std::string& sql, const std::vector<basic::Variant>& parameters,
                    Outcome& outcome) {
    const bool changes_rows = StartsWithWord(sql, {"INSERT", "UPDATE", "DELETE", "REPLACE"});
    const bool changes_schema = StartsWithWord(sql, {"CREATE", "ALTER", "DROP"});
    const char* tail = sql.c_str();
    const char* end = tail + sql.size();
    // Only a text that is one plain statement is kept prepared; it is taken
    // out of the cache while it runs and put back once it has run well.
    const bool reusable = !changes_schema && StartsWithWord(sql, {"SELECT", "INSERT", "UPDATE",
                                                                  "DELETE", "REPLACE", "WITH"});
    while (tail < end) {
      Finalizer f;
      const char* next = nullptr;
      PreparedNode kept;
      bool keep = false;
      if (reusable && tail == sql.c_str()) {
        auto it = prepared_.find(sql);
        if (it != prepared_.end()) {
          kept = prepared_.extract(it);
          f.st = kept.mapped();
          next = end;
          keep = true;
        }
      }
      if (!keep) {
        Check(db_, sqlite3_prepare_v2(db_, tail, static_cast<int>(end - tail), &f.st, &next));
        keep = reusable && f.st && tail == sql.c_str() && next == end;
      }
      tail = next;
      if (!f.st) continue;  // blanks or a comment
      const int params = sqlite3_bind_parameter_count(f.st);
      if (params != static_cast<int>(parameters.size()) && !(params == 0 && parameters.empty())) {
        Fail(basic::err::kCommandError, "07002", 0,
             "The statement expects " + std::to_string(params) + " parameters; " +
                 std::to_string(parameters.size()) + " were given.");
      }
      for (int i = 0; i < params; ++i) Bind(db_, f.st, i + 1, parameters[static_cast<size_t>(i)]);
      const int ncols = sqlite3_column_count(f.st);
      if (ncols == 0) {
        Check(db_, sqlite3_step(f.st));
        if (changes_rows) {
          outcome.records_affected = std::max(0L, outcome.records_affected) + sqlite3_changes(db_);
        }
        ForgetTablesIfChanged(f.st);
        if (keep) KeepPrepared(sql, f.st, kept);
        continue;
      }
      outcome.results.push_back(Fetch(f.st));
      ForgetTablesIfChanged(f.st);
      if (keep) KeepPrepared(sql, f.st, kept);
    }
    if (changes_schema) {
      columns_.clear();
      translations_.clear();
      ForgetPrepared();
    }
  }

  using PreparedNode = std::unordered_map<std::string, sqlite3_stmt*>::node_type;

  // SQLite prepared `st` again while it ran because a connection (this one
  // or another program's) changed the tables: what the engine keeps of their
  // columns, and the rewrites made from it, go.
  void ForgetTablesIfChanged(sqlite3_stmt* st) {
    if (sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 1) > 0) {
      columns_.clear();
      translations_.clear();
    }
  }

  // Puts a statement that has run back into the cache, reset (no lock held,
  // no values bound); `st` no longer owns it.
  void KeepPrepared(const std::string& sql, sqlite3_stmt*& st, PreparedNode& node) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (prepared_.size() >= kPreparedCacheSize) ForgetPrepared();
    bool inserted;
    if (node) {
      node.mapped() = st;
      inserted = prepared_.insert(std::move(node)).inserted;
    } else {
      inserted = prepared_.emplace(sql, st).second;
    }
    // The same text prepared meanwhile (by a statement run inside this one)
    // stays; this copy goes.
    if (!inserted) sqlite3_finalize(st);
    st = nullptr;
  }

  void ForgetPrepared() {
    for (auto& [sql, st] : prepared_) sqlite3_finalize(st);
    prepared_.clear();
  }

  ResultSet Fetch(sqlite3_stmt* st) {
    // The columns are read after the first step: a statement that SQLite
    // prepares again on that step, because another connection changed the
    // tables, only then has its new columns (a SELECT * its added ones).
    int rc = sqlite3_step(st);
    Check(db_, rc);  // before the look-ups below replace the connection's error
    const int ncols = sqlite3_column_count(st);
    ResultSet rs;
    rs.columns.resize(static_cast<size_t>(ncols));
    std::vector<int> types(static_cast<size_t>(ncols));
    for (int i = 0; i < ncols; ++i) {
      Column& c = rs.columns[static_cast<size_t>(i)];
      c.name = sqlite3_column_name(st, i);
      const TypeInfo info = TypeFromDecl(sqlite3_column_decltype(st, i));
      c.type = info.type;
      c.defined_size = info.size;
      const char* table = sqlite3_column_table_name(st, i);
      const char* origin = sqlite3_column_origin_name(st, i);
      const char* dbname = sqlite3_column_database_name(st, i);
      if (table && origin) {
        c.base_table = dbname && std::string_view(dbname) != "main"
                           ? std::string(dbname) + "." + table
                           : table;
        c.base_column = origin;
        int not_null = 0, pk = 0, autoinc = 0;
        if (sqlite3_table_column_metadata(db_, dbname, table, origin, nullptr, nullptr, &not_null,
                                          &pk, &autoinc) == SQLITE_OK) {
          c.key = pk != 0;
          c.nullable = not_null == 0;
          c.auto_increment = autoinc != 0 || (pk != 0 && c.type == adInteger &&
                                              IsRowidAlias(dbname, table, origin));
        }
      }
      types[static_cast<size_t>(i)] = c.type;
    }
    // Columns without a declared type (expressions) take the type of their
    // values, looked at as they are fetched.
    std::vector<TypeFromValues> untyped(static_cast<size_t>(ncols));
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
      for (int i = 0; i < ncols; ++i) {
        const int type = types[static_cast<size_t>(i)];
        if (type == adEmpty) {
          sqlite3_value* value = sqlite3_column_value(st, i);
          const int storage = sqlite3_value_type(value);
          AddStored(rs.rows, value, storage);
          untyped[static_cast<size_t>(i)].See(value, storage);
        } else {
          AddValue(rs.rows, st, i, type);
        }
      }
      rs.rows.EndRow();
    }
    Check(db_, rc);
    std::vector<size_t> dates;  // those whose texts become dates
    for (size_t i = 0; i < rs.columns.size(); ++i) {
      Column& c = rs.columns[i];
      if (c.type != adEmpty) continue;
      const TypeFromValues& seen = untyped[i];
      if (seen.dates && seen.any) {
        // getdate(), dateadd(), MAX(FECHA), ...: dates as the server would give them.
        c.type = adDBTimeStamp;
        c.defined_size = 16;
        dates.push_back(i);
        continue;
      }
      c.type = seen.type;
      c.defined_size = c.type == adVarChar                        ? std::max(seen.longest, 1L)
                       : c.type == adDouble || c.type == adBigInt ? 8
                                                                  : 4;
    }
    if (!dates.empty()) {
      RowStore converted;
      std::vector<basic::Variant> row;
      for (size_t r = 0; r < rs.rows.size(); ++r) {
        row = rs.rows.Row(r);
        for (size_t i : dates) {
          if (row[i].IsString()) row[i] = basic::Variant(*basic::Date::ParseIso(row[i].AsString()));
        }
        converted.push_back(row);
      }
      rs.rows = std::move(converted);
    }
    return rs;
  }

  bool IsRowidAlias(const char* dbname, const char* table, const char* column) {
    // INTEGER PRIMARY KEY columns take the next rowid when left NULL.
    int pk_columns = 0;
    Finalizer f;
    const std::string sql = std::string("PRAGMA \"") + QuoteName(dbname ? dbname : "main") +
                            "\".table_info(\"" + QuoteName(table) + "\")";
    bool integer = false;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &f.st, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(f.st) == SQLITE_ROW) {
      if (sqlite3_column_int(f.st, 5) > 0) {
        ++pk_columns;
        if (basic::EqualsNoCase(ColumnText(f.st, 1), column)) {
          integer = basic::EqualsNoCase(basic::Trim(ColumnText(f.st, 2)), "INTEGER");
        }
      }
    }
    return pk_columns == 1 && integer;
  }

  sqlite3* db_ = nullptr;
  std::string name_;
  std::string path_;
  // The transaction being begun holds every lock its commit needs.
  bool exclusiva_ = false;
  long lock_timeout_ = kLockTimeoutDefault;
  EsperaPorBloqueo espera_;
  // Set when a column look-up of the translation under way failed.
  bool columna_fallida_ = false;
  std::unordered_map<std::string, std::shared_ptr<const Translation>> translations_;
  // Statements kept prepared, by their text; none of them is running.
  std::unordered_map<std::string, sqlite3_stmt*> prepared_;
  std::map<std::string, std::map<std::string, ColumnKind>> columns_;
  std::vector<std::string> attached_;
};

}  // namespace

std::unique_ptr<Engine> CreateSqliteEngine() { return std::make_unique<SqliteEngine>(); }

void CreateSqliteDatabase(const std::string& path, const std::string& schema_sql) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    throw basic::RuntimeError(basic::err::kUnspecified, "The database file already exists: " + path,
                              "ADODB.Connection");
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = RegisterSqliteFunctions(db);
  char* message = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, schema_sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string why = message ? message : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_free(message);
    sqlite3_close_v2(db);
    std::filesystem::remove(path, ec);
    throw basic::RuntimeError(basic::err::kUnspecified,
                              "Cannot create the database " + path + ": " + why,
                              "ADODB.Connection");
  }
  sqlite3_close_v2(db);
}

}  // namespace adodb

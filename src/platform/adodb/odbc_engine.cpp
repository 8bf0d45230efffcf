// The odbc engine over unixODBC.
#include "platform/adodb/odbc_engine.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/adodb/constants.h"
#include "platform/adodb/transaction_keeper.h"
#include "platform/adodb/tsql_adapter.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace adodb {

namespace {

constexpr long kLinkFailureNative = 11;
constexpr SQLLEN kChunk = 8192;
// Texts of at most this many characters are bound to a buffer of their own.
constexpr SQLULEN kLongestBound = 2000;

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

bool ContainsNoCase(std::string_view text, std::string_view part) {
  return basic::ToLower(text).find(basic::ToLower(part)) != std::string::npos;
}

// Messages of the SQLite driver, given the numbers and states SQL Server
// gives for the same fault, so that callers see one numbering.
struct SqliteFault {
  const char* text;
  const char* state;
  long native;
};
constexpr SqliteFault kSqliteFaults[] = {
    {"UNIQUE constraint failed", "23000", 2627},
    {"PRIMARY KEY must be unique", "23000", 2627},
    {"is not unique", "23000", 2627},
    {"NOT NULL constraint failed", "23000", 515},
    {"may not be NULL", "23000", 515},
    {"FOREIGN KEY constraint failed", "23000", 547},
    {"CHECK constraint failed", "23000", 547},
    {"no such table", "42S02", 208},
    {"no such column", "42S22", 207},
    {"syntax error", "42000", 102},
    {"incomplete input", "42000", 102},
    {"unable to open database", "08001", kLinkFailureNative},
};

// Every diagnostic record of a handle, in order.
std::vector<Diagnostic> ReadDiagnostics(SQLSMALLINT type, SQLHANDLE handle, bool sqlite_driver,
                                        const std::string& source) {
  std::vector<Diagnostic> out;
  if (!handle) return out;
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR state[8] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::vector<SQLCHAR> text(1024);
    SQLRETURN rc = SQLGetDiagRec(type, handle, i, state, &native, text.data(),
                                 static_cast<SQLSMALLINT>(text.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
      text.resize(static_cast<size_t>(length) + 1);
      rc = SQLGetDiagRec(type, handle, i, state, &native, text.data(),
                         static_cast<SQLSMALLINT>(text.size()), &length);
    }
    if (!Ok(rc)) break;
    Diagnostic d;
    d.sql_state = reinterpret_cast<const char*>(state);
    d.native_error = native;
    d.description = StripDriverPrefixes(reinterpret_cast<const char*>(text.data()));
    d.source = source;
    if (sqlite_driver) {
      d.description = TextoSqlite(std::move(d.description));
      for (const auto& fault : kSqliteFaults) {
        if (ContainsNoCase(d.description, fault.text)) {
          d.sql_state = fault.state;
          d.native_error = fault.native;
          break;
        }
      }
    }
    if (d.sql_state.rfind("08", 0) == 0) d.native_error = kLinkFailureNative;
    out.push_back(std::move(d));
  }
  return out;
}

// ADO's type code for an ODBC column type.
int AdoType(SQLSMALLINT sql_type, const std::string& type_name) {
  // Drivers of loosely typed databases (SQLite) report declared decimals as
  // text; the declared type name tells them apart.
  if (ContainsNoCase(type_name, "money")) return adCurrency;
  if (ContainsNoCase(type_name, "decimal") || ContainsNoCase(type_name, "numeric")) return 131;
  switch (sql_type) {
    case SQL_CHAR:
      return 129;
    case SQL_VARCHAR:
      return 200;
    case SQL_LONGVARCHAR:
      return 201;
    case SQL_WCHAR:
      return 130;
    case SQL_WVARCHAR:
      return 202;
    case SQL_WLONGVARCHAR:
      return 203;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return ContainsNoCase(type_name, "money") ? adCurrency : 131;
    case SQL_SMALLINT:
      return adSmallInt;
    case SQL_INTEGER:
      return adInteger;
    case SQL_TINYINT:
      return adUnsignedTinyInt;
    case SQL_BIGINT:
      return adBigInt;
    case SQL_REAL:
      return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return adDouble;
    case SQL_BIT:
      return adBoolean;
    case SQL_GUID:
      return adGUID;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return adBinary;
    case SQL_TYPE_DATE:
      return 133;
    case SQL_TYPE_TIME:
      return 134;
    case SQL_DATETIME:
    case SQL_TYPE_TIMESTAMP:
      return 135;
    default:
      return 200;
  }
}

bool IsWholeNumberType(int ado) {
  return ado == adSmallInt || ado == adInteger || ado == adBigInt || ado == adUnsignedTinyInt ||
         ado == adBoolean;
}

bool IsTextType(int ado) { return ado == 129 || ado == 130 || (ado >= 200 && ado <= 203); }

long DefinedSize(int ado, SQLULEN column_size) {
  switch (ado) {
    case adSmallInt:
      return 2;
    case adInteger:
    case adSingle:
      return 4;
    case adBigInt:
    case adDouble:
    case adCurrency:
      return 8;
    case adBoolean:
      return 2;
    case adUnsignedTinyInt:
      return 1;
    case adGUID:
      return 16;
    case 131:
      return 19;
    case 133:
    case 134:
    case 135:
      return 16;
    default:
      return static_cast<long>(column_size > 0x7fffffff ? 0x7fffffff : column_size);
  }
}

// Decimal text as Currency; exponent forms and amounts beyond Currency's
// range go through double (the only way such values can be held).
basic::Variant DecimalValue(const std::string& text) {
  const std::string t = basic::Trim(text);
  if (t.find_first_of("eE") == std::string::npos) {
    if (auto c = basic::Currency::ParseInvariant(t)) return *c;
  }
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  if (end && *end == '\0' && !t.empty()) {
    if (d > -9.2e14 && d < 9.2e14) return basic::Currency::FromDouble(d);
    return d;
  }
  return t;
}

basic::Variant DateValue(const std::string& text, int ado) {
  const std::string t = basic::Trim(text);
  if (t.empty()) return basic::Null;
  if (ado == 134) {  // time of day alone: on the runtime's day zero
    int h = 0, m = 0, s = 0;
    if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) >= 2) {
      if (auto d = basic::Date::FromParts(1899, 12, 30, h, m, s)) return *d;
    }
    return t;
  }
  if (auto d = basic::Date::ParseIso(t)) return *d;
  return t;
}

// The transaction words of the statement script at the start of a batch:
// BEGIN TRAN[SACTION] and what follows it, or a batch that is only COMMIT or
// ROLLBACK [TRAN[SACTION] | WORK].
struct PalabraTransaccion {
  enum class Tipo { kNinguna, kBegin, kCommit, kRollback };
  Tipo tipo = Tipo::kNinguna;
  std::string_view resto;  // after BEGIN TRAN[SACTION]
};

PalabraTransaccion LeerPalabraTransaccion(std::string_view sql) {
  size_t i = 0;
  const auto blancos = [&] {
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  };
  const auto palabra = [&] {
    const size_t desde = i;
    while (i < sql.size() &&
           (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' || sql[i] == '@'))
      ++i;
    return basic::ToUpper(sql.substr(desde, i - desde));
  };
  using Tipo = PalabraTransaccion::Tipo;
  blancos();
  const std::string primera = palabra();
  blancos();
  const size_t antes = i;
  const std::string segunda = palabra();
  const bool tran = segunda == "TRAN" || segunda == "TRANSACTION";
  if (primera == "BEGIN") {
    if (!tran) return {};
    if (i < sql.size() && sql[i] == ';') ++i;
    return {Tipo::kBegin, sql.substr(i)};
  }
  if (primera != "COMMIT" && primera != "ROLLBACK") return {};
  if (!tran && segunda != "WORK") i = antes;
  blancos();
  if (i < sql.size() && sql[i] == ';') ++i;
  blancos();
  if (i != sql.size()) return {};
  return {primera == "COMMIT" ? Tipo::kCommit : Tipo::kRollback, {}};
}

// A statement handle freed with its scope.
class Statement {
 public:
  explicit Statement(SQLHDBC dbc) { SQLAllocHandle(SQL_HANDLE_STMT, dbc, &handle_); }
  ~Statement() {
    if (handle_) SQLFreeHandle(SQL_HANDLE_STMT, handle_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  SQLHSTMT get() const { return handle_; }

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

// Storage of one bound parameter, alive until the statement has run.
struct BoundParameter {
  std::string text;
  int64_t integer = 0;
  double real = 0;
  unsigned char bit = 0;
  SQL_TIMESTAMP_STRUCT timestamp{};
  SQLLEN indicator = 0;
};

class OdbcEngine final : public detail::KeptTransactionEngine {
 public:
  ~OdbcEngine() override { Close(); }

  void Open(const OpenRequest& request) override {
    Close();
    provider_ = basic::Trim(request.connection_string.Provider());
    source_ = provider_.empty() ? "MSDASQL" : provider_;
    const long login = request.connection_timeout > 0 ? request.connection_timeout : 15;
    const std::string odbc = ToOdbcConnectionString(
        WithInstancePort(request.connection_string, login), request.user, request.password);
    sqlite_driver_ = ContainsNoCase(request.connection_string.Value("DRIVER"), "sqlite");
    sql_server_ = odbc.rfind("DRIVER={" + GetOdbcDrivers().sql_server + "}", 0) == 0 &&
                  ContainsNoCase(odbc, "TDS_Version=");
    database_ = basic::Trim(request.connection_string.Database());

    if (!Ok(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
      throw EngineError(basic::err::kUnspecified,
                        Diagnostic{"HY001", 0, "No se pudo iniciar ODBC", source_});
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!Ok(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) Fail(SQL_HANDLE_ENV, env_, true);

    // A server that does not answer must never hang the program.
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(login)), 0);
    SQLSetConnectAttr(dbc_, SQL_ATTR_CONNECTION_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(login)), 0);

    SQLCHAR out[1024];
    SQLSMALLINT out_length = 0;
    SQLRETURN rc =
        SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(odbc.c_str())),
                         SQL_NTS, out, sizeof out, &out_length, SQL_DRIVER_NOPROMPT);
    if (!Ok(rc)) Fail(SQL_HANDLE_DBC, dbc_, true);
    connected_ = true;
    transaccion_.Reset();
    transaccion_.SetLockTimeout(request.lock_timeout);
    lost_link_ = false;
    keys_.clear();

    if (sql_server_) {
      // The suite's Spanish logins read dates as day/month/year.
      try {
        Execute("SET DATEFORMAT dmy", {}, login);
      } catch (...) {
        Close();
        throw;
      }
    }
  }

  void Close() override {
    if (dbc_) {
      // Nothing of a transaction its caller did not end stays open or is
      // committed: it is rolled back first (asked again within the lock
      // time-out; failing that, the session is dropped). A driver that
      // refuses both keeps its connection, never asked to commit it, until
      // the program ends (Connection::Close has raised that already; here
      // the engine is going away, and nothing is left to tell).
      if (connected_) {
        try {
          transaccion_.EndBeforeClose();
        } catch (const EngineError&) {
        }
      }
      if (connected_ && Ok(SQLDisconnect(dbc_))) connected_ = false;
      SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
      dbc_ = SQL_NULL_HDBC;
    }
    if (env_) {
      SQLFreeHandle(SQL_HANDLE_ENV, env_);
      env_ = SQL_NULL_HENV;
    }
    connected_ = false;
    transaccion_.Reset();
  }

  Outcome Execute(const std::string& sql, const std::vector<basic::Variant>& parameters,
                  long timeout_seconds) override {
    RequireOpen();
    Outcome outcome;
    try {
      if (sqlite_driver_) {
        RunTsql(sql, parameters, timeout_seconds, outcome);
      } else {
        RunBatch(sql, parameters, timeout_seconds, outcome);
      }
    } catch (const EngineError&) {
      // A failure may have ended the transaction on the server (a deadlock
      // victim, a batch-aborting error, a lost link): asked, never assumed.
      transaccion_.AfterFailure();
      throw;
    }
    return outcome;
  }

  void BeginTrans() override {
    RequireOpen();
    // An owed rollback is made first: the transaction it undoes is over.
    transaccion_.BeforeStatement();
    if (transaccion_.Level() > 0)
      throw EngineError(-2147168237, Diagnostic{"25000", 0,
                                                "No se pueden iniciar más transacciones en esta "
                                                "sesión.",
                                                source_});
    transaccion_.Begin();
  }

  ResultSet Schema(long schema, const std::vector<basic::Variant>& restrictions) override {
    RequireOpen();
    auto restriction = [&](size_t i) -> std::string {
      if (i >= restrictions.size() || restrictions[i].IsEmpty() || restrictions[i].IsNull())
        return {};
      return restrictions[i].ToString();
    };
    auto matches = [](const basic::Variant& value, const std::string& wanted) {
      if (wanted.empty()) return true;
      return !value.IsNull() && !value.IsEmpty() && basic::EqualsNoCase(value.ToString(), wanted);
    };
    // Drivers without catalogs or owners (SQLite) leave them blank: such a
    // row belongs to whichever catalog or owner is asked for.
    auto matches_scope = [&](const basic::Variant& value, const std::string& wanted) {
      if (value.IsNull() || value.IsEmpty() || (value.IsString() && value.AsString().empty()))
        return true;
      return matches(value, wanted);
    };
    Statement stmt(dbc_);
    ResultSet raw;
    if (schema == adSchemaTables) {
      if (!Ok(SQLTables(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0)))
        Fail(SQL_HANDLE_STMT, stmt.get(), false);
      raw = Fetch(stmt.get());
      ResultSet out;
      out.columns = {TextColumn("TABLE_CATALOG"), TextColumn("TABLE_SCHEMA"),
                     TextColumn("TABLE_NAME"), TextColumn("TABLE_TYPE")};
      for (const auto row : raw.rows) {
        if (row.size() < 4) continue;
        const std::string type = row[3].IsString() ? row[3].AsString() : "";
        if (!matches_scope(row[0], restriction(0)) || !matches_scope(row[1], restriction(1)) ||
            !matches(row[2], restriction(2)) || !matches(row[3], restriction(3)))
          continue;
        if (type != "TABLE" && type != "VIEW" && type != "SYSTEM TABLE") continue;
        out.rows.push_back({row[0], row[1], row[2], row[3]});
      }
      return out;
    }
    if (schema == adSchemaColumns) {
      const std::string table = restriction(2);
      SQLCHAR* table_pattern =
          table.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(const_cast<char*>(table.c_str()));
      if (!Ok(SQLColumns(stmt.get(), nullptr, 0, nullptr, 0, table_pattern,
                         table.empty() ? 0 : SQL_NTS, nullptr, 0)))
        Fail(SQL_HANDLE_STMT, stmt.get(), false);
      raw = Fetch(stmt.get());
      ResultSet out;
      out.columns = {TextColumn("TABLE_CATALOG"),
                     TextColumn("TABLE_SCHEMA"),
                     TextColumn("TABLE_NAME"),
                     TextColumn("COLUMN_NAME"),
                     NumberColumn("ORDINAL_POSITION", adInteger),
                     NumberColumn("COLUMN_HASDEFAULT", adBoolean),
                     TextColumn("COLUMN_DEFAULT"),
                     NumberColumn("IS_NULLABLE", adBoolean),
                     NumberColumn("DATA_TYPE", adSmallInt),
                     NumberColumn("CHARACTER_MAXIMUM_LENGTH", adInteger),
                     NumberColumn("NUMERIC_PRECISION", adSmallInt),
                     NumberColumn("NUMERIC_SCALE", adSmallInt)};
      auto at = [](const auto& row, size_t i) {
        return i < row.size() ? row[i] : basic::Variant(basic::Null);
      };
      int32_t ordinal = 0;
      std::string last_table;
      for (const auto row : raw.rows) {
        if (row.size() < 11) continue;
        if (!matches_scope(row[0], restriction(0)) || !matches_scope(row[1], restriction(1)) ||
            !matches(row[2], table) || !matches(row[3], restriction(3)))
          continue;
        const std::string table_name = row[2].ToString();
        if (table_name != last_table) ordinal = 0, last_table = table_name;
        ++ordinal;
        const auto sql_type = static_cast<SQLSMALLINT>(row[4].ToLong());
        const std::string type_name = at(row, 5).IsNull() ? "" : at(row, 5).ToString();
        const int ado = AdoType(sql_type, type_name);
        const basic::Variant size = at(row, 6);
        const basic::Variant scale = at(row, 8);
        const basic::Variant given_position = at(row, 16);
        const int32_t position_number = given_position.IsNull() ? ordinal : given_position.ToLong();
        basic::Variant def = at(row, 12);
        if (def.IsString() &&
            (def.AsString().empty() || basic::EqualsNoCase(def.AsString(), "NULL")))
          def = basic::Null;
        const bool numeric = ado == 131 || ado == adCurrency;
        out.rows.push_back(
            {row[0], row[1], row[2], row[3], basic::Variant(position_number),
             basic::Variant(!def.IsNull()), def, basic::Variant(row[10].ToLong() != SQL_NO_NULLS),
             basic::Variant(static_cast<int16_t>(ado)),
             IsTextType(ado) && !size.IsNull() ? basic::Variant(size.ToLong())
                                               : basic::Variant(basic::Null),
             numeric && !size.IsNull() ? basic::Variant(static_cast<int16_t>(size.ToLong()))
                                       : basic::Variant(basic::Null),
             numeric && !scale.IsNull() ? basic::Variant(static_cast<int16_t>(scale.ToLong()))
                                        : basic::Variant(basic::Null)});
      }
      return out;
    }
    throw EngineError(basic::err::kInvalidArgument,
                      Diagnostic{"HY024", 0, "Tipo de esquema no admitido", source_});
  }

  std::string DefaultDatabase() override {
    RequireOpen();
    SQLCHAR name[512] = {0};
    SQLINTEGER length = 0;
    if (Ok(SQLGetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG, name, sizeof name, &length)) &&
        name[0] != 0)
      return reinterpret_cast<const char*>(name);
    return database_;
  }

  void SetDefaultDatabase(const std::string& name) override {
    RequireOpen();
    SQLRETURN rc =
        SQLSetConnectAttr(dbc_, SQL_ATTR_CURRENT_CATALOG,
                          reinterpret_cast<SQLPOINTER>(const_cast<char*>(name.c_str())), SQL_NTS);
    if (!Ok(rc)) {
      auto diagnostics =
          FailureDiagnostics(ReadDiagnostics(SQL_HANDLE_DBC, dbc_, sqlite_driver_, source_));
      // Drivers without catalogs (the SQLite driver) have one database only.
      const bool unsupported = !diagnostics.empty() && (diagnostics[0].sql_state == "HYC00" ||
                                                        diagnostics[0].sql_state == "HY092" ||
                                                        diagnostics[0].sql_state == "IM001");
      if (!unsupported) Raise(std::move(diagnostics), false);
    }
    database_ = name;
  }

 private:
  // A named instance ("HOST\INSTANCE") of SQL Server is looked up here, within
  // the login time-out, and reached by its port; an instance nobody answers
  // for is a link failure at once.
  ConnectionString WithInstancePort(const ConnectionString& cs, long timeout_seconds) {
    const std::string provider = basic::ToLower(basic::Trim(cs.Provider()));
    if (provider.rfind("sqloledb", 0) != 0 && provider.rfind("sqlncli", 0) != 0 &&
        provider.rfind("msoledbsql", 0) != 0)
      return cs;
    const std::string server = basic::Trim(cs.Server());
    const size_t slash = server.find('\\');
    if (slash == std::string::npos || server.find(',') != std::string::npos) return cs;
    std::string host = server.substr(0, slash);
    const std::string instance = server.substr(slash + 1);
    if (host.empty() || host == "." || basic::EqualsNoCase(host, "(local)")) host = "localhost";
    if (basic::ToLower(host).rfind("tcp:", 0) == 0) host = host.substr(4);
    const auto port = ResolveInstancePort(host, instance, timeout_seconds);
    if (!port)
      throw EngineError(
          basic::err::kUnspecified,
          Diagnostic{"08001", kLinkFailureNative,
                     "No se encontró la instancia " + instance + " en el servidor " + host + ".",
                     source_});
    ConnectionString out = cs;
    out.Set(cs.Has("Server") ? "Server" : "Data Source", host + "," + std::to_string(*port));
    return out;
  }

  static Column TextColumn(const char* name) {
    Column c;
    c.name = name;
    c.type = 202;
    c.defined_size = 128;
    return c;
  }
  static Column NumberColumn(const char* name, int type) {
    Column c;
    c.name = name;
    c.type = type;
    c.defined_size = DefinedSize(type, 0);
    return c;
  }

  void EnsureOpen() override { RequireOpen(); }
  void RequireOpen() const {
    if (!connected_)
      throw EngineError(
          basic::err::kNoConnection,
          Diagnostic{"08003", kLinkFailureNative, "La conexión está cerrada.", source_});
  }

  [[noreturn]] void Raise(std::vector<Diagnostic> records, bool opening) {
    std::vector<Diagnostic> diagnostics = FailureDiagnostics(std::move(records));
    if (diagnostics.empty())
      diagnostics.push_back(Diagnostic{"HY000", 0, "Error no especificado", source_});
    bool link = false;
    for (const auto& d : diagnostics) link = link || d.sql_state.rfind("08", 0) == 0;
    const long number =
        link ? basic::err::kUnspecified
             : OdbcErrorNumber(diagnostics[0].sql_state, diagnostics[0].native_error, opening);
    if (link && !opening) lost_link_ = true;
    throw EngineError(number, std::move(diagnostics));
  }

  [[noreturn]] void Fail(SQLSMALLINT type, SQLHANDLE handle, bool opening) {
    Raise(ReadDiagnostics(type, handle, sqlite_driver_, source_), opening);
  }

  // ---- the driver's own transaction, for its keeper

  void StartTransaction() override {
    if (!Ok(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
      Fail(SQL_HANDLE_DBC, dbc_, false);
  }
  void CommitTransaction() override { EndTransaction(SQL_COMMIT); }
  void RollbackTransaction() override { EndTransaction(SQL_ROLLBACK); }

  // Autocommit is switched back on only once the transaction has ended: by
  // the ODBC rule, switching it on commits an open transaction, which would
  // turn a refused rollback into a commit.
  void EndTransaction(SQLSMALLINT completion) {
    if (lost_link_) RaiseLostLink();
    if (!Ok(SQLEndTran(SQL_HANDLE_DBC, dbc_, completion))) Fail(SQL_HANDLE_DBC, dbc_, false);
    AutocommitOn();
  }

  void AutocommitOn() {
    SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      0);
  }

  detail::TransactionState AskTransaction() override {
    using detail::TransactionState;
    if (!connected_ || lost_link_) return TransactionState::kEnded;
    std::optional<bool> open = true;  // a driver that cannot be asked: still open
    if (sql_server_) {
      // The server's own count: a deadlock victim or a batch-aborting error
      // has already rolled everything back there.
      try {
        Outcome count;
        RunOne("SELECT @@TRANCOUNT", {}, 0, count);
        if (!count.results.empty() && !count.results[0].rows.empty()) {
          open = count.results[0].rows[0][0].ToLong() > 0;
        } else {
          open.reset();
        }
      } catch (const EngineError&) {
        open.reset();
      }
    } else if (sqlite_driver_) {
      open = SqliteDriverTransactionOpen();
    }
    if (lost_link_) return TransactionState::kEnded;
    if (!open) return TransactionState::kUnknown;
    if (*open) return TransactionState::kOpen;
    // Ended on the server: whatever the driver still thinks it holds goes,
    // so that the next statement does not begin an implicit transaction of
    // its own. Autocommit goes back on only once that rollback is made:
    // switching it on over an open transaction would commit it.
    if (!Ok(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK))) return TransactionState::kUnknown;
    AutocommitOn();
    return TransactionState::kEnded;
  }

  // The SQLite driver cannot be asked: SQLite refuses a BEGIN inside a
  // transaction, and one that it takes shows that SQLite had ended the
  // transaction on its own (the rollback that follows ends this new one).
  // Refused for any other reason, the answer is unknown.
  std::optional<bool> SqliteDriverTransactionOpen() {
    Statement probe(dbc_);
    if (!probe.get()) return std::nullopt;
    const SQLRETURN rc =
        SQLExecDirect(probe.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>("BEGIN")), SQL_NTS);
    if (Ok(rc)) return false;
    for (const Diagnostic& d : ReadDiagnostics(SQL_HANDLE_STMT, probe.get(), false, source_)) {
      if (ContainsNoCase(d.description, "within a transaction")) return true;
    }
    return std::nullopt;
  }

  // Disconnecting ends the session, and the server undoes its transaction.
  // FreeTDS disconnects whatever the transaction's state: it frees the
  // statements and closes its socket, and SQL Server rolls back the
  // transaction of a session whose connection is gone. A driver that keeps
  // the ODBC rule refuses while its transaction is open (SQL state 25000,
  // as the SQLite driver does); its transaction is then asked to roll back
  // once more, the rule's own way out, and the disconnect asked again.
  // Nothing else ends it: the driver manager will not free a connection
  // that is still connected, no statement of ours outlives its call (none
  // to cancel or free), and switching autocommit on commits an open
  // transaction. The connection then stays as it was, owing its rollback.
  bool DropSession() override {
    if (!connected_) return true;
    if (Ok(SQLDisconnect(dbc_))) {
      connected_ = false;
      return true;
    }
    if (!Ok(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK))) return false;
    // Undone after all; the session goes as well when the driver lets it.
    AutocommitOn();
    if (Ok(SQLDisconnect(dbc_))) connected_ = false;
    return true;
  }

  [[noreturn]] void FailWithoutTransaction(bool /*commit*/) override {
    throw EngineError(-2147168242,
                      Diagnostic{"25000", 0, "No hay ninguna transacción activa.", source_});
  }
  std::string TransactionSource() const override { return source_; }

  [[noreturn]] void RaiseLostLink() {
    throw EngineError(basic::err::kUnspecified,
                      Diagnostic{"08S01", kLinkFailureNative,
                                 "Se perdió la comunicación con el servidor.", source_});
  }

  // The SQLite driver stands in for SQL Server in our tests: the statements
  // the system writes in SQL Server's dialect go through the T-SQL adapter
  // (batches without ";", transaction statements, hints, dates) as they do
  // on the embedded engine.
  void RunTsql(const std::string& sql, const std::vector<basic::Variant>& parameters,
               long timeout_seconds, Outcome& outcome) {
    Translation translation;
    try {
      // The driver's databases know none of our collations.
      translation = TranslateTsql(sql, database_, {}, false);
    } catch (const AdapterError& e) {
      throw EngineError(basic::err::kCommandError,
                        Diagnostic{"42000", e.Native(), e.what(), source_});
    }
    const auto& units = translation.units;
    if (!parameters.empty() && units.size() != 1)
      throw EngineError(
          basic::err::kCommandError,
          Diagnostic{"42000", 0, "Los parámetros solo se admiten en una sentencia sola.", source_});
    for (size_t i = 0; i < units.size(); ++i) {
      const SqlUnit& unit = units[i];
      switch (unit.kind) {
        case SqlUnit::Kind::kStatement:
          transaccion_.BeforeStatement();
          RunOne(unit.sql, parameters, timeout_seconds, outcome);
          break;
        case SqlUnit::Kind::kBegin:
          transaccion_.Begin();
          break;
        case SqlUnit::Kind::kCommit:
        case SqlUnit::Kind::kRollback:
          if (!transaccion_.InTransaction()) FailWithoutBegin(unit.kind == SqlUnit::Kind::kCommit);
          if (unit.kind == SqlUnit::Kind::kCommit) {
            transaccion_.Commit();
          } else {
            transaccion_.Rollback();
          }
          break;
        case SqlUnit::Kind::kIf: {
          transaccion_.BeforeStatement();
          Outcome test;
          RunOne(unit.sql, {}, timeout_seconds, test);
          const bool holds = !test.results.empty() && !test.results[0].rows.empty() &&
                             !test.results[0].rows[0].empty() &&
                             !test.results[0].rows[0][0].IsNull() &&
                             test.results[0].rows[0][0].ToDouble() != 0;
          if (!holds) i = SkipGuardedUnit(units, i + 1);
          break;
        }
        case SqlUnit::Kind::kBlockBegin:
        case SqlUnit::Kind::kBlockEnd:
          break;
      }
    }
  }

  void Bind(SQLHSTMT stmt, const std::vector<basic::Variant>& parameters,
            std::vector<BoundParameter>& storage) {
    storage.resize(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
      const basic::Variant& v = parameters[i];
      BoundParameter& p = storage[i];
      const auto number = static_cast<SQLUSMALLINT>(i + 1);
      SQLRETURN rc = SQL_SUCCESS;
      auto bind_text = [&](std::string text, SQLSMALLINT sql_type, SQLULEN size,
                           SQLSMALLINT digits) {
        p.text = std::move(text);
        p.indicator = static_cast<SQLLEN>(p.text.size());
        if (size == 0) size = p.text.empty() ? 1 : p.text.size();
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, sql_type, size, digits,
                              p.text.data(), static_cast<SQLLEN>(p.text.size()), &p.indicator);
      };
      switch (v.Type()) {
        case basic::VarType::Empty:
        case basic::VarType::Null:
          p.indicator = SQL_NULL_DATA;
          rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                                nullptr, 0, &p.indicator);
          break;
        case basic::VarType::Boolean:
          p.bit = v.AsBool() ? 1 : 0;
          rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_BIT, SQL_BIT, 1, 0, &p.bit, 0,
                                nullptr);
          break;
        case basic::VarType::Integer:
        case basic::VarType::Long:
        case basic::VarType::LongLong:
          p.integer = v.ToInt64();
          rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 19, 0,
                                &p.integer, 0, nullptr);
          break;
        case basic::VarType::Double:
          p.real = v.ToDouble();
          rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                                &p.real, 0, nullptr);
          break;
        case basic::VarType::Currency:
          bind_text(v.AsCurrency().ToInvariantString(), SQL_DECIMAL, 19, 4);
          break;
        case basic::VarType::Date: {
          const basic::Date d = v.AsDate();
          if (sqlite_driver_) {
            // Stored as the ISO text every other writer of the file uses.
            bind_text(d.ToIso(), SQL_VARCHAR, 19, 0);
            break;
          }
          p.timestamp.year = static_cast<SQLSMALLINT>(d.year());
          p.timestamp.month = static_cast<SQLUSMALLINT>(d.month());
          p.timestamp.day = static_cast<SQLUSMALLINT>(d.day());
          p.timestamp.hour = static_cast<SQLUSMALLINT>(d.hour());
          p.timestamp.minute = static_cast<SQLUSMALLINT>(d.minute());
          p.timestamp.second = static_cast<SQLUSMALLINT>(d.second());
          rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                SQL_TYPE_TIMESTAMP, 23, 3, &p.timestamp, 0, nullptr);
          break;
        }
        case basic::VarType::String: {
          const std::string& s = v.AsString();
          bind_text(s, s.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR, 0, 0);
          break;
        }
      }
      if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt, false);
    }
  }

  // A batch for a server that takes it as it stands. The statement script's
  // transaction words go to the keeper, as BeginTrans, CommitTrans and
  // RollbackTrans do: a refused COMMIT is rolled back, an owed rollback is
  // made first, and what follows BEGIN TRANSACTION runs inside the
  // transaction the keeper began.
  void RunBatch(const std::string& sql, const std::vector<basic::Variant>& parameters,
                long timeout_seconds, Outcome& outcome) {
    const PalabraTransaccion palabra = LeerPalabraTransaccion(sql);
    switch (palabra.tipo) {
      case PalabraTransaccion::Tipo::kCommit:
      case PalabraTransaccion::Tipo::kRollback: {
        const bool confirmar = palabra.tipo == PalabraTransaccion::Tipo::kCommit;
        if (!transaccion_.InTransaction()) FailWithoutBegin(confirmar);
        if (confirmar) {
          transaccion_.Commit();
        } else {
          transaccion_.Rollback();
        }
        return;
      }
      case PalabraTransaccion::Tipo::kBegin:
        transaccion_.Begin();
        if (palabra.resto.find_first_not_of(" \t\r\n") == std::string_view::npos) return;
        transaccion_.BeforeStatement();
        RunOne(std::string(palabra.resto), parameters, timeout_seconds, outcome);
        // The rest of the batch may have ended the transaction itself.
        transaccion_.AfterSuccess();
        return;
      case PalabraTransaccion::Tipo::kNinguna:
        break;
    }
    transaccion_.BeforeStatement();
    RunOne(sql, parameters, timeout_seconds, outcome);
  }

  // A COMMIT or ROLLBACK TRANSACTION statement without a transaction, as
  // SQL Server tells it.
  [[noreturn]] void FailWithoutBegin(bool commit) {
    throw EngineError(basic::err::kCommandError,
                      Diagnostic{"25000", commit ? 3902 : 3903,
                                 std::string("La solicitud ") + (commit ? "COMMIT" : "ROLLBACK") +
                                     " TRANSACTION no tiene un BEGIN TRANSACTION correspondiente.",
                                 source_});
  }

  void RunOne(const std::string& sql, const std::vector<basic::Variant>& parameters,
              long timeout_seconds, Outcome& outcome) {
    if (lost_link_) RaiseLostLink();
    Statement stmt(dbc_);
    if (!stmt.get()) Fail(SQL_HANDLE_DBC, dbc_, false);
    if (timeout_seconds > 0)
      SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout_seconds)), 0);
    std::vector<BoundParameter> storage;
    Bind(stmt.get(), parameters, storage);
    SQLRETURN rc = SQLExecDirect(
        stmt.get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    if (rc == SQL_NO_DATA) {
      if (outcome.records_affected < 0) outcome.records_affected = 0;
      return;
    }
    if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt.get(), false);
    for (;;) {
      SQLSMALLINT columns = 0;
      if (!Ok(SQLNumResultCols(stmt.get(), &columns))) Fail(SQL_HANDLE_STMT, stmt.get(), false);
      if (columns > 0) {
        outcome.results.push_back(Fetch(stmt.get()));
      } else {
        SQLLEN rows = -1;
        if (Ok(SQLRowCount(stmt.get(), &rows)) && rows >= 0)
          outcome.records_affected = (outcome.records_affected < 0 ? 0 : outcome.records_affected) +
                                     static_cast<long>(rows);
      }
      rc = SQLMoreResults(stmt.get());
      if (rc == SQL_NO_DATA) break;
      if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt.get(), false);
    }
  }

  // The whole result of a statement: every row, every value.
  ResultSet Fetch(SQLHSTMT stmt) {
    ResultSet result;
    SQLSMALLINT count = 0;
    if (!Ok(SQLNumResultCols(stmt, &count))) Fail(SQL_HANDLE_STMT, stmt, false);
    std::vector<SQLSMALLINT> sql_types(static_cast<size_t>(count));
    std::vector<SQLULEN> sizes(static_cast<size_t>(count));
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
      SQLCHAR name[256] = {0};
      SQLSMALLINT name_length = 0, sql_type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      if (!Ok(SQLDescribeCol(stmt, i, name, sizeof name, &name_length, &sql_type, &size, &digits,
                             &nullable)))
        Fail(SQL_HANDLE_STMT, stmt, false);
      Column c;
      c.name = reinterpret_cast<const char*>(name);
      const std::string type_name = Attribute(stmt, i, SQL_DESC_TYPE_NAME);
      c.type = AdoType(sql_type, type_name);
      c.defined_size = DefinedSize(c.type, size);
      c.nullable = nullable != SQL_NO_NULLS;
      c.base_table = Attribute(stmt, i, SQL_DESC_BASE_TABLE_NAME);
      c.base_column = Attribute(stmt, i, SQL_DESC_BASE_COLUMN_NAME);
      if (c.base_column.empty() && !c.base_table.empty()) c.base_column = c.name;
      SQLLEN flag = 0;
      if (Ok(SQLColAttribute(stmt, i, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &flag)))
        c.auto_increment = flag == SQL_TRUE;
      sql_types[i - 1] = sql_type;
      sizes[i - 1] = size;
      result.columns.push_back(std::move(c));
    }
    std::vector<Binding> bindings = Bind(stmt, result.columns, sizes);
    for (;;) {
      SQLRETURN rc = SQLFetch(stmt);
      if (rc == SQL_NO_DATA) break;
      if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt, false);
      for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        const Binding& b = bindings[i - 1];
        const int ado = result.columns[i - 1].type;
        if (b.bound) {
          AddBound(result.rows, stmt, i, b, ado);
        } else {
          result.rows.Add(ReadValue(stmt, i, ado));
        }
      }
      result.rows.EndRow();
    }
    SQLFreeStmt(stmt, SQL_UNBIND);
    MarkKeys(result);
    return result;
  }

  // A column bound to a buffer of its own for the whole result.
  struct Binding {
    bool bound = false;
    SQLSMALLINT c_type = SQL_C_CHAR;
    std::vector<char> buffer;
    SQLLEN indicator = 0;
  };

  // Whether the driver lets SQLGetData read any unbound column, and a bound
  // one, after a fetch (asked once per connection).
  bool GetDataAnyColumn() {
    if (!getdata_any_) {
      SQLUINTEGER ext = 0;
      getdata_any_ = Ok(SQLGetInfo(dbc_, SQL_GETDATA_EXTENSIONS, &ext, sizeof ext, nullptr)) &&
                     (ext & SQL_GD_ANY_COLUMN) != 0 && (ext & SQL_GD_ANY_ORDER) != 0 &&
                     (ext & SQL_GD_BOUND) != 0;
    }
    return *getdata_any_;
  }

  // Binds every column whose values have a known, modest size to a buffer
  // sized from its description: numbers and dates, and texts of at most
  // kLongestBound characters (4 bytes a character in UTF-8, and the
  // terminator). Longer and binary columns stay unbound and are read in
  // pieces, as is a bound value that turns out longer than its buffer (a
  // loosely typed driver). Without a driver that reads any column after the
  // fetch, nothing is bound.
  std::vector<Binding> Bind(SQLHSTMT stmt, const std::vector<Column>& columns,
                            const std::vector<SQLULEN>& sizes) {
    std::vector<Binding> bindings(columns.size());
    if (!GetDataAnyColumn()) return bindings;
    for (size_t i = 0; i < columns.size(); ++i) {
      Binding& b = bindings[i];
      const int ado = columns[i].type;
      if (ado == adBinary) continue;
      if (ado == adSingle || ado == adDouble) {
        b.c_type = SQL_C_DOUBLE;
        b.buffer.resize(sizeof(double));
      } else {
        const SQLULEN chars = std::max<SQLULEN>(sizes[i], 40);  // numbers, dates: their text
        if (sizes[i] == 0 || chars > kLongestBound) continue;
        b.buffer.resize(chars * 4 + 1);
      }
      b.bound = Ok(SQLBindCol(stmt, static_cast<SQLUSMALLINT>(i + 1), b.c_type, b.buffer.data(),
                              static_cast<SQLLEN>(b.buffer.size()), &b.indicator));
    }
    return bindings;
  }

  // The value of a bound column after the fetch, into the rows: the usual
  // kinds (a whole number, a decimal, a date, a text) straight from the
  // buffer; anything else as ValueFromText makes it.
  void AddBound(RowStore& rows, SQLHSTMT stmt, SQLUSMALLINT column, const Binding& b, int ado) {
    if (b.indicator == SQL_NULL_DATA) {
      rows.AddNull();
      return;
    }
    if (b.c_type == SQL_C_DOUBLE) {
      double d = 0;
      std::memcpy(&d, b.buffer.data(), sizeof d);
      rows.AddDouble(d);
      return;
    }
    // Longer than its buffer: read again whole, in pieces.
    if (b.indicator == SQL_NO_TOTAL || b.indicator >= static_cast<SQLLEN>(b.buffer.size())) {
      rows.Add(ReadValue(stmt, column, ado));
      return;
    }
    const std::string_view text(b.buffer.data(), static_cast<size_t>(b.indicator));
    if (IsWholeNumberType(ado)) {
      const std::string_view t = basic::TrimmedView(text);
      long long n = 0;
      const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), n);
      if (!t.empty() && error == std::errc() && end == t.data() + t.size()) {
        if (ado == adBoolean) {
          rows.AddBool(n != 0);
        } else if (ado == adSmallInt || ado == adUnsignedTinyInt) {
          rows.AddInt16(static_cast<int16_t>(n));
        } else if (ado == adInteger && n >= INT32_MIN && n <= INT32_MAX) {
          rows.AddInt32(static_cast<int32_t>(n));
        } else {
          rows.AddInt64(static_cast<int64_t>(n));
        }
        return;
      }
      rows.Add(ValueFromText(std::string(text), ado));
      return;
    }
    switch (ado) {
      case adCurrency:
      case 131: {
        const std::string_view t = basic::TrimmedView(text);
        if (t.find_first_of("eE") != std::string_view::npos) break;
        if (const auto c = basic::Currency::ParseInvariant(t)) {
          rows.AddCurrency(*c);
          return;
        }
        break;
      }
      case 133:
      case 135: {
        const std::string_view t = basic::TrimmedView(text);
        if (t.empty()) {
          rows.AddNull();
          return;
        }
        if (const auto d = basic::Date::ParseIso(t)) {
          rows.AddDate(*d);
          return;
        }
        break;
      }
      case adSingle:
      case adDouble:
      case 134:
        break;
      default:
        rows.AddText(text);
        return;
    }
    rows.Add(ValueFromText(std::string(text), ado));
  }

  std::string Attribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLCHAR text[256] = {0};
    SQLSMALLINT length = 0;
    if (!Ok(SQLColAttribute(stmt, column, field, text, sizeof text, &length, nullptr))) return {};
    return reinterpret_cast<const char*>(text);
  }

  // Key columns of the tables a result comes from, so that rows can be
  // written back by key.
  void MarkKeys(ResultSet& result) {
    for (auto& c : result.columns) {
      if (c.base_table.empty() || c.base_column.empty()) continue;
      const auto& keys = KeysOf(c.base_table);
      for (const auto& k : keys)
        if (basic::EqualsNoCase(k, c.base_column)) c.key = true;
    }
  }

  const std::vector<std::string>& KeysOf(const std::string& table) {
    auto it = keys_.find(basic::ToLower(table));
    if (it != keys_.end()) return it->second;
    std::vector<std::string> keys;
    Statement stmt(dbc_);
    if (Ok(SQLPrimaryKeys(stmt.get(), nullptr, 0, nullptr, 0,
                          reinterpret_cast<SQLCHAR*>(const_cast<char*>(table.c_str())), SQL_NTS))) {
      for (;;) {
        SQLRETURN rc = SQLFetch(stmt.get());
        if (!Ok(rc)) break;
        const basic::Variant name = ReadValue(stmt.get(), 4, 200);
        if (name.IsString()) keys.push_back(name.AsString());
      }
    }
    return keys_[basic::ToLower(table)] = std::move(keys);
  }

  // Text of one value, read in pieces however long it is; nullopt for Null.
  std::optional<std::string> ReadText(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT c_type) {
    std::string value;
    // One buffer for every piece of every value, never cleared: only what
    // the driver wrote is taken.
    if (chunk_.empty()) chunk_.resize(static_cast<size_t>(kChunk));
    char* buffer = chunk_.data();
    const SQLLEN terminator = c_type == SQL_C_CHAR ? 1 : 0;
    for (;;) {
      SQLLEN indicator = 0;
      SQLRETURN rc = SQLGetData(stmt, column, c_type, buffer, kChunk, &indicator);
      if (rc == SQL_NO_DATA) break;
      if (!Ok(rc)) Fail(SQL_HANDLE_STMT, stmt, false);
      if (indicator == SQL_NULL_DATA) return std::nullopt;
      const bool more =
          rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= kChunk);
      const SQLLEN got = more ? kChunk - terminator : indicator;
      value.append(buffer, static_cast<size_t>(got));
      if (!more) break;
    }
    return value;
  }

  basic::Variant ReadValue(SQLHSTMT stmt, SQLUSMALLINT column, int ado) {
    switch (ado) {
      case adSingle:
      case adDouble: {
        double d = 0;
        SQLLEN indicator = 0;
        if (!Ok(SQLGetData(stmt, column, SQL_C_DOUBLE, &d, sizeof d, &indicator)))
          Fail(SQL_HANDLE_STMT, stmt, false);
        if (indicator == SQL_NULL_DATA) return basic::Null;
        return d;
      }
      case adBinary: {
        auto bytes = ReadText(stmt, column, SQL_C_BINARY);
        if (!bytes) return basic::Null;
        return *bytes;
      }
      default: {
        auto text = ReadText(stmt, column, SQL_C_CHAR);
        if (!text) return basic::Null;
        return ValueFromText(std::move(*text), ado);
      }
    }
  }

  // A value that the driver gave as text, in the kind of its column.
  static basic::Variant ValueFromText(std::string text, int ado) {
    switch (ado) {
      case adSmallInt:
      case adInteger:
      case adBigInt:
      case adUnsignedTinyInt:
      case adBoolean: {
        const std::string t = basic::Trim(text);
        char* end = nullptr;
        const long long n = std::strtoll(t.c_str(), &end, 10);
        if (t.empty() || *end != '\0') {
          // A value of another kind in a loosely typed column (SQLite).
          if (auto c = DecimalValue(t); !c.IsString()) return c;
          return text;
        }
        if (ado == adBoolean) return n != 0;
        if (ado == adSmallInt || ado == adUnsignedTinyInt) return static_cast<int16_t>(n);
        if (ado == adInteger && n >= INT32_MIN && n <= INT32_MAX) return static_cast<int32_t>(n);
        return static_cast<int64_t>(n);
      }
      case adSingle:
      case adDouble:
        return std::strtod(text.c_str(), nullptr);
      case adCurrency:
      case 131:
        return DecimalValue(text);
      case 133:
      case 134:
      case 135:
        return DateValue(text, ado);
      default:
        return text;
    }
  }

  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  bool lost_link_ = false;
  bool sqlite_driver_ = false;
  bool sql_server_ = false;
  std::string provider_;
  std::string source_;
  std::string database_;
  std::map<std::string, std::vector<std::string>> keys_;
  std::optional<bool> getdata_any_;  // see GetDataAnyColumn
  std::vector<char> chunk_;          // see ReadText
};

}  // namespace

std::unique_ptr<Engine> CreateOdbcEngine() { return std::make_unique<OdbcEngine>(); }

}  // namespace adodb

// The odbc engine's translation of the system's OLE DB strings, its reading
// of driver messages and the numbers it raises. No driver needed.
#include <gtest/gtest.h>

#include "platform/adodb/odbc_engine.h"
#include "platform/basic/runtime_error.h"

namespace adodb_test {
namespace {

namespace err = basic::err;

struct Translation {
  const char* ole_db;
  const char* user;
  const char* password;
  const char* odbc;
};

class OdbcConnectionStringTest : public ::testing::Test {
 protected:
  void SetUp() override { adodb::SetOdbcDrivers({"FreeTDS", "OracleODBC"}); }
  void TearDown() override { adodb::SetOdbcDrivers({}); }
};

TEST_F(OdbcConnectionStringTest, SystemStringsBecomeDriverStrings) {
  const Translation cases[] = {
      // The string start-up builds, with an instance name.
      {"PROVIDER=SQLOLEDB;Server=PLANTA\\VEXO;Database =CARNES;UId=CARNES;Pwd=secreto;", "", "",
       "DRIVER={FreeTDS};SERVER=PLANTA\\VEXO;DATABASE=CARNES;UID=CARNES;PWD={secreto};"
       "TDS_Version=7.4;ClientCharset=UTF-8;"},
      // A password holding ";" and "}" (quoted in the OLE DB string).
      {"PROVIDER=SQLOLEDB;Server=SRV;Database =db;UId=u;Pwd=\"a;b}c\";", "", "",
       "DRIVER={FreeTDS};SERVER=SRV;DATABASE=db;UID=u;PWD={a;b}}c};"
       "TDS_Version=7.4;ClientCharset=UTF-8;"},
      // Open's user and password replace the string's; a port after a comma.
      {"PROVIDER=SQLOLEDB;Server=10.0.0.5,1500;Database =db;UId=u;Pwd=p;", "otro", "x=y",
       "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1500;DATABASE=db;UID=otro;PWD={x=y};"
       "TDS_Version=7.4;ClientCharset=UTF-8;"},
      // This machine, and an empty password.
      {"PROVIDER=SQLOLEDB;Server=(local)\\SQLEXPRESS;Database =db;UId=u;Pwd=;", "", "",
       "DRIVER={FreeTDS};SERVER=localhost\\SQLEXPRESS;DATABASE=db;UID=u;PWD={};"
       "TDS_Version=7.4;ClientCharset=UTF-8;"},
      // Oracle: the data source is the service name.
      {"Provider=OraOLEDB.Oracle.1;Data Source=PLANTA;User Id=u;Password=p;", "", "",
       "DRIVER={OracleODBC};DBQ=PLANTA;UID=u;PWD={p};"},
      // A DSN-less string for another driver passes through; the SQLite
      // driver is told not to create a missing file and to check references.
      {"Provider=MSDASQL;Driver={SQLite3};Database=/tmp/x y.db", "", "",
       "Driver={SQLite3};Database=/tmp/x y.db;NoCreat=1;FKSupport=1;"},
      {"DSN=planta;UID=u;PWD=p", "", "q", "DSN=planta;UID=u;PWD={q};"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adodb::ToOdbcConnectionString(c.ole_db, c.user, c.password), c.odbc) << c.ole_db;
  }
}

TEST_F(OdbcConnectionStringTest, TheDriverNamesAreConfigurable) {
  adodb::SetOdbcDrivers({"ODBC Driver 18 for SQL Server", ""});
  EXPECT_EQ(adodb::ToOdbcConnectionString("PROVIDER=SQLOLEDB;Server=S;Database =D;UId=u;Pwd=p;"),
            "DRIVER={ODBC Driver 18 for SQL Server};SERVER=S;DATABASE=D;UID=u;PWD={p};"
            "TDS_Version=7.4;ClientCharset=UTF-8;");
}

TEST_F(OdbcConnectionStringTest, ProvidersTheEngineDoesNotServeAreRefused) {
  for (const char* s : {"Provider=Unknown.Provider;Data Source=x;", "Server=S;Database=D;"}) {
    try {
      adodb::ToOdbcConnectionString(s);
      ADD_FAILURE() << "accepted " << s;
    } catch (const adodb::EngineError& e) {
      EXPECT_EQ(e.Number(), err::kUnspecified) << s;
      ASSERT_EQ(e.Diagnostics().size(), 1u);
      EXPECT_FALSE(e.Diagnostics()[0].description.empty());
    }
  }
}

TEST(OdbcQuoteTest, BracesOnlyWhatNeedsThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},   {"a;b", "{a;b}"}, {"a}b", "{a}}b}"}, {"{x", "{{x}"},
      {" lead", "{ lead}"}, {"a=b", "{a=b}"}, {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(adodb::OdbcQuote(in), out) << in;
  EXPECT_EQ(adodb::OdbcQuote("", true), "{}");
}

TEST(OdbcMessagesTest, DriverPrefixesAreRemoved) {
  const std::pair<const char*, const char*> cases[] = {
      {"[unixODBC][FreeTDS][SQL Server]Login failed for user 'u'.", "Login failed for user 'u'."},
      {"[unixODBC][Driver Manager]Data source name not found", "Data source name not found"},
      {"no such table: X (1)", "no such table: X (1)"},
      {"Value [5] out of range", "Value [5] out of range"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(adodb::StripDriverPrefixes(in), out) << in;
}

TEST(OdbcMessagesTest, StatesGiveTheOriginalNumbers) {
  struct Case {
    const char* state;
    long native;
    bool opening;
    long number;
  };
  const Case cases[] = {
      {"08S01", 11, false, err::kUnspecified},
      {"08001", 0, true, err::kUnspecified},
      {"28000", 18456, true, err::kLoginFailed},
      {"42000", 18456, true, err::kLoginFailed},
      {"HYT00", 0, false, err::kTimeout},
      {"HYT00", 0, true, err::kUnspecified},
      {"23000", 2627, false, err::kIntegrityViolation},
      {"42S02", 208, false, err::kNoSuchTable},
      {"42000", 102, false, err::kCommandError},
      {"22007", 241, false, err::kCommandError},
      {"IM002", 0, true, err::kUnspecified},
  };
  for (const auto& c : cases)
    EXPECT_EQ(adodb::OdbcErrorNumber(c.state, c.native, c.opening), c.number) << c.state;
}

// A failure's informational records (a change of database context, a PRINT
// before the fault) stay out of the Errors collection: the first record is
// the fault, and its number decides what is raised.
TEST(OdbcMessagesTest, InformationalRecordsNeverEnterTheErrors) {
  const std::vector<adodb::Diagnostic> records = {
      {"01000", 5701, "Changed database context to 'CARNES'.", "s"},
      {"42S02", 208, "Invalid object name 'NO_EXISTE'.", "s"},
      {"01000", 0, "antes del fallo", "s"},
      {"42000", 8180, "Statement(s) could not be prepared.", "s"},
  };
  const auto faults = adodb::FailureDiagnostics(records);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].native_error, 208);
  EXPECT_EQ(faults[1].native_error, 8180);
  EXPECT_EQ(adodb::OdbcErrorNumber(faults[0].sql_state, faults[0].native_error, false),
            err::kNoSuchTable);
  EXPECT_TRUE(
      adodb::FailureDiagnostics({{"01004", 0, "String data, right truncated", "s"}}).empty());
}

}  // namespace
}  // namespace adodb_test

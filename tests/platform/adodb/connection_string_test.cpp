// OLE DB connection strings as the system builds them, and the engine each one reaches.
#include <gtest/gtest.h>

#include "platform/adodb/connection_string.h"
#include "platform/adodb/engine.h"
#include "platform/basic/runtime_error.h"

namespace adodb_test {
namespace {

using adodb::ConnectionString;

TEST(ConnectionStrings, KeysIgnoreCaseAndBlanksAndValuesMayBeQuoted) {
  // One string holds the awkward forms together: a blank before the equals sign, blanks around a
  // key and its value, a semicolon inside quotes, doubled quotes of both kinds, and an empty part
  // between two semicolons, which is skipped.
  const auto cs = ConnectionString::Parse(
      "PROVIDER=SQLOLEDB;Server=PLANTA\\VEXO;Database =CARNES; uid = sa ;Pwd=\"a;b\"\"c\";"
      "Extra='x''y';;Empty=;");
  EXPECT_EQ(cs.Provider(), "SQLOLEDB");
  EXPECT_EQ(cs.Server(), "PLANTA\\VEXO");
  EXPECT_EQ(cs.Database(), "CARNES");
  EXPECT_EQ(cs.Value("DATABASE"), "CARNES");
  EXPECT_EQ(cs.User(), "sa");
  EXPECT_EQ(cs.Password(), "a;b\"c");
  EXPECT_EQ(cs.Value("extra"), "x'y");
  // Get returns an optional, so a key with an empty value can be told from an absent one.
  EXPECT_EQ(cs.Get("Empty"), std::optional<std::string>(""));
  EXPECT_FALSE(cs.Has("Nothing"));
  // Synonyms of other providers.
  const auto ora =
      ConnectionString::Parse("Provider=OraOLEDB.Oracle.1;Data Source=PROD;User Id=u;Password=p;");
  // Data Source, User Id and Password answer to the same accessors as Server, uid and Pwd above.
  EXPECT_EQ(ora.Server(), "PROD");
  EXPECT_EQ(ora.User(), "u");
  EXPECT_EQ(ora.Password(), "p");
}

TEST(ConnectionStrings, WrittenBackTheyQuoteWhatNeedsQuoting) {
  ConnectionString cs;
  cs.Set("Server", "S");
  cs.Set("Pwd", "a;b");
  cs.Set("User", " x ");
  cs.Set("Name", "it's");
  cs.Set("Both", "\"'");
  cs.Set("server", "T");  // replaces, keeping the first spelling and place
  // A semicolon, outer blanks or a quote mark of either kind causes quoting. Double quotes inside
  // are doubled, so the two characters "' become """'".
  EXPECT_EQ(cs.ToString(), "Server=T;Pwd=\"a;b\";User=\" x \";Name=\"it's\";Both=\"\"\"'\";");
  // And read back unchanged.
  const auto back = ConnectionString::Parse(cs.ToString());
  EXPECT_EQ(back.Items(), cs.Items());
  // Removal ignores case too: the key was stored as Pwd.
  cs.Remove("PWD");
  EXPECT_FALSE(cs.Has("Pwd"));
}

// In order: a part with no equals sign, the same after a valid pair, an empty key, an unclosed
// quote, and text after a closing quote.
TEST(ConnectionStrings, MalformedTextIsRefusedWithItsReason) {
  for (const char* bad : {"Server", "Server=S;Database", "=x;", "Pwd='abc", "Pwd=\"a\"b;"}) {
    try {
      ConnectionString::Parse(bad);
      // Reached only if Parse accepted the text; the loop still goes on to the other cases.
      ADD_FAILURE() << bad;
    } catch (const basic::RuntimeError& e) {
      EXPECT_EQ(e.Number(), basic::err::kUnspecified) << bad;
    }
  }
}

TEST(ConnectionStrings, TheProviderChoosesTheEngine) {
  struct Case {
    const char* text;
    const char* engine;  // "" = refused
  };
  // SQLOLEDB reaches the embedded engine only when the server is named SQLITE, in any case.
  // Without a provider, DRIVER or DSN leads to odbc, while Server and Database alone are refused.
  const std::vector<Case> cases = {
      {"PROVIDER=SQLOLEDB;Server=SQLITE;Database =demo;UId=sa;Pwd=;", "sqlite"},
      {"PROVIDER=SQLOLEDB;Server=sqlite;Database =demo;", "sqlite"},
      {"PROVIDER=SQLOLEDB;Server=PLANTA\\VEXO;Database =demo;", "odbc"},
      {"Provider=OraOLEDB.Oracle.1;Data Source=PROD;User Id=u;Password=p;", "odbc"},
      {"Provider=MSDASQL;DSN=planta;", "odbc"},
      {"DRIVER={SQLite3};Database=/tmp/x.db;", "odbc"},
      {"DSN=planta;", "odbc"},
      {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/tmp/x.mdb;", "sqlite"},
      {"PROVIDER=Microsoft.Jet.OLEDB.3.51;Data Source =/tmp/x.mdb;", "sqlite"},
      {"Provider=FAKE;Server=PLANTA;", "fake"},
      {"Provider=Desconocido;Server=x;", ""},
      {"Server=x;Database=y;", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto cs = ConnectionString::Parse(c.text);
    if (*c.engine) {
      EXPECT_EQ(adodb::EngineNameFor(cs), c.engine);
    } else {
      EXPECT_THROW(adodb::EngineNameFor(cs), adodb::EngineError);
    }
  }
}

}  // namespace
}  // namespace adodb_test

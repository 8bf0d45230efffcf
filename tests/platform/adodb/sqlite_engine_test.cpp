// The embedded engine: the shared engine suite, and what only it does (the
// collation, the T-SQL functions, attached databases, connection strings).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "engine_suite.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"

namespace adodb_test {
namespace {

using basic::RuntimeError;
using basic::Variant;
namespace err = basic::err;

std::string SqliteString(const std::string& name) {
  return "PROVIDER=SQLOLEDB;Server=SQLITE;Database =" + name + ";UId=sa;Pwd=clave;";
}

INSTANTIATE_TEST_SUITE_P(Sqlite, EngineSuite,
                         ::testing::Values(EngineTarget{
                             "sqlite",
                             [](const std::string& folder, const std::string& schema) {
                               adodb::CreateSqliteDatabase(basic::JoinPath(folder, "suite.db"),
                                                           schema);
                               return SqliteString("suite");
                             },
                             [](const std::string&) { return SqliteString("no_existe"); }}),
                         EngineTargetName);

// A database of our own schema, with the collation on its text columns.
class SqliteEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    basic::SetDataFolder(folder_.str());
    adodb::CreateSqliteDatabase(basic::JoinPath(folder_.str(), "planta.db"), R"sql(
      CREATE TABLE ARTICULOS (
        CODIGO VARCHAR(10) COLLATE SQLSRV NOT NULL PRIMARY KEY,
        DESCRIPCION VARCHAR(50) COLLATE SQLSRV NULL,
        FECHA DATETIME NULL,
        KG DECIMAL(18,4) NULL);
      INSERT INTO ARTICULOS VALUES ('abc ', 'Bife', '2026-12-25 10:11:12', 1.5);
      INSERT INTO ARTICULOS VALUES ('B', 'asado', NULL, NULL);
      INSERT INTO ARTICULOS VALUES ('c', 'Ñandú', NULL, NULL);
      INSERT INTO ARTICULOS VALUES ('á', 'acento', NULL, NULL);
    )sql");
    cn.Open(SqliteString("planta"));
  }
  void TearDown() override {
    basic::SetDataFolder("");
    basic::SetClock(nullptr);
  }

  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> out;
    auto rs = cn.Execute(sql);
    while (!rs->Eof()) {
      const Variant& v = rs->Fields()[0].Value();
      out.push_back(v.IsNull() ? "<null>" : v.ToString());
      rs->MoveNext();
    }
    return out;
  }

  TempFolder folder_;
  adodb::Connection cn;
};

TEST_F(SqliteEngineTest, TheCollationIgnoresCaseAndTrailingBlanksButNotAccents) {
  EXPECT_EQ(Column("SELECT CODIGO FROM ARTICULOS WHERE CODIGO = 'ABC'"),
            std::vector<std::string>{"abc "});
  EXPECT_EQ(Column("SELECT CODIGO FROM ARTICULOS WHERE CODIGO = 'b   '"),
            std::vector<std::string>{"B"});
  EXPECT_EQ(Column("SELECT CODIGO FROM ARTICULOS WHERE CODIGO = 'a'"), std::vector<std::string>{});
  EXPECT_EQ(Column("SELECT CODIGO FROM ARTICULOS WHERE CODIGO = 'Á'"),
            std::vector<std::string>{"á"});
  EXPECT_EQ(Column("SELECT DESCRIPCION FROM ARTICULOS ORDER BY DESCRIPCION"),
            (std::vector<std::string>{"acento", "asado", "Bife", "Ñandú"}));
  // Collations named in a statement as SQL Server knows them.
  EXPECT_EQ(Column("SELECT CODIGO FROM ARTICULOS WHERE CODIGO COLLATE Latin1_General_CI_AI = 'A'"),
            std::vector<std::string>{"á"});
  EXPECT_EQ(Column("SELECT DESCRIPCION FROM ARTICULOS WHERE DESCRIPCION COLLATE "
                   "Latin1_General_CI_AI = 'NANDU'"),
            std::vector<std::string>{"Ñandú"});
  EXPECT_EQ(Column("SELECT CODIGO FROM ARTICULOS WHERE CODIGO COLLATE Latin1_General_CS_AS = 'b'"),
            std::vector<std::string>{});
  // The primary key follows the collation too.
  EXPECT_THROW(cn.Execute("INSERT INTO ARTICULOS (CODIGO) VALUES ('ABC')"), RuntimeError);
  EXPECT_EQ(cn.Errors()[0].NativeError(), 2627);
}

class FixedClock : public basic::Clock {
 public:
  basic::Date Now() override { return *basic::Date::FromParts(2026, 3, 16, 9, 5, 7); }
  int64_t MonotonicMs() override { return 0; }
};

TEST_F(SqliteEngineTest, TheTsqlFunctionsAnswerAsSqlServer) {
  FixedClock clock;
  basic::SetClock(&clock);
  struct Case {
    const char* expression;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"getdate()", "16/03/2026 09:05:07"},
      {"LEN('ab  ')", "2"},
      {"LEN('  ab')", "4"},
      {"LEN('Ñandú')", "5"},
      {"LEN(NULL)", "<null>"},
      {"CHARINDEX('b', 'ABC')", "2"},
      {"CHARINDEX('z', 'ABC')", "0"},
      {"CHARINDEX('a', 'ABCA', 2)", "4"},
      {"UPPER('ñandú')", "ÑANDÚ"},
      {"LTRIM(RTRIM('  x  '))", "x"},
      {"isnull(NULL, 'vacío')", "vacío"},
      {"SUBSTRING('abcdef', 2, 3)", "bcd"},
      {"LEFT('abcdef', 2)", "ab"},
      {"RIGHT('abcdef', 2)", "ef"},
      {"REPLICATE('0', 3) + '7'", "0007"},
      {"STR(12.5, 6, 1)", "  12.5"},
      {"CONVERT(varchar(10), FECHA, 103)", "25/12/2026"},
      {"CONVERT(VARCHAR(8), FECHA, 108)", "10:11:12"},
      {"CONVERT(char(8), FECHA, 112)", "20261225"},
      {"CONVERT(datetime, '01/02/2026', 103)", "01/02/2026"},
      {"CONVERT(INT, '42')", "42"},
      {"YEAR(FECHA)", "2026"},
      {"MONTH(FECHA)", "12"},
      {"DAY(FECHA)", "25"},
      {"DATEPART(hh, FECHA)", "10"},
      {"DATEADD(dd, 7, FECHA)", "01/01/2027 10:11:12"},
      {"DATEDIFF(day, '2026-12-01', FECHA)", "24"},
      {"CAST(FECHA AS datetime)", "25/12/2026 10:11:12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    std::vector<std::string> got;
    ASSERT_NO_THROW(got = Column(std::string("SELECT ") + c.expression +
                                 " AS X FROM ARTICULOS WHERE CODIGO = 'abc'"));
    ASSERT_EQ(got.size(), 1u);
    // Dates (also computed ones) come back as dates, printed in the plant's profile.
    EXPECT_EQ(got[0], c.expected);
  }
}

// A column without a declared type (an expression) takes its type from its
// values, all of them: dates when every value that is not Null is a stored
// date, else the kind of the first value that is not Null, a whole number
// widened by a larger one or a double.
TEST_F(SqliteEngineTest, AnExpressionsColumnTakesTheKindOfAllItsValues) {
  const Variant nulo(basic::Null);
  const Variant fecha(*basic::Date::FromParts(2026, 3, 16, 9, 5, 7));
  struct Case {
    const char* values;  // one SELECT of each, joined by UNION ALL
    int type;
    long size;
    std::vector<Variant> expected;
  };
  const std::vector<Case> cases = {
      {"1|5000000000", adodb::adBigInt, 8, {Variant(int32_t{1}), Variant(int64_t{5000000000})}},
      {"NULL|2|0.5", adodb::adDouble, 8, {nulo, Variant(int32_t{2}), Variant(0.5)}},
      {"0.5|2", adodb::adDouble, 8, {Variant(0.5), Variant(int32_t{2})}},
      {"7|-3", adodb::adInteger, 4, {Variant(int32_t{7}), Variant(int32_t{-3})}},
      {"'ab'|7|'abcd'", adodb::adVarChar, 4, {Variant("ab"), Variant(int32_t{7}), Variant("abcd")}},
      {"'2026-03-16 09:05:07'|NULL", adodb::adDBTimeStamp, 16, {fecha, nulo}},
      {"'2026-03-16 09:05:07'|'2026-03-16 9:05:07'",
       adodb::adVarChar,
       19,
       {Variant("2026-03-16 09:05:07"), Variant("2026-03-16 9:05:07")}},
      {"'2026-03-16 09:05:07'|1",
       adodb::adVarChar,
       19,
       {Variant("2026-03-16 09:05:07"), Variant(int32_t{1})}},
      {"NULL|NULL", adodb::adVarChar, 1, {nulo, nulo}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    std::string sql;
    std::string valores = c.values;
    for (size_t desde = 0, orden = 0; desde <= valores.size(); ++orden) {
      const size_t hasta = std::min(valores.find('|', desde), valores.size());
      if (!sql.empty()) sql += " UNION ALL ";
      sql += "SELECT " + std::to_string(orden) + " AS ORDEN, " +
             valores.substr(desde, hasta - desde) + " AS X";
      desde = hasta + 1;
    }
    auto rs = cn.Execute(sql + " ORDER BY ORDEN");
    EXPECT_EQ(rs->Fields()["X"].Type(), c.type);
    EXPECT_EQ(rs->Fields()["X"].DefinedSize(), c.size);
    std::vector<Variant> got;
    for (; !rs->Eof(); rs->MoveNext()) got.push_back(rs->Fields()["X"].Value());
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(SqliteEngineTest, ColumnsComeBackInTheirDeclaredKinds) {
  auto rs = cn.Execute("SELECT KG, FECHA FROM ARTICULOS WHERE CODIGO = 'ABC'");
  EXPECT_EQ(rs->Fields()["KG"].Type(), adodb::adNumeric);
  EXPECT_EQ(rs->Fields()["KG"].Value(), Variant(*basic::Currency::ParseInvariant("1.5")));
  EXPECT_EQ(rs->Fields()["FECHA"].Value(),
            Variant(*basic::Date::FromParts(2026, 12, 25, 10, 11, 12)));
}

// What the file holds comes back in its column's kind where it reads as one,
// and as it is stored where it does not (a file written by another program).
TEST_F(SqliteEngineTest, StoredValuesComeBackInTheirColumnsKindOrAsStored) {
  struct Case {
    const char* declared;
    const char* stored;  // a literal as the file holds it
    Variant expected;
  };
  const std::vector<Case> cases = {
      {"INTEGER", "-7", Variant(int32_t{-7})},
      {"INTEGER", "5000000000", Variant(int64_t{5000000000})},
      {"INTEGER", "1.5", Variant(1.5)},
      {"INTEGER", "'abc'", Variant("abc")},
      {"BIGINT", "12", Variant(int64_t{12})},
      {"SMALLINT", "-300", Variant(int16_t{-300})},
      {"SMALLINT", "40000", Variant(int32_t{40000})},
      {"SMALLINT", "5000000000", Variant(int64_t{5000000000})},  // whole, not cut to a Long
      {"TINYINT", "'x'", Variant("x")},
      {"BIT", "2", Variant(true)},
      {"BIT", "0.0", Variant(false)},
      {"BIT", "'no'", Variant("no")},
      {"MONEY", "12", Variant(basic::Currency::FromInteger(12))},
      {"MONEY", "-0.0001", Variant(basic::Currency::FromRaw(-1))},
      {"MONEY", "214748.3648", Variant(basic::Currency::FromRaw(2147483648))},
      {"MONEY", "1e12", Variant(basic::Currency::FromInteger(1000000000000))},
      {"DECIMAL(18,4)", "'caro'", Variant("caro")},
      {"FLOAT", "3", Variant(3.0)},
      {"REAL", "'x'", Variant("x")},
      {"DATETIME", "'2026-03-16 09:05:07'", Variant(*basic::Date::FromParts(2026, 3, 16, 9, 5, 7))},
      {"DATETIME", "'2026-03-16'", Variant(*basic::Date::FromParts(2026, 3, 16))},
      {"DATETIME", "'mañana'", Variant("mañana")},
      {"DATETIME", "45000", Variant(int32_t{45000})},
      {"DATE", "'1899-12-29'", Variant(*basic::Date::FromParts(1899, 12, 29))},
      {"TIME", "'09:05:07'", Variant(*basic::Date::FromParts(1899, 12, 30, 9, 5, 7))},
      {"VARCHAR(10)", "12", Variant("12")},
      {"VARCHAR(10)", "X'41004243'", Variant(std::string("A\0BC", 4))},
      {"VARCHAR(300)", "printf('%.300c', 'z')", Variant(std::string(300, 'z'))},
      {"BLOB", "X'00FF'", Variant(std::string("\0\xFF", 2))},
      {"", "X'4142'", Variant("AB")},
      {"TEXT", "NULL", Variant(basic::Null)},
      {"FLOAT", "NULL", Variant(basic::Null)},
  };
  std::string create = "CREATE TABLE VALORES (", insert = "INSERT INTO VALORES VALUES (";
  for (size_t i = 0; i < cases.size(); ++i) {
    create += (i ? ", C" : "C") + std::to_string(i) + " " + cases[i].declared;
    insert += (i ? ", " : "") + std::string(cases[i].stored);
  }
  adodb::CreateSqliteDatabase(basic::JoinPath(folder_.str(), "valores.db"),
                              create + ");\n" + insert + ");\n" + insert + ");");
  adodb::Connection valores;
  valores.Open(SqliteString("valores"));
  auto rs = valores.Execute("SELECT * FROM VALORES");
  for (int row = 0; row < 2; ++row, rs->MoveNext()) {
    for (size_t i = 0; i < cases.size(); ++i) {
      SCOPED_TRACE(std::string(cases[i].declared) + " " + cases[i].stored);
      EXPECT_EQ(rs->Fields()[static_cast<long>(i)].Value(), cases[i].expected);
    }
  }
}

// A value already read from the current row is not what the field shows once
// the row is being edited, added to or deleted.
TEST_F(SqliteEngineTest, AFieldFollowsEditsAdditionsAndDeletionsOfItsRow) {
  adodb::Recordset rs;
  rs.Open("SELECT CODIGO, DESCRIPCION FROM ARTICULOS WHERE CODIGO = 'B'", cn, adodb::adOpenDynamic,
          adodb::adLockOptimistic);
  adodb::Field& descripcion = rs.Fields()["DESCRIPCION"];
  EXPECT_EQ(descripcion.Value(), Variant("asado"));
  descripcion.SetValue(Variant("vacio"));
  EXPECT_EQ(descripcion.Value(), Variant("vacio"));
  rs.CancelUpdate();
  EXPECT_EQ(descripcion.Value(), Variant("asado"));
  rs.AddNew();
  EXPECT_TRUE(descripcion.Value().IsNull());
  rs.CancelUpdate();
  EXPECT_EQ(descripcion.Value(), Variant("asado"));
  rs.Delete();
  try {
    descripcion.Value();
    ADD_FAILURE() << "a deleted row has no values";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kNoCurrentRecord);
  }
}

// Every column type of the suite's schema reports its ADO type code and size,
// and a value set through the recordset is converted to the column's kind
// (text typed in the plant's profile included) before it is written.
TEST_F(SqliteEngineTest, EachColumnTypeHasItsAdoCodeAndTakesValuesInItsKind) {
  basic::ScopedRegional plant{basic::RegionalProfile::Plant()};
  struct Case {
    const char* declared;
    int type;
    long size;
    Variant set;       // what the caller assigns
    Variant expected;  // what the field holds, before and after the write
  };
  const Variant fecha(*basic::Date::FromParts(2026, 3, 16, 9, 5, 7));
  const std::vector<Case> cases = {
      {"SMALLINT", adodb::adSmallInt, 2, Variant("12"), Variant(int16_t{12})},
      {"INTEGER", adodb::adInteger, 4, Variant(12.0), Variant(int32_t{12})},
      {"REAL", adodb::adSingle, 4, Variant("1,5"), Variant(1.5)},
      {"FLOAT", adodb::adDouble, 8, Variant("-2,25"), Variant(-2.25)},
      {"MONEY", adodb::adCurrency, 8, Variant("1.234,5678"),
       Variant(basic::Currency::FromRaw(12345678))},
      {"DATETIME", adodb::adDBTimeStamp, 16, Variant("16/03/2026 09:05:07"), fecha},
      {"DATE", adodb::adDBDate, 6, Variant("2026-03-16"),
       Variant(*basic::Date::FromParts(2026, 3, 16))},
      {"BIT", adodb::adBoolean, 2, Variant(int32_t{1}), Variant(true)},
      {"DECIMAL(18,4)", adodb::adNumeric, 19, Variant("0,0001"),
       Variant(basic::Currency::FromRaw(1))},
      {"TINYINT", adodb::adUnsignedTinyInt, 1, Variant("255"), Variant(int16_t{255})},
      {"BIGINT", adodb::adBigInt, 8, Variant("5000000000"), Variant(int64_t{5000000000})},
      {"UNIQUEIDENTIFIER", adodb::adGUID, 16, Variant("6F9619FF-8B86-D011-B42D-00C04FC964FF"),
       Variant("6F9619FF-8B86-D011-B42D-00C04FC964FF")},
      {"CHAR(3)", adodb::adChar, 3, Variant("abc"), Variant("abc")},
      {"NCHAR(3)", adodb::adWChar, 3, Variant("ñu "), Variant("ñu ")},
      {"VARCHAR(10)", adodb::adVarChar, 10, Variant(int32_t{7}), Variant("7")},
      {"TEXT", adodb::adLongVarChar, 2147483647, Variant("largo"), Variant("largo")},
      {"NVARCHAR(20)", adodb::adVarWChar, 20, Variant("Ñandú"), Variant("Ñandú")},
      {"NTEXT", adodb::adLongVarWChar, 1073741823, Variant(""), Variant("")},
  };
  std::string create = "CREATE TABLE TIPOS (ID INTEGER PRIMARY KEY";
  for (size_t i = 0; i < cases.size(); ++i) {
    create += ", C" + std::to_string(i) + " " + cases[i].declared + " NULL";
  }
  cn.Execute(create + ")");

  adodb::Recordset rs;
  rs.Open("SELECT * FROM TIPOS", cn, adodb::adOpenDynamic, adodb::adLockOptimistic);
  rs.AddNew();
  rs.Fields()["ID"].SetValue(Variant(int32_t{1}));
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].declared);
    adodb::Field& f = rs.Fields()["C" + std::to_string(i)];
    EXPECT_EQ(f.Type(), cases[i].type);
    EXPECT_EQ(f.DefinedSize(), cases[i].size);
    f.SetValue(cases[i].set);
    EXPECT_EQ(f.Value(), cases[i].expected);
  }
  rs.Update();
  rs.Close();

  rs.Open("SELECT * FROM TIPOS", cn);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].declared);
    EXPECT_EQ(rs.Fields()["C" + std::to_string(i)].Value(), cases[i].expected);
  }
}

TEST_F(SqliteEngineTest, ThreePartNamesReachAnotherDatabaseOfTheDataFolder) {
  adodb::CreateSqliteDatabase(
      basic::JoinPath(folder_.str(), "OTRA.db"),
      "CREATE TABLE T (ID INTEGER, NOMBRE TEXT); INSERT INTO T VALUES (1, 'remoto');");
  EXPECT_EQ(Column("SELECT NOMBRE FROM OTRA.dbo.T"), std::vector<std::string>{"remoto"});
  EXPECT_EQ(Column("SELECT NOMBRE FROM otra..T WITH (NOLOCK) WHERE ID = 1"),
            std::vector<std::string>{"remoto"});
  EXPECT_EQ(Column("SELECT CODIGO FROM planta.dbo.ARTICULOS WHERE CODIGO = 'B'"),
            std::vector<std::string>{"B"});
  const auto before = std::filesystem::directory_iterator(folder_.path());
  EXPECT_THROW(cn.Execute("SELECT * FROM NINGUNA.dbo.T"), RuntimeError);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "NINGUNA.db"));
}

TEST_F(SqliteEngineTest, GuardsRunTheirStatementOnlyWhenTheConditionHolds) {
  const std::string guarded =
      "IF NOT EXISTS (SELECT 1 FROM ARTICULOS WHERE CODIGO = 'Z') "
      "INSERT INTO ARTICULOS (CODIGO, DESCRIPCION) VALUES ('Z', 'nuevo')";
  cn.Execute(guarded);
  cn.Execute(guarded);
  EXPECT_EQ(Column("SELECT COUNT(*) FROM ARTICULOS WHERE CODIGO = 'z'"),
            std::vector<std::string>{"1"});
  cn.Execute(
      "IF EXISTS (SELECT 1 FROM ARTICULOS WHERE CODIGO = 'Q') BEGIN DELETE ARTICULOS "
      "UPDATE ARTICULOS SET KG = 0 END SELECT 1");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM ARTICULOS"), std::vector<std::string>{"5"});
}

// Two workstations number their sends with MAX + 1 inside a transaction: the
// second one's transaction waits for the first to commit and then reads the
// number the first one wrote.
TEST_F(SqliteEngineTest, TransactionsOfTwoWorkstationsTakeTheNextNumberInTurn) {
  cn.Execute("CREATE TABLE ENVIOS (idEnvio INTEGER NOT NULL PRIMARY KEY, PC VARCHAR(10))");
  cn.Execute("INSERT INTO ENVIOS VALUES (7, 'A')");
  auto take_next = [](adodb::Connection& c, const std::string& pc) {
    auto rs = c.Execute("SELECT isnull(MAX(idEnvio), 0) + 1 FROM ENVIOS");
    const long next = rs->Fields()[0].Value().ToLong();
    c.Execute("INSERT INTO ENVIOS VALUES (" + std::to_string(next) + ", '" + pc + "')");
    return next;
  };
  adodb::Connection other;
  other.Open(SqliteString("planta"));

  cn.BeginTrans();
  const long first = take_next(cn, "A");
  long second = 0;
  std::string failure;
  std::promise<void> starting;
  std::thread workstation([&] {
    try {
      starting.set_value();
      other.BeginTrans();
      second = take_next(other, "B");
      other.CommitTrans();
    } catch (const RuntimeError& e) {
      failure = e.Description();
    }
  });
  // The other workstation is at its transaction before this one commits.
  starting.get_future().wait();
  std::string own_failure;
  try {
    cn.CommitTrans();
  } catch (const RuntimeError& e) {
    own_failure = e.Description();
  }
  workstation.join();

  EXPECT_EQ(own_failure, "");
  EXPECT_EQ(failure, "");
  EXPECT_EQ(first, 8);
  EXPECT_EQ(second, 9);
  EXPECT_EQ(Column("SELECT PC FROM ENVIOS ORDER BY idEnvio"),
            (std::vector<std::string>{"A", "A", "B"}));
}

// Another workstation holding the database with a transaction that has taken
// every lock its commit needs.
class OtroPuesto {
 public:
  explicit OtroPuesto(const std::string& cadena) {
    cn.Open(cadena);
    cn.SetIsolationLevel(adodb::adXactSerializable);
    cn.BeginTrans();
  }
  void Terminar() {
    if (cn.State() == adodb::adStateOpen) cn.CommitTrans();
  }
  adodb::Connection cn;
};

// A statement that meets another's lock waits the lock time-out (a setting,
// seconds) and then fails with the lock message, its number kept.
TEST_F(SqliteEngineTest, ALockHeldElsewhereEndsWithTheLockMessage) {
  EXPECT_EQ(cn.LockTimeout(), adodb::kLockTimeoutDefault);
  OtroPuesto otro(SqliteString("planta"));
  cn.SetLockTimeout(1);
  try {
    cn.Execute("SELECT CODIGO FROM ARTICULOS");
    ADD_FAILURE() << "no lock";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kTimeout);
    EXPECT_NE(e.Description().find("usada por otro programa o puesto de trabajo"),
              std::string::npos)
        << e.Description();
  }
  otro.Terminar();
  EXPECT_EQ(Column("SELECT CODIGO FROM ARTICULOS WHERE CODIGO = 'B'"),
            std::vector<std::string>{"B"});
}

// A column look-up that met the lock is asked again at the next statement:
// text joined with "+" is text once the lock has gone.
TEST_F(SqliteEngineTest, AColumnLookUpThatMetALockIsAskedAgain) {
  cn.SetLockTimeout(1);
  const std::string sql = "SELECT CODIGO + DESCRIPCION FROM ARTICULOS WHERE CODIGO = 'B'";
  {
    OtroPuesto otro(SqliteString("planta"));
    EXPECT_THROW(cn.Execute(sql), RuntimeError);
    otro.Terminar();
  }
  EXPECT_EQ(Column(sql), std::vector<std::string>{"Basado"});
}

// The wait for another's lock goes by the program's clock, and a statement
// waits once, for the lock time-out, also when it had to look a column's
// kind up first (its text joined with "+").
TEST_F(SqliteEngineTest, AStatementWaitsForALockOnceByTheProgramsClock) {
  class Reloj : public basic::Clock {
   public:
    basic::Date Now() override { return *basic::Date::FromParts(2026, 3, 16, 9, 5, 7); }
    int64_t MonotonicMs() override { return ms += 500; }
    std::atomic<int64_t> ms{0};
  } reloj;
  for (const char* sql : {"SELECT CODIGO FROM ARTICULOS",
                          "SELECT CODIGO + DESCRIPCION FROM ARTICULOS WHERE CODIGO = 'B'"}) {
    SCOPED_TRACE(sql);
    adodb::Connection nueva;
    nueva.Open(SqliteString("planta"));
    nueva.SetLockTimeout(2);
    OtroPuesto otro(SqliteString("planta"));
    basic::SetClock(&reloj);
    const int64_t antes = reloj.ms;
    EXPECT_THROW(nueva.Execute(sql), RuntimeError);
    const int64_t espera = reloj.ms - antes;
    basic::SetClock(nullptr);
    EXPECT_GE(espera, 2000);
    EXPECT_LT(espera, 3000);
    EXPECT_EQ(nueva.Errors()[0].NativeError(), 1222);
    otro.Terminar();
  }
}

// The open waits for a lock as any statement does: a lock that another
// workstation lets go of soon does not fail the open.
TEST_F(SqliteEngineTest, TheOpenWaitsForALockLikeAnyStatement) {
  OtroPuesto otro(SqliteString("planta"));
  std::thread suelta([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    otro.Terminar();
  });
  adodb::Connection nueva;
  EXPECT_NO_THROW(nueva.Open(SqliteString("planta")));
  suelta.join();
  EXPECT_EQ(nueva.State(), adodb::adStateOpen);
}

// The look-ups the system writes around its text columns (trimmed user names
// and keys, upper-cased codes, pieces of descriptions) find their rows whatever
// the case and trailing blanks, as on the server.
TEST_F(SqliteEngineTest, TextMadeFromColumnsComparesLikeTheColumns) {
  struct Case {
    const char* where;
    std::vector<std::string> codes;
  };
  const std::vector<Case> cases = {
      {"LTRIM(RTRIM(CODIGO)) = 'ABC'", {"abc "}},
      {"'ABC  ' = RTRIM(CODIGO)", {"abc "}},
      {"UPPER(DESCRIPCION) = 'bife'", {"abc "}},
      {"LOWER(CODIGO) = 'B '", {"B"}},
      {"SUBSTRING(DESCRIPCION, 1, 3) = 'ASA'", {"B"}},
      {"LEFT(DESCRIPCION, 2) = 'BI'", {"abc "}},
      {"RIGHT(RTRIM(DESCRIPCION), 3) = 'ADO'", {"B"}},
      {"REPLACE(DESCRIPCION, 'o', '0') = 'ASAD0'", {"B"}},
      {"ISNULL(DESCRIPCION, '') = 'BIFE'", {"abc "}},
      {"CODIGO + DESCRIPCION = 'bASADO'", {"B"}},
      {"RTRIM(CODIGO) IN ('ABC', 'x')", {"abc "}},
      {"RTRIM(CODIGO) = 'a'", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(Column(std::string("SELECT CODIGO FROM ARTICULOS WHERE ") + c.where), c.codes);
  }
  // An unnamed text item of the select list is read by its written form.
  auto rs = cn.Execute("SELECT RTRIM(CODIGO) FROM ARTICULOS WHERE CODIGO = 'ABC'");
  EXPECT_EQ(rs->Fields()[0].Name(), "RTRIM(CODIGO)");
  EXPECT_EQ(rs->Fields()[0].Value().ToString(), "abc");
}

TEST_F(SqliteEngineTest, RewrittenStatementsFollowChangesOfTheTables) {
  // The string + depends on the column types, and the rewrite is kept by text.
  const std::string sql = "SELECT A + B FROM SUMAS";
  cn.Execute("CREATE TABLE SUMAS (A INTEGER, B INTEGER); INSERT INTO SUMAS VALUES (1, 2)");
  EXPECT_EQ(Column(sql), std::vector<std::string>{"3"});
  cn.Execute(
      "DROP TABLE SUMAS; CREATE TABLE SUMAS (A VARCHAR(5), B VARCHAR(5)); INSERT INTO SUMAS VALUES "
      "('1', '2')");
  EXPECT_EQ(Column(sql), std::vector<std::string>{"12"});
}

// Statements that run again are kept prepared: they still see what another
// workstation changed meanwhile and hold no lock between runs (the other's
// commit goes through at once); a failed run leaves the statement usable.
TEST_F(SqliteEngineTest, AStatementRunAgainSeesWhatChangedElsewhere) {
  const std::string sql = "SELECT DESCRIPCION FROM ARTICULOS with(nolock) WHERE CODIGO = 'B'";
  EXPECT_EQ(Column(sql), std::vector<std::string>{"asado"});
  EXPECT_EQ(Column(sql), std::vector<std::string>{"asado"});
  adodb::Connection otro;
  otro.Open(SqliteString("planta"));
  otro.SetLockTimeout(1);
  otro.BeginTrans();
  otro.Execute("UPDATE ARTICULOS SET DESCRIPCION = 'vacio' WHERE CODIGO = 'B'");
  otro.CommitTrans();
  EXPECT_EQ(Column(sql), std::vector<std::string>{"vacio"});
  const std::string repetido = "INSERT INTO ARTICULOS (CODIGO) VALUES ('B')";
  EXPECT_THROW(cn.Execute(repetido), RuntimeError);
  cn.Execute("DELETE FROM ARTICULOS WHERE CODIGO = 'B'");
  EXPECT_EQ(Column(sql), std::vector<std::string>{});
  long afectados = 0;
  cn.Execute(repetido, &afectados);
  EXPECT_EQ(afectados, 1);
  EXPECT_THROW(cn.Execute(repetido), RuntimeError);
  EXPECT_EQ(Column(sql), std::vector<std::string>{"<null>"});
}

// A statement kept prepared (and one prepared anew from this connection's
// knowledge of the tables) sees a column another workstation has added
// meanwhile: its rows come with their new columns.
TEST_F(SqliteEngineTest, AStatementRunAgainSeesAColumnAddedElsewhere) {
  const std::string sql = "SELECT * FROM ARTICULOS WHERE CODIGO = 'B'";
  EXPECT_EQ(cn.Execute(sql)->Fields().Count(), 4);
  EXPECT_EQ(cn.Execute(sql)->Fields().Count(), 4);
  adodb::Connection otro;
  otro.Open(SqliteString("planta"));
  otro.Execute("ALTER TABLE ARTICULOS ADD COLUMN ORIGEN VARCHAR(10) NULL");
  otro.Execute("UPDATE ARTICULOS SET ORIGEN = 'feria' WHERE CODIGO = 'B'");
  for (const std::string& sentencia :
       {sql, std::string("SELECT * FROM ARTICULOS WHERE KG IS NULL")}) {
    SCOPED_TRACE(sentencia);
    auto rs = cn.Execute(sentencia);
    ASSERT_EQ(rs->Fields().Count(), 5);
    EXPECT_EQ(rs->Fields()["ORIGEN"].Value().ToString(), "feria");
  }
}

TEST_F(SqliteEngineTest, AnAddedRowLearnsItsIdentity) {
  cn.Execute("CREATE TABLE REGISTRO (id INTEGER PRIMARY KEY AUTOINCREMENT, TEXTO VARCHAR(20))");
  cn.Execute("INSERT INTO REGISTRO (TEXTO) VALUES ('primero')");
  adodb::Recordset rs;
  rs.Open("select  top 1 * from REGISTRO  with(nolock) ", cn, adodb::adOpenDynamic,
          adodb::adLockOptimistic);
  rs.AddNew();
  rs.Fields()["TEXTO"].SetValue(Variant("segundo"));
  rs.Update();
  EXPECT_EQ(rs.Fields()["id"].Value(), Variant(int32_t{2}));
  EXPECT_EQ(Column("SELECT TEXTO FROM REGISTRO WHERE id = 2"), std::vector<std::string>{"segundo"});
}

TEST_F(SqliteEngineTest, ARowWithoutKeyThatLooksLikeAnotherIsNotChanged) {
  cn.Execute(
      "CREATE TABLE PESADAS (TROPA INTEGER, KG DECIMAL(18,4)); "
      "INSERT INTO PESADAS VALUES (1, 10.5); INSERT INTO PESADAS VALUES (1, 10.5); "
      "INSERT INTO PESADAS VALUES (2, 7.25)");
  adodb::Recordset rs;
  rs.Open("SELECT * FROM PESADAS ORDER BY TROPA", cn, adodb::adOpenDynamic,
          adodb::adLockOptimistic);
  rs.Fields()["KG"].SetValue(Variant("11"));
  EXPECT_THROW(rs.Update(), RuntimeError);
  rs.CancelUpdate();
  EXPECT_THROW(rs.Delete(), RuntimeError);
  rs.MoveLast();
  rs.Fields()["KG"].SetValue(Variant("7,5"));
  rs.Update();
  rs.Delete();
  EXPECT_EQ(Column("SELECT KG FROM PESADAS"), (std::vector<std::string>{"10,5", "10,5"}));
}

TEST_F(SqliteEngineTest, TransactionsNestAsOnTheServer) {
  cn.Execute("BEGIN TRANSACTION");
  cn.Execute("BEGIN TRAN");
  cn.Execute("DELETE ARTICULOS WHERE CODIGO = 'B'");
  cn.Execute("COMMIT TRANSACTION");  // the inner one: nothing is committed yet
  cn.Execute("ROLLBACK TRANSACTION");
  EXPECT_EQ(Column("SELECT COUNT(*) FROM ARTICULOS"), std::vector<std::string>{"4"});
  try {
    cn.Execute("COMMIT TRANSACTION");
    ADD_FAILURE() << "a commit without a transaction must fail";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(cn.Errors()[0].NativeError(), 3902);
  }
}

// A transaction that holds from its start every lock its commit needs (the
// slaughter save's) is its own: it never joins one already open, which goes
// on untouched.
TEST_F(SqliteEngineTest, AnExclusiveTransactionNeverJoinsAnOpenOne) {
  cn.BeginTrans();
  cn.Execute("DELETE ARTICULOS WHERE CODIGO = 'B'");
  cn.SetIsolationLevel(adodb::adXactSerializable);
  EXPECT_THROW(cn.BeginTrans(), RuntimeError);
  cn.SetIsolationLevel(adodb::adXactReadCommitted);
  cn.CommitTrans();
  adodb::Connection otra;
  otra.Open(SqliteString("planta"));
  auto rs = otra.Execute("SELECT COUNT(*) FROM ARTICULOS");
  EXPECT_EQ(rs->Fields()[0].Value().ToLong(), 3);
}

TEST_F(SqliteEngineTest, ALongStatementStopsAtTheCommandTimeout) {
  cn.SetCommandTimeout(1);
  try {
    cn.Execute(
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N) SELECT COUNT(*) FROM N");
    ADD_FAILURE() << "the statement should have timed out";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number(), err::kTimeout);
  }
  EXPECT_EQ(Column("SELECT COUNT(*) FROM ARTICULOS"), std::vector<std::string>{"4"});
}

TEST_F(SqliteEngineTest, DefaultDatabaseNamesAnExistingDatabase) {
  EXPECT_EQ(cn.DefaultDatabase(), "planta");
  cn.SetDefaultDatabase("PLANTA");
  try {
    cn.SetDefaultDatabase("NO_HAY");
    ADD_FAILURE();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(cn.Errors()[0].NativeError(), 911);
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "NO_HAY.db"));
  EXPECT_EQ(cn.DefaultDatabase(), "planta");
}

// The catalog restriction names the database: the open one lists its
// tables and columns, any other lists nothing.
TEST_F(SqliteEngineTest, OpenSchemaIsRestrictedByCatalogAndTable) {
  auto count = [](const std::shared_ptr<adodb::Recordset>& rs) {
    long rows = 0;
    for (; !rs->Eof(); rs->MoveNext()) ++rows;
    return rows;
  };
  EXPECT_EQ(count(cn.OpenSchema(adodb::adSchemaColumns,
                                {Variant("PLANTA"), Variant(), Variant("articulos")})),
            4);
  EXPECT_EQ(count(cn.OpenSchema(adodb::adSchemaColumns,
                                {Variant("OTRA"), Variant(), Variant("ARTICULOS")})),
            0);
  EXPECT_EQ(count(cn.OpenSchema(adodb::adSchemaTables, {Variant("planta")})), 1);
  EXPECT_EQ(count(cn.OpenSchema(adodb::adSchemaTables, {Variant("OTRA")})), 0);
  EXPECT_EQ(
      count(cn.OpenSchema(adodb::adSchemaTables, {Variant(), Variant(), Variant("NO_EXISTE")})), 0);
}

// Bad connection strings and files: a clear error in Errors and raised, no file created.
TEST(SqliteConnectionStrings, BadInputFailsClearlyAndCreatesNothing) {
  TempFolder folder;
  basic::SetDataFolder(folder.str());
  {
    std::ofstream junk(folder.path() / "basura.db");
    junk << "esto no es una base de datos";
  }
  struct Case {
    const char* name;
    std::string connection_string;
    const char* mentions;
  };
  const std::vector<Case> cases = {
      {"no equals sign", "PROVIDER=SQLOLEDB;Server", "Server"},
      {"unterminated quote", "Server=SQLITE;Database='planta", "quote"},
      {"unknown provider", "Provider=Desconocido.1;Data Source=x", "Desconocido.1"},
      {"nothing to connect to", "Database=planta", "provider"},
      {"missing file", SqliteString("no_existe"), "no_existe"},
      {"path in the name", SqliteString("../fuera"), "../fuera"},
      {"not a database", SqliteString("basura"), "basura"},
      {"missing Jet file",
       "Provider=Microsoft.Jet.OLEDB.4.0;Data Source =" + folder.str() + "/x.mdb;", "x.mdb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    adodb::Connection cn;
    try {
      cn.Open(c.connection_string);
      ADD_FAILURE() << "opened";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number(), err::kUnspecified);
      EXPECT_NE(e.Description().find(c.mentions), std::string::npos) << e.Description();
    }
    ASSERT_EQ(cn.Errors().Count(), 1);
    EXPECT_EQ(cn.Errors()[0].Number(), err::kUnspecified);
    EXPECT_EQ(cn.State(), adodb::adStateClosed);
  }
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder.path()))
    files.push_back(e.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"basura.db"});
  basic::SetDataFolder("");
}

TEST(SqliteConnectionStrings, AJetProviderOpensTheLocalFile) {
  TempFolder folder;
  const std::string path = basic::JoinPath(folder.str(), "local.mdb");
  adodb::CreateSqliteDatabase(path, "CREATE TABLE T (X INTEGER); INSERT INTO T VALUES (5);");
  adodb::Connection cn;
  cn.Open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + path + ";User Id=admin;Password=;");
  EXPECT_EQ(cn.EngineName(), "sqlite");
  EXPECT_EQ(cn.Execute("SELECT X FROM T")->Fields()[0].Value(), Variant(int32_t{5}));
}

TEST(SqliteCreateDatabase, RefusesAnExistingFileAndRemovesAFailedOne) {
  TempFolder folder;
  const std::string path = basic::JoinPath(folder.str(), "nueva.db");
  adodb::CreateSqliteDatabase(path, "CREATE TABLE T (X INTEGER);");
  EXPECT_THROW(adodb::CreateSqliteDatabase(path, "CREATE TABLE U (X INTEGER);"), RuntimeError);
  const std::string broken = basic::JoinPath(folder.str(), "rota.db");
  EXPECT_THROW(adodb::CreateSqliteDatabase(broken, "CREATE TABLE (;"), RuntimeError);
  EXPECT_FALSE(std::filesystem::exists(broken));
}

}  // namespace
}  // namespace adodb_test

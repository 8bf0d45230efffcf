// ElCodigo: the code of a rubro, brand, unit, family, colour, size or sex
// description, the row created with the next free code when missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "articles/codigos.h"
#include "codes_support.h"
#include "platform/adodb/fake_engine.h"
#include "platform/vexo2/funciones.h"
#include "support/fake_db.h"
#include "support/file_size_limit.h"
#include "support/otro_programa.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace {

using articles::ElCodigo;
using codestest::Filas;

// Each test works on a database of its own from db_, with puesto_ connected to it as an
// administrator. ElCodigo runs through puesto_, and the same connection seeds the tables and reads
// back what was written, so a test checks both the returned code and the stored row.
class ElCodigoTest : public ::testing::Test {
 protected:
  void SetUp() override { codestest::Conectar(puesto_, db_.ConnectionString()); }

  void Ejecutar(const std::string& sql) { puesto_.gCnn().Execute(sql); }
  // Rows come back as "code|description" with the leading blank of a code kept, as in " 010|OTRO";
  // the ORDER BY lets tests compare whole lists.
  std::vector<std::string> Rubros() {
    return Filas(puesto_.gCnn(), "SELECT idrubro, descripcion FROM V_TA_RUBROS ORDER BY idrubro");
  }

  // Members are destroyed in reverse order, so the connection in puesto_ goes before the database
  // it is open on.
  testsupport::TestDb db_;
  data::DB_Dll puesto_;
  testsupport::ScriptedPrompts prompts_;
};

// A code has four characters, and its first one (a blank, a digit or a letter) selects a block
// that is numbered up to 999. " 012" gives " 013", a full blank block moves on to "1000", and
// "1999" moves on to "2000". An empty table starts at "1000", not in the blank block, and a letter
// block starts at 001, as "B001" shows.
TEST_F(ElCodigoTest, ANewDescriptionTakesTheNextFreeCode) {
  struct Caso {
    std::vector<std::string> codigos;
    std::string esperado;
  };
  // The last code of the blank block and of the nine digit blocks; con_a adds A999, so the first
  // block with room is B.
  std::vector<std::string> llenos = {" 999"};
  for (char d = '1'; d <= '9'; ++d) llenos.push_back(std::string(1, d) + "999");
  std::vector<std::string> con_a = llenos;
  con_a.push_back("A999");
  const std::vector<Caso> casos = {
      {{}, "1000"},       {{" 011", " 012"}, " 013"},
      {{" 999"}, "1000"}, {{" 999", "1005"}, "1006"},
      {{"1999"}, "2000"}, {con_a, "B001"},
  };
  for (const Caso& caso : casos) {
    // The cases share one table, and a NUEVO left by the previous case would be found and its old
    // code returned.
    Ejecutar("DELETE FROM V_TA_RUBROS");
    for (size_t i = 0; i < caso.codigos.size(); ++i) {
      Ejecutar("INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES ('" + caso.codigos[i] +
               "', 'R" + std::to_string(i) + "')");
    }
    std::string valor = "NUEVO";
    EXPECT_EQ(ElCodigo(puesto_, "v_ta_rubros", valor), caso.esperado);
    EXPECT_EQ(Filas(puesto_.gCnn(), "SELECT idrubro FROM V_TA_RUBROS WHERE descripcion = 'NUEVO'"),
              std::vector<std::string>{caso.esperado});
  }
}

// Blank, nine digits and 26 letters make 36 blocks, each filled here by its last code alone, since
// the next code comes from the highest one and not from gaps below it.
TEST_F(ElCodigoTest, EveryCodeSpaceFullIsRefusedWithoutARow) {
  Ejecutar("INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES (' 999', 'B')");
  for (char d = '1'; d <= '9'; ++d) {
    Ejecutar("INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES ('" + std::string(1, d) +
             "999', 'D')");
  }
  for (char l = 'A'; l <= 'Z'; ++l) {
    Ejecutar("INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES ('" + std::string(1, l) +
             "999', 'L')");
  }
  const auto antes = Rubros();
  prompts_.ExpectMsgBox("No quedan códigos libres en v_ta_rubros", 1, 16, "Aviso al operador");
  std::string valor = "OTRO";
  EXPECT_EQ(ElCodigo(puesto_, "v_ta_rubros", valor), "");
  EXPECT_EQ(Rubros(), antes);

  // Inside the caller's transaction nothing is shown: the caller rolls back.
  std::string otro = "OTRO";
  // With the last argument true the failure is raised as an error, where the call above showed a
  // box and returned an empty code.
  EXPECT_THROW(ElCodigo(puesto_, "v_ta_rubros", otro, true), basic::RuntimeError);
}

TEST_F(ElCodigoTest, AStoredDescriptionIsFoundInAnyCaseAndQuotesAreRemoved) {
  Ejecutar("INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES (' 005', 'LACTEOS')");
  std::string valor = "lacteos";
  EXPECT_EQ(ElCodigo(puesto_, "V_TA_RUBROS", valor), " 005");

  // ElCodigo changes the caller's string: single and double quotes go, while the comma and the
  // inner blanks stay. The cleaned text is what gets stored. Each table is numbered on its own, so
  // both new rows get "1000".
  std::string marca = "La 'Serenisima', \"SA\"";
  EXPECT_EQ(ElCodigo(puesto_, "V_TA_TipoArticulo", marca), "1000");
  EXPECT_EQ(marca, "La Serenisima SA");
  std::string typed = "1' OR '1'='1";
  EXPECT_EQ(ElCodigo(puesto_, "v_ta_unidad", typed), "1000");
  EXPECT_EQ(Filas(puesto_.gCnn(), "SELECT idTipo, descripcion FROM V_TA_TipoArticulo"),
            std::vector<std::string>{"1000|La Serenisima SA"});
  EXPECT_EQ(Filas(puesto_.gCnn(), "SELECT idunidad, descripcion FROM V_TA_UNIDAD"),
            std::vector<std::string>{"1000|1 OR 1=1"});

  // The third value is empty once its quotes are removed, so it ends like the blank ones: an empty
  // code and no row. The count stays at the one unit created above.
  for (const char* blanco : {"", "   ", "''"}) {
    std::string vacio = blanco;
    EXPECT_EQ(ElCodigo(puesto_, "v_ta_unidad", vacio), "") << blanco;
  }
  EXPECT_EQ(Filas(puesto_.gCnn(), "SELECT COUNT(*) FROM V_TA_UNIDAD"),
            std::vector<std::string>{"1"});
}

TEST_F(ElCodigoTest, AFamilyOfThreeLevelsIsCreatedUnderItsParents) {
  // Character 255 takes two bytes in UTF-8; it separates the levels of a family path, from the top
  // level down.
  const std::string sep = "\xC3\xBF";  // character 255
  // Each level adds two digits to its parent's code: CARNES is 01, VACUNO 0101 and ASADO 010101.
  // The caller's string comes back holding only the last level, trimmed.
  std::string valor = "CARNES" + sep + "VACUNO" + sep + " ASADO ";
  EXPECT_EQ(ElCodigo(puesto_, "v_ta_familias", valor), "010101");
  EXPECT_EQ(valor, "ASADO");
  // CARNES already exists and is reused, so only PORCINO is added, as the second child of 01.
  std::string otra = "CARNES" + sep + "PORCINO";
  EXPECT_EQ(ElCodigo(puesto_, "V_TA_FAMILIAS", otra), "0102");
  std::string nueva = "BEBIDAS";
  EXPECT_EQ(ElCodigo(puesto_, "v_ta_familias", nueva), "02");
  EXPECT_EQ(Filas(puesto_.gCnn(), "SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS ORDER BY 1"),
            (std::vector<std::string>{"01|CARNES", "0101|VACUNO", "010101|ASADO", "0102|PORCINO",
                                      "02|BEBIDAS"}));
  // A level is matched among all families of its width, whatever the parent.
  std::string otra_rama = "BEBIDAS" + sep + "vacuno";
  // BEBIDAS is 02, yet the result is 0101, the VACUNO created under CARNES; no row is added under
  // 02.
  EXPECT_EQ(ElCodigo(puesto_, "v_ta_familias", otra_rama), "0101");

  // A level past 99 is refused.
  Ejecutar("INSERT INTO V_TA_FAMILIAS (IdFamilia, Descripcion) VALUES ('0299', 'LLENA')");
  prompts_.ExpectMsgBox("No quedan códigos libres para la familia GASEOSAS", 1, 16,
                        "Aviso al operador");
  std::string lleno = "BEBIDAS" + sep + "GASEOSAS";
  EXPECT_EQ(ElCodigo(puesto_, "v_ta_familias", lleno), "");
  // Five families created above plus LLENA make six, so the refused GASEOSAS left no row.
  EXPECT_EQ(Filas(puesto_.gCnn(), "SELECT COUNT(*) FROM V_TA_FAMILIAS"),
            std::vector<std::string>{"6"});
}

// The number is kept in DESCRIPCION and returned in the 25-wide form of PrepararTexto. Colours and
// sizes count separately, so the first size is 1 although two colours exist. The key uses the
// trimmed text, and a stored colour is found in any case. VALOR keeps a colour's blanks as typed,
// but a size is stored trimmed.
TEST_F(ElCodigoTest, ColoursAndSizesAreNumberedInTheSettingsTable) {
  const auto& f = vexo2::gFunciones();
  std::string rojo = "  Rojo ";
  EXPECT_EQ(ElCodigo(puesto_, "Color", rojo), f.PrepararTexto("1", 25));
  std::string azul = "Azul";
  EXPECT_EQ(ElCodigo(puesto_, "COLOR", azul), f.PrepararTexto("2", 25));
  std::string rojo_otra_vez = "rojo";
  EXPECT_EQ(ElCodigo(puesto_, "color", rojo_otra_vez), f.PrepararTexto("1", 25));
  std::string talle = "  XL ";
  EXPECT_EQ(ElCodigo(puesto_, "Talle", talle), f.PrepararTexto("1", 25));
  std::string vacio = "  ";
  EXPECT_EQ(ElCodigo(puesto_, "Talle", vacio), "");
  EXPECT_EQ(Filas(puesto_.gCnn(),
                  "SELECT CLAVE, VALOR, TRIM(DESCRIPCION) FROM TA_CONFIGURACION "
                  "WHERE CLAVE LIKE '%_ART_%' ORDER BY CLAVE"),
            (std::vector<std::string>{"COLOR_ART_Azul|Azul|2", "COLOR_ART_Rojo|  Rojo |1",
                                      "TALLE_ART_XL|XL|1"}));
}

// Another program reads while the new row is committed: the commit is
// refused and raises to the caller, and the transaction is undone before the
// call returns, even when its first rollback is refused too; another
// workstation finds no row and can write at once. Once the reader has gone
// the same description is created and committed.
TEST_F(ElCodigoTest, ARefusedCommitRaisesAndLeavesNothingOpen) {
  testsupport::RollbackRechazado rechazo;
  codestest::Conectar(puesto_, db_.ConnectionString());
  // The lock timeout is set on the connection just opened, which replaces the one from SetUp.
  puesto_.gCnn().SetLockTimeout(1);
  testsupport::LectorAbierto lector(db_.Path());
  lector.Leer();
  rechazo.Armar(1);
  std::string valor = "NUEVO";
  EXPECT_THROW(ElCodigo(puesto_, "v_ta_rubros", valor), basic::RuntimeError);
  EXPECT_EQ(rechazo.Rechazados(), 1);
  // The reader goes before the second workstation writes, so only a transaction left open by
  // puesto_ could still block that insert.
  lector.Soltar();

  data::DB_Dll otro;
  codestest::Conectar(otro, db_.ConnectionString());
  otro.gCnn().SetLockTimeout(1);
  EXPECT_TRUE(
      Filas(otro.gCnn(), "SELECT idrubro FROM V_TA_RUBROS WHERE descripcion = 'NUEVO'").empty());
  EXPECT_NO_THROW(otro.gCnn().Execute(
      "INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES (' 500', 'DEL OTRO')"));

  // The retry numbers from the row the other workstation has stored meanwhile: " 500" gives "
  // 501".
  EXPECT_EQ(ElCodigo(puesto_, "v_ta_rubros", valor), " 501");
  EXPECT_EQ(Filas(otro.gCnn(), "SELECT idrubro FROM V_TA_RUBROS WHERE descripcion = 'NUEVO'"),
            std::vector<std::string>{" 501"});
}

// An insert that fails on a full disk (the engine then undoes the whole
// transaction itself) is shown in its box and nothing is committed; the code
// computed is still returned, and the next call works.
TEST_F(ElCodigoTest, AFailedInsertIsShownAndNothingIsCommitted) {
  Ejecutar("INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES (' 010', 'OTRO')");
  prompts_.ExpectMsgBox(::testing::_, ui::kOkOnly, 0);
  std::string valor = "NUEVO";
  {
    // The limit lasts only for this block, so the later reads and the second call run without it.
    testsupport::LimiteTamanoArchivo disco_lleno(1);
    EXPECT_EQ(ElCodigo(puesto_, "v_ta_rubros", valor), " 011");
  }
  prompts_.VerifyAndClear();
  EXPECT_EQ(Rubros(), std::vector<std::string>{" 010|OTRO"});
  // The failed attempt used up no number: " 010" is still the highest code, so " 011" comes out
  // again and this time is stored.
  EXPECT_EQ(ElCodigo(puesto_, "v_ta_rubros", valor), " 011");
  EXPECT_EQ(Rubros(), (std::vector<std::string>{" 010|OTRO", " 011|NUEVO"}));
}

// Case is ignored but blanks are not trimmed, so " M" gives U. An empty description gives F, not
// U.
TEST(ElCodigoSexo, WordsGiveTheirLetterAndAnythingElseU) {
  data::DB_Dll sin_conexion;  // the sex codes read nothing
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"M", "M"},         {"masculino", "M"}, {"MEN", "M"}, {"", "F"},
      {"Femenino", "F"},  {"female", "F"},    {"D", "D"},   {"derecha", "D"},
      {"IZQUIERDO", "I"}, {"i", "I"},         {" M", "U"},  {"otro", "U"}};
  for (const auto& [valor, codigo] : casos) {
    std::string v = valor;
    EXPECT_EQ(ElCodigo(sin_conexion, "Sexo", v), codigo) << "'" << valor << "'";
  }
}

// Both threads ask for the same 15 COMUN descriptions and for 15 of their own, each through its
// own connection. Whichever comes second on a COMUN description must get the code of the row
// already there.
TEST_F(ElCodigoTest, TwoWorkstationsAtOnceGetDistinctCodesAndOneRowPerDescription) {
  data::DB_Dll puestoA, puestoB;
  codestest::Conectar(puestoA, db_.ConnectionString());
  codestest::Conectar(puestoB, db_.ConnectionString());
  constexpr int kVeces = 15;
  const auto trabajo = [&](data::DB_Dll& puesto, const std::string& propio) {
    std::vector<std::string> codigos;
    for (int i = 0; i < kVeces; ++i) {
      std::string comun = "COMUN " + std::to_string(i);
      std::string solo = propio + " " + std::to_string(i);
      // The shared description goes in first, so even positions hold COMUN codes and odd ones the
      // thread's own; the comparison below relies on this.
      codigos.push_back(ElCodigo(puesto, "v_ta_rubros", comun));
      codigos.push_back(ElCodigo(puesto, "v_ta_rubros", solo));
    }
    return codigos;
  };
  auto a = std::async(std::launch::async, [&] { return trabajo(puestoA, "A"); });
  auto b = std::async(std::launch::async, [&] { return trabajo(puestoB, "B"); });
  // get() waits for the thread and rethrows an error raised in it, so the table is read only after
  // both have finished.
  const auto codigosA = a.get();
  const auto codigosB = b.get();

  const auto filas = Rubros();
  EXPECT_EQ(filas.size(), 3u * kVeces);
  for (int i = 0; i < kVeces; ++i) {
    EXPECT_EQ(codigosA[2 * i], codigosB[2 * i]) << "COMUN " << i;  // one row, one code
  }
  // The 60 returned codes hold each of the 15 COMUN codes twice; without repeats 45 remain, one
  // for each row.
  std::vector<std::string> todos = codigosA;
  todos.insert(todos.end(), codigosB.begin(), codigosB.end());
  std::sort(todos.begin(), todos.end());
  todos.erase(std::unique(todos.begin(), todos.end()), todos.end());
  EXPECT_EQ(todos.size(), 3u * kVeces);
}

// On SQL Server the maxima are read under an update lock held to the end of
// the transaction; the insert names the table as passed.
TEST(ElCodigoSqlServer, TheMaximumIsReadUnderLockInsideTheTransaction) {
  testsupport::FakeDbScope fake;
  data::DB_Dll db;
  codestest::Conectar(db, "PROVIDER=SQLOLEDB;Server=PLANTA;Database =CARNES;UId=sa;Pwd=x;");
  adodb::FakeServer& server = fake.Server("PLANTA");
  // The query for block 1 also contains "MAX(", so this narrower answer is registered ahead of the
  // general one. With it block 1 ends at 1005 and the result is 1006; the Null maximum below
  // stands for a block without codes.
  server.OnStatement("SUBSTRING(IdTipo, 1, 1) = '1'",
                     adodb::FakeResult({"Maximo"}, {{basic::Variant(std::string("1005"))}}));
  server.OnStatement("MAX(", adodb::FakeResult({"Maximo"}, {{basic::Variant(basic::Null)}}));
  // A result with columns but no rows: the description is not stored yet.
  server.OnStatement("SELECT *", adodb::FakeResult({"IdTipo", "descripcion"}));

  std::string valor = "NUEVA";
  EXPECT_EQ(ElCodigo(db, "V_TA_TipoArticulo", valor), "1006");
  const auto& enviadas = server.Statements();
  ASSERT_EQ(enviadas.size(), 5u);
  EXPECT_EQ(enviadas[0],
            "SELECT * FROM V_TA_TipoArticulo with(nolock)   WHERE descripcion ='NUEVA'");
  EXPECT_EQ(enviadas[1],
            "SELECT MAX(IdTipo) AS Maximo From V_TA_TipoArticulo WITH (UPDLOCK, HOLDLOCK) WHERE "
            "(SUBSTRING(IdTipo, 1, 1) = ' ') ");
  EXPECT_THAT(enviadas[2], ::testing::HasSubstr(
                               "WITH (UPDLOCK, HOLDLOCK) WHERE (SUBSTRING(IdTipo, 1, 1) = '1')"));
  // The search by description is repeated after the locked reads and before the insert, so that a
  // row added since the first search can be found instead of being duplicated.
  EXPECT_EQ(enviadas[3], enviadas[0]);
  EXPECT_EQ(enviadas[4],
            "insert into V_TA_TipoArticulo(idtipo,descripcion) values('1006','NUEVA')");
  EXPECT_THAT(server.Calls(), ::testing::ElementsAre("Open", "BeginTrans", "CommitTrans"));

  // A refused insert: called alone, its transaction is rolled back, never
  // committed, its error is shown once the lock is released and the code is
  // still returned; inside the caller's transaction it raises and shows
  // nothing.
  server.Reset();
  // Reset has cleared the answers and the recorded calls, so the answers are set again and the
  // call lists below contain no "Open".
  server.OnStatement("MAX(", adodb::FakeResult({"Maximo"}, {{basic::Variant(basic::Null)}}));
  server.OnStatement("SELECT *", adodb::FakeResult({"IdTipo", "descripcion"}));
  server.FailStatement("insert into", basic::err::kIntegrityViolation,
                       adodb::Diagnostic{"23000", 2627, "Clave duplicada", ""});
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectMsgBox(::testing::HasSubstr("Clave duplicada"), 1, 0);
  std::string otra = "OTRA";
  // With no maximum in any block the code is "1000", returned although its insert was refused.
  EXPECT_EQ(ElCodigo(db, "v_ta_tipoarticulo", otra), "1000");
  EXPECT_THAT(server.Calls(), ::testing::ElementsAre("BeginTrans", "RollbackTrans"));
  std::string en_transaccion = "OTRA";
  try {
    ElCodigo(db, "v_ta_tipoarticulo", en_transaccion, true);
    ADD_FAILURE() << "no error raised";
  } catch (const basic::RuntimeError& e) {
    EXPECT_THAT(e.Description(), ::testing::HasSubstr("Clave duplicada"));
  }
  EXPECT_THAT(server.Calls(),
              ::testing::ElementsAre("BeginTrans", "RollbackTrans"));  // none of its own

  server.Reset();
  std::string cualquiera = "X";
  // An unknown table name gives an empty code before any statement is sent.
  EXPECT_EQ(ElCodigo(db, "v_ta_desconocida", cualquiera), "");
  EXPECT_TRUE(server.Statements().empty());
}

}  // namespace

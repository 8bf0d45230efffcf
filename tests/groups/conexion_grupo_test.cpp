// The target connection: the switch of gDB_Grupo to a company's database on
// scripted servers, and the column list of a table on an embedded database.
#include "groups/conexion_grupo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/fake_engine.h"
#include "soporte_grupos.h"
#include "support/fake_db.h"
#include "support/test_db.h"

namespace groups {
namespace {

using adodb::FakeResult;
using basic::Variant;

using testing::Reiniciar;

// Both tests run on process-wide connections: the constructor opens the main one on a scripted
// server, and the destructor resets it and the group's, so that no open connection or setting
// passes to the next test.
class ConectarEmpresaGrupoTest : public ::testing::Test {
 protected:
  ConectarEmpresaGrupoTest() {
    data::DB_Dll& db = data::gDB_Dll();
    db.OpenServerADODB(false, adodb::adUseClient, testsupport::FakeConnectionString(), false,
                       false);
  }
  ~ConectarEmpresaGrupoTest() override {
    Reiniciar(gDB_Grupo());
    Reiniciar(data::gDB_Dll());
  }
  void Ajuste(const std::string& clave, const std::string& valor) {
    // The answer is tied to the key within its SQL quotes, such as 'GRP_Base', and holds a single
    // row with an empty valoraux.
    seams_.Server().OnStatement("'" + clave + "'",
                                FakeResult({"VALOR", "valoraux"}, {{valor, ""}}));
  }

  // As a member it exists before the constructor's body opens the connection, and it outlives the
  // resets in the destructor's body.
  testsupport::FakeDbScope seams_;
};

TEST_F(ConectarEmpresaGrupoTest, ThePortIsDroppedAndTheDatabaseIsTheLogin) {
  // The user differs from the database on purpose: a login of EMPRESA2 can then come only from the
  // database name, not from this argument.
  std::string servidor = "SRV01:1433", base = "EMPRESA2", usuario = "otro";
  ConectarEmpresaGrupo(servidor, base, usuario);

  const adodb::FakeServer& srv = seams_.Server("SRV01");
  // Fatal, because LastOpen below needs an open to have been recorded.
  ASSERT_EQ(srv.Opens(), 1);
  const adodb::OpenRequest& pedido = srv.LastOpen();
  EXPECT_EQ(pedido.connection_string.Server(), "SRV01");
  EXPECT_EQ(pedido.connection_string.Database(), "EMPRESA2");
  EXPECT_EQ(pedido.connection_string.User(), "EMPRESA2");
  EXPECT_EQ(pedido.connection_string.Password(), "EMPRESA2");
  // A target that does not answer is given up after ADO's 15 seconds (0
  // would wait for ever).
  EXPECT_EQ(pedido.connection_timeout, 15);
  EXPECT_TRUE(gDB_Grupo().gOpenFlag);
  // The caller's variables keep what was given; nothing was read.
  EXPECT_EQ(servidor, "SRV01:1433");
  EXPECT_EQ(usuario, "otro");
  // With all three arguments given, no group setting may be looked up.
  EXPECT_THAT(seams_.Server().Statements(),
              ::testing::Not(::testing::Contains(::testing::HasSubstr("GRP_"))));
  // The main connection stays where it was.
  EXPECT_EQ(seams_.Server().Opens(), 1);
  EXPECT_EQ(data::gDB_Dll().gCnn().ConnectionString(), testsupport::FakeConnectionString());
}

TEST_F(ConectarEmpresaGrupoTest, EmptyArgumentsComeFromTheGroupSettingsAndAreWrittenBack) {
  Ajuste("GRP_Server", "SRV02:1500");
  Ajuste("GRP_Base", "GRUPO");
  Ajuste("GRP_User", "usuario_grupo");
  std::string servidor, base, usuario;
  ConectarEmpresaGrupo(servidor, base, usuario);
  // The caller gets the setting with its port, though the connection goes to the host SRV02 alone.
  EXPECT_EQ(servidor, "SRV02:1500");
  EXPECT_EQ(base, "GRUPO");
  // The user is read and handed back too, yet the login below is still the database, GRUPO.
  EXPECT_EQ(usuario, "usuario_grupo");
  const adodb::OpenRequest& pedido = seams_.Server("SRV02").LastOpen();
  EXPECT_EQ(pedido.connection_string.Database(), "GRUPO");
  EXPECT_EQ(pedido.connection_string.User(), "GRUPO");

  // A blank is not empty: it is used as it stands.
  std::string blanco = " ", otra = "EMPRESA3";
  seams_.Server("SRV02").FailOpens(0);
  // The server variable still holds SRV02:1500 from the first call, so the old target's close and
  // the new open are both recorded on the same scripted server.
  ConectarEmpresaGrupo(servidor, otra, blanco);
  // Had the blank counted as empty, the scripted GRP_User would have replaced it with
  // usuario_grupo.
  EXPECT_EQ(blanco, " ");
  // The previous target was closed before the switch.
  EXPECT_THAT(seams_.Server("SRV02").Calls(), ::testing::Contains("Close"));
  EXPECT_EQ(seams_.Server("SRV02").LastOpen().connection_string.Database(), "EMPRESA3");
}

class VerificaCamposTest : public ::testing::Test {
 protected:
  VerificaCamposTest() {
    data::DB_Dll& db = data::gDB_Dll();
    db.gServidor = "SQLITE";
    db.gDBName = base_.Name();
    db.OpenServerADODB(false, adodb::adUseClient, base_.ConnectionString(), false, false);
    db.gCnn().Execute(
        "CREATE TABLE T_PRECIOS (ID INTEGER PRIMARY KEY, CODIGO VARCHAR(10), PRECIO MONEY, "
        "Observaciones TEXT)");
  }
  ~VerificaCamposTest() override { Reiniciar(data::gDB_Dll()); }

  testsupport::FakeDbScope seams_;
  // Declared after the seams, so it is destroyed before them, and both go only after the
  // destructor's body has reset the connection.
  testsupport::TestDb base_;
};

TEST_F(VerificaCamposTest, ColumnsInOrderWithoutTheExcludedOnesInAnyCase) {
  struct Caso {
    std::string tabla;
    std::vector<std::string> excluir;
    bool corchetes;
    std::string campos, tipos;
  };
  // Types are ADO type numbers, matched to the columns by position: ID 3, CODIGO 200, PRECIO 6,
  // Observaciones 201. Excluding ID therefore drops the leading 3 as well. The second case fills
  // the first and the last exclusion, to cover both ends of the argument list.
  const std::vector<Caso> casos = {
      {"T_PRECIOS", {"", "", "", "", ""}, false, "ID,CODIGO,PRECIO,Observaciones", "3,200,6,201"},
      {"T_PRECIOS", {"id", "", "", "", "OBSERVACIONES"}, false, "CODIGO,PRECIO", "200,6"},
      {"t_precios", {"ID", "", "", "", ""}, true, "[CODIGO],[PRECIO],[Observaciones]", "200,6,201"},
      {"T_NINGUNA", {"", "", "", "", ""}, false, "", ""},
  };
  for (const auto& c : casos) {
    // A leftover text shows that the type list is replaced, not appended to, and is emptied for an
    // unknown table.
    std::string tipos = "previo";
    // The fifth exclusion is passed last, after the output argument, apart from the other four.
    const std::string campos =
        VerificaCampos(c.tabla, data::gDB_Dll(), c.excluir[0], c.excluir[1], c.excluir[2],
                       c.excluir[3], c.corchetes, tipos, c.excluir[4]);
    EXPECT_EQ(campos, c.campos) << c.tabla;
    EXPECT_EQ(tipos, c.tipos) << c.tabla;
  }
}

}  // namespace
}  // namespace groups

// The query driver's tree road and its clean-up, and the table query
// definitions: the key rules, and the whole road from a table name through
// the real pick list (every statement loaded on the fixture, so one that
// does not run fails through the scripted prompts) to the chosen key.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "consulta_prueba.h"
#include "query/def_qconsulta.h"

namespace query {
namespace {

using ::testing::ElementsAre;

// Runs whole look-ups against a filled database, with the operator's part scripted beforehand. A
// test queues a choice with ElegirFila (a column and the text to find in it, where "" cancels) or
// a tree handler in arbol_, then calls the search. Each form shown leaves a record in mostrados_,
// and the result is read from gConsulta() or from the caller's own variables. Those variables
// carry names in and values out, so within a test the order of calls matters: a result left by one
// look-up is the input of the next.
class ConsultaTablaTest : public prueba::ConsultaTest {
 protected:
  void SetUp() override {
    ConsultaTest::SetUp();
    Ejecutar(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TipoVista, RAZON_SOCIAL, CONTACTO, "
        "NUMERO_DOCUMENTO, Dada_De_Baja) VALUES "
        "('C1','Cliente uno','CL','Almacen Uno','Ana','20111','0'),"
        "('C2','Cliente dos','CL','Bar Dos','Beto','20222','1'),"
        "('C3','Cliente tres','CL','Cafe Tres','Carla','20333','0'),"
        "('P1','Proveedor uno','PR','Frigorifico Norte','Dario','30111','0'),"
        "('P2','Proveedor dos','PR','Granja Sur','Eva','30222','1')");
    Ejecutar("CREATE TABLE T_CODIGOS (CODIGO VARCHAR(10), ACTIVO INT, X INT)");
    Ejecutar("INSERT INTO T_CODIGOS VALUES ('A',1,2),('B',0,2),('C',1,0)");
    Ejecutar(
        "CREATE TABLE T_PRECIOS (ID INT, CODIGO VARCHAR(10), DESCRIPCION VARCHAR(20), PRECIO INT)");
    Ejecutar("INSERT INTO T_PRECIOS VALUES (1,'A','Uno',10),(2,'B','Dos',20)");
    Ejecutar("CREATE TABLE T_VACIA (ID INT, FECHAHORA_GRABACION DATETIME)");
    Ejecutar("INSERT INTO T_VACIA VALUES (1, NULL)");
    // The ids are stored padded with blanks, "   2", while the list shows and returns "2". The
    // look-up of the rubros below depends on that trimming both to find its row and to check its
    // key.
    Ejecutar(
        "INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES ('   1','Carnes'),('   "
        "2','Fiambres')");
    Ejecutar("INSERT INTO V_TA_VENDEDORES VALUES ('V1','Juan Perez'),('V2','Maria Gomez')");
  }
};

TEST_F(ConsultaTablaTest, ListSearchReturnsTheChoiceAndResetsTheCallersSetUp) {
  Mascaras({Mascara("VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|")});
  Lib_ClsCons3& g = gConsulta();
  g.CampoDevuelto = "CODIGO";
  g.UsaCantidades = true;
  // The names are asked for in another order than the mask's columns, so that Valores can be seen
  // to follow the request: Carla, Cafe Tres, C3, and not the order on the screen.
  g.CmpsDevueltos->assign({"CONTACTO", "RAZON_SOCIAL", "CODIGO"});
  ElegirFila(0, "Cafe Tres");
  // The key the caller already has goes in as the text to search for; it reaches the form as
  // FiltroInicial.
  std::string clave = "Ca";
  std::string campo, where, opcional;
  bool arbol = false;
  g.ConsultaSearch("VT_CLIENTES", g.CmpsDevueltos, clave, campo, where, opcional, arbol);
  ASSERT_EQ(mostrados_.size(), 1u);
  EXPECT_EQ(mostrados_[0].FiltroInicial, "Ca");
  EXPECT_EQ(mostrados_[0].CampoDevuelto, "CODIGO");
  EXPECT_THAT(mostrados_[0].CmpsDevueltos, ElementsAre("CONTACTO", "RAZON_SOCIAL", "CODIGO"));
  EXPECT_EQ(g.ValorDevuelto.ToString(), "C3");
  ASSERT_TRUE(g.Valores);
  EXPECT_THAT(*g.Valores, ElementsAre("Carla", "Cafe Tres", "C3"));
  ASSERT_TRUE(g.Cantidades);
  // Cantidades is an empty collection and not a null one when no quantity was entered, even with
  // UsaCantidades set.
  EXPECT_TRUE(g.Cantidades->empty());
  EXPECT_EQ(g.CampoDevuelto, "");
  // The driver's own collection is emptied, not dropped: callers add to it.
  ASSERT_TRUE(g.CmpsDevueltos);
  EXPECT_TRUE(g.CmpsDevueltos->empty());

  // A collection of the caller's own is emptied and its reference cleared;
  // Checks reads false again; a cancel gives "" and no Valores.
  Coleccion propia =
      std::make_shared<std::vector<std::string>>(std::vector<std::string>{"A", "B", "C"});
  // The second reference keeps the collection alive once the driver clears propia. Without it the
  // emptying could not be told apart from the release.
  const Coleccion copia = propia;
  g.Checks = true;
  ElegirFila(0, "");
  g.ConsultaSearch("VT_CLIENTES", propia, clave, campo, where, opcional, arbol);
  EXPECT_TRUE(mostrados_.back().CheckBoxes);
  EXPECT_FALSE(propia);
  EXPECT_TRUE(copia->empty());
  EXPECT_FALSE(g.Checks);
  EXPECT_EQ(g.ValorDevuelto.ToString(), "");
  EXPECT_FALSE(g.Valores);
  ASSERT_TRUE(g.Cantidades);
}

TEST_F(ConsultaTablaTest, TreeSearchShowsTheTreeAndReturnsTheChosenCode) {
  // The codes 11 and 12 extend the code 1. A node's key is the letter A followed by its code, so
  // "A12" below selects the code 12.
  Ejecutar("INSERT INTO TA_CCOSTO VALUES ('1','Planta'),('11','Faena'),('12','Desposte')");
  Lib_ClsCons3& g = gConsulta();
  g.CampoDevuelto = "CODIGO";
  g.Checks = true;
  // The handler is set before the search because the search shows the form and reads the choice
  // before it returns.
  arbol_ = [](Lib_FrmCons3Tree& t) {
    t.TreeV->setCurrentItem(t.Nodo("A12"));
    t.CmdAceptar_Click();
  };
  std::string clave, campo, where, opcional;
  bool arbol = true;
  // The first argument may be a whole statement instead of a table name; arbol set to true sends
  // it to the tree form and not to the list.
  g.ConsultaSearch("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO", g.CmpsDevueltos,
                   clave, campo, where, opcional, arbol);
  ASSERT_EQ(mostrados_.size(), 1u);
  EXPECT_TRUE(mostrados_[0].arbol);
  EXPECT_EQ(mostrados_[0].CampoDevuelto, "CODIGO");
  EXPECT_EQ(mostrados_[0].filas, 3);
  EXPECT_EQ(g.ValorDevuelto.ToString(), "12");
  EXPECT_EQ(g.CampoDevuelto, "");
  EXPECT_TRUE(g.Checks);  // the tree road leaves Checks alone
}

// ------------------------------------------------------ table definitions

TEST_F(ConsultaTablaTest, DefinitionsGiveTheColumnsAndKeys) {
  // An empty tablaFinal means that the definition leaves the table's name as it was given.
  struct Caso {
    std::string tabla, mostrar, clave, descripcion, tablaFinal;
  };
  // Names match whatever their case, but the key's spelling may follow it: V_TA_Rubros gives
  // IDRubro and v_ta_rubros gives IDrubro. Some definitions blank the description and others
  // repeat the shown column. MA_CHOFERES shows two columns and describes the row by NOMBRES alone.
  const std::vector<Caso> casos = {
      {"vt_clientes", "Razon_Social", "Codigo", "", ""},
      {"TA_COMPROBANTES", "Descripcion", "Codigo", "", "VT_TA_Cpte"},
      {"V_TA_Rubros", "DESCRIPCION", "IDRubro", "", ""},
      {"v_ta_rubros", "DESCRIPCION", "IDrubro", "", ""},
      {"V_TA_Bancos", "DESCRIPCION", "IDBanco", "", ""},
      {"V_TA_Tecnicos", "NOMBRE", "IDTecnico", "", ""},
      {"V_TA_ORIGEN", "DESCRIPCION", "IDORIGEN", "", ""},
      {"V_TA_Cajas", "DESCRIPCION", "IDCajas", "", ""},
      {"V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", "", ""},
      {"V_TA_TipoArticulo", "DESCRIPCION", "IDTIPO", "", ""},
      {"P_TA_IDIOMAS", "Descripcion", "IDIDIOMA", "", ""},
      {"P_TA_TITULOs", "Descripcion", "IDTITULO", "", ""},
      {"P_MA_Empresas", "NombreEmpresa", "IDEmpresa", "", ""},
      {"P_TA_Areas", "Descripcion", "IDAreas", "", ""},
      {"P_TA_FormasDePago", "Descripcion", "IDFormasDePago", "", ""},
      {"P_SINDICATOS", "Descripcion", "IdSindicato", "", ""},
      {"P_TA_Funciones", "DESCRIPCION", "IDFunciones", "", ""},
      {"TA_Rubros", "DESCRIPCION", "IDRubro", "", ""},
      {"TA_TipoArticulo", "DESCRIPCION", "IDTIPO", "", ""},
      {"P_MA_Clientes", "RAZON_SOCIAL", "IDCLIENTE", "", ""},
      {"TA_Cpte", "DESCRIPCION", "CODIGO", "DESCRIPCION", ""},
      {"V_TA_VENDEDORES", "NOMBRE", "idvendedor", "NOMBRE", ""},
      {"V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION", ""},
      {"V_MV_COTIZAR", "COT_OBSERVACIONES", "IDARTICULO", "COT_OBSERVACIONES", ""},
      {"MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION", ""},
      {"MA_MODELOS", "NOMBRE", "NOMBRE", "NOMBRE", ""},
      {"MA_CHOFERES", "APELLIDO, NOMBRES", "CODIGO", "NOMBRES", ""},
      {"MA_DESTINATARIOS", "NOMBRE", "CODIGO", "NOMBRE", ""},
      {"MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MODELO,TIPO", "PATENTE", "MODELO", ""},
      {"MV_EJERCICIOS", "DESCRIPCION", "PERIODO", "DESCRIPCION", ""},
      {"TA_USUARIOS", "NOMBRE", "NOMBRE", "", ""},
      {"TA_OTRA", "DESCRIPCION", "CODIGO", "DESCRIPCION", ""},
      {"ta_codigospostales", "LOCALIDAD", "cp", "LOCALIDAD", ""},
      {"MA_CONTACTOS", "Razon_Social", "Codigo", "Razon_Social", ""},
      {"ma_clientes_x", "Razon_Social", "Codigo", "Codigo_sucursal", ""},
      {"MA_OTRA", "Descripcion", "Codigo", "Descripcion", ""},
      {"[MA_CAMIONES]", "nombre", "Codigo", "nombre", ""},
      {"MV_PROCESOS", "ASUNTO", "ID", "ASUNTO", ""},
      // Nothing matches: the caller's outputs stay.
      {"MV_ASIENTOS", "m", "c", "d", ""},
      {"[MA_OTRA]", "m", "c", "d", ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabla);
    // The outputs start from marks of their own, which tells a definition that sets "" from one
    // that sets nothing: for V_TA_Rubros d goes from "d" to "", for MV_ASIENTOS it stays "d".
    std::string tabla = c.tabla, m = "m", k = "c", d = "d";
    // The table's name is an output as well: TA_COMPROBANTES comes back as VT_TA_Cpte.
    DefinicionConsultaTabla(tabla, m, k, d);
    EXPECT_EQ(m, c.mostrar);
    EXPECT_EQ(k, c.clave);
    EXPECT_EQ(d, c.descripcion);
    EXPECT_EQ(tabla, c.tablaFinal.empty() ? c.tabla : c.tablaFinal);
  }
}

TEST_F(ConsultaTablaTest, TableLookUpWithMasksListsByMaskOrByTheFallBackStatement) {
  Mascaras(MascarasPorDefecto());
  // No mask record for the rubros: the definitions' statement.
  ElegirFila(1, "2");
  std::string tabla = "V_TA_Rubros", mostrar, clave, descripcion, where;
  // With masks in use the list is shown even though ejecutar is false. The flag decides only when
  // there are no masks, as the last test here shows.
  bool ejecutar = false;
  EjecutaConsultaTabla(tabla, mostrar, clave, descripcion, ejecutar, where);
  ASSERT_EQ(mostrados_.size(), 1u);
  EXPECT_EQ(mostrados_[0].sql, "select DESCRIPCION,IDRubro from V_TA_Rubros ");
  EXPECT_EQ(clave, "2");
  // The definition of the rubros has no description column, so no second value is asked for.
  EXPECT_EQ(descripcion, "");

  // The sellers' mask, and their name as the second value.
  ElegirFila(0, "Maria Gomez");
  tabla = "V_TA_VENDEDORES";
  // The key and description still hold the last look-up's results. That does no harm here, because
  // the definition of the sellers overwrites both before the list is built.
  EjecutaConsultaTabla(tabla, mostrar, clave, descripcion, ejecutar, where);
  EXPECT_EQ(mostrados_[1].sql,
            "SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM V_TA_VENDEDORES ORDER BY NOMBRE");
  EXPECT_EQ(mostrados_[1].CampoDevuelto, "idvendedor");
  EXPECT_EQ(clave, "V2");
  EXPECT_EQ(descripcion, "Maria Gomez");
  EXPECT_TRUE(gConsulta().CmpsDevueltos->empty());

  // A cancel empties both.
  ElegirFila(0, "");
  EjecutaConsultaTabla(tabla, mostrar, clave, descripcion, ejecutar, where);
  EXPECT_EQ(clave, "");
  EXPECT_EQ(descripcion, "");
}

// A table that no definition knows is listed by its own columns and
// returns the key column the caller named; the families by their tree.
TEST_F(ConsultaTablaTest, TableLookUpOfATableNoDefinitionKnows) {
  Mascaras(MascarasPorDefecto());
  ElegirFila(2, "B");
  // For a table without a definition, clave is both input and output: it goes in naming the key
  // column, CODIGO, and comes out holding the chosen row's value, B.
  std::string tabla = "T_PRECIOS", mostrar, clave = "CODIGO", descripcion, where;
  bool ejecutar = true;
  EjecutaConsultaTabla(tabla, mostrar, clave, descripcion, ejecutar, where);
  ASSERT_EQ(mostrados_.size(), 1u);
  // The table's own columns are listed last to first, without ID, and the rows are ordered by
  // DESCRIPCION.
  EXPECT_EQ(mostrados_[0].sql,
            "SELECT TOP 1000 PRECIO,DESCRIPCION,CODIGO FROM T_PRECIOS ORDER BY DESCRIPCION");
  EXPECT_EQ(mostrados_[0].CampoDevuelto, "CODIGO");
  EXPECT_EQ(clave, "B");

  Ejecutar("INSERT INTO V_TA_FAMILIAS VALUES ('1','Carnes'),('11','Vacunos'),('2','Fiambres')");
  arbol_ = [](Lib_FrmCons3Tree& t) {
    t.TreeV->setCurrentItem(t.Nodo("A11"));
    t.CmdAceptar_Click();
  };
  tabla = "v_ta_familias";
  // The key column has to be named again, since clave now holds "B" from the look-up above.
  clave = "IdFamilia";
  EjecutaConsultaTabla(tabla, mostrar, clave, descripcion, ejecutar, where);
  ASSERT_EQ(mostrados_.size(), 2u);
  EXPECT_TRUE(mostrados_[1].arbol);
  EXPECT_EQ(mostrados_[1].filas, 3);
  EXPECT_EQ(clave, "11");
  EXPECT_EQ(descripcion, "");
}

TEST_F(ConsultaTablaTest, TableLookUpWithoutMasksRunsOnlyWhenAsked) {
  std::string tabla = "V_TA_Rubros", mostrar, clave, descripcion, where;
  bool ejecutar = false;
  EjecutaConsultaTabla(tabla, mostrar, clave, descripcion, ejecutar, where);
  EXPECT_TRUE(mostrados_.empty());
  // When nothing runs, clave is left holding the key column's name and not a value, so a caller
  // must not read it as a choice.
  EXPECT_EQ(clave, "IDRubro");

  ejecutar = true;
  ElegirFila(0, "Juan Perez");
  tabla = "V_TA_VENDEDORES";
  EjecutaConsultaTabla(tabla, mostrar, clave, descripcion, ejecutar, where);
  ASSERT_EQ(mostrados_.size(), 1u);
  // Without masks the statement is made from the definition alone, with neither a row limit nor an
  // order.
  EXPECT_EQ(mostrados_[0].sql, "select NOMBRE,idvendedor from V_TA_VENDEDORES ");
  EXPECT_TRUE(mostrados_[0].sinCmps);
  EXPECT_EQ(clave, "V1");
  // No second value is requested on this road, so descripcion keeps the column name that the
  // definition put there; only the key comes back from the row.
  EXPECT_EQ(descripcion, "NOMBRE");
}

}  // namespace
}  // namespace query

// The LIKE search of the look-up tables: every branch's search and list
// statement blank for blank (each loaded by the real pick list on the
// fixture, so a statement that does not run fails through the scripted
// prompts), the fixed and mask conditions, the article cases, the notices,
// the extra results, and typed text that tries to leave its literal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "consulta_prueba.h"
#include "platform/basic/text.h"
#include "query/consulta_like.h"

namespace query {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Calls SubConsultaLike on a handful of rows whose contents make a lost or added condition change
// a row count. Llamar makes the call; mostrados_ then tells which statement was run and how many
// rows it gave. A test that sets no pick gets a cancelled form.
class LikeTest : public prueba::ConsultaTest {
 protected:
  void SetUp() override {
    ConsultaTest::SetUp();
    // C2 is the one account with Dada_De_Baja 1, so a client search that loses that condition
    // finds it. The doubled quotes store a single one, as in O'Brien. P2 has a percent sign in its
    // names for the wildcard checks.
    Ejecutar(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TipoVista, RAZON_SOCIAL, CONTACTO, "
        "NUMERO_DOCUMENTO, Dada_De_Baja) VALUES "
        "('C1','Cuenta uno','CL','Almacen Uno','Ana','20111','0'),"
        "('C2','Cuenta dos','CL','Bar Dos','Beto','20222','1'),"
        "('C3','O''Brien','CL','O''Brien e hijos','Carla','20333','0'),"
        "('P1','Cuenta tres','PR','Frigorifico Norte','Dario','30111','0'),"
        "('P2','Cuenta 10%','PR','Granja 10% Sur','Eva','30222','0')");
    // Article 3 is the suspended one. Ids 1 and 11 share their first digit, so a search by code
    // for 1 finds two. The names a_b and axb show whether the underscore acts as a wildcard.
    Ejecutar(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, SUSPENDIDO, RutaImagen) VALUES "
        "('1','Tornillo x 10',0,'a.jpg'),('2','Tornillo grande 10',0,NULL),"
        "('3','Tornillo viejo 10',1,NULL),('4','O''Brien',0,NULL),('5','Descuento 10%',0,NULL),"
        "('6','a_b',0,NULL),('7','axb',0,NULL),('11','Clavo',0,NULL)");
    Ejecutar(
        "INSERT INTO V_MA_PRECIOS (IDLISTA, IDARTICULO, PRECIO) VALUES ('   1','1',15),"
        "('   1','2',25),('   2','1',99)");
    Ejecutar(
        "INSERT INTO MA_CONTACTOS VALUES (1,'Ana Lopez','Calle 1','Salta','111'),"
        "(2,'Juan O''Brien','Calle 2','Jujuy','222')");
    Ejecutar("INSERT INTO VT_MAPINFO_CALLES VALUES ('San Martin','Salta'),('Belgrano','Salta')");
    Ejecutar("INSERT INTO MAPINFO_LOCALIDADES VALUES ('Salta','Capital','4400')");
    // A consignee's Id is client, code and branch run together and later cut by position, so the
    // first row is padded to full widths. The second leaves its code unpadded and its branch
    // empty, which gives the short Id C002X.
    Ejecutar(
        "INSERT INTO MA_DESTINATARIOS VALUES ('C001','D1              ','SUC1  ','Planta Norte',"
        "'Ruta 9'),('C002','X','','Planta Sur','Ruta 34')");
    Ejecutar("INSERT INTO V_MA_EMAIL VALUES ('Alta cliente','x','a@b'),('Baja cliente','y','c@d')");
    Ejecutar("INSERT INTO V_TA_TECNICOS VALUES ('T1','Jose Diaz'),('T2','Rosa Paz')");
    Ejecutar("INSERT INTO V_TA_TAREAS VALUES ('1','Limpieza'),('2','Desposte')");
    // Id and IdTropa must differ (7 and 100, 8 and 101): the extra value that comes back is Id,
    // and equal numbers would hide a mix-up.
    Ejecutar(
        "INSERT INTO V_MV_TROPA (Id, IdTropa, IdPlanillaMatanza, Dte, Patente) VALUES "
        "(7,100,1,'DTE-123','AB123'),(8,101,1,'DTE-456','CD456')");
    // The default masks give the column lists expected below. They hold no tropa record, so the
    // first tropa look-up of a test appends one.
    Mascaras(MascarasPorDefecto());
  }

  struct Llamada {
    std::string tabla, texto, filtro;
    bool porCodigo = false;
  };
  // The marker texts are in the output arguments before the call. A value still at its marker was
  // not written, while an empty one was written as empty; the tests for notices and cancelled
  // forms depend on the difference.
  struct Resultado {
    std::string tabla, texto, elegido = "(sin tocar)", extra1 = "(1)", extra2 = "(2)",
                              extra3 = "(3)";
  };
  // The table name and the text go in by reference and can come back changed, so they are copied
  // into the result and read from there. mostrados_ is emptied first, so that a size of 1 means
  // this call showed one form.
  Resultado Llamar(const Llamada& c) {
    Resultado r;
    r.tabla = c.tabla;
    r.texto = c.texto;
    mostrados_.clear();
    SubConsultaLike(r.tabla, r.texto, r.elegido, 0, c.porCodigo, c.filtro, r.extra1, r.extra2,
                    r.extra3);
    return r;
  }
  std::string Sentencia() const { return mostrados_.empty() ? "(no form)" : mostrados_[0].sql; }
};

// Compares whole statements, then the row count, which catches a statement that reads as expected
// and still finds the wrong rows. In these cases an empty text gives the list statement and a
// non-empty one, even of blanks, the search statement.
TEST_F(LikeTest, EveryBranchSearchesAndListsWithItsOwnStatement) {
  struct Caso {
    Llamada llamada;
    std::string sentencia;
    int filas;
  };
  // The vt_clientes case expects 0 rows: 2022 is part of the document number of C2 alone, and
  // Dada_De_Baja = 0 rules C2 out. In the search by code the caller's filter, Descripcion = 'x',
  // is not used; SUSPENDIDO = 0 takes its place and ids 1 and 11 remain. The first article case
  // finds nothing because no description begins with 'tornillo 10'.
  const std::vector<Caso> casos = {
      {{"VT_CLIENTES", "alm", ""},
       "SELECT top 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES with(nolock)  WHERE "
       "(RAZON_SOCIAL LIKE '%alm%' OR NUMERO_DOCUMENTO LIKE '%alm%')  AND Dada_De_Baja = 0",
       1},
      {{"vt_clientes", "2022", ""},
       "SELECT top 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM vt_clientes with(nolock)  WHERE "
       "(RAZON_SOCIAL LIKE '%2022%' OR NUMERO_DOCUMENTO LIKE '%2022%')  AND Dada_De_Baja = 0",
       0},
      {{"VT_CLIENTES", "", "CODIGO <> 'C1'"},
       "SELECT top 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES with(nolock)   WHERE CODIGO "
       "<> 'C1' and Dada_De_Baja = 0",
       1},
      {{"VT_PROVEEDORES", "nor", ""},
       "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock) WHERE RAZON_SOCIAL "
       "LIKE '%nor%' AND Dada_De_Baja = 0",
       1},
      {{"VT_PROVEEDORES", "", "CODIGO <> 'P1'"},
       "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE CODIGO <> "
       "'P1'",
       1},
      {{"MA_CONTACTOS", "ana", ""},
       "SELECT top 1000 Nombre_y_Apellido,Domicilio,Localidad,Telefono FROM MA_CONTACTOS  "
       "with(nolock) WHERE Nombre_y_Apellido LIKE '%ana%'",
       1},
      {{"MA_CONTACTOS", "", ""},
       "SELECT top 1000 Nombre_y_Apellido,Domicilio,Localidad,Telefono FROM MA_CONTACTOS  "
       "with(nolock) ",
       2},
      {{"MA_CUENTAS", "uno", ""},
       "SELECT top 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)   WHERE DESCRIPCION LIKE "
       "'%uno%'",
       1},
      {{"MA_CUENTAS", "", "TipoVista = 'PR'"},
       "SELECT top 1000 DESCRIPCION,CODIGO FROM MA_CUENTAS  with(nolock)  WHERE TipoVista = 'PR'",
       2},
      {{"VT_MAPINFO_CALLES", "san", ""},
       "SELECT top 1000  STREET  FROM VT_MAPINFO_CALLES  with(nolock)   WHERE  STREET  LIKE "
       "'%san%'",
       1},
      {{"MAPINFO_LOCALIDADES", "", ""},
       "SELECT top 1000  LOCALIDAD,PARTIDO,Cod_postal FROM MAPINFO_LOCALIDADES  with(nolock) ",
       1},
      {{"MAPINFO_LOCALIDADES", "sal", ""},
       "SELECT top 1000  LOCALIDAD,PARTIDO,Cod_postal FROM MAPINFO_LOCALIDADES  with(nolock)   "
       "WHERE  LOCALIDAD  LIKE '%sal%'",
       1},
      {{"MA_DESTINATARIOS", "nor", ""},
       "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios WHERE "
       "Nombre LIKE '%nor%'  ",
       1},
      {{"MA_DESTINATARIOS", "", "Cliente = 'C002'"},
       "SELECT  Nombre, Domicilio, Cliente + Codigo + Sucursal AS Id From ma_destinatarios  WHERE "
       "Cliente = 'C002'",
       1},
      {{"V_MA_EMAIL", "alta", ""},
       "SELECT top 1000 Evento FROM V_MA_EMAIL  with(nolock) WHERE Evento LIKE '%alta%'",
       1},
      {{"V_MV_TROPA", "123", ""},
       "SELECT top 1000 FechaDte,Dte,IdTropa,Patente,Chofer,NroGuia,CuitVendedor, id FROM "
       "V_MV_TROPA  with(nolock) WHERE DTe LIKE '%123%'",
       1},
      {{"V_MV_TROPA", "", ""},
       "SELECT top 1000 FechaDte,Dte,IdTropa,Patente,Chofer,NroGuia,CuitVendedor,id FROM "
       "V_MV_TROPA  with(nolock) ",
       2},
      {{"V_TA_TECNICOS", "jo", ""},
       "SELECT top 1000 NOMBRE,IDTECNICO FROM V_TA_TECNICOS with(nolock)    WHERE NOMBRE LIKE "
       "'%jo%'",
       1},
      {{"V_TA_Tareas", "", ""},
       "SELECT top 1000 Descripcion,IdTarea FROM V_TA_Tareas with(nolock)  ",
       2},
      {{"V_TA_Tareas", "des", "IdTarea > '0'"},
       "SELECT top 1000 Descripcion,IdTarea FROM V_TA_Tareas with(nolock)    WHERE Descripcion "
       "LIKE '%des%' AND IdTarea > '0'",
       1},
      // Blanks only: the search statement with an empty pattern.
      {{"MA_CONTACTOS", "  ", ""},
       "SELECT top 1000 Nombre_y_Apellido,Domicilio,Localidad,Telefono FROM MA_CONTACTOS  "
       "with(nolock) WHERE Nombre_y_Apellido LIKE '%%'",
       2},
      // Articles: from the start of the description while UsaConsultaLIKE is off.
      {{"V_MA_Articulos", "tornillo 10", ""},
       "SELECT top 1000 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO FROM V_MA_Articulos  "
       "with(nolock)  WHERE V_MA_ARTICULOS.DESCRIPCION LIKE 'tornillo 10%' ",
       0},
      {{"V_MA_Articulos", "torn", "SUSPENDIDO = 0"},
       "SELECT top 1000 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO FROM V_MA_Articulos  "
       "with(nolock)  WHERE V_MA_ARTICULOS.DESCRIPCION LIKE 'torn%'  AND SUSPENDIDO = 0",
       2},
      {{"V_MA_Articulos", "1", "Descripcion = 'x'", true},
       "SELECT top 1000 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO FROM V_MA_Articulos  "
       "with(nolock)  WHERE IdArticulo LIKE '1%'  AND SUSPENDIDO = 0",
       2},
      {{"V_MA_Articulos", "", "SUSPENDIDO = 1"},
       "SELECT top 1000 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO FROM V_MA_Articulos  "
       "with(nolock)  where SUSPENDIDO = 1",
       1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.llamada.tabla + " / " + c.llamada.texto + " / " + c.llamada.filtro);
    const Resultado r = Llamar(c.llamada);
    ASSERT_EQ(mostrados_.size(), 1u);
    EXPECT_EQ(mostrados_[0].sql, c.sentencia);
    EXPECT_EQ(mostrados_[0].filas, c.filas);
    EXPECT_EQ(r.tabla, c.llamada.tabla);
    EXPECT_EQ(r.elegido, "");  // cancelled
  }
}

// Looks at how the form was set up. CampoDevuelto names the column whose value becomes the chosen
// key, and it need not be the first one listed: clients are listed by RAZON_SOCIAL and return
// CODIGO.
TEST_F(LikeTest, ReturnedColumnsAndCollections) {
  struct Caso {
    std::string tabla, devuelto;
    bool conColeccion;
  };
  const std::vector<Caso> casos = {
      {"VT_CLIENTES", "CODIGO", false},
      {"VT_PROVEEDORES", "CODIGO", false},
      {"V_MA_ARTICULOS", "IDARTICULO", true},
      {"MA_CONTACTOS", "idContacto", false},
      {"MA_CUENTAS", "CODIGO", false},
      {"VT_MAPINFO_CALLES", "STREET", false},
      {"MAPINFO_LOCALIDADES", "LOCALIDAD", false},
      {"MA_DESTINATARIOS", "ID", true},
      {"V_MA_EMAIL", "EVENTO", false},
      {"V_MV_TROPA", "DTE", true},
      {"V_TA_TECNICOS", "IDTECNICO", false},
      {"V_TA_Tareas", "Descripcion", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabla);
    Llamar({c.tabla, "", ""});
    ASSERT_EQ(mostrados_.size(), 1u);
    EXPECT_EQ(mostrados_[0].CampoDevuelto, c.devuelto);
    // sinCmps is the opposite of the expected flag: it is false for the articles, the consignees
    // and the tropas, which use a collection of returned columns.
    EXPECT_EQ(mostrados_[0].sinCmps, !c.conColeccion);
    if (c.tabla == "V_MV_TROPA") {
      EXPECT_THAT(mostrados_[0].CmpsDevueltos, ElementsAre("DTE", "id"));
    }
  }
}

TEST_F(LikeTest, MaskFilterGoesFirstAndAMissingRecordRestartsOnce) {
  // The default file from SetUp has to go, because the first record of a table wins and the
  // default supplier record has no condition.
  std::filesystem::remove(RutaMascaras());
  Mascaras({Mascara("VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|", "CONTACTO <> 'x'")});
  Llamar({"VT_PROVEEDORES", "", "CODIGO <> 'P2'"});
  EXPECT_EQ(Sentencia(),
            "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE "
            "CONTACTO <> 'x' and CODIGO <> 'P2'");
  Llamar({"VT_PROVEEDORES", "", ""});
  EXPECT_EQ(Sentencia(),
            "SELECT top 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES  with(nolock)  WHERE "
            "CONTACTO <> 'x'");

  // No record of the tropa: its mask is written once and the look-up runs with it.
  Llamar({"V_MV_TROPA", "", ""});
  EXPECT_EQ(Sentencia(),
            "SELECT top 1000 FechaDte,Dte,IdTropa,Patente,Chofer,NroGuia,CuitVendedor,id FROM "
            "V_MV_TROPA  with(nolock) ");
  Llamar({"V_MV_TROPA", "", ""});
  // Two records, 2404 bytes: the supplier one written above and the tropa one added by the first
  // tropa look-up. A third would mean that the second look-up appended again.
  EXPECT_EQ(std::filesystem::file_size(RutaMascaras()), 2 * kLargoRegistroMascara);

  // No mask file: no condition from it and no restart.
  std::filesystem::remove(RutaMascaras());
  Llamar({"VT_MAPINFO_CALLES", "", ""});
  EXPECT_EQ(Sentencia(), "SELECT top 1000  STREET  FROM VT_MAPINFO_CALLES  with(nolock) ");
  EXPECT_FALSE(std::filesystem::exists(RutaMascaras()));
}

TEST_F(LikeTest, RowLimitAndTitles) {
  Config("TopConsArt", "250");
  app::gTituloClientes = "Clientes";
  app::gTituloProveedores = "Proveedores";
  // CLIENTES equals the title Clientes apart from case, so it counts as no text: the statement has
  // no LIKE and the text comes back empty.
  Resultado r = Llamar({"VT_CLIENTES", "CLIENTES", ""});
  EXPECT_EQ(Sentencia(),
            "SELECT top 250 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES with(nolock)   WHERE "
            "Dada_De_Baja = 0");
  EXPECT_EQ(r.texto, "");
  r = Llamar({"VT_PROVEEDORES", "proveedores", ""});
  EXPECT_EQ(r.texto, "");
  EXPECT_EQ(gTopConsArt, 250);
}

TEST_F(LikeTest, ArticleSearchAnywhereTurnsBlanksIntoWildcards) {
  Config("UsaConsultaLIKE", "si");
  const Resultado r = Llamar({"V_MA_Articulos", "tornillo 10", ""});
  // The blank becomes a percent sign and the pattern gets one at both ends, so 'tornillo 10' turns
  // into '%tornillo%10%' and matches Tornillo x 10. There is no SUSPENDIDO condition here, so the
  // suspended article 3 is found as well.
  EXPECT_EQ(Sentencia(),
            "SELECT top 1000 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO FROM "
            "V_MA_Articulos with(nolock)   WHERE V_MA_ARTICULOS.DESCRIPCION LIKE '%tornillo%10%' ");
  EXPECT_EQ(r.texto, "tornillo%10");
  EXPECT_THAT(mostrados_[0].columna0,
              UnorderedElementsAre("Tornillo x 10", "Tornillo grande 10", "Tornillo viejo 10"));
  // By code the blanks stay.
  const Resultado c = Llamar({"V_MA_Articulos", "1 ", "", true});
  // The text returned keeps its trailing blank, while the pattern below is built without it,
  // '%1%'.
  EXPECT_EQ(c.texto, "1 ");
  EXPECT_EQ(Sentencia(),
            "SELECT top 1000 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO FROM "
            "V_MA_Articulos with(nolock)   WHERE IdArticulo LIKE '%1%'  AND SUSPENDIDO = 0");
}

TEST_F(LikeTest, ArticlePriceJoinAndPictureColumn) {
  std::filesystem::remove(RutaMascaras());
  Mascaras({Mascara("V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|PRECIO|")});
  Config("ConsultaArticuloConImagen", "SI");
  // The filter names a column of V_MA_PRECIOS, so it can run only with the price join in the
  // statement. The outer join by itself would keep articles without a price, such as 3; the
  // condition on IdLista drops them, since a null is not equal to a value.
  Llamar({"V_MA_Articulos", "torn", "V_MA_PRECIOS.IdLista = '   1'"});
  EXPECT_EQ(Sentencia(),
            "SELECT top 1000 V_MA_ARTICULOS.DESCRIPCION,V_MA_ARTICULOS.IDARTICULO,"
            "V_MA_PRECIOS.PRECIO,RutaImagen FROM V_MA_Articulos  with(nolock)  LEFT OUTER JOIN "
            "V_MA_Precios ON "
            "V_MA_Articulos.IdArticulo = V_MA_Precios.IdArticulo  WHERE "
            "V_MA_ARTICULOS.DESCRIPCION LIKE 'torn%'  AND V_MA_PRECIOS.IdLista = '   1'");
}

// Another program turns the picture setting off while a look-up runs,
// between its statement and its list: the list shows what that statement
// holds (the picture path is no column of its own). A look-up that ends
// before its list leaves no reading behind for a later list, which reads
// the setting itself.
TEST_F(LikeTest, TheListFollowsThePictureSettingAsTheLookUpReadIt) {
  Config("ConsultaArticuloConImagen", "SI");
  const auto apagar = [this] {
    Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = 'NO' WHERE CLAVE = 'ConsultaArticuloConImagen'");
  };
  const auto encender = [this] {
    Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'ConsultaArticuloConImagen'");
  };
  std::vector<std::string> titulos;
  // Collects the column titles the form shows, then cancels. The vector is emptied first because
  // two lists run in this test and the second must not add to the titles of the first.
  lista_ = [&titulos](Lib_FrmCons3& f) {
    titulos.clear();
    for (int c = 0; c < f.ListView1->Columnas(); ++c) {
      titulos.push_back(
          f.ListView1->model()->headerData(c, Qt::Horizontal).toString().toStdString());
    }
    f.CmdCancelar_Click();
  };
  // The hook runs after the statement was built and before Operar works the form, so the setting
  // changes exactly between the two.
  SetMostrarFormulario([&](QDialog& d) {
    apagar();
    Operar(d);
  });
  Llamar({"V_MA_Articulos", "torn", ""});
  ASSERT_EQ(mostrados_.size(), 1u);
  // The statement was built with the setting on and selects RutaImagen, yet two titles are
  // expected: the list has to follow the value the look-up read, not the NO stored by now.
  EXPECT_THAT(Sentencia(), ::testing::HasSubstr("RutaImagen"));
  EXPECT_THAT(titulos, ElementsAre("Descripcion", "IdArticulo"));

  // Back on, so that the look-up refused below starts with SI stored. If a reading of it stayed in
  // force, the last list of the test would hide RutaImagen.
  encender();
  app::gExigeClaveConsultaLike = true;
  prompts_.ExpectMsgBox(
      "Atención, por la gran cantidad de Artículos existentes al consultar se debe ingresar al "
      "menos parte de la clave...",
      1, ui::kQuestion | ui::kOkOnly, "Aviso al Operador");
  Llamar({"V_MA_Articulos", " ", ""});
  EXPECT_TRUE(mostrados_.empty());
  apagar();
  SetMostrarFormulario([this](QDialog& d) { Operar(d); });
  std::string clave, campo, donde, opcional;
  bool arbol = false;
  Coleccion ninguna;
  // With no look-up around it, this list finds NO in the setting and shows the picture path as an
  // ordinary third column.
  gConsulta().ConsultaSearch("SELECT IdArticulo, Descripcion, RutaImagen FROM V_MA_ARTICULOS",
                             ninguna, clave, campo, donde, opcional, arbol);
  EXPECT_THAT(titulos, ElementsAre("IdArticulo", "Descripcion", "RutaImagen"));
}

TEST_F(LikeTest, StockViewKeepsItsNameAndTheKeyNoticeLeavesTheRewrittenName) {
  Llamar({"stk_ma_articulos", "cla", ""});
  EXPECT_EQ(Sentencia(),
            "SELECT top 1000 STK_MA_ARTICULOS.DESCRIPCION,STK_MA_ARTICULOS.IDARTICULO,Deposito "
            "FROM stk_ma_articulos  with(nolock)  WHERE STK_MA_ARTICULOS.DESCRIPCION LIKE 'cla%' ");
  app::gExigeClaveConsultaLike = true;
  prompts_.ExpectMsgBox(
      "Atención, por la gran cantidad de Artículos existentes al consultar se debe ingresar al "
      "menos parte de la clave...",
      1, ui::kQuestion | ui::kOkOnly, "Aviso al Operador");
  const Resultado r = Llamar({"stk_ma_articulos", " ", ""});
  EXPECT_TRUE(mostrados_.empty());
  // On this way out the caller gets the article table's name in place of the stock view it passed,
  // and the chosen value stays as it was, not emptied as on a cancel.
  EXPECT_EQ(r.tabla, "V_MA_ARTICULOS");
  EXPECT_EQ(r.elegido, "(sin tocar)");
}

TEST_F(LikeTest, NoChosenFieldsShowsTheNoticeNamingTheLookUp) {
  std::filesystem::remove(RutaMascaras());
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"VT_CLIENTES", "Clientes"},   {"VT_PROVEEDORES", "Proveedores"},
      {"MA_CUENTAS", "Proveedores"}, {"MA_CONTACTOS", "Contactos"},
      {"V_TA_TECNICOS", "Técnicos"}, {"V_TA_Tareas", "V_TA_Tareas"},
  };
  std::vector<RegistroMascara> vacias;
  // These records exist and name no fields, which is a different case from a table with no record
  // at all.
  for (const auto& [tabla, nombre] : casos) vacias.push_back(Mascara(tabla, ""));
  Mascaras(vacias);
  for (const auto& [tabla, nombre] : casos) {
    SCOPED_TRACE(tabla);
    prompts_.ExpectMsgBox(
        "No hay seleccionados campos personalizados para la consulta de " + nombre, 1,
        ui::kCritical | ui::kOkOnly, "Aviso al Operador");
    // Has a pick ready, so that an untouched result proves the choice was discarded and not merely
    // absent.
    ElegirFila(0, "C1");
    const Resultado r = Llamar({tabla, "x", ""});
    EXPECT_EQ(r.elegido, "(sin tocar)");
    if (tabla == "VT_CLIENTES") {
      // The clients are still listed, and the choice is not taken.
      ASSERT_EQ(mostrados_.size(), 1u);
      EXPECT_EQ(Sentencia(), "SELECT top 1000 * FROM VT_CLIENTES  with(nolock) ");
    } else {
      EXPECT_TRUE(mostrados_.empty());
    }
    lista_ = nullptr;
  }
}

TEST_F(LikeTest, TheChosenKeyAndTheExtraValuesComeBack) {
  // ElegirFila takes a column counted from 0 and the text to look for in it. The value returned
  // comes from the look-up's own key column, whichever was used to pick: Tornillo x 10 is found in
  // column 0 and gives the key 1.
  ElegirFila(1, "P1");
  EXPECT_EQ(Llamar({"VT_PROVEEDORES", "", ""}).elegido, "P1");
  ElegirFila(0, "Tornillo x 10");
  EXPECT_EQ(Llamar({"V_MA_ARTICULOS", "torn", ""}).elegido, "1");

  // The tropa's id, and "" when cancelled.
  ElegirFila(1, "DTE-456");
  Resultado r = Llamar({"V_MV_TROPA", "", ""});
  EXPECT_EQ(r.elegido, "DTE-456");
  // The id as the list holds it (a number fitted to 12), not trimmed.
  EXPECT_EQ(r.extra1, "           8");
  // The collection belongs to the shared query object, so it has to be empty again after the call
  // or the next look-up could inherit it.
  EXPECT_TRUE(gConsulta().CmpsDevueltos->empty());
  // An empty text picks nothing and cancels. The tropa look-up then sets its extra value to empty,
  // so the marker is gone.
  ElegirFila(0, "");
  r = Llamar({"V_MV_TROPA", "", ""});
  EXPECT_EQ(r.elegido, "");
  EXPECT_EQ(r.extra1, "");

  // A consignee's Id cut into client, code and branch; a short one as far as it goes.
  ElegirFila(0, "Planta Norte");
  r = Llamar({"MA_DESTINATARIOS", "", ""});
  // The code is the chosen value, the client goes to extra3 and the branch to extra1, each without
  // its padding; extra2 is emptied.
  EXPECT_EQ(r.elegido, "D1");
  EXPECT_EQ(r.extra3, "C001");
  EXPECT_EQ(r.extra1, "SUC1");
  EXPECT_EQ(r.extra2, "");
  ElegirFila(0, "Planta Sur");
  r = Llamar({"MA_DESTINATARIOS", "sur", ""});
  // C002X has five characters: four go to the client, the one left is the code, and nothing
  // remains for the branch.
  EXPECT_EQ(r.elegido, "X");
  EXPECT_EQ(r.extra3, "C002");
  EXPECT_EQ(r.extra1, "");
  ElegirFila(0, "");
  r = Llamar({"MA_DESTINATARIOS", "sur", ""});
  EXPECT_EQ(r.elegido, "");
  EXPECT_EQ(r.extra3, "(3)");
}

TEST_F(LikeTest, TypedTextStaysOneLiteralInEveryBranch) {
  const std::vector<std::string> tablas = {
      "VT_CLIENTES", "VT_PROVEEDORES",    "V_MA_ARTICULOS",      "MA_CONTACTOS",
      "MA_CUENTAS",  "VT_MAPINFO_CALLES", "MAPINFO_LOCALIDADES", "MA_DESTINATARIOS",
      "V_MA_EMAIL",  "V_MV_TROPA",        "V_TA_TECNICOS",       "V_TA_Tareas"};
  // With the twelve tables these make 60 look-ups. A quote that ended its literal would show as a
  // failed statement or as a changed row count.
  const std::vector<std::string> textos = {"O'Brien", "x' OR '1'='1",
                                           "'; DELETE FROM V_MA_ARTICULOS --", "10%", "a_b"};
  Config("UsaConsultaLIKE", "SI");
  const long articulos = Filas("V_MA_ARTICULOS");
  const long cuentas = Filas("MA_CUENTAS");
  for (const std::string& tabla : tablas) {
    for (const std::string& texto : textos) {
      SCOPED_TRACE(tabla + " / " + texto);
      Llamar({tabla, texto, ""});
      ASSERT_EQ(mostrados_.size(), 1u);
      EXPECT_EQ(Filas("V_MA_ARTICULOS"), articulos);
      EXPECT_EQ(Filas("MA_CUENTAS"), cuentas);
    }
  }
  // The rows found are those holding the literal (with "%" and "_" as wildcards).
  Llamar({"V_MA_ARTICULOS", "O'Brien", ""});
  EXPECT_THAT(mostrados_[0].columna0, ElementsAre("O'Brien"));
  Llamar({"V_MA_ARTICULOS", "x' OR '1'='1", ""});
  // Read as a condition, '1'='1' would list the whole table; read as text it matches no
  // description.
  EXPECT_TRUE(mostrados_[0].columna0.empty());
  Llamar({"V_MA_ARTICULOS", "10%", ""});
  // The pattern is '%10%%', so the typed sign adds nothing and the descriptions ending in 10 are
  // found too; hence the check for one member and not for the whole list.
  EXPECT_THAT(mostrados_[0].columna0, Contains("Descuento 10%"));
  Llamar({"V_MA_ARTICULOS", "a_b", ""});
  EXPECT_THAT(mostrados_[0].columna0, UnorderedElementsAre("a_b", "axb"));
  Llamar({"VT_CLIENTES", "O'Brien", ""});
  EXPECT_THAT(mostrados_[0].columna0, ElementsAre("O'Brien e hijos"));
  Llamar({"VT_PROVEEDORES", "10%", ""});
  EXPECT_THAT(mostrados_[0].columna0, ElementsAre("Granja 10% Sur"));
}

}  // namespace
}  // namespace query

namespace query {
namespace {

TEST_F(LikeTest, AnUnreadableMaskFileIsReportedUnderTheProceduresName) {
  std::filesystem::remove(RutaMascaras());
  // A folder at this path exists and still cannot be read as a file, which separates this from the
  // case with no mask file.
  std::filesystem::create_directory(RutaMascaras());
  // Abort: the call ends, nothing shown and nothing chosen.
  prompts_.ExpectMsgBox(::testing::_, 3);
  const Resultado r = Llamar({"MA_CONTACTOS", "ana", ""});
  EXPECT_TRUE(mostrados_.empty());
  EXPECT_EQ(r.elegido, "(sin tocar)");
  ASSERT_EQ(prompts_.Records().size(), 1u);
  const testsupport::PromptRecord& p = prompts_.Records()[0];
  EXPECT_THAT(p.title + " " + p.text, ::testing::HasSubstr("SubConsultaLike"));
}

// The generated demo's own lots, with the masks start-up writes (no tropa
// record among them): the tropa mask is added and the look-up reads the
// schema's columns (an error there would
// reach the scripted prompts and fail the test).
class LikeDemoTest : public prueba::ConsultaTest {
 protected:
  LikeDemoTest() { opciones_.seed = true; }
  std::string Dte(long id) {
    adodb::Recordset rs;
    rs.Open("SELECT Dte FROM V_MV_TROPA WHERE Id = " + std::to_string(id), *cn_);
    return rs.Fields()[0].Value().ToString();
  }
};

TEST_F(LikeDemoTest, TheDemoLotsAreListedAndFoundByTheirTransitDocument) {
  const std::string dte = Dte(5);
  // An empty document would turn the pick below into a cancel and make the later substr(2, 4)
  // throw.
  ASSERT_FALSE(dte.empty());
  Mascaras(MascarasPorDefecto());
  ElegirFila(1, dte);
  std::string tabla = "V_MV_TROPA", texto, elegido, id, extra2, extra3;
  SubConsultaLike(tabla, texto, elegido, 0, false, "", id, extra2, extra3);
  ASSERT_EQ(mostrados_.size(), 1u);
  // The statement is cut by its TOP clause, so this equality needs the demo to have no more lots
  // than that limit.
  EXPECT_EQ(mostrados_[0].filas, Filas("V_MV_TROPA"));
  EXPECT_GT(mostrados_[0].filas, 0);
  EXPECT_EQ(elegido, dte);
  EXPECT_EQ(basic::Trim(id), "5");

  // A piece of the document finds the lot.
  mostrados_.clear();
  ElegirFila(1, dte);
  // Four characters from inside the document, as E-12 out of DTE-123, because the tropa search
  // matches anywhere in it. Other lots may share the piece, so at least one row is asked for, not
  // exactly one.
  texto = dte.substr(2, 4);
  SubConsultaLike(tabla, texto, elegido, 0, false, "", id, extra2, extra3);
  ASSERT_EQ(mostrados_.size(), 1u);
  EXPECT_GE(mostrados_[0].filas, 1);
  EXPECT_EQ(elegido, dte);
  EXPECT_EQ(basic::Trim(id), "5");
  prompts_.VerifyAndClear();
}

}  // namespace
}  // namespace query

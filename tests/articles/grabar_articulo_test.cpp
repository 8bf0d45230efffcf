// Saving an article in one transaction: the edit save and the creation on a
// real embedded database, the statements they write, their failures (nothing
// written, nothing after the commit, the failure told), two workstations at
// once, and the server road's lock on the highest id.
#include "articles/grabar_articulo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/globals.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/fake_engine.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "support/fake_db.h"
#include "support/otro_programa.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace articles {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Datos fills one field per name here, in this order. A value passed to it under a name that is
// not in the list is dropped without notice, so a new field has to be added here before a case can
// set it.
const char* const kColumnas[] = {
    "IdArticulo", "Descripcion",        "Precio",          "IdUnidad",  "IdRubro",
    "IdTipo",     "IdFamilia",          "Costo",           "Codigo",    "TasaIVA",
    "Utl_P1",     "CodigoArtProveedor", "CuentaProveedor", "RutaImagen"};

// What the save calls around it, recorded; ElCodigo gives the codes of a
// table of descriptions.
class Servicios : public ServiciosGrabacion {
 public:
  std::string ElCodigo(data::DB_Dll&, const std::string& tabla,
                       const std::string& descripcion) override {
    // The two-workstation case runs two saves on two threads against this one object, so each
    // recording method takes the lock before it touches the list. Despues and the tests read the
    // list without it, which holds only once the saves have ended.
    std::lock_guard<std::mutex> l(m);
    llamadas.push_back("ElCodigo " + tabla + " " + descripcion);
    // The call is recorded before the throw, so a test can count attempts that failed. The error
    // is a basic::RuntimeError, the kind the save answers with a message box.
    if (fallaElCodigo) throw basic::RuntimeError(-2147217873, "clave duplicada en la tabla");
    auto it = codigos.find(descripcion);
    // A description that is not in the map gives an empty code, and the save goes on with it: an
    // article without a brand still writes a brand row whose code is ''.
    return it != codigos.end() ? it->second : "";
  }
  void BuscarCodigoLibre(data::DB_Dll&, std::string& id) override {
    std::lock_guard<std::mutex> l(m);
    llamadas.push_back("BuscarCodigoLibre " + id);
    // The id is both input and output. With `libre` unset the save keeps the id it proposed; with
    // it set, a case can make the walk answer an id that is already stored.
    if (libre) id = *libre;
  }
  bool BuscarArticulo(data::DB_Dll&, const std::string& codigo) override {
    std::lock_guard<std::mutex> l(m);
    llamadas.push_back("BuscarArticulo " + codigo);
    // A std::runtime_error, unlike the error ElCodigo throws, gets no message box: it passes
    // through the save to the caller, and the transaction still has to be undone on the way.
    if (fallaBusqueda) throw std::runtime_error("sin memoria");
    return conocido;
  }
  bool GenerarMiniaturas(std::string& carpeta, const std::string& origen, const std::string& nombre,
                         int16_t, std::string& destino, bool) override {
    std::lock_guard<std::mutex> l(m);
    llamadas.push_back("GenerarMiniaturas " + origen + " " + nombre);
    // No file is made. The path handed back is what the save must store: folder "/fotos" and name
    // "42" give "/fotos/42.jpg", which the tests then look for in the RutaImagen column.
    destino = carpeta + "/" + nombre + ".jpg";
    return true;
  }
  void BorrarImagenesArticulo(const std::string&, const std::string& codigo, int16_t) override {
    std::lock_guard<std::mutex> l(m);
    llamadas.push_back("BorrarImagenesArticulo " + codigo);
  }
  void ActualizaGEmpresas(const std::string& tabla, int32_t operacion,
                          const std::string& clave) override {
    std::lock_guard<std::mutex> l(m);
    llamadas.push_back("ActualizaGEmpresas " + tabla + " " + std::to_string(operacion) + " " +
                       clave);
  }
  // Picks out the calls that may run only once the commit is made: pictures and replication. The
  // code look-ups belong to the inside of the save and are left out, so an empty result means that
  // nothing followed the commit, even if the save had got as far as asking for codes.
  std::vector<std::string> Despues() const {
    std::vector<std::string> v;
    for (const auto& s : llamadas) {
      // rfind from position 0 can match only at the start of the text, so this is a prefix test.
      // "Borrar" takes in BorrarImagenesArticulo but not BuscarArticulo.
      if (s.rfind("GenerarMiniaturas", 0) == 0 || s.rfind("Borrar", 0) == 0 ||
          s.rfind("ActualizaGEmpresas", 0) == 0) {
        v.push_back(s);
      }
    }
    return v;
  }

  std::mutex m;
  std::vector<std::string> llamadas;
  std::map<std::string, std::string> codigos;
  // Unset means that the walk leaves the proposed id as it is.
  std::optional<std::string> libre;
  bool conocido = false;
  bool fallaElCodigo = false;
  bool fallaBusqueda = false;  // the look-up fails with an error of another kind
};

// Pads with blanks on the left to the 25 characters in which ids and bar codes are stored: "42"
// gets 23 blanks. A query that compares an id needs this form. The text may hold at most 25
// characters, because the subtraction is unsigned and would wrap round.
std::string Id(const std::string& id) { return std::string(25 - id.size(), ' ') + id; }

// Every field of kColumnas is present in the result, with empty text where the case gives no
// value, as on a form left blank. A test therefore names only the values that matter to it.
DatosGrabacion Datos(const std::map<std::string, std::string>& valores) {
  DatosGrabacion d;
  for (const char* c : kColumnas) {
    auto it = valores.find(c);
    d.campos.push_back({c, it != valores.end() ? it->second : ""});
  }
  // The order counts: the tests tick "Pesable" as casillas[1].
  d.casillas = {{"Exento", "0"}, {"Pesable", "0"}};
  d.carpetaImagenes = "/fotos";
  return d;
}

// The server's clock the saves read.
const basic::Date kAhora = *basic::Date::FromParts(2026, 12, 12, 10, 30, 15);

// The sale list of the settings, "1", and the server's clock at kAhora.
class SaveTest : public ::testing::Test {
 protected:
  // The clock and the services are global hooks, so they are set before any save runs. The open is
  // checked with EXPECT because a gtest ASSERT returns from the function, which a constructor does
  // not allow.
  SaveTest() {
    basic::SetClock(&reloj_);
    db_.OpenServerADODB(false, 3, base_.ConnectionString(), false, false);
    EXPECT_TRUE(db_.gOpenFlag);
    SetServiciosGrabacion(&servicios_);
    // The list is stored under its padded code '   1' while the setting below holds a plain "1".
    // The price rows come out with '   1', so the save has to pad the setting before it looks for
    // the list.
    Ejecutar(
        "INSERT INTO V_MA_PRECIOSCAB (IdLista, Nombre, TipoLista) VALUES ('   1','Publico','V')");
    Ajuste("Gour_ListaPR", "1");
  }
  ~SaveTest() override {
    // Both hooks point at members of this fixture. They are cleared here because the members are
    // destroyed right after this body, and the global pointers would outlive them.
    SetServiciosGrabacion(nullptr);
    basic::SetClock(nullptr);
  }

  // Deletes before inserting, so a key has one row and a test can replace the list the constructor
  // set. The texts go into the statement as they are and must not hold an apostrophe.
  void Ajuste(const std::string& clave, const std::string& valor) {
    Ejecutar("DELETE FROM TA_CONFIGURACION WHERE CLAVE = '" + clave + "'");
    Ejecutar("INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO, VALOR) VALUES ('" + clave +
             "', 'DATOS', '" + valor + "')");
  }

  void Ejecutar(const std::string& sql) { db_.gCnn().Execute(sql); }
  // A statement the system never writes (a trigger), straight to the file.
  void EjecutarSqlite(const std::string& sql) {
    // Opens a handle of its own, apart from the connection under test, and closes it before
    // returning, so that it holds no lock when the save starts. If the open fails, ASSERT leaves
    // only this helper and the test goes on.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(base_.Path().c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(h);
    sqlite3_close(h);
  }
  // The id is padded here but the bar code is stored as given. Callers pass Id("7790001") so that
  // a save with the typed code "7790001" finds the article.
  void Articulo(const std::string& id, const std::string& descripcion,
                const std::string& codigo = "") {
    Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra) VALUES ('" +
             Id(id) + "','" + descripcion + "','" + codigo + "')");
  }
  // One row of a statement as texts by column.
  std::map<std::string, std::string> Fila(const std::string& sql) {
    auto rs = db_.gCnn().Execute(sql);
    std::map<std::string, std::string> fila;
    // No row gives an empty map. Reading a column from it with [] then yields empty text, so a
    // missing row shows up as a failed comparison with the expected value.
    if (rs == nullptr || rs->Eof()) return fila;
    for (long i = 0; i < rs->Fields().Count(); ++i) {
      const basic::Variant v = rs->Fields()[i].Value();
      // NULL becomes the word "NULL" so that it can be told from an empty text. Other values take
      // the form ToString gives them, which is why the tests expect "12,5" for a decimal and
      // "Verdadero" for a true flag.
      fila[rs->Fields()[i].Name()] = v.IsNull() ? "NULL" : v.ToString();
    }
    return fila;
  }
  // The columns of a row that a case names, compared one by one.
  static void Columnas(std::map<std::string, std::string> fila,
                       const std::map<std::string, std::string>& esperadas) {
    // The map is taken by value because [] adds the columns it does not find. A column that is not
    // in the row, or is spelled in another case, compares as empty text.
    for (const auto& [columna, valor] : esperadas) EXPECT_EQ(fila[columna], valor) << columna;
  }
  long Contar(const std::string& tabla) {
    auto rs = db_.gCnn().Execute("SELECT COUNT(*) FROM " + tabla);
    return static_cast<long>(rs->Fields()[0].Value().ToInt64());
  }
  // Nothing of a save is left: no article besides the ones given, no price
  // row, no master row, no equivalence.
  void NadaEscrito(long articulos) {
    // The zero counts hold only if the case stored no price, category or unit row beforehand. The
    // articles it did store are passed in as the number to expect.
    EXPECT_EQ(Contar("V_MA_ARTICULOS"), articulos);
    EXPECT_EQ(Contar("V_MA_PRECIOS"), 0);
    EXPECT_EQ(Contar("V_TA_RUBROS"), 0);
    EXPECT_EQ(Contar("V_TA_UNIDAD"), 0);
    EXPECT_TRUE(servicios_.Despues().empty());
  }

  // Another workstation, at once: whether it can write (no transaction of
  // the save is left holding the database) and how many articles it finds.
  struct OtroPuesto {
    // The starting values are those of a failed look: a count of -1 cannot be mistaken for an
    // empty table.
    bool escribe = false;
    long articulos = -1;
  };
  OtroPuesto MirarDesdeOtroPuesto() {
    adodb::Connection otro;
    otro.Open(base_.ConnectionString());
    // A short wait, so a lock left behind by the save shows up as a quick refusal instead of a
    // hanging test.
    otro.SetLockTimeout(1);
    OtroPuesto visto;
    visto.articulos = static_cast<long>(
        otro.Execute("SELECT COUNT(*) FROM V_MA_ARTICULOS")->Fields()[0].Value().ToInt64());
    try {
      otro.BeginTrans();
      // Writes the name the row already has. The data stays the same, but the statement still
      // needs the write lock, which it gets only if no transaction of the save is holding the
      // database.
      otro.Execute("UPDATE V_MA_PRECIOSCAB SET Nombre = 'Publico' WHERE IdLista = '   1'");
      otro.CommitTrans();
      // Reached only after the commit. A refusal at the begin, the update or the commit lands in
      // the empty catch and leaves the flag false, which the test reports with its own check.
      visto.escribe = true;
    } catch (const basic::RuntimeError&) {
    }
    return visto;
  }

  testsupport::PinnedClock reloj_{kAhora};
  // Declared before the connection on purpose: members are destroyed in reverse order, so the
  // connection is gone before its database.
  testsupport::TestDb base_;
  data::DB_Dll db_;
  Servicios servicios_;
  testsupport::ScriptedPrompts avisos_;
};

// ---- Statements ---------------------------------------------------------------

TEST(SaveStatements, TheNewArticleRowAndOneMasterPair) {
  // The values are chosen to show each conversion. Decimal commas become points ("10,5" gives
  // 10.5, and " 10,5 " is trimmed first), a price that is no number ("abc") becomes 0, and type
  // "1" and category "12" are padded to four characters. The two classes name the price columns:
  // class 1 puts the price, 0, in precio1, and class 2 puts the cost, 10.5, in precio2.
  ArticuloNuevo a;
  a.id = Id("124");
  a.codigoBarra = Id("7790001");
  a.descripcion = "Queso Oreo";
  a.unidad = "KG";
  a.tipo = "1";
  a.rubro = "12";
  a.pesable = true;
  a.fecha = *basic::Date::FromParts(2026, 12, 12, 10, 30, 15);
  a.costo = "10,5";
  a.precio = "abc";
  a.claseVenta = "1";
  a.claseLista = "2";
  a.cuentaProveedor = "P'1";
  a.codigoArtProveedor = Id("X-1");
  a.rutaImagen = "/f/q.jpg";
  a.tasaIva = " 10,5 ";
  // The apostrophe of P'1 comes out doubled, as SQL needs inside a text. The one date given fills
  // both date columns.
  EXPECT_EQ(SentenciaAltaArticulo(a),
            "INSERT INTO V_MA_ARTICULOS (IdArticulo,DesdeTrigger,CodigoBarra,Descripcion,IdUnidad,"
            "UsaSerie,UsaLote,Exento,Suspendido,Pesable,idTipo,idRubro, fhultimocosto, fhalta, "
            "Costo, precio1, precio2, CuentaProveedor, CodigoArtProveedor,RutaImagen, TasaIVA) "
            "VALUES ('" +
                Id("124") + "',0,'" + Id("7790001") +
                "','Queso Oreo', 'KG',0,0,0,0,1,'   1','  12','2026-12-12T10:30:15',"
                "'2026-12-12T10:30:15',10.5,0,10.5,'P''1','" +
                Id("X-1") + "','/f/q.jpg',10.5)");
  // The two descriptions differ so that the test can tell them apart: the first goes to the insert
  // and the second to the update, with its apostrophe doubled. The insert runs only if the code is
  // missing and the update only if it exists, so on a new code run in this order both take effect.
  EXPECT_THAT(
      SentenciasMaestro(0, "  12", "Quesos", "Que'sos"),
      ElementsAre("if not exists(select idrubro from v_ta_rubros where idrubro = '  12') "
                  "\r\n insert into v_ta_rubros (idrubro, descripcion) values ('  12',"
                  "'Quesos')",
                  "if exists(select idrubro from v_ta_rubros where idrubro = '  12') \r\n "
                  "update v_ta_rubros set descripcion = 'Que''sos' where idrubro = '  12' "));
  // Descriptions are treated differently from codes: apostrophes, double quotes and commas are
  // removed, not escaped.
  EXPECT_EQ(LimpiarDescripcion("a'b\"c,d"), "abcd");
}

// ---- The creation ---------------------------------------------------------------

TEST_F(SaveTest, NewIdsFromTheHighestNumericId) {
  struct Caso {
    const char* nombre;
    std::vector<std::string> ids;
    std::optional<std::string> libre;  // what the free-code walk gives
    std::string esperado;
    bool walk;
  };
  // The new id is the highest numeric one plus one, and it keeps a zero-filled width: "00000123"
  // gives "00000124", while "99" grows to "100". In these cases the free-code walk runs only where
  // the highest id is zero filled. If the walk answers an id that is already stored, the save
  // falls back on the one above the highest: 50 and 124 stored, 50 answered, 125 used. "1e5" does
  // not count as a number, so 7 stays the highest.
  const std::vector<Caso> casos = {
      {"none", {}, std::nullopt, "1", false},
      {"zero filled", {"00000123"}, std::nullopt, "00000124", true},
      {"longer", {"99"}, std::nullopt, "100", false},
      {"collision, next above", {"00000050", "00000124"}, "00000050", "00000125", true},
      {"collision, none above", {"00000124"}, "00000124", "00000125", true},
      {"letters and codes are passed over", {"7", "ABC", "1e5"}, std::nullopt, "8", false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // The cases share one database. An article left from the case before would raise the highest
    // id and change the result.
    Ejecutar("DELETE FROM V_MA_ARTICULOS");
    Ejecutar("DELETE FROM V_MA_PRECIOS");
    servicios_.llamadas.clear();
    servicios_.libre = caso.libre;
    for (const std::string& id : caso.ids) {
      // Ids that start with a digit are stored padded, as the program keeps them; "ABC" is stored
      // as it is.
      Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo) VALUES ('" +
               (id[0] >= '0' && id[0] <= '9' ? Id(id) : id) + "')");
    }
    DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}, {"Precio", "12,5"}});
    AltaArticulos(db_, d);
    EXPECT_FALSE(d.fallo);
    // The form gets the id without its padding while the row holds the padded one, hence Id() in
    // the query that follows.
    EXPECT_EQ(d.codArtNuevo, caso.esperado);
    EXPECT_EQ(d.Texto("IdArticulo"), caso.esperado);
    EXPECT_EQ(Fila("SELECT Descripcion FROM V_MA_ARTICULOS WHERE IdArticulo = '" +
                   Id(caso.esperado) + "'")["Descripcion"],
              "Nuevo");
    const bool paso = std::find_if(servicios_.llamadas.begin(), servicios_.llamadas.end(),
                                   [](const std::string& s) {
                                     return s.rfind("BuscarCodigoLibre", 0) == 0;
                                   }) != servicios_.llamadas.end();
    EXPECT_EQ(paso, caso.walk);
    // The check that nobody holds the new id comes after the id is settled, and on the padded
    // form. It is the last call here because these articles have no picture and are not weighed,
    // so nothing is called after the commit.
    EXPECT_EQ(servicios_.llamadas.back(), "BuscarArticulo " + Id(caso.esperado));
  }
}

TEST_F(SaveTest, ANewArticleWithItsMastersPriceRowAndWeighedCode) {
  servicios_.codigos = {{"Quesos", "  12"}};
  // With 41 as the highest id the new article must become 42, which sets it apart from the "1"
  // that an empty table would give.
  Ejecutar("INSERT INTO V_MA_ARTICULOS (IdArticulo) VALUES ('" + Id("41") + "')");
  DatosGrabacion d = Datos({{"Descripcion", "Queso d'Oro"},
                            {"Precio", "12,5"},
                            {"Costo", "8"},
                            {"Utl_P1", "50"},
                            {"CodigoArtProveedor", "A'1"},
                            {"CuentaProveedor", "P'9"}});
  d.descRubro = "Quesos";
  // Marks the article as sold by weight. Its bar code is then made from the id filled with zeros
  // to five digits: 42 gives "00042", in the form and in the row alike.
  d.casillas[1].texto = "1";
  d.hayImagen = true;
  // This is the picture's source. The row must end up with the path the services answered, not
  // with this one.
  d.Fijar("RutaImagen", "/tmp/q.jpg");
  AltaArticulos(db_, d);
  ASSERT_FALSE(d.fallo);
  EXPECT_EQ(d.codArtNuevo, "42");
  EXPECT_EQ(d.Texto("Codigo"), "00042");
  // The description loses its apostrophe, while the supplier's code and account keep theirs. With
  // no unit given the article gets "UD", and the unit table receives that row as well.
  Columnas(Fila("SELECT * FROM V_MA_ARTICULOS WHERE IdArticulo = '" + Id("42") + "'"),
           {{"Descripcion", "Queso dOro"},
            {"CodigoBarra", "00042"},
            {"idrubro", "  12"},
            {"IdUnidad", "UD"},
            {"CodigoArtProveedor", "A'1"},
            {"CuentaProveedor", "P'9"},
            {"Pesable", "Verdadero"},
            {"DesdeTrigger", "Verdadero"},
            {"RutaImagen", "/fotos/42.jpg"},
            {"Imagen", "NULL"},
            {"fhalta", "12/12/2026 10:30:15"}});
  // There is one price list and one article, so the statement needs no condition: the single row
  // must tie list '   1' to article 42 and carry the cleaned description.
  auto p = Fila("SELECT * FROM V_MA_PRECIOS");
  EXPECT_EQ(p["IDLISTA"], "   1");
  EXPECT_EQ(p["IDARTICULO"], Id("42"));
  EXPECT_EQ(p["NOMBRE"], "Publico");
  EXPECT_EQ(p["PRECIO1"], "12,5");
  EXPECT_EQ(p["COSTO"], "8");
  EXPECT_EQ(p["DESCRIPCIONARTICULO"], "Queso dOro");
  EXPECT_EQ(Fila("SELECT descripcion FROM V_TA_RUBROS WHERE idrubro = '  12'")["descripcion"],
            "Quesos");
  EXPECT_EQ(Fila("SELECT descripcion FROM V_TA_UNIDAD WHERE idunidad = 'UD'")["descripcion"],
            "UNIDAD");
  // No brand: its insert runs all the same, with the empty code.
  EXPECT_EQ(Fila("SELECT COUNT(*) AS n FROM V_TA_TipoArticulo WHERE idTipo = ''")["n"], "1");
  // ElementsAre fixes the order and the number of calls: first the picture, then one replication,
  // whose key is the padded id inside quotes.
  EXPECT_THAT(servicios_.Despues(),
              ElementsAre("GenerarMiniaturas /tmp/q.jpg 42",
                          "ActualizaGEmpresas V_MA_ARTICULOS 2 '" + Id("42") + "'"));
}

TEST_F(SaveTest, ABlankListSettingWritesNoPriceRow) {
  // Replaces the "1" of the fixture with blanks. A setting made only of blanks counts as no list,
  // so the article is saved without a price row and the save does not fail.
  Ajuste("Gour_ListaPR", "    ");
  DatosGrabacion d = Datos({{"Descripcion", "Sin lista"}});
  AltaArticulos(db_, d);
  EXPECT_FALSE(d.fallo);
  EXPECT_EQ(Contar("V_MA_ARTICULOS"), 1);
  EXPECT_EQ(Contar("V_MA_PRECIOS"), 0);
  EXPECT_TRUE(servicios_.Despues().empty());  // no picture, not weighed: no replication
}

TEST_F(SaveTest, AStoredCodeOrDescriptionHandsOverToTheEditSave) {
  struct Caso {
    const char* nombre;
    std::string codigo, descripcion;
  };
  // Each case matches the stored article by one key only. The first has its bar code with another
  // description; the second has its description with an empty code.
  for (const Caso& caso :
       {Caso{"bar code", "7790001", "Otra cosa"}, Caso{"description", "", "Leche"}}) {
    SCOPED_TRACE(caso.nombre);
    Ejecutar("DELETE FROM V_MA_ARTICULOS");
    Ejecutar("DELETE FROM V_MA_PRECIOS");
    Articulo("7", "Leche", Id("7790001"));
    DatosGrabacion d =
        Datos({{"Descripcion", caso.descripcion}, {"Codigo", caso.codigo}, {"Precio", "3"}});
    AltaArticulos(db_, d);
    EXPECT_FALSE(d.fallo);
    // The save itself finds the article and sets this flag; the case did not. One article
    // afterwards, holding the typed description, shows an update in place of a second row.
    EXPECT_TRUE(d.articuloExistente);
    EXPECT_EQ(d.Texto("IdArticulo"), "7");
    EXPECT_EQ(d.codArtNuevo, "7");
    EXPECT_EQ(Contar("V_MA_ARTICULOS"), 1);
    EXPECT_EQ(Fila("SELECT Descripcion FROM V_MA_ARTICULOS")["Descripcion"], caso.descripcion);
    EXPECT_EQ(
        Fila("SELECT PRECIO1 FROM V_MA_PRECIOS WHERE IDARTICULO = '" + Id("7") + "'")["PRECIO1"],
        "3");
  }
}

TEST_F(SaveTest, AFailingHandedOverSaveIsAFailure) {
  Articulo("7", "Leche", Id("7790001"));
  // In SQLite, RAISE(ABORT) fails the one statement and leaves the transaction open with its
  // earlier changes. Whatever is gone afterwards was therefore undone by the save's own rollback.
  // This holds for the other triggers below too.
  EjecutarSqlite(
      "CREATE TRIGGER no_precios BEFORE INSERT ON V_MA_PRECIOS BEGIN SELECT RAISE(ABORT, "
      "'precio rechazado'); END");
  avisos_.ExpectMsgBox(HasSubstr("precio rechazado"), ui::kAnswerOk, std::nullopt,
                       std::string("Aviso al Operador!"));
  DatosGrabacion d = Datos({{"Descripcion", "Leche entera"}, {"Codigo", "7790001"}});
  AltaArticulos(db_, d);
  EXPECT_TRUE(d.fallo);
  EXPECT_EQ(d.codArtNuevo, "");
  // The stored description is back to "Leche", so nothing of the handed-over save stayed behind.
  // The row in AUX_ERR is still there after the rollback, so the record of the error does not go
  // with the save.
  EXPECT_EQ(Fila("SELECT Descripcion FROM V_MA_ARTICULOS")["Descripcion"], "Leche");
  EXPECT_EQ(Contar("AUX_ERR"), 1);
}

TEST_F(SaveTest, AnIdAnArticleAlreadyHoldsIsRefused) {
  // The services answer that the id is taken although the table is empty, which forces the refusal
  // without having to stage a race for the id.
  servicios_.conocido = true;
  avisos_.ExpectMsgBox(
      "Error al obtener el nuevo codigo " + Id("1") + "\r\nNo se pudo dar de alta automaticamente",
      ui::kAnswerOk, ui::kOkOnly + ui::kCritical, std::string("Atenci\xC3\xB3n"));
  DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}});
  // Gives the save a unit row it could leave behind, so that the count of the unit table in
  // NadaEscrito has something to catch.
  d.descUnidad = "Kilo";
  servicios_.codigos = {{"Kilo", "KG"}};
  AltaArticulos(db_, d);
  EXPECT_TRUE(d.fallo);
  NadaEscrito(0);
}

// Every failure before the commit leaves nothing, calls nothing after it and
// says so; Ignore leaves too.
TEST_F(SaveTest, EveryFailureLeavesNothing) {
  struct Caso {
    const char* nombre;
    std::string disparador;  // a trigger that refuses one table's rows
    bool elCodigo;
    std::string aviso;
  };
  // The first three cases fail in a statement on the connection and get a box with only an OK
  // button. The last one fails in the service, before any trigger is involved, and its box is
  // answered with Ignore: that answer must end the save too, not carry on with the next statement.
  const std::vector<Caso> casos = {
      {"master row", "V_TA_RUBROS", false, "rechazado"},
      {"article", "V_MA_ARTICULOS", false, "rechazado"},
      {"price row", "V_MA_PRECIOS", false, "rechazado"},
      {"ElCodigo's insert", "", true, "clave duplicada en la tabla"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    servicios_.llamadas.clear();
    servicios_.fallaElCodigo = caso.elCodigo;
    servicios_.codigos = {{"Quesos", "  12"}};
    if (!caso.disparador.empty()) {
      EjecutarSqlite("CREATE TRIGGER rechazo BEFORE INSERT ON " + caso.disparador +
                     " BEGIN SELECT RAISE(ABORT, 'rechazado'); END");
    }
    if (caso.elCodigo) {
      avisos_.ExpectMsgBox(HasSubstr(caso.aviso), ui::kAnswerIgnore);
    } else {
      avisos_.ExpectMsgBox(HasSubstr(caso.aviso), ui::kAnswerOk, ui::kOkOnly);
    }
    DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}, {"Precio", "2"}});
    d.descRubro = "Quesos";
    // A picture is asked for so that a call made after the failure would show in Despues.
    d.hayImagen = true;
    d.Fijar("RutaImagen", "/tmp/q.jpg");
    AltaArticulos(db_, d);
    // Checked inside the loop, so a box that did not appear is charged to this case and not to the
    // next one.
    avisos_.VerifyAndClear();
    EXPECT_TRUE(d.fallo);
    EXPECT_EQ(d.codArtNuevo, "");
    // The form must not keep an id that was never committed, or the next save would take the
    // article for a stored one.
    EXPECT_EQ(d.Texto("IdArticulo"), "");
    NadaEscrito(0);
    // The next case creates a trigger of the same name, so this one has to go first.
    if (!caso.disparador.empty()) EjecutarSqlite("DROP TRIGGER rechazo");
  }
}

// Whichever way the save fails, no transaction of it is left open: another
// workstation can write at once and finds nothing of the save.
TEST_F(SaveTest, EveryFailureLeavesTheDatabaseFreeForOthers) {
  // Keeps the refused commit below from waiting long for the reader to let go.
  db_.gCnn().SetLockTimeout(1);
  // A second user of the same file. While it holds a read open, the save can write its rows but
  // cannot commit them.
  testsupport::LectorAbierto lector(base_.Path());
  struct Caso {
    const char* nombre;
    std::function<void()> preparar;
    long articulos;   // articles stored before the save
    bool otra_falla;  // the save ends with the error of another kind
  };
  const std::vector<Caso> casos = {
      {"refused id",
       [&] {
         servicios_.conocido = true;
         avisos_.ExpectMsgBox(StartsWith("Error al obtener el nuevo codigo"), ui::kAnswerOk);
       },
       0, false},
      {"failing statement",
       [&] {
         EjecutarSqlite(
             "CREATE TRIGGER rechazo BEFORE INSERT ON V_MA_ARTICULOS BEGIN SELECT RAISE(ABORT, "
             "'rechazado'); END");
         avisos_.ExpectMsgBox(HasSubstr("rechazado"), ui::kAnswerOk);
       },
       0, false},
      {"failing statement of the edit save",
       [&] {
         // With this article stored and its bar code typed below, the creation hands over to the
         // edit save, so the failure happens in the update path but inside the same call.
         Articulo("7", "Leche", Id("7790001"));
         EjecutarSqlite(
             "CREATE TRIGGER rechazo BEFORE INSERT ON V_MA_PRECIOS BEGIN SELECT RAISE(ABORT, "
             "'rechazado'); END");
         avisos_.ExpectMsgBox(HasSubstr("rechazado"), ui::kAnswerOk);
       },
       1, false},
      {"refused commit",
       [&] {
         // The read starts before the save and lasts until Soltar, so the only thing refused is
         // the commit, after every row has been written. The wording of the box is left open.
         lector.Leer();
         avisos_.ExpectMsgBox(::testing::_, ui::kAnswerAbort);
       },
       0, false},
      {"failure of another kind", [&] { servicios_.fallaBusqueda = true; }, 0, true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    caso.preparar();
    DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}, {"Precio", "2"}});
    if (caso.articulos > 0) d.Fijar("Codigo", "7790001");
    if (caso.otra_falla) {
      // No message box is scripted for this case: the exception itself reaches the caller. The
      // checks below still ask for a free database.
      EXPECT_THROW(AltaArticulos(db_, d), std::runtime_error);
    } else {
      AltaArticulos(db_, d);
      EXPECT_TRUE(d.fallo);
    }
    // The reader has to let go before the other workstation is tried; otherwise its own lock would
    // block the write and be blamed on the save.
    lector.Soltar();
    avisos_.VerifyAndClear();
    const OtroPuesto visto = MirarDesdeOtroPuesto();
    EXPECT_TRUE(visto.escribe);
    EXPECT_EQ(visto.articulos, caso.articulos);
    // Each preparation changes only its own switch, so all are put back here. The trigger is
    // dropped with IF EXISTS because some cases do not create one.
    servicios_.conocido = false;
    servicios_.fallaBusqueda = false;
    EjecutarSqlite("DROP TRIGGER IF EXISTS rechazo");
    Ejecutar("DELETE FROM V_MA_ARTICULOS");
  }
}

// Retry runs the whole save again.
TEST_F(SaveTest, RetryRunsTheWholeSaveAgain) {
  servicios_.codigos = {{"Quesos", "  12"}};
  // The failure stays on for both attempts. The boxes answer in the order they were scripted:
  // Retry starts the second attempt and Abort ends it.
  servicios_.fallaElCodigo = true;
  avisos_.ExpectMsgBox(HasSubstr("clave duplicada"), ui::kAnswerRetry);
  DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}});
  d.descRubro = "Quesos";
  avisos_.ExpectMsgBox(HasSubstr("clave duplicada"), ui::kAnswerAbort);
  AltaArticulos(db_, d);
  EXPECT_TRUE(d.fallo);
  EXPECT_EQ(std::count(servicios_.llamadas.begin(), servicios_.llamadas.end(),
                       "ElCodigo v_ta_rubros Quesos"),
            2);  // one call per attempt, two attempts
  NadaEscrito(0);
}

// With the real article codes: the codes ElCodigo creates join the save's
// transaction and go with it when a later statement fails.
TEST_F(SaveTest, TheCodesElCodigoCreatesCommitOrRollBackWithTheSave) {
  // Without a registered object the save uses the real services, so ElCodigo writes its new codes
  // to this database over the connection of the save.
  SetServiciosGrabacion(nullptr);
  DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}, {"Precio", "2"}});
  d.descRubro = "Quesos";
  d.descTipo = "La Serenisima";
  // The refused statement is the insert of the article, which needs the codes and so comes after
  // them. By then both new codes are written, and the zero counts show that they were rolled back.
  EjecutarSqlite(
      "CREATE TRIGGER rechazo BEFORE INSERT ON V_MA_ARTICULOS BEGIN SELECT RAISE(ABORT, "
      "'rechazado'); END");
  avisos_.ExpectMsgBox(HasSubstr("rechazado"), ui::kAnswerOk, ui::kOkOnly);
  AltaArticulos(db_, d);
  avisos_.VerifyAndClear();
  EXPECT_TRUE(d.fallo);
  EXPECT_EQ(Contar("V_TA_RUBROS"), 0);
  EXPECT_EQ(Contar("V_TA_TipoArticulo"), 0);
  EjecutarSqlite("DROP TRIGGER rechazo");

  // The same article again without the trigger. It shows that the zero counts above came from the
  // rollback and not from ElCodigo writing nothing.
  d = Datos({{"Descripcion", "Nuevo"}, {"Precio", "2"}});
  d.descRubro = "Quesos";
  d.descTipo = "La Serenisima";
  AltaArticulos(db_, d);
  ASSERT_FALSE(d.fallo);
  const std::string rubro =
      Fila("SELECT idrubro FROM V_TA_RUBROS WHERE descripcion = 'Quesos'")["idrubro"];
  // The code is made by the real services, so the test does not fix its value. It must not be
  // blank, and the article must hold exactly the same text, padding included.
  EXPECT_NE(basic::Trim(rubro), "");
  Columnas(Fila("SELECT * FROM V_MA_ARTICULOS"), {{"idrubro", rubro}, {"Descripcion", "Nuevo"}});
  EXPECT_EQ(Contar("V_TA_RUBROS"), 1);
  EXPECT_EQ(Contar("V_TA_TipoArticulo"), 1);
}

// ---- The edit save ---------------------------------------------------------------

TEST_F(SaveTest, AStoredArticleIsUpdatedWithItsPriceRow) {
  struct Caso {
    const char* nombre;
    bool filaPrecio;  // the price row is stored before
    bool retail;
  };
  for (const Caso& caso : {Caso{"update", true, false}, Caso{"insert", false, false},
                           Caso{"retail, equal classes", true, true}}) {
    SCOPED_TRACE(caso.nombre);
    // Turns on automatic bar codes, so two rules compete for the code of this article, which is
    // also sold by weight.
    Ajuste("CodigoBarraAutomatico", "si");
    Ejecutar("DELETE FROM V_MA_ARTICULOS");
    Ejecutar("DELETE FROM V_MA_PRECIOS");
    servicios_.llamadas.clear();
    Articulo("42", "Vieja");
    if (caso.filaPrecio) {
      // The stored price is 1 so that the change to 20,5 can be seen. The single price row counted
      // at the end proves that it was updated and not joined by a second one.
      Ejecutar(
          "INSERT INTO V_MA_PRECIOS (IDLISTA, TipoLista, IDARTICULO, PRECIO1) VALUES "
          "('   1','V','" +
          Id("42") + "', 1)");
    }
    // The code comes back without padding here, and the save has to turn "12" into "  12" before
    // it stores it and shows it on the form.
    servicios_.codigos = {{"Quesos", "12"}, {"Kilo", "KG"}};
    // IdRubro starts as "99", an old code. The description resolves to another one, and the
    // description wins. The percentage agrees with the prices: (20.5 - 10) / 10 is 105 %.
    DatosGrabacion d = Datos({{"IdArticulo", "42"},
                              {"Descripcion", "Queso 'azul'"},
                              {"Precio", "20,5"},
                              {"Costo", "10"},
                              {"Utl_P1", "105"},
                              {"TasaIVA", "21"},
                              {"IdRubro", "99"}});
    d.descRubro = "Quesos";
    d.descUnidad = "Kilo";
    d.etiquetaRubro = "Quesos";
    d.etiquetaUnidad = "...";
    d.articuloExistente = true;
    d.flagRetail = caso.retail;
    d.casillas[1].texto = "1";
    d.digitosCodigoBalanza = 5;
    ActualizarDatos(db_, d);
    ASSERT_FALSE(d.fallo);
    EXPECT_EQ(d.Texto("IdRubro"), "  12");
    EXPECT_EQ(d.Texto("IdUnidad"), "KG");
    // The form keeps the weighed code, 42 filled to the five digits set above, although the row
    // ends up with the automatic one.
    EXPECT_EQ(d.Texto("Codigo"), "00042");
    auto a = Fila("SELECT * FROM V_MA_ARTICULOS");
    Columnas(a, {{"Descripcion", "Queso azul"},
                 {"Precio1", "20,5"},
                 {"Costo", "10"},
                 {"TasaIVA", "21"},
                 {"idrubro", "  12"},
                 {"IdUnidad", "KG"},
                 {"Pesable", "Verdadero"}});
    // The automatic bar code from the row's identity replaces the weighed one.
    EXPECT_EQ(a["CodigoBarra"], Id(a["ID"]));
    auto p = Fila("SELECT * FROM V_MA_PRECIOS");
    EXPECT_EQ(p["IDLISTA"], "   1");
    EXPECT_EQ(p["PRECIO1"], "20,5");
    EXPECT_EQ(p["UTILIDAD"], "105");
    EXPECT_EQ(p["IDMONEDA"], "   1");
    EXPECT_EQ(p["NOMBRE"], "Publico");
    EXPECT_EQ(Contar("V_MA_PRECIOS"), 1);
    EXPECT_EQ(Fila("SELECT descripcion FROM V_TA_UNIDAD")["descripcion"], "Kilo");
    EXPECT_TRUE(servicios_.Despues().empty());  // no picture: no replication
  }
}

TEST_F(SaveTest, ANewArticleGetsTheSharedEquivalencesOfItsUnit) {
  // Two equivalences shared by all articles, each with KG on a different side, so the new article
  // must receive both.
  Ejecutar(
      "INSERT INTO S_TA_EQUIV (IdArticulo, IdUnidad, IDUNIDAD_EQUIV, Coeficiente, PARATODOS) "
      "VALUES ('" +
      Id("1") + "','KG','GR',1000,1), ('" + Id("2") + "','CJ','KG',12,1)");
  // Article 5 already has the KG to GR equivalence as a private one (PARATODOS 0). The result must
  // hold it once and shared, so the private row gives way to the shared one instead of standing
  // beside it.
  Ejecutar(
      "INSERT INTO S_TA_EQUIV (IdArticulo, IdUnidad, IDUNIDAD_EQUIV, Coeficiente, PARATODOS) "
      "VALUES ('" +
      Id("5") + "','KG','GR',1000,0)");
  servicios_.codigos = {{"Kilo", "KG"}};
  DatosGrabacion d = Datos({{"IdArticulo", "5"}, {"Descripcion", "Harina"}});
  d.descUnidad = "Kilo";
  // The id is already given, so the creation goes through the edit save with this flag, which
  // makes it insert the article and its price row.
  d.articuloNuevo = true;
  d.pIdLista = "1";
  ActualizarDatos(db_, d);
  ASSERT_FALSE(d.fallo);
  // Ordered by unit, so the expected list does not depend on the order in which the rows were
  // written.
  auto rs = db_.gCnn().Execute(
      "SELECT IdUnidad, IDUNIDAD_EQUIV, Coeficiente, PARATODOS FROM "
      "S_TA_EQUIV WHERE IdArticulo = '" +
      Id("5") + "' ORDER BY IdUnidad");
  std::vector<std::string> filas;
  for (; !rs->Eof(); rs->MoveNext()) {
    filas.push_back(rs->Fields()[0].Value().ToString() + "|" + rs->Fields()[1].Value().ToString() +
                    "|" + rs->Fields()[2].Value().ToString() + "|" +
                    rs->Fields()[3].Value().ToString());
  }
  EXPECT_THAT(filas, ElementsAre("CJ|KG|12|Verdadero", "KG|GR|1000|Verdadero"));
  EXPECT_EQ(Contar("V_MA_PRECIOS"), 1);  // the new article's price row, same transaction
}

// A failing equivalence rolls back the article row and the master rows the
// same save wrote; the script's message tells it.
TEST_F(SaveTest, AFailingEquivalenceLeavesNothing) {
  Ejecutar(
      "INSERT INTO S_TA_EQUIV (IdArticulo, IdUnidad, IDUNIDAD_EQUIV, Coeficiente, PARATODOS) "
      "VALUES ('" +
      Id("1") + "','KG','GR',1000,1)");
  // Created after the equivalence above is stored, since the trigger would refuse that insert too.
  EjecutarSqlite(
      "CREATE TRIGGER rechazo BEFORE INSERT ON S_TA_EQUIV BEGIN SELECT RAISE(ABORT, "
      "'equivalencia rechazada'); END");
  servicios_.codigos = {{"Kilo", "KG"}};
  avisos_.ExpectMsgBox(HasSubstr("equivalencia rechazada"), ui::kAnswerOk,
                       ui::kOkOnly + ui::kCritical, std::string("Aviso al Operador!"));
  DatosGrabacion d = Datos({{"IdArticulo", "5"}, {"Descripcion", "Harina"}});
  d.descUnidad = "Kilo";
  d.articuloNuevo = true;
  d.pIdLista = "1";
  ActualizarDatos(db_, d);
  EXPECT_TRUE(d.fallo);
  EXPECT_EQ(d.Texto("IdUnidad"), "");  // the typed values stay
  EXPECT_EQ(Contar("V_MA_ARTICULOS"), 0);
  EXPECT_EQ(Contar("V_TA_UNIDAD"), 0);
  EXPECT_EQ(Contar("V_MA_PRECIOS"), 0);
  // The one row left is the one stored by the test itself. The error record in AUX_ERR is there
  // although the save was rolled back.
  EXPECT_EQ(Contar("S_TA_EQUIV"), 1);
  EXPECT_EQ(Contar("AUX_ERR"), 1);
}

// ---- Two workstations --------------------------------------------------------------

TEST_F(SaveTest, TwoWorkstationsCreatingAtOnceGetDistinctIds) {
  // The second workstation needs a connection of its own: transactions belong to a connection, and
  // the two saves have to compete for the database.
  data::DB_Dll otro;
  otro.OpenServerADODB(false, 3, base_.ConnectionString(), false, false);
  ASSERT_TRUE(otro.gOpenFlag);
  constexpr int kPorPuesto = 8;
  auto puesto = [&](data::DB_Dll& db, const std::string& nombre, std::vector<std::string>& ids) {
    for (int i = 0; i < kPorPuesto; ++i) {
      // Description, price and picture all come from the same name and number. If two saves mixed
      // their rows, the texts would no longer match.
      DatosGrabacion d = Datos({{"Descripcion", nombre + std::to_string(i)},
                                {"Precio", std::to_string(i + 1)},
                                {"RutaImagen", "/tmp/" + nombre + std::to_string(i) + ".jpg"}});
      d.hayImagen = true;
      AltaArticulos(db, d);
      // The threads make no checks themselves; they only collect the ids of the saves that
      // succeeded. Sixteen ids in total, checked after both have ended, means that no save failed
      // under the competition.
      if (!d.fallo) ids.push_back(d.codArtNuevo);
    }
  };
  std::vector<std::string> a, b;
  std::thread t1([&] { puesto(db_, "A", a); });
  std::thread t2([&] { puesto(otro, "B", b); });
  t1.join();
  t2.join();
  ASSERT_EQ(a.size() + b.size(), 2u * kPorPuesto);
  EXPECT_EQ(Contar("V_MA_ARTICULOS"), 2 * kPorPuesto);
  // Each price and picture belongs to its own article.
  auto rs = db_.gCnn().Execute(
      "SELECT a.Descripcion, a.RutaImagen, p.DESCRIPCIONARTICULO FROM V_MA_ARTICULOS a JOIN "
      "V_MA_PRECIOS p ON p.IDARTICULO = a.IdArticulo");
  int filas = 0;
  for (; !rs->Eof(); rs->MoveNext(), ++filas) {
    const std::string descripcion = rs->Fields()[0].Value().ToString();
    EXPECT_EQ(rs->Fields()[2].Value().ToString(), descripcion);
  }
  // The join gives one line for each pair of article and price. Sixteen lines for sixteen
  // articles, each with equal descriptions, rule out a price row attached to another article.
  EXPECT_EQ(filas, 2 * kPorPuesto);
  for (const auto& [ids, nombre] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
    for (const std::string& id : *ids) {
      auto f = Fila("SELECT Descripcion, RutaImagen FROM V_MA_ARTICULOS WHERE IdArticulo = '" +
                    Id(id) + "'");
      // The id a workstation was told must lead to a row that it wrote itself, recognised by the
      // first letter of the description. With a shared id, one of the two would find the other's
      // article.
      EXPECT_EQ(f["Descripcion"].substr(0, 1), nombre);
      EXPECT_EQ(f["RutaImagen"], "/fotos/" + id + ".jpg");
    }
  }
}

// ---- The server road ------------------------------------------------------------------

// A save's world on a scripted server: the fake engine, the prompts, the
// recording services (or, with `reales`, the real ones) and a data object
// open on the server.
struct EnServidor {
  // The members are built before this body runs, so the fake engine is in place when the
  // connection opens. A null services pointer selects the real ones.
  explicit EnServidor(bool reales = false) {
    SetServiciosGrabacion(reales ? nullptr : &servicios);
    db.OpenServerADODB(false, 3, testsupport::FakeConnectionString(), false, false);
  }
  ~EnServidor() { SetServiciosGrabacion(nullptr); }
  adodb::FakeServer& Server() { return fake.Server(); }
  // The transaction calls the server received, in order.
  std::vector<std::string> Transacciones() {
    std::vector<std::string> llamadas;
    for (const std::string& c : Server().Calls()) {
      // Keeps the begin, commit and rollback calls, which all contain "Trans", and drops others
      // such as "Open".
      if (c.find("Trans") != std::string::npos) llamadas.push_back(c);
    }
    return llamadas;
  }
  // How many statements the server received that hold `texto`.
  long Veces(const std::string& texto) {
    const auto& sentencias = Server().Statements();
    return std::count_if(sentencias.begin(), sentencias.end(),
                         [&](const std::string& s) { return s.find(texto) != s.npos; });
  }

  testsupport::FakeDbScope fake;
  testsupport::ScriptedPrompts avisos;
  Servicios servicios;
  // Declared last so that it is destroyed first, while the fake server it is connected to still
  // exists.
  data::DB_Dll db;
};

TEST(SaveServer, TheHighestIdIsReadUnderTheLockInsideTheTransaction) {
  EnServidor en;
  ASSERT_TRUE(en.db.gOpenFlag);
  adodb::FakeServer& server = en.Server();
  // The answer has a leading blank, like a padded id, and must still be read as 41. It is the same
  // on both attempts, so both propose 42.
  server.OnStatement("MAX(IDARTICULO)", adodb::FakeResult({"MAXIMO"}, {{basic::Variant(" 41")}}));
  // A suite program that does not lock took the id: the save runs again.
  server.FailStatement("INSERT INTO V_MA_ARTICULOS", basic::err::kIntegrityViolation,
                       {{"23000", 2627, "clave duplicada", "fake"}}, 1);
  // No settings on this server: no sale list, no price row.
  DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}});
  AltaArticulos(en.db, d);
  EXPECT_FALSE(d.fallo);
  EXPECT_EQ(d.codArtNuevo, "42");
  // On SQL Server, UPDLOCK lets only one transaction at a time read the maximum this way, and
  // HOLDLOCK keeps that lock until the transaction ends. A second save therefore waits and then
  // reads the new maximum, not the old one.
  EXPECT_THAT(server.Statements(),
              ::testing::Contains(HasSubstr("FROM V_MA_ARTICULOS WITH (UPDLOCK, HOLDLOCK) WHERE")));
  // The first attempt is fully undone before the second begins, and the highest id is read anew
  // inside the new transaction.
  EXPECT_THAT(en.Transacciones(),
              ElementsAre("BeginTrans", "RollbackTrans", "BeginTrans", "CommitTrans"));
}

// A lost link is a failure: rolled back, told, nothing repeated outside.
TEST(SaveServer, ALostLinkLeavesTheSaveWithNothingRepeated) {
  EnServidor en;
  adodb::FakeServer& server = en.Server();
  server.OnStatement("MAX(IDARTICULO)", adodb::FakeResult({"MAXIMO"}, {{basic::Variant(" 41")}}));
  // Only the first insert fails, so a repeated one would succeed. The count of one insert below
  // shows that the save did not try it again, unlike after a duplicate key.
  server.FailStatement("INSERT INTO V_MA_ARTICULOS", basic::err::kUnspecified,
                       {adodb::FakeLinkLostDiagnostic()}, 1);
  en.avisos.ExpectMsgBox(::testing::_, ui::kAnswerOk, ui::kOkOnly);
  DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}});
  d.hayImagen = true;
  d.Fijar("RutaImagen", "/tmp/x.jpg");
  AltaArticulos(en.db, d);
  EXPECT_TRUE(d.fallo);
  EXPECT_TRUE(en.servicios.Despues().empty());
  EXPECT_EQ(en.Veces("INSERT INTO V_MA_ARTICULOS"), 1);
}

// A lock that arrives after the save's own wait fails a read inside it (on
// SQL Server the lock time-out, 1222): whichever read it is (a setting the
// save applies, or an article look-up of the real services), the save ends
// there with one message; its "Interrumpir" ends it at once, the transaction
// undone and nothing else run. On a creation and on the save of a stored
// article.
TEST(SaveServer, AReadThatFailsInsideTheSaveEndsItAtOnce) {
  struct Caso {
    const char* nombre;
    const char* lectura;  // text of the statement that fails
    bool edicion;
    bool serviciosReales;
  };
  // The third case needs the real services because the failing look-up is one of their own
  // statements; the recording ones send nothing to the server.
  const Caso casos[] = {
      {"a setting of a creation", "FROM TA_CONFIGURACION", false, false},
      {"a setting of a stored article", "FROM TA_CONFIGURACION", true, false},
      {"the look-up of the new id", "AS UDBASE", false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new world for each case, so the calls and statements counted below belong to this save
    // alone.
    EnServidor en(c.serviciosReales);
    adodb::FakeServer& server = en.Server();
    server.OnStatement("MAX(IDARTICULO)", adodb::FakeResult({"MAXIMO"}, {{basic::Variant(" 41")}}));
    server.FailStatement(c.lectura, basic::err::kCommandError,
                         {{"HYT00", 1222, "Lock request time out period exceeded.", "fake"}});
    // One box is scripted, so a save that went on to another failing read would ask for a second
    // one and fail the test.
    en.avisos.ExpectMsgBox(HasSubstr("Lock request time out"), ui::kAnswerAbort);
    DatosGrabacion d = Datos({{"IdArticulo", c.edicion ? "7" : ""}, {"Descripcion", "Nuevo"}});
    d.articuloExistente = c.edicion;
    c.edicion ? ActualizarDatos(en.db, d) : AltaArticulos(en.db, d);
    en.avisos.VerifyAndClear();
    EXPECT_TRUE(d.fallo);
    EXPECT_THAT(en.Transacciones(), ElementsAre("BeginTrans", "RollbackTrans"));
    EXPECT_EQ(en.Veces(c.lectura), 1);
    // Only the V_MA_ tables are looked at; statements on other tables may be committed outside the
    // save. An empty list passes as well.
    for (const std::string& hecha : server.Committed()) {
      EXPECT_THAT(hecha, ::testing::Not(HasSubstr("V_MA_")));
    }
    EXPECT_FALSE(server.TransactionOpen());
  }
}

// A save never runs inside another routine's transaction, nor ends it: on a
// connection where one is open it fails with its message and leaves that
// transaction as it found it.
TEST(SaveServer, AnotherRoutinesTransactionIsLeftToIt) {
  EnServidor en;
  // Stands for another routine that has work in progress on the same connection.
  en.db.gCnn().BeginTrans();
  en.avisos.ExpectMsgBox(HasSubstr("transacciones"), ui::kAnswerAbort);
  DatosGrabacion d = Datos({{"Descripcion", "Nuevo"}});
  AltaArticulos(en.db, d);
  en.avisos.VerifyAndClear();
  EXPECT_TRUE(d.fallo);
  // The one BeginTrans is the test's own. The save is refused before its begin reaches the server,
  // and no rollback follows that would undo the other routine's work.
  EXPECT_THAT(en.Server().Calls(), ElementsAre("Open", "BeginTrans"));
  EXPECT_TRUE(en.Server().TransactionOpen());
  EXPECT_TRUE(en.Server().Statements().empty());
  // The transaction still belongs to whoever began it, who can end it as usual.
  en.db.gCnn().RollbackTrans();
}

// A description too long for its column fails the save with the server's
// message, and nothing is written.
TEST(SaveServer, ATooLongDescriptionFailsWithTheServersMessage) {
  EnServidor en;
  // The scripted failure decides the result, not the length of the text: 8152 is the error SQL
  // Server gives when a value does not fit its column.
  en.Server().FailStatement("INSERT INTO V_MA_ARTICULOS", basic::err::kCommandError,
                            {{"22001", 8152, "String or binary data would be truncated.", "fake"}});
  // The whole text is compared here, so with a rollback that worked nothing may be added to the
  // server's message.
  en.avisos.ExpectMsgBox("String or binary data would be truncated.", ui::kAnswerOk, ui::kOkOnly);
  DatosGrabacion d = Datos({{"Descripcion", std::string(200, 'x')}});
  AltaArticulos(en.db, d);
  EXPECT_TRUE(d.fallo);
  EXPECT_THAT(en.Transacciones(), ElementsAre("BeginTrans", "RollbackTrans"));
}

// A save that stops while its rollback could not be made (refused, on a
// driver that will not drop the session with its transaction open) never
// tells the operator plainly that nothing was saved: whichever box ends it
// says after its own text that the work was not undone and the server keeps
// it with its locks, on a creation and on the save of a stored article.
TEST(SaveServer, ASaveThatCouldNotBeUndoneSaysTheServerKeepsIt) {
  const std::string retenida = adodb::kTextoTransaccionRetenida;
  struct Caso {
    const char* nombre;
    std::function<void(EnServidor&)> preparar;
    bool edicion;
    ::testing::Matcher<const std::string&> caja;
  };
  // Three ways of ending a save, each with its own box: a refused write, an id already held, and a
  // setting that cannot be converted. The matchers check that the box's own text comes first and
  // the warning last, after a blank line.
  const Caso casos[] = {
      {"a write the connection's box tells",
       [](EnServidor& en) {
         en.Server().FailStatement(
             "INSERT INTO V_MA_ARTICULOS", basic::err::kCommandError,
             {{"22001", 8152, "String or binary data would be truncated.", "fake"}});
       },
       false, "String or binary data would be truncated.\r\n\r\n" + retenida},
      {"an id an article already holds", [](EnServidor& en) { en.servicios.conocido = true; },
       false,
       ::testing::AllOf(
           StartsWith("Error al obtener el nuevo codigo "),
           ::testing::EndsWith("No se pudo dar de alta automaticamente\r\n\r\n" + retenida))},
      {"a value of a stored article the save could not convert",
       [](EnServidor& en) {
         en.Server().FailStatement("FROM TA_CONFIGURACION", basic::err::kWrongValueType,
                                   {{"22018", 0, "conversion fallida", "fake"}});
       },
       true,
       ::testing::AllOf(StartsWith("Verifique las siguientes opciones: "),
                        ::testing::EndsWith("\r\n\r\n" + retenida))},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EnServidor en;
    // The program's error report reads the main connection: it is this one.
    data::gDB_Dll().SetCnn(en.db.CnnPtr());
    en.db.gCnn().SetLockTimeout(0);
    adodb::FakeServer& server = en.Server();
    server.OnStatement("MAX(IDARTICULO)", adodb::FakeResult({"MAXIMO"}, {{basic::Variant(" 41")}}));
    // Every rollback refused: the later statements of the save's failure
    // cannot make it either.
    server.RefuseDisconnects(true);
    // A number far above the attempts a save makes, so in effect each rollback is refused until
    // the count is set back to 0 below.
    server.FailRollbacks(1000, adodb::Diagnostic{"HY000", 0, "rollback refused", "fake"});
    c.preparar(en);
    en.avisos.ExpectMsgBox(c.caja, ui::kAnswerAbort);
    DatosGrabacion d = Datos({{"IdArticulo", c.edicion ? "7" : ""}, {"Descripcion", "Nuevo"}});
    d.articuloExistente = c.edicion;
    c.edicion ? ActualizarDatos(en.db, d) : AltaArticulos(en.db, d);
    en.avisos.VerifyAndClear();
    EXPECT_TRUE(d.fallo);
    // The connection remembers that it still owes a rollback, while the server has the transaction
    // open and nothing committed: the state the warning describes.
    EXPECT_TRUE(en.db.gCnn().RollbackOwed());
    EXPECT_TRUE(server.TransactionOpen());
    EXPECT_TRUE(server.Committed().empty());
    // The server accepts rollbacks again, so closing the connection can settle the one it owes.
    server.FailRollbacks(0, {});
    en.db.gCnn().Close();  // the rollback is made now
    EXPECT_FALSE(server.TransactionOpen());
    // The main data object is global and outlives this loop, so it must let go of the case's
    // connection before the next case begins.
    data::gDB_Dll().SetCnn(nullptr);
  }
}

}  // namespace
}  // namespace articles

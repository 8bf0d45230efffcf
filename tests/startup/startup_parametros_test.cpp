// The parameter string of the command line: every item, in any order, case
// and spacing, and the choice of the main form.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "startup/startup.h"

namespace startup {
namespace {

// One row of the table: the text to parse, the items expected from it, and the user that
// UsuarioDeParametros must derive from those items.
struct CasoParametros {
  const char* nombre;
  const char* texto;
  // Filled by position, so the rows depend on the member order: additional parameter, menu,
  // server, database, user, logged-in user, password, caja. An absent caja is expected as "1", but
  // a blank "@Caja=;" as "".
  ParametrosInicio esperado;
  // The logged-in user when it has text, otherwise the user item: "luis" wins over "ana", while a
  // blank "@UsuarioLogeado = ;" falls back to "ana".
  const char* usuarioActual;
};

// Keeps an absent item apart from a blank one: nullopt prints "(ninguno)" and an empty string
// prints "[]", so comparing the printed forms checks both presence and value, and a failure shows
// any stray blanks.
std::string Mostrar(const std::optional<std::string>& v) {
  return v ? "[" + *v + "]" : "(ninguno)";
}

TEST(ParametrosInicio, EveryItemOfTheString) {
  const std::vector<CasoParametros> casos = {
      {"empty", "", {"", "", "", "", "", std::nullopt, std::nullopt, "1"}, ""},
      {"menu program",
       "@Server=SRV01\\SQL; @DbName=CARNES; @Usuario=ana; @Password=Clave1; "
       "@ParametroAdicional=SOLICITUD; vexo@; @UsuarioLogeado=ana; @Caja=3;",
       {"SOLICITUD", "", "SRV01\\SQL", "CARNES", "ana", "ana", "Clave1", "3"},
       "ana"},
      {"keys in any case, blanks around the =",
       "@SERVER = srv ;@dbname=  carnes ;@menu = M1;@CAJA = 2 ;",
       {"", "M1", "srv", "carnes", "", std::nullopt, std::nullopt, "2"},
       ""},
      {"= inside a password is kept",
       "@Usuario=ana;@Password= a=b= ;",
       {"", "", "", "", "ana", std::nullopt, "a=b=", "1"},
       "ana"},
      {"password starting with =",
       "@Password==x;",
       {"", "", "", "", "", std::nullopt, "=x", "1"},
       ""},
      {"logged-in user before the user item",
       "@UsuarioLogeado=luis;@Usuario=ana;",
       {"", "", "", "", "ana", "luis", std::nullopt, "1"},
       "luis"},
      {"blank logged-in user gives the user",
       "@Usuario= ana ;@UsuarioLogeado = ;",
       {"", "", "", "", "ana", "", std::nullopt, "1"},
       "ana"},
      {"last item without ;",
       "@Server=SRV;@DbName=CARNES",
       {"", "", "SRV", "CARNES", "", std::nullopt, std::nullopt, "1"},
       ""},
      {"desktop launcher",
       " ; @server=SRV01; @dbname=CARNES; @usuario=ana; @Password=; @ParametroAdicional=; vexo@ ; "
       "@UsuarioLogeado = ; @Caja=;",
       {"", "", "SRV01", "CARNES", "ana", "", "", ""},
       "ana"},
      {"a longer word is not the key",
       "@ServerX=1;@Server=2;",
       {"", "", "2", "", "", std::nullopt, std::nullopt, "1"},
       ""},
      {"Oracle server keeps its mark here",
       "@Server=#ORA1;@DbName=XE;",
       {"", "", "#ORA1", "XE", "", std::nullopt, std::nullopt, "1"},
       ""},
  };
  for (const CasoParametros& caso : casos) {
    // Every row runs through the same expectations, so the trace is what tells which row failed.
    SCOPED_TRACE(caso.nombre);
    // Only the first = separates key from value, and the value is trimmed: "@Password= a=b= ;"
    // gives "a=b=", and "@Password==x;" gives "=x".
    const ParametrosInicio p = LeerParametros(caso.texto);
    EXPECT_EQ(p.parametroAdicional, caso.esperado.parametroAdicional);
    EXPECT_EQ(p.menu, caso.esperado.menu);
    EXPECT_EQ(p.servidor, caso.esperado.servidor);
    EXPECT_EQ(p.baseDatos, caso.esperado.baseDatos);
    EXPECT_EQ(p.usuario, caso.esperado.usuario);
    EXPECT_EQ(Mostrar(p.usuarioLogeado), Mostrar(caso.esperado.usuarioLogeado));
    EXPECT_EQ(Mostrar(p.password), Mostrar(caso.esperado.password));
    EXPECT_EQ(p.caja, caso.esperado.caja);
    EXPECT_EQ(UsuarioDeParametros(p), caso.usuarioActual);
  }
}

// The comparison ignores case, so "carnes" matches CARNES and yields kMarcaClaveSuite; a password
// that differs comes back as typed.
TEST(ParametrosInicio, PasswordEqualToTheDatabaseIsTheSuitesMarker) {
  struct Caso {
    const char* texto;
    // nullopt when the string has no password item, "" when the item is there but blank.
    std::optional<std::string> clave;
  };
  const std::vector<Caso> casos = {
      {"@DbName=CARNES;@Password=carnes;", kMarcaClaveSuite},
      {"@DbName=CARNES;@Password=Clave1;", "Clave1"},
      {"@DbName=CARNES;", std::nullopt},
      {"@DbName=CARNES;@Password=;", ""},
      // An empty database name vouches for nobody.
      {"@DbName=;@Password=;", ""},
      {"@Password= ;", ""},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(Mostrar(ClaveDeParametros(LeerParametros(caso.texto))), Mostrar(caso.clave))
        << caso.texto;
  }
}

// Blanks are dropped at the ends only, and the whole word must match: "SOLI CITUD" and
// "SOLICITUDES" are refused.
TEST(ParametrosInicio, SolicitudTrimmedInAnyCase) {
  const std::vector<std::pair<const char*, bool>> casos = {
      {"SOLICITUD", true},    {" solicitud ", true}, {"Solicitud", true},
      {"SOLICITUDES", false}, {"", false},           {"SOLI CITUD", false},
  };
  for (const auto& [texto, esperado] : casos) {
    EXPECT_EQ(EsSolicitud(texto), esperado) << "[" << texto << "]";
  }
}

TEST(ParametrosInicio, CommandLineArgumentsJoinedByBlanks) {
  const char* argv[] = {"utbovrix", "@Server=SQLITE;", "@DbName=demo;", "@Usuario=admin;"};
  // The count includes the program name in argv[0], which is left out of the joined line.
  FijarLineaComando(4, const_cast<char**>(argv));
  EXPECT_EQ(LineaComando(), "@Server=SQLITE; @DbName=demo; @Usuario=admin;");
  // The command line outlives the call, so it is emptied to keep these arguments out of later
  // tests.
  FijarLineaComando("");
}

}  // namespace
}  // namespace startup

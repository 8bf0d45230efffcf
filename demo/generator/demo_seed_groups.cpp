// The demo rows of company-group replication: two points of sale and the
// group, each with a database of its own beside the main one, and the
// group's settings sharing the articles with every permission.
#include "demo_seed_util.h"
#include "platform/vexo2/funciones.h"

namespace demo {

namespace {

constexpr const char* kPuntoCentro = "PDV1";
constexpr const char* kPuntoNorte = "PDV2";
constexpr const char* kGrupo = "GRUPO";

}  // namespace

const std::vector<std::string>& GroupDatabases() {
  static const std::vector<std::string> names = {kPuntoCentro, kPuntoNorte, kGrupo};
  return names;
}

void SeedGroupTables(adodb::Connection& cn, const SeedOptions&) {
  using seed::Text;
  // The main road's cash box is the first point of sale; the second takes
  // every table but the price lists.
  cn.Execute("UPDATE V_TA_TPV SET SERVER = 'SQLITE', DBNAME = " + Text(kPuntoCentro) +
             ", USUARIO = " + Text(kPuntoCentro) + " WHERE CODIGO = '   1'");
  seed::Inserter tpv(cn, "V_TA_TPV",
                     "CODIGO,DESCRIPCION,CONECTADO,SERVER,DBNAME,USUARIO,INTERNET,BAJA,"
                     "OL_ExceptoPrecios");
  tpv.Row({Text("   2"), Text("Local Norte"), "0", Text("SQLITE"), Text(kPuntoNorte),
           Text(kPuntoNorte), "0", "0", "1"});
  tpv.Flush();

  seed::Inserter ajustes(cn, "TA_CONFIGURACION", "CLAVE,GRUPO,VALOR,valoraux,PoliticaNegocio");
  const std::pair<const char*, const char*> kGrupoAjustes[] = {
      {"GRP_Deshabilitado", "0"}, {"GRP_Tipos", "111"}, {"GRP_Server", "SQLITE"},
      {"GRP_Base", kGrupo},       {"GRP_User", kGrupo}, {"GRP_CHECKS", ""},
  };
  for (const auto& [clave, valor] : kGrupoAjustes)
    ajustes.Row({Text(clave), Text("DATOS"), Text(valor), Text(""), "0"});
  // The shared tables are the auxiliary value's list.
  ajustes.Row({Text("GRP_Tablas"), Text("DATOS"), Text(""), Text("|V_MA_ARTICULOS|"), "0"});
  ajustes.Flush();
}

void SeedGroupDatabase(adodb::Connection& cn, const SeedOptions&) {
  using seed::Text;
  // The same users as the company, so the replication's login finds the
  // operator's rights there too.
  const auto& f = vexo2::gFunciones();
  seed::Inserter users(cn, "TA_USUARIOS", "NOMBRE,SISTEMA,Password,Administrador,UNegocio");
  users.Row({Text(kAdminUser), Text("dorvial"), Text(f.CodificarClave(kAdminPassword)), "1",
             Text("   1")});
  users.Row({Text(kOperatorUser), Text("VEXO"), Text(f.CodificarClave(kOperatorPassword)), "0",
             Text("   1")});
  users.Flush();
}

}  // namespace demo

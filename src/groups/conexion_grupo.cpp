/*
 * Reads a table's column list from a database schema and points the one shared replication
 * connection at a target. ConectarEmpresaGrupo reopens the object that gDB_Grupo holds, so each
 * call replaces the previous target for every user of that object. VerificaCampos works on
 * whichever connection it is given, which must already be open on the database to be asked.
 */
#include "groups/conexion_grupo.h"

#include <functional>
#include <memory>
#include <vector>

#include "app/error_handler.h"
#include "app/settings.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace groups {

// The object is never deleted, so references to it stay valid even while other statics are
// destroyed at exit.
data::DB_Dll& gDB_Grupo() {
  static data::DB_Dll* instancia = new data::DB_Dll();
  return *instancia;
}

std::string VerificaCampos(const std::string& NombreTabla, data::DB_Dll& Conexion,
                           const std::string& ExcluirCampo1, const std::string& ExcluirCampo2,
                           const std::string& ExcluirCampo3, const std::string& ExcluirCampo4,
                           bool ConCorchetes, std::string& TiposCampos,
                           const std::string& ExcluirCampo5) {
  const std::string excluidos[] = {ExcluirCampo1, ExcluirCampo2, ExcluirCampo3, ExcluirCampo4,
                                   ExcluirCampo5};
  std::string campos;
  TiposCampos.clear();
  std::shared_ptr<adodb::Recordset> esquema;
  const auto& funciones = vexo2::gFunciones();
  const basic::StepsResult resultado = basic::RunSteps(
      {
          [&] {
            // The restrictions go by position: catalog, schema, table, column. An empty Variant
            // leaves its position unrestricted.
            esquema = Conexion.gCnn().OpenSchema(
                adodb::adSchemaColumns, {basic::Variant(Conexion.gDBName), basic::Variant(),
                                         basic::Variant(NombreTabla), basic::Variant()});
          },
          [&] {
            if (!esquema || esquema->Eof()) return;
            for (; !esquema->Eof(); esquema->MoveNext()) {
              const std::string nombre =
                  funciones.ConvertirATexto(esquema->Fields()["COLUMN_NAME"].Value());
              bool excluido = false;
              for (const std::string& excluir : excluidos) {
                excluido = excluido || (!excluir.empty() && basic::EqualsNoCase(nombre, excluir));
              }
              if (excluido) continue;
              // Both values are read before either list grows, so a failed read cannot leave a
              // name without its type.
              const std::string tipo =
                  funciones.ConvertirATexto(esquema->Fields()["DATA_TYPE"].Value());
              // Taken before `campos` grows and used for both lists, which keeps names and types
              // aligned, as in "CODIGO,NOMBRE" with "200,200".
              const std::string separador = campos.empty() ? "" : ",";
              campos += separador + (ConCorchetes ? "[" + nombre + "]" : nombre);
              TiposCampos += separador + tipo;
            }
          },
      },
      app::ReportarErrorEnPasos("VerificaCampos"));
  // An abandoned run returns nothing rather than a partial column list.
  if (!resultado.completed) return "";
  return campos;
}

void ConectarEmpresaGrupo(std::string& Servidor, std::string& BaseDatos,
                          std::string& UsuarioGrupo) {
  std::string sinUso;
  if (Servidor.empty()) Servidor = app::Cfg("GRP_Server", sinUso, "DATOS");
  if (BaseDatos.empty()) BaseDatos = app::Cfg("GRP_Base", sinUso, "DATOS");
  if (UsuarioGrupo.empty()) UsuarioGrupo = app::Cfg("GRP_User", sinUso, "DATOS");

  data::DB_Dll& grupo = gDB_Grupo();
  // ADO refuses to open a connection that is already open, or to change its timeout, so the
  // previous target is closed first.
  if (grupo.gOpenFlag) {
    grupo.gCnn().Close();
    grupo.gOpenFlag = false;
  }
  // A port after ":" is dropped; the login is the database's own account.
  grupo.gServidor = Servidor.substr(0, Servidor.find(':'));
  grupo.gDBName = BaseDatos;
  grupo.gUsuario = BaseDatos;
  grupo.gUserPassWord = BaseDatos;
  // A server that does not answer delays the caller by this much, never more.
  grupo.gCnn().SetConnectionTimeout(kTiempoConexionDestino);
  // Comes last because the server, database, login and timeout set above have to be in place when
  // the connection opens.
  grupo.OpenServerADODB(false, adodb::adUseClient, "", true, true);
}

}  // namespace groups

// DB_Dll members that turn values into SQL text, take names apart and
// rewrite statements before they are sent (restricted synonyms, Oracle).
#include <filesystem>

#include "data/context.h"
#include "data/db_dll.h"
#include "data/oracle_sql.h"
#include "data/sinonimos.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"

namespace data {

namespace {

// Native error the Oracle provider leaves after a script that ran well.
constexpr long kNativeAvisoOracle = 265929;

// Drops the folder and the last extension: /opt/app/FichaStock.exe gives FichaStock, the form in
// which the synonym rules list their programs.
std::string NombrePrograma() {
  return std::filesystem::path(basic::GetHost().ExecutableName()).stem().string();
}

}  // namespace

// This and the other type tests below first reduce `Qtype` to a type code with CodigoTipoAdo, so
// they all read a given value the same way.
bool DB_Dll::adodate(const basic::Variant& Qtype) const {
  return EsTipoFecha(CodigoTipoAdo(Qtype));
}

std::string DB_Dll::ADOComilla(const basic::Variant& Qtype) const {
  return ComillaDeTipo(CodigoTipoAdo(Qtype));
}

bool DB_Dll::ADOText(const basic::Variant& Qtype) const {
  return EsTipoTexto(CodigoTipoAdo(Qtype));
}

bool DB_Dll::ADONumeric(const basic::Variant& Qtype) const {
  return EsTipoNumerico(CodigoTipoAdo(Qtype));
}

bool DB_Dll::ADOCurrency(const basic::Variant& Qtype) const {
  return EsTipoMoneda(CodigoTipoAdo(Qtype));
}

bool DB_Dll::ADOBoolean(const basic::Variant& Qtype) const {
  return EsTipoLogico(CodigoTipoAdo(Qtype));
}

std::string DB_Dll::stSTF(std::string& rsName, int16_t rnPart) {
  return ParteDeNombre(rsName, rnPart);
}

std::string DB_Dll::AddBrackets(const std::string& rObjName) { return ConCorchetes(rObjName); }

std::string DB_Dll::StripConnect(const std::string& rsTblName) { return SinConexion(rsTblName); }

std::string DB_Dll::StripBrackets(const std::string& rsObjName) { return SinCorchetes(rsObjName); }

std::string DB_Dll::StripOwner(std::string& rsTblName) { return SinPropietario(rsTblName); }

std::string DB_Dll::StripFileName(const std::string& rsFileName) {
  return CarpetaDeArchivo(rsFileName);
}

// Gives the same text as SQLValue. Both call the free function SqlValue, whose name differs from
// the member's only in case, so neither calls itself.
std::string DB_Dll::SQLValue2(const basic::Variant& Valor, const std::string& Tipo) {
  return SqlValue(Valor, Tipo);
}

std::string DB_Dll::SQLValue(const basic::Variant& Valor, const std::string& Tipo) {
  return SqlValue(Valor, Tipo);
}

// Runs the full set of Oracle rules, while AdaptarSQLOracle applies only LEN and TOP. On other
// connections the text comes back unchanged.
std::string DB_Dll::ORACLE_Dicc(const std::string& Valor) {
  if (!EsConexionOracle()) return Valor;
  return TraducirOracle(Valor);
}

std::string AdaptarSQLOracle(const std::string& sql) {
  if (!gDB_Dll().EsConexionOracle()) return sql;
  return TraducirOracleSimple(sql);
}

std::string DB_Dll::SS_TSinonimos(const std::string& sql) {
  // Most statements name no restricted table: they go as they are, without
  // looking up the program's name.
  if (!PuedeCambiarConSinonimos(sql)) return sql;
  // Filled anew for each statement, so a change of user rights or confidentiality counts from the
  // next statement on.
  ContextoSinonimos contexto;
  contexto.es_admin = gEsAdmin;
  contexto.confidencialidad = gConfidencialidad;
  contexto.programa = NombrePrograma();
  contexto.programas_deposito = ProgramasConDepositoReal();
  contexto.programas_familias = ProgramasConFamiliasReales();
  return AplicarSinonimos(sql, contexto);
}

// Plans the whole script first, then runs its steps in order on the one shared connection. The
// returned text is empty; the outcome is in `RecordsAffected`, the sum over the statements run.
std::string DB_Dll::EjecutaScriptSQL(std::string& Sentencia, long& RecordsAffected) {
  RecordsAffected = 0;
  adodb::Connection& cnn = gCnn();
  for (const PasoScriptOracle& paso : PlanScriptOracle(Sentencia)) {
    switch (paso.tipo) {
      case PasoScriptOracle::Tipo::Iniciar:
        cnn.BeginTrans();
        break;
      case PasoScriptOracle::Tipo::Confirmar:
        cnn.CommitTrans();
        break;
      case PasoScriptOracle::Tipo::Deshacer:
        cnn.RollbackTrans();
        break;
      case PasoScriptOracle::Tipo::Ejecutar: {
        if (!paso.condicion.empty()) {
          auto filas = cnn.Execute(paso.condicion);
          // A missing, closed or empty result counts as a query that found nothing.
          const bool existe = filas && filas->State() != 0 && !filas->Eof() &&
                              filas->Fields()[0].Value().ToInt64() > 0;
          // Skips the statement when the guard fails. For IF NOT EXISTS with a count of 3,
          // `existe` and `condicion_negada` are both true, so it does not run. The break leaves
          // only the switch, and the next steps still run.
          if (existe == paso.condicion_negada) break;
        }
        // The step is const and DepuraSentenciaSQL edits its argument, hence the copy. A statement
        // it leaves empty is not sent.
        std::string sentencia = paso.sentencia;
        DepuraSentenciaSQL(sentencia);
        if (sentencia.empty()) break;
        long afectadas = 0;
        cnn.Execute(sentencia, &afectadas, adodb::adOptionUnspecified);
        // ADO can report -1 when a statement has no row count. Adding only positive values keeps
        // the sum right: 5, -1 and 2 give 7.
        if (afectadas > 0) RecordsAffected += afectadas;
        break;
      }
    }
  }
  // The notice is cleared only when it stands alone. With a second entry or another native code
  // the whole collection is kept for whoever reads it next.
  if (cnn.Errors().Count() == 1 && cnn.Errors()[0].NativeError() == kNativeAvisoOracle) {
    cnn.Errors().Clear();
  }
  return {};
}

}  // namespace data

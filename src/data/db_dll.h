#pragma once
// DB_Dll: the program's data-access object. One instance holds one connection
// and the parameters it was opened with; every other part of the program
// reads and writes the database through an instance of it.
//
// Values are basic::Variant; rows come back in adodb::Recordset objects owned
// by the caller. Members that take a statement "by reference" write the
// rewritten statement back into the caller's variable; the overloads taking a
// const string are for callers that pass a literal and do not need it back.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/adodb/constants.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/variant.h"

namespace adodb {
class Connection;
class Error;
class Recordset;
}  // namespace adodb

namespace vexo2 {
class DialogoArchivo;
}  // namespace vexo2

namespace data {

// Native error numbers the data layer acts on.
inline constexpr long kNativeLinkLost = 11;
inline constexpr long kNativeTruncation = 8152;
// Another program's lock, waited for until the lock time-out.
inline constexpr long kNativeLockTimeout = 1222;

class GrabacionEnCurso;

// The operator ended a save in the data object's error box ("Interrumpir",
// or anything but "Reintentar": the box was the save's one message). Raised
// from the call that showed the box through the save's own code to the save,
// which ends at once. Not a std::exception: the step runner lets it pass, as
// it lets the program's end pass.
struct GrabacionInterrumpida {
  basic::RuntimeError error;  // what the box told
};

// A wait for another program's lock (or for the command) ran out: what
// follows must not wait again before the operator is told.
bool EsEsperaAgotada(const basic::RuntimeError& error);

// The text of a box shown while `cnn` owes a rollback that nothing could
// make (adodb::Connection::RollbackOwed): the message, then what the
// operator must know, that the work was not undone and the server keeps it,
// with its locks, until the session ends (unless the message says so).
std::string ConTransaccionRetenida(const adodb::Connection& cnn, const std::string& mensaje);

class DB_Dll {
 public:
  DB_Dll();
  ~DB_Dll();
  DB_Dll(const DB_Dll&) = delete;
  DB_Dll& operator=(const DB_Dll&) = delete;

  // ---- Public state, in the original's declaration order ----------------

  // File-open dialog used by OpenLocalADODB, created on first use.
  vexo2::DialogoArchivo& CmdDlg();
  // True only while the connection really is open.
  bool gOpenFlag = false;
  // OpenLocalADODB: a refused database password is retried with
  // gUserPassWord instead of asking (Null or Empty read as False).
  basic::Variant gIgnoraPassWord;
  // The connection itself, created on first use. SetCnn replaces it (the
  // original's "Set gCnn = ...").
  adodb::Connection& gCnn();
  void SetCnn(std::shared_ptr<adodb::Connection> connection);
  std::shared_ptr<adodb::Connection> CnnPtr();
  std::shared_ptr<adodb::Recordset> glrcs;  // not used by the data-access members
  basic::Variant gCursorLocation;           // not used by the data-access members
  std::string gProveedor;                   // "SQLOLEDB", "OraOLEDB.Oracle.1", a Jet provider
  int32_t gDsn = 0;                         // not used by the program
  std::string gServidor;                    // a "#" anywhere in it marks an Oracle server
  std::string gDBName;                      // Oracle: the data source name; Access: the file path
  std::string gUsuario;
  bool gEsAdmin = false;
  std::string gUserPassWord;
  std::string gConnString;    // the connection string actually used
  std::string gExtended;      // appended to a built SQL Server or Access connection string
  std::string gLogErr;        // error-log file; empty means KDERR.LOG in the data folder
  int16_t ParametrosSQL = 0;  // not used by the data-access members
  int16_t gKDTimeOut = 0;     // not used by the data-access members

  // ---- Members, in the original's interface order -----------------------

  // Highest / lowest value of a column. Tipo 7 makes BuscaMaximo return the
  // text of the value; otherwise the result is a Double (0 for no rows).
  // Condicion may be extended by BuscaMaximo for the article view.
  basic::Variant BuscaMaximo(const std::string& QueTabla, const std::string& QueCampo,
                             const basic::Variant& Tipo = basic::Variant(),
                             std::string* Condicion = nullptr);
  basic::Variant BuscaMinimo(const std::string& QueTabla, const std::string& QueCampo,
                             const basic::Variant& Tipo = basic::Variant(),
                             std::string* Condicion = nullptr);

  // Opens gCnn; the outcome is gOpenFlag.
  void OpenServerADODB(bool PideParametrosSQL, long lCursor, const std::string& ConnString,
                       bool ValidaAdmin, bool MuestraError);
  // Closes and reopens gCnn with its current connection string.
  void ReintentaConectar();
  // Opens a local database file (the Jet providers).
  void OpenLocalADODB(const std::string& ConnString, const std::string& CadenaID,
                      const std::string& CadenaPWD);

  // Does a row exist? With LRCS the recordset is left open for the caller.
  bool ExisteEnTablaST(const std::string& Tabla, const std::string& ValorBuscado,
                       const std::string& Campo, adodb::Recordset* LRCS,
                       const basic::Variant& Tipodato, const std::string& Condicion,
                       bool SoloLectura);
  bool ExisteEnTabla(const std::string& Tabla, const std::string& ValorBuscado,
                     const std::string& Campo, adodb::Recordset* LRCS,
                     const basic::Variant& Tipodato, const std::string& Condicion,
                     bool SoloLectura);
  // Column CampoDevuelto of the first matching row as text; "" when no row
  // matches, Empty when the connection is not open.
  basic::Variant DatosTabla(const std::string& Tabla, const std::string& ValorBuscado,
                            const std::string& CampoDevuelto, const std::string& Campo,
                            const basic::Variant& Tipodato, const std::string& Condicion,
                            bool UsaTrim, bool IgnoraError);

  // -- defined in db_dll_text.cpp ------------------------------------------
  // ADO field-type classes (Qtype is an ADO type code).
  bool adodate(const basic::Variant& Qtype) const;
  std::string ADOComilla(const basic::Variant& Qtype) const;  // "'" for dates and texts
  bool ADOText(const basic::Variant& Qtype) const;
  bool ADONumeric(const basic::Variant& Qtype) const;
  bool ADOCurrency(const basic::Variant& Qtype) const;
  bool ADOBoolean(const basic::Variant& Qtype) const;
  // -----------------------------------------------------------------------

  // Closes a recordset that is open (cancelling a pending edit).
  void CierraRecordset(adodb::Recordset& LrcsTemp);
  // Accept their arguments and do nothing.
  void QConsulta(const basic::Variant& TB, const basic::Variant& Rsp, const basic::Variant& Cl1,
                 const basic::Variant& Cl2, const basic::Variant& CmpDisplay,
                 const basic::Variant& SQLWHERE);
  void QGridConsulta(const basic::Variant& Sentencia, const basic::Variant& CampoDevuelto1,
                     const basic::Variant& gCnnString, const basic::Variant& CampoDevuelto2,
                     const basic::Variant& CampoDevuelto3);

  // -- defined in db_dll_text.cpp ------------------------------------------
  // Object and file names taken apart. stSTF and StripOwner may change their
  // argument.
  std::string stSTF(std::string& rsName, int16_t rnPart);
  std::string AddBrackets(const std::string& rObjName);
  std::string StripConnect(const std::string& rsTblName);
  std::string StripBrackets(const std::string& rsObjName);
  std::string StripOwner(std::string& rsTblName);
  std::string StripFileName(const std::string& rsFileName);
  // -----------------------------------------------------------------------

  // Runs a statement (or a batch). Never raises and shows nothing for an
  // ordinary failure: callers read gCnn().Errors() afterwards. With LRCS the
  // rows the statement returned are handed back in it.
  void EjecutaConsultaSQL(std::string& SentenciaSQL, long* RecordsAffected = nullptr,
                          std::shared_ptr<adodb::Recordset>* LRCS = nullptr);
  void EjecutaConsultaSQL(const std::string& SentenciaSQL, long* RecordsAffected = nullptr,
                          std::shared_ptr<adodb::Recordset>* LRCS = nullptr);
  // As EjecutaConsultaSQL, for the remote server: no reconnection, and a
  // message for errors that are not command, table, integrity or link errors.
  void EjecutaConsultaRSQL(std::string& SentenciaSQL, long* RecordsAffected = nullptr,
                           std::shared_ptr<adodb::Recordset>* LRCS = nullptr);
  void EjecutaConsultaRSQL(const std::string& SentenciaSQL, long* RecordsAffected = nullptr,
                           std::shared_ptr<adodb::Recordset>* LRCS = nullptr);
  // Opens LRCS on the statement (the program's only way to read rows).
  // Conexionactiva defaults to gCnn().
  void AbrirRecordset(std::string& SentenciaSQL, adodb::Recordset& LRCS,
                      adodb::Connection* Conexionactiva = nullptr,
                      long CursorType = adodb::adOpenForwardOnly,
                      long LockType = adodb::adLockReadOnly,
                      long Options = adodb::adOptionUnspecified, bool ConvOracle = true);
  void AbrirRecordset(const std::string& SentenciaSQL, adodb::Recordset& LRCS,
                      adodb::Connection* Conexionactiva = nullptr,
                      long CursorType = adodb::adOpenForwardOnly,
                      long LockType = adodb::adLockReadOnly,
                      long Options = adodb::adOptionUnspecified, bool ConvOracle = true);

  // -- defined in db_dll_text.cpp ------------------------------------------
  // A statement or a keyword in the Oracle dialect (unchanged on other
  // connections).
  std::string ORACLE_Dicc(const std::string& Valor);
  // -----------------------------------------------------------------------

  // Highest value of a column read as a number (0 for no rows).
  double BuscaUltimoCodigo(const std::string& QueTabla, const std::string& QueCampo,
                           const basic::Variant& Tipo, const std::string& Condicion);

  // Provider names.
  std::string pJETOLEDB40() const { return "Microsoft.Jet.OLEDB.4.0"; }
  std::string pJETOLEDB35() const { return "Microsoft.Jet.OLEDB.3.51"; }
  std::string pSQLOLEDB() const { return "SQLOLEDB"; }

  // -- defined in db_dll_text.cpp ------------------------------------------
  // A value as SQL literal text: Tipo "@" a number, "'" a quoted text,
  // anything else the value unchanged.
  std::string SQLValue2(const basic::Variant& Valor, const std::string& Tipo);
  std::string SQLValue(const basic::Variant& Valor, const std::string& Tipo);
  // -----------------------------------------------------------------------

  // Schema checks on the provider's own catalogue (case-insensitive, views
  // included) and the column adder.
  void AddField(const std::string& Tabla, const std::string& Campo, const std::string& Tipo,
                bool PermiteNulos, const std::optional<std::string>& ValorDefault = std::nullopt);
  bool ExisteTablaDB(const std::string& Tabla);
  bool ExisteCampoDB(const std::string& Tabla, const std::string& Campo);
  bool VerCampoDB(const std::string& Tabla, const std::string& Campo, bool Agregar,
                  const std::string& Tipo, bool PermiteNulos,
                  const std::optional<std::string>& ValorDefault = std::nullopt);

  // -- defined in db_dll_text.cpp ------------------------------------------
  // Removes "@Admin_" or redirects the restricted tables to their "SS_"
  // views, depending on gEsAdmin and gConfidencialidad.
  std::string SS_TSinonimos(const std::string& sql);
  // -----------------------------------------------------------------------

  // Path of the error-log file (gLogErr).
  std::string ArchivoErrores() const { return gLogErr; }
  void ArchivoErrores(const basic::Variant& value) { gLogErr = value.ToString(); }

  // Shows the error (default buttons 18: Abort, Retry, Ignore, critical
  // icon), writes a line to the error log and returns the answer (0 when the
  // error number is 0).
  int TratamientoErrores(const basic::RuntimeError& CodErr,
                         const std::optional<int>& Botones = std::nullopt,
                         const std::optional<std::string>& Rutina = std::nullopt);

  // -- defined in db_dll_text.cpp ------------------------------------------
  // Runs a whole script on an Oracle connection; RecordsAffected receives the
  // sum of the rows affected. Used by EjecutaConsultaSQL.
  std::string EjecutaScriptSQL(std::string& Sentencia, long& RecordsAffected);
  // -----------------------------------------------------------------------

  // Waits, within the connection's lock time-out, until another program no
  // longer holds what a write of this connection would wait for (on the
  // embedded engine, a reader's lock too), and gives it back at once; throws
  // the lock error as a statement would. A save runs it before anything else,
  // so that it waits once and tells the operator once. Inside a transaction,
  // and on a server that locks by row, it does nothing.
  void EsperarEscritura();
  // While one lives, a failing AbrirRecordset on this object shows and asks
  // nothing (a lost link inside a transaction included): its error is raised
  // to the caller, which ends its work there (a save rolls back and tells the
  // operator once). Nested uses allowed.
  class LecturasSinAviso {
   public:
    explicit LecturasSinAviso(DB_Dll& db) : db_(db) { ++db_.lecturasSinAviso_; }
    ~LecturasSinAviso() { --db_.lecturasSinAviso_; }
    LecturasSinAviso(const LecturasSinAviso&) = delete;
    LecturasSinAviso& operator=(const LecturasSinAviso&) = delete;

   private:
    DB_Dll& db_;
  };

  // Begins a transaction that holds, from its start, every lock its commit
  // needs (on the embedded engine, the exclusive lock: it waits for readers
  // and writers within the lock time-out); other engines begin an ordinary
  // one.
  void IniciarTransaccionExclusiva();

  // True when this instance's connection goes to Oracle: the Oracle provider
  // (or an Oracle driver) in its connection string. Decides every Oracle
  // rewriting.
  bool EsConexionOracle() const;

 private:
  friend class GrabacionEnCurso;
  // The operator's answer in one of this object's error boxes, inside a
  // save: Retry goes on (the failure it repeats is forgotten), anything else
  // raises GrabacionInterrumpida.
  int RespuestaEnGrabacion(const basic::RuntimeError& error, int respuesta);

  // Builds gConnString from the parameters: the Oracle form when gServidor
  // holds "#", the SQL Server form otherwise.
  void ArmaCadenaConexion();
  // Asks for the parameters through the access form; false when cancelled.
  bool PideParametros();
  std::string MensajeErrorConexion(const adodb::Error& error) const;
  // A statement that only sets options or guards another statement
  // ("SET NOCOUNT", "IF NOT EXIST") becomes empty.
  std::string DepuraSentenciaSQL(std::string& Sentencia);

  // The lost-connection question; No ends the program.
  void PreguntaConexionPerdida();
  // The lost-connection routine shared by EjecutaConsultaSQL and
  // AbrirRecordset: true when the failing statement should run again.
  bool RutinaConexionPerdida(int& contador);

  // AbrirRecordset; with `informa` false a failure other than a lost link
  // leaves the recordset closed without a dialog.
  void AbreRecordset(std::string& SentenciaSQL, adodb::Recordset& LRCS,
                     adodb::Connection* Conexionactiva, long CursorType, long LockType,
                     long Options, bool ConvOracle, bool informa);
  // The general error box of the look-ups: the description with Abort,
  // Retry and Ignore.
  int CajaErrorGeneral(const basic::RuntimeError& error);
  // The lost-connection handling of the existence checks (`dueno` is the
  // instance whose connection the check ran on) and of DatosTabla. They
  // return the step runner's answer.
  int ConexionPerdidaExistencia(DB_Dll& dueno, const basic::RuntimeError& error, int& contador);
  int ConexionPerdidaDatos(const basic::RuntimeError& error, int& contador);
  bool Existe(bool solo_st, const std::string& Tabla, const std::string& ValorBuscado,
              const std::string& Campo, adodb::Recordset* LRCS, const basic::Variant& Tipodato,
              const std::string& Condicion, bool SoloLectura);
  basic::Variant BuscaExtremo(const std::string& funcion, const std::string& QueTabla,
                              const std::string& QueCampo, std::string* Condicion);

  void Ejecuta(std::string& SentenciaSQL, long* RecordsAffected,
               std::shared_ptr<adodb::Recordset>* LRCS, bool remota);

  std::shared_ptr<adodb::Connection> cnn_;
  std::shared_ptr<vexo2::DialogoArchivo> cmd_dlg_;
  GrabacionEnCurso* grabacion_ = nullptr;
  int lecturasSinAviso_ = 0;
};

// A save in progress on a data object, for as long as this object lives.
// Meanwhile:
// - every read or statement of the object's connection that fails (its
//   recordsets' too), whether it was shown in a box or passed over in
//   silence (a setting that could not be written, a failed look-up), is
//   kept: the save asks Fallo() after a step and stops, instead of going on
//   without what it read or wrote;
// - an answer other than "Reintentar" in the object's own error boxes
//   (AbrirRecordset, CierraRecordset, the look-ups) raises
//   GrabacionInterrumpida: "Interrumpir" ends the save at once, and the box
//   it was answered in was the save's one message.
// Saves nest: the inner one watches until it ends, then the outer again.
class GrabacionEnCurso {
 public:
  explicit GrabacionEnCurso(DB_Dll& db);
  ~GrabacionEnCurso();
  GrabacionEnCurso(const GrabacionEnCurso&) = delete;
  GrabacionEnCurso& operator=(const GrabacionEnCurso&) = delete;

  // The last failure since the save began (or since Olvidar), if any.
  std::optional<basic::RuntimeError> Fallo() const;
  // Failures so far are forgotten: a step that runs again starts clean.
  void Olvidar();

 private:
  DB_Dll& db_;
  GrabacionEnCurso* anterior_;
  long desde_;
};

// Case-insensitive search and replace-all, as the data layer compares text.
bool ContieneTexto(std::string_view texto, std::string_view buscado);
std::string ReemplazaTexto(std::string_view texto, std::string_view buscado,
                           std::string_view nuevo);

// True when a connection string names the Oracle provider or an Oracle
// driver (the value of its Provider or Driver key).
bool EsProveedorOracle(const std::string& connection_string);

// The smaller Oracle rewrite of the task access check (defined in
// db_dll_text.cpp).
std::string AdaptarSQLOracle(const std::string& sql);

// The program-wide instances, created on first use and kept until the
// program ends.
DB_Dll& gDB_Dll();
DB_Dll& gDB_Estadisticas();  // the statistics database
DB_Dll& gDB_Remota();        // the maker's remote server
// The pick list's alternative connection: nothing in this program connects
// it, so a list told to read through it shows the data layer's error.
DB_Dll& gDB_UDBC();

}  // namespace data

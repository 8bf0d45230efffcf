#pragma once
// The part of the slaughter-result save that runs in one transaction: the
// batch number under a lock, the rows of the ticked lots turned into lines,
// the default destinations, the file written under a pending name that
// carries its batch, the stamp, the commit, and then the file put in place.
// No user interface here: messages and progress go to the caller through
// callbacks, so the same code runs from the form and from a worker.
//
// Each save draws a random mark of its own, which goes into the pending
// file's name and, in the same transaction as the stamps, into the settings
// table's row of its batch. After a kill, a power cut or a commit whose
// outcome was not heard, at any instant, the next save into the folder (or
// the form's next start, for the folder it keeps) settles a pending file by
// what the database committed: it takes its name when the row of its batch
// holds its own save's mark and the batch still stamps exactly its lots, and
// is removed otherwise. A batch number given out again (a save killed
// before its commit gives its number back) never completes another save's
// file. So every file in the folder holds only lots stamped with its batch,
// and every lot stamped with a batch is in that batch's file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bovrix/slaughter_file.h"
#include "platform/basic/currency.h"
#include "platform/basic/date.h"

namespace adodb {
class Recordset;
}
namespace data {
class DB_Dll;
}

namespace bovrix {

// Ends the save without an error: the operator is told `mensaje` (after the
// transaction was rolled back) and nothing was written or stamped.
struct ParadaGuardado {
  std::string mensaje;
};

struct PedidoGuardado {
  std::string carpeta;             // output folder, trimmed, not empty
  std::vector<int64_t> tropas;     // row ids of the ticked lots, distinct
  OpcionesArchivoFaena opciones;   // chamber number and default destination
  std::string condicionSeleccion;  // as the stamping message shows it
};

// The steps of the save after which it may be stopped (a kill, in tests).
enum class PasoGuardado {
  ArchivoEscrito,        // the file complete on disk under its pending name
  EstampasActualizadas,  // the lots stamped, not committed
  Confirmado,            // the stamps committed, the file still pending
  Renombrado,            // the file under its own name
};

struct ResultadoGuardado {
  int32_t nroEnvio = 0;
  // Full path of the file written, under the name it took; empty when no
  // line. When the file could not take a name it stays pending (see the
  // save's Avisos) and this is the name it was to take.
  std::string archivo;
  std::size_t lineas = 0;
  std::vector<int64_t> estampadas;
};

// What the operator (or, at the form's start, the error log) must hear of a
// save or a settle that did its work all the same: a file that took another
// name than the one chosen, a file left pending for the next settle, a
// folder that could not be flushed. `numero` is the error number behind it.
struct AvisoGuardado {
  long numero = 0;
  std::string texto;
};

class GuardadoFaena {
 public:
  // `fechaServidor` reads the server clock (once per file name).
  GuardadoFaena(data::DB_Dll& db, std::function<basic::Date()> fechaServidor);

  // Called with "Procesando Tropa " and the lot number while rows are turned
  // into lines, at most every 100 ms.
  std::function<void(const std::string&)> progreso;
  // Called after each step of PasoGuardado.
  std::function<void(PasoGuardado)> alPaso;

  // Runs the transactional part. Throws ParadaGuardado for the stops and
  // basic::RuntimeError for failures; in both cases the transaction was
  // rolled back and no file was left behind. From the commit on, what the
  // database holds decides: a commit reported as failed whose stamps stand
  // is a save (with an aviso), one whose outcome cannot be asked leaves the
  // file pending for the next settle (the error says so); once the stamps
  // are committed, a file that cannot take its name, or a folder that
  // cannot be flushed after it, is told by an aviso, not by an error.
  ResultadoGuardado Ejecutar(const PedidoGuardado& pedido);

  // What the operator must hear of this object's saves and settles so far,
  // whatever their outcome.
  const std::vector<AvisoGuardado>& Avisos() const { return avisos_; }

  // The next batch number: MAX(idEnvio)+1, 1 when nothing was sent.
  int32_t ObtenerNroEnvio();

  // Settles the pending files that saves stopped by a kill left in
  // `carpeta` (see above); those another save still holds stay. A file
  // whose name is taken meanwhile takes another free one, as the save
  // chooses it (an aviso says which). Returns how many were settled.
  // Throws basic::RuntimeError when the database cannot be asked (the
  // files then stay as they are).
  int RecuperarPendientes(const std::string& carpeta);

  // The query of the ticked lots: carcass, quarter, offal and package rows,
  // by lot, source and sequence. `listasDeMil`: the ids go in lists of at
  // most 1,000 (SQL Server, Oracle); otherwise in one list.
  static std::string ConsultaFilas(const std::vector<int64_t>& tropas, bool listasDeMil);

 private:
  void Iniciar();
  void Confirmar();
  void Deshacer() noexcept;
  void Paso(PasoGuardado paso);
  std::shared_ptr<adodb::Recordset> Enviar(const std::string& sql, long* afectadas);
  void Sentencia(const std::string& sql, long* afectadas = nullptr);
  std::shared_ptr<adodb::Recordset> Filas(const std::string& sql);
  // The path of a file name that does not exist yet in the folder.
  std::string RutaLibre(const std::string& carpeta);
  // Settles the pending files of `carpeta` that `es` accepts.
  int Recuperar(const std::string& carpeta, const std::function<bool(std::string_view)>& es);
  // Settles the held pending file `ruta`: true when it was removed or took
  // a name.
  bool ResolverPendiente(const std::string& ruta);
  // The committed mark of the save that stamped batch `nroEnvio`; empty
  // when none.
  std::string MarcaConfirmada(int32_t nroEnvio);
  // Records `marca` as the mark of the save of batch `nroEnvio`, in the
  // save's transaction.
  void RegistrarMarca(int32_t nroEnvio, const std::string& marca);
  // Gives the held pending file `pendiente` of batch `nroEnvio` the name
  // `destino`, or another free one when that is taken. Returns the path it
  // took; nothing, after an aviso, when it stays pending. `propio`: the
  // save's own file, just committed (else a settled one).
  std::optional<std::string> Publicar(const std::string& pendiente, const std::string& destino,
                                      int32_t nroEnvio, bool propio);
  // After a commit reported as failed: the save's outcome as the database
  // holds it (see Ejecutar).
  void TrasConfirmacionFallida(const basic::RuntimeError& error, const std::string& carpeta,
                               const std::string& pendiente, ResultadoGuardado& r);
  void Avisar(long numero, std::string texto);

  data::DB_Dll& db_;
  std::function<basic::Date()> fechaServidor_;
  bool abierta_ = false;
  std::vector<AvisoGuardado> avisos_;
  // What the last settle made of each pending file it held: its name,
  // whether its save committed, and the path it took (empty when none).
  struct Resuelto {
    std::string pendiente;
    bool confirmado = false;
    std::string archivo;
  };
  std::vector<Resuelto> resueltos_;
};

// True for a temporary file that an earlier version of the forms' writers left
// when it was killed (".bovrix-" or "RM_<note>.csv." and six characters).
bool EsTemporalAnterior(std::string_view nombre);

// Refuses a folder the files cannot go to (one that does not exist, is not a
// folder, is not an absolute path or cannot be written) with error 75 and
// "La carpeta ... no existe o no se puede escribir", reported as `rutina`'s.
// Both forms run it before anything is asked of the database.
void ComprobarCarpetaDestino(const std::string& carpeta, const std::string& rutina);

// RecuperarPendientes on a connection of the caller's, outside any save;
// `fechaServidor` reads the server clock for a name taken meanwhile.
// Returns the avisos.
std::vector<AvisoGuardado> RecuperarArchivosPendientes(data::DB_Dll& db, const std::string& carpeta,
                                                       std::function<basic::Date()> fechaServidor);

// What the name of a pending file says.
struct ArchivoPendiente {
  std::string nombre;    // the name the file takes
  int32_t nroEnvio = 0;  // its batch
  uint64_t huella = 0;   // HuellaTropas of the lots its batch stamps
  uint64_t marca = 0;    // the mark of the save that wrote it
};

// A mark of a set of lot row ids (order and repeats aside).
uint64_t HuellaTropas(std::vector<int64_t> ids);
// A fresh mark of a save: 64 bits from the system's random source.
uint64_t MarcaNueva();
// The pending name of the file `nombre` of batch `nroEnvio` stamping
// `tropas`, written by the save of mark `marca`.
std::string NombrePendiente(const std::string& nombre, int32_t nroEnvio,
                            const std::vector<int64_t>& tropas, uint64_t marca);
// What a pending name says; nothing for any other name.
std::optional<ArchivoPendiente> LeerNombrePendiente(std::string_view pendiente);

// True when the name, compared without regard to case, is taken in the
// folder: by a file, or by a pending file that will take it.
bool NombreOcupado(const std::string& carpeta, const std::string& nombre);

// The statement that stores a destination code on one row of V_MV_TROPA
// (IdTropa carries the row's id).
std::string SentenciaCodigoDestinoTropa(data::DB_Dll& db, basic::Currency IdTropa,
                                        const std::string& codDestino);

// Lists of at most `tope` ids joined by "," (the IN lists of the statements).
std::vector<std::string> ListasDeIds(const std::vector<int64_t>& ids, std::size_t tope = 1000);

}  // namespace bovrix

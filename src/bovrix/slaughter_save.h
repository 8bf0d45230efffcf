#pragma once
// The part of the slaughter-result save that runs in one transaction: the
// batch number under a lock, the rows of the ticked lots turned into lines,
// the default destinations, the file written under a pending name that
// carries its batch, the stamp, the commit, and then the file put in place.
// No user interface here: messages and progress go to the caller through
// callbacks, so the same code runs from the form and from a worker.
//
// Each save draws a random mark of its own, which goes into the pending
// file's name and, in the same transaction as the stamps, into a settings
// row of its own, keyed by the mark. After a kill, a power cut or a commit
// whose outcome was not heard, at any instant, the next save into the
// folder (or the form's next start, for the folder it keeps) settles a
// pending file by what the database committed, acting only on the file it
// holds:
// - its save's row is missing: the save did not commit, and the file is
//   removed;
// - its save committed: the file takes its name, holding the lines of the
//   lots its batch still stamps. Lots released since (on "Consultar") are
//   taken out of it, and the operator is told which: they are sent again in
//   another batch, and a lot stands in one file only. A file whose lots
//   were all released (its batch number may have been given again since:
//   the save that takes it marks the earlier saves' rows) is removed.
// Every removal leaves a line in the error log. So every file in the folder
// holds only lots stamped with its batch, and every lot stamped with a
// batch is in that batch's file.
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
namespace basic {
class ArchivoRetenido;
class LoteArchivos;
}  // namespace basic
namespace data {
class DB_Dll;
}

namespace bovrix {

// Ends the save without an error: the operator is told `mensaje` (after the
// transaction was rolled back) and nothing was written or stamped. Should
// the connection still owe that rollback, nothing could make it, and the
// message says so too.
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

// What the name of a pending file says.
struct ArchivoPendiente {
  std::string nombre;     // the name the file takes
  int32_t nroEnvio = 0;   // its batch
  uint64_t huella = 0;    // HuellaTropas of the lots its batch stamped
  uint64_t marca = 0;     // the mark of the save that wrote it
  bool anterior = false;  // written by the earlier version (its mark in its batch's row)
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
  // files not settled yet then stay as they are).
  int RecuperarPendientes(const std::string& carpeta);

  // The routine that the error log's lines of this object's settles name
  // (a file removed).
  std::string rutina = "ActualizarDatos";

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
  // Settles the held pending file: true when it was removed or took a name.
  bool ResolverPendiente(basic::ArchivoRetenido& retenido);
  // `tabla` read so that only committed rows count.
  std::string LecturaConfirmada(const std::string& tabla);
  // What the database committed of the save of a pending file.
  enum class EstadoEnvio {
    NoConfirmado,  // nothing: its save was undone, or never committed
    Vigente,       // its stamps, but for the lots released since
    Liberado,      // its lots were all released, and its batch number given again
  };
  EstadoEnvio EstadoDeMarca(const ArchivoPendiente& p);
  // Records the save's mark, in its transaction, for batch `nroEnvio` and
  // the file chosen as `archivo`.
  void RegistrarMarca(int32_t nroEnvio, uint64_t marca, const std::string& archivo);
  // Gives a held pending file of batch `nroEnvio` the name `destino`, or
  // another free one when that is taken, through `nombrar` (0, EEXIST when
  // the name is taken, basic::kNoRetenido when the file is no longer the
  // one held, or the error number). Returns the path it took; nothing when
  // it stays pending (after an aviso, unless it is no longer held).
  // `propio`: the save's own file, just committed (else a settled one).
  std::optional<std::string> Publicar(const std::function<int(const std::string&)>& nombrar,
                                      const std::string& destino, int32_t nroEnvio, bool propio);
  // A line in the error log (a file removed).
  void Registrar(const std::string& texto);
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
// "La carpeta ... no existe o no se puede escribir", reported as `rutina`'s;
// and one whose file system keeps no file locks with "La carpeta ... no
// admite bloqueos de archivos (<the system's reason>)...". Both forms run it
// before anything is asked of the database.
void ComprobarCarpetaDestino(const std::string& carpeta, const std::string& rutina);

// RecuperarPendientes on a connection of the caller's, outside any save;
// `fechaServidor` reads the server clock for a name taken meanwhile, and
// the error log's lines name `rutina`. Should the database not answer, the
// files not settled yet stay as they are. Returns the avisos of what was
// done.
std::vector<AvisoGuardado> RecuperarArchivosPendientes(data::DB_Dll& db, const std::string& carpeta,
                                                       std::function<basic::Date()> fechaServidor,
                                                       const std::string& rutina = "Load");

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

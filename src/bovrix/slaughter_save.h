#pragma once
// The part of the slaughter-result save that runs in one transaction: the
// batch number under a lock, the rows of the ticked lots turned into lines,
// the default destinations, the file written under a pending name that
// carries its batch, the stamp, the commit, and then the file put in place.
// No user interface here: messages and progress go to the caller through
// callbacks, so the same code runs from the form and from a worker.
//
// After a kill or a power cut at any instant, the next save into the folder
// (or the form's next start, for the folder it keeps) settles a pending
// file by what the database committed: it takes its name when its batch
// stamped exactly its lots, and is removed otherwise. So every file in the
// folder holds only lots stamped with its batch, and every lot stamped with
// a batch is in that batch's file.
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
  std::string archivo;  // full path of the file written; empty when no line
  std::size_t lineas = 0;
  std::vector<int64_t> estampadas;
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
  // rolled back and no file was left behind.
  ResultadoGuardado Ejecutar(const PedidoGuardado& pedido);

  // The next batch number: MAX(idEnvio)+1, 1 when nothing was sent.
  int32_t ObtenerNroEnvio();

  // Settles the pending files that saves stopped by a kill left in
  // `carpeta` (see above); those another save still holds stay. Returns how
  // many were settled. Throws basic::RuntimeError when the database cannot
  // be asked (the files then stay as they are).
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

  data::DB_Dll& db_;
  std::function<basic::Date()> fechaServidor_;
  bool abierta_ = false;
};

// True for a temporary file that an earlier version of the forms' writers left
// when it was killed (".bovrix-" or "RM_<note>.csv." and six characters).
bool EsTemporalAnterior(std::string_view nombre);

// Refuses a folder the files cannot go to (one that does not exist, is not a
// folder, is not an absolute path or cannot be written) with error 75 and
// "La carpeta ... no existe o no se puede escribir", reported as `rutina`'s.
// Both forms run it before anything is asked of the database.
void ComprobarCarpetaDestino(const std::string& carpeta, const std::string& rutina);

// RecuperarPendientes on a connection of the caller's, outside any save.
int RecuperarArchivosPendientes(data::DB_Dll& db, const std::string& carpeta);

// What the name of a pending file says.
struct ArchivoPendiente {
  std::string nombre;    // the name the file takes
  int32_t nroEnvio = 0;  // its batch
  uint64_t huella = 0;   // HuellaTropas of the lots its batch stamps
};

// A mark of a set of lot row ids (order and repeats aside).
uint64_t HuellaTropas(std::vector<int64_t> ids);
// The pending name of the file `nombre` of batch `nroEnvio` stamping `tropas`.
std::string NombrePendiente(const std::string& nombre, int32_t nroEnvio,
                            const std::vector<int64_t>& tropas);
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

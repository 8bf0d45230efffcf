#pragma once
// The slaughter-result file built in memory from the rows of the ticked lots:
// one line per weight (left half first, then right half or the piece's
// weight), the lots to stamp and the lots that take the default destination.
// Nothing here touches the database or the disk.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/basic/date.h"
#include "platform/basic/paginas_grandes.h"
#include "platform/basic/variant.h"

namespace bovrix {

// One row of the save's query, as the database gives it.
struct FilaFaena {
  basic::Variant id;  // row id of the lot in V_MV_TROPA
  basic::Variant idtropa;
  basic::Variant secuencia;
  basic::Variant kgD;
  basic::Variant kgI;
  basic::Variant categoria;
  basic::Variant dientes;
  basic::Variant especie;
  basic::Variant codigodestino;
  basic::Variant fechahorafinromaneo;
  basic::Variant periodo;
  basic::Variant conformacion;
  basic::Variant contusiones;
  basic::Variant terminacion;
};

// The same row as the recordset holds it: each value where it is.
struct VistaFilaFaena {
  const basic::Variant* id;
  const basic::Variant* idtropa;
  const basic::Variant* secuencia;
  const basic::Variant* kgD;
  const basic::Variant* kgI;
  const basic::Variant* categoria;
  const basic::Variant* dientes;
  const basic::Variant* especie;
  const basic::Variant* codigodestino;
  const basic::Variant* fechahorafinromaneo;
  const basic::Variant* periodo;
  const basic::Variant* conformacion;
  const basic::Variant* contusiones;
  const basic::Variant* terminacion;
};

struct OpcionesArchivoFaena {
  std::string camara;           // chamber number, field 9 of every line
  bool destinoDefault = false;  // lots without destination take codigoDestinoDefault
  std::string codigoDestinoDefault;
};

// The chamber number goes into every line of the file as it is: at most 20
// characters, printable, each one of the ANSI code page, and no comma. The
// message for the operator when `camara` (trimmed) is not such a text;
// nullopt when it is.
std::optional<std::string> ErrorNumeroCamara(const std::string& camara);

// The file name for a server time: "BOVRIX_" and day, month, year, hour,
// minute and second without leading zeros, then ".csv".
std::string NombreArchivoBovrix(const basic::Date& servidor);

// The weight as written in field 8: two decimals rounded half to even, ".".
std::string TextoPeso(const basic::Variant& peso);

class ArchivoFaena {
 public:
  explicit ArchivoFaena(OpcionesArchivoFaena opciones);

  // Adds the lines of one row. Returns the message that stops the save when
  // the row cannot be written as it stands (lot without destination, a
  // separator inside a field, a bruises value out of the table); the
  // builder is then left as it was before the row.
  std::optional<std::string> AgregarFila(const FilaFaena& fila);
  std::optional<std::string> AgregarFila(const VistaFilaFaena& fila);

  // The file's bytes: the lines, each ended by CR LF, in the ANSI code
  // page (Windows-1252). Tens of megabytes for a large save: they are kept
  // in large pages, which grow without being copied.
  std::string_view Contenido() const { return contenido_.view(); }
  std::size_t CantidadLineas() const { return lineas_; }
  // Distinct lot row ids that gave a left-half line, in order of appearance.
  const std::vector<int64_t>& TropasAEstampar() const { return estampar_; }
  // Distinct lot row ids without destination that take the default one.
  const std::vector<int64_t>& TropasConDestinoDefault() const { return destinoDefault_; }

 private:
  // The text last made from a column's value, and its bytes in the file,
  // kept while the next rows carry the same value (the rows come by lot: a
  // lot's fields repeat on every row of it, and the pieces repeat their
  // species and codes).
  struct Recuerdo {
    basic::Variant valor;
    std::string texto;
    std::string ansi;
    bool separador = false;  // the bytes hold a comma or a line break
    bool hecho = false;
    bool cambio = false;  // made again by the last row
  };
  // `hacer(valor, texto)` writes the value's text into `texto`.
  template <class F>
  static const Recuerdo& Recordar(Recuerdo& r, const basic::Variant& valor, F hacer);

  OpcionesArchivoFaena opciones_;
  std::string camaraAnsi_, destinoDefaultAnsi_;
  bool separadorCamara_ = false, separadorDestinoDefault_ = false;
  Recuerdo idTropa_, destino_, periodo_, secuencia_, conformacion_, terminacion_, fecha_, especie_,
      categoria_, dientes_, contusiones_;
  std::optional<std::string> codigoContusiones_;
  // Bytes in the file of what is made from several columns.
  std::string codigoEspecie_, despiece_, clasificacion_, conformacionTerminacion_;
  std::string unidas_, clave_;
  // The codes already made, by the texts they were made from (a save meets
  // the same few categories, teeth, species and bruises again and again).
  std::unordered_map<std::string, std::string> clasificaciones_;
  std::unordered_map<std::string, std::optional<std::string>> codigosContusiones_;
  // The bytes of a line up to its sequence (fields 1 to 6 and their commas)
  // and after its weight (fields 9 to 13 and the line break), and whether a
  // value they hold changed since they were made.
  std::string cabeza_, cola_;
  bool cabezaVieja_ = true, colaVieja_ = true;
  basic::BytesGrandes contenido_;
  std::string peso_;  // the weight of the line being written
  std::size_t lineas_ = 0;
  std::vector<int64_t> estampar_;
  std::vector<int64_t> destinoDefault_;
  std::unordered_set<int64_t> vistosEstampar_;
  std::unordered_set<int64_t> vistosDestino_;
  // The lot last added to each list (the rows come by lot).
  std::optional<int64_t> ultimaEstampada_, ultimaConDefault_;
};

}  // namespace bovrix

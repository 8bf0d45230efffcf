#pragma once
// Saving the article of the entry form, below the form and without Qt: the
// edit save of a stored article (ActualizarDatos) and the creation of a new
// one (AltaArticulos), each in one transaction on the form's data object.
//
// Everything a save writes before its commit (the codes ElCodigo creates, the
// rubro, brand and unit rows, the new id, the article row, its price row or
// unit equivalences, the weighed-item code, the automatic bar code) commits
// or rolls back together, and everything it reads (the settings it applies,
// the server's date, the codes and articles it looks up) is read inside that
// transaction. Any read or statement that fails ends the save: no box is
// shown while the transaction holds its locks, the failure rolls back first
// and is then told once; Retry runs the whole save again, any other answer
// ("Interrumpir" among them) leaves with nothing written. A save begins its
// own transaction or none: on a connection where another routine's
// transaction is open it fails and leaves that transaction alone. The
// picture files and columns and the replication of the row follow the
// commit, only for the row this save wrote.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/basic/date.h"

namespace data {
class DB_Dll;
}

namespace articles {

// What the save needs of the rest of the system, replaceable in tests: the
// article codes (a description's code, a free id, a look-up by every code),
// the picture files and the replication. The default object calls the real
// ones; tests install a recording double.
class ServiciosGrabacion {
 public:
  virtual ~ServiciosGrabacion() = default;
  // The code of the row of `tabla` whose description is `descripcion`,
  // created when missing ("" when none was obtained). Runs inside the save's
  // transaction and raises on a failure.
  virtual std::string ElCodigo(data::DB_Dll& db, const std::string& tabla,
                               const std::string& descripcion);
  // A free numeric article id in place of `id` (a plain number text).
  virtual void BuscarCodigoLibre(data::DB_Dll& db, std::string& id);
  // True when an article is known by the code in any of its codes.
  virtual bool BuscarArticulo(data::DB_Dll& db, const std::string& codigo);
  virtual bool GenerarMiniaturas(std::string& carpeta, const std::string& origen,
                                 const std::string& nombre, int16_t numero, std::string& destino,
                                 bool jpg);
  virtual void BorrarImagenesArticulo(const std::string& carpeta, const std::string& codigo,
                                      int16_t numero);
  // The replication of a changed row: operation 2, the key between quotes.
  virtual void ActualizaGEmpresas(const std::string& tabla, int32_t operacion,
                                  const std::string& clave);
};

ServiciosGrabacion& GetServiciosGrabacion();
// nullptr restores the default object.
void SetServiciosGrabacion(ServiciosGrabacion* servicios);

// The form's values one save reads and writes back. The settings it applies
// (ClasePrecioVenta, ClasePrecioListaProv, Gour_ListaPR,
// CodigoBarraAutomatico) and the server's date are read by the save itself,
// inside its transaction.
struct DatosGrabacion {
  struct Campo {
    std::string columna;  // the DataField
    std::string texto;
  };
  std::vector<Campo> campos;    // the entry fields in index order
  std::vector<Campo> casillas;  // the bound check boxes: "1" checked, "0" not
  // The description boxes and labels of rubro, brand and unit.
  std::string descRubro, descTipo, descUnidad;
  std::string etiquetaRubro, etiquetaTipo, etiquetaUnidad;
  bool hayImagen = false;
  bool flagRetail = false;
  bool articuloExistente = false;
  bool articuloNuevo = false;
  int digitosCodigoBalanza = 5;
  std::string carpetaImagenes;
  bool programaCompras = false;
  // Progress of the id search ("Buscando Codigo ..."); the caller lets the
  // window repaint without taking input.
  std::function<void(const std::string&)> progreso;

  // Outcome: pIdLista and claseVenta as the save read them.
  bool fallo = false;
  std::string codArtNuevo;
  std::string pIdLista;
  std::string claseVenta;

  // An entry field's text by column name, without regard to case ("" and
  // nothing written when the form has no such field).
  std::string Texto(const std::string& columna) const;
  void Fijar(const std::string& columna, const std::string& texto);
  bool Marcada(const std::string& columna) const;
};

// The saves. `db` is the form's data object; the outcome and the fields the
// save writes back (ids, codes, weighed-item code) are left in `datos`.
void ActualizarDatos(data::DB_Dll& db, DatosGrabacion& datos);
void AltaArticulos(data::DB_Dll& db, DatosGrabacion& datos);

// ---- Statements ------------------------------------------------------------

// A description as the master tables and the article keep it: single quotes,
// double quotes and commas removed.
std::string LimpiarDescripcion(const std::string& descripcion);

// The two statements of one master row: the insert when the code is missing,
// then the description written in any case. `tipo` 0 rubro, 1 brand, 2 unit;
// `codigo` in its stored form.
std::vector<std::string> SentenciasMaestro(int tipo, const std::string& codigo,
                                           const std::string& descripcionAlta,
                                           const std::string& descripcion);

// The values of a new article's row.
struct ArticuloNuevo {
  std::string id;  // stored form
  std::string codigoBarra;
  std::string descripcion;
  std::string unidad, tipo, rubro;  // trimmed codes
  bool exento = false, pesable = false;
  basic::Date fecha;
  std::string costo, precio;
  std::string tasaIva;                 // the VAT rate; blank: the column is left to its default
  std::string claseVenta, claseLista;  // trimmed; claseLista "" without RETAIL
  std::string cuentaProveedor, codigoArtProveedor, rutaImagen;
};
std::string SentenciaAltaArticulo(const ArticuloNuevo& a);

}  // namespace articles

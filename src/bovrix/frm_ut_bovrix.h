#pragma once
// FrmUTBovrix: the slaughter-result form. The operator ticks pending lots in
// lstTropas, names the output folder, the chamber number and a default
// destination, and the toolbar's "GRABAR" runs ActualizarDatos, which writes
// the Bovrix file and stamps the lots with a new batch number.
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/basic/currency.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace data {
class DB_Dll;
}

namespace bovrix {

class FrmUTBovrix : public QWidget {
  Q_OBJECT

 public:
  explicit FrmUTBovrix(QWidget* parent = nullptr);
  ~FrmUTBovrix() override;

  // Item data role of column 0 of lstTropas that holds the item's key
  // ("D" followed by the lot's row id).
  static constexpr int kRolClave = Qt::UserRole;

  // Entry fields; each carries its column name in the dynamic property
  // "DataField" and is named "txtfields(index)".
  std::vector<QLineEdit*> txtfields;
  QTreeWidget* lstTropas = nullptr;
  QCheckBox* chkDestinoDefault = nullptr;
  QComboBox* cmbDestino = nullptr;
  QLabel* lblEstado = nullptr;

  // The save ("GRABAR").
  void ActualizarDatos();
  // The chamber number typed or stored; a typed one becomes the stored
  // default. Empty when neither is there.
  std::string ObtenerNumeroCamaraBovrix();
  // The next batch number.
  int32_t ObtenerNroEnvio();
  // " (b.id=12 OR b.id=15) " for "12,15".
  std::string GeneraWhereTropasSeleccionadas(const std::string& TropasSeleccionadas);
  // Writes the whole file `Archivo` with `Contenido` (lines ended by CR LF)
  // in the ANSI code page; never extends or replaces an existing file.
  void EscribirArchivoBovrix(const std::string& Archivo, const std::string& Contenido);
  // Stores a destination code on the V_MV_TROPA row whose id is IdTropa.
  void ActualizaCodigoDestinoTropa(basic::Currency IdTropa, const std::string& codDestino);
  // Reloads the pending lots of the date range into lstTropas.
  void cmdCargarTropas_Click();

  // The data-access object the form works with (the program-wide one unless
  // set).
  data::DB_Dll& BaseDatos();
  void SetBaseDatos(data::DB_Dll* db) { db_ = db; }

  // Index in txtfields of the field bound to `campo` (case-insensitive), -1
  // when none.
  int IndiceCampo(const std::string& campo) const;
  std::string TextoCampo(const std::string& campo) const;
  void FijarTextoCampo(const std::string& campo, const std::string& texto);

 private:
  void MostrarEstado(const std::string& texto);

  data::DB_Dll* db_ = nullptr;
};

}  // namespace bovrix

#pragma once
// FrmUTBovrix2: the request-files form, the program's main window when it is
// started with the additional parameter "SOLICITUD". The operator loads the
// delivery notes ("RM") of a date range that carry stock rows, ticks some,
// names the output folder, and the toolbar's "GRABAR" runs ActualizarDatos,
// which writes one "RM_" request file per ticked note.
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/date.h"
#include "platform/basic/variant.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidget;

namespace app {
class SkinFramework;
}
namespace data {
class DB_Dll;
}
namespace ui {
class Trelmo;
}

namespace bovrix {

// ---- The request file -------------------------------------------------------

// Line 1 of every request file (the blank after the second comma belongs to it).
inline constexpr const char* kCabeceraSolicitud =
    "tropa,fechaFaena, fechaElaboracion,fechaCongelamiento,fechaVencimiento,lote";

// One stock row of a note, as the file needs it.
struct FilaSolicitud {
  std::string tropa;       // IdTropa as text, trimmed
  basic::Date faena;       // slaughter date (day only counts)
  bool congelado = false;  // Null counts as not frozen
};

// The slaughter date of a stock row: the end of weighing of its lot when
// there is one, else the stock row's own date; nullopt when neither is there.
// Raises RuntimeError 13 for a value that is not a date.
std::optional<basic::Date> FechaFaenaSolicitud(const basic::Variant& finRomaneo,
                                               const basic::Variant& fechaStock);

// Expiry: 12 months after the slaughter day when frozen (clamped to the
// month's end), 15 days otherwise.
basic::Date VencimientoSolicitud(const basic::Date& faena, bool congelado);

// The line of one stock row, without its line end: lot, slaughter,
// production, freezing (frozen only) and expiry dates, and the empty batch
// column after the last comma.
std::string LineaSolicitud(const FilaSolicitud& fila);

// The name of a note's file: "RM_" + note + ".csv". Raises RuntimeError 52
// when the note number could not be a file name inside the folder (a path
// separator or a NUL in it).
std::string NombreArchivoSolicitud(const std::string& remito);

// ---- The form ---------------------------------------------------------------

class FrmUTBovrix2 : public QWidget {
  Q_OBJECT

 public:
  explicit FrmUTBovrix2(QWidget* parent = nullptr);
  ~FrmUTBovrix2() override;

  // Item data of column 0 of lstRemitos: the key (voucher type followed by
  // the note number) and the note number itself, kept as stored.
  static constexpr int kRolClave = Qt::UserRole;
  static constexpr int kRolRemito = Qt::UserRole + 1;

  // Entry fields: 0 "Carpeta", 1 "FECHA_DESDE", 2 "FECHA_HASTA"; each named
  // "txtfields(index)" and carrying its column name as "DataField".
  std::vector<QLineEdit*> txtfields;
  QGroupBox* FraParametros = nullptr;
  QGroupBox* FraDestino = nullptr;
  QPushButton* cmdCargarEnviadas = nullptr;
  QPushButton* CmdDestino = nullptr;
  QTreeWidget* lstRemitos = nullptr;
  QLabel* lblEstado = nullptr;
  ui::Trelmo* Trelmo1 = nullptr;
  QStatusBar* sbStatusBar = nullptr;
  app::SkinFramework* SkinFramework1 = nullptr;

  // Load and unload. Form_Load runs by itself the first time the form is
  // shown; Form_Unload saves the form's state and ends the program.
  void Form_Load();
  void Form_Unload(int& Cancel);
  // Every key that reaches the window goes to the toolbar first; a key the
  // toolbar uses comes back as 0.
  void Form_KeyDown(int& KeyCode, int Shift);

  // The toolbar's button event.
  void Trelmo1_BotonPulsado(QString& Clave);

  // Lists the "RM" notes of the date range that have stock rows.
  void cmdCargarEnviadas_Click();
  // Writes the request files of the ticked notes.
  void ActualizarDatos();
  // Writes a whole request file: `Contenido` (lines ended by CR LF) in the
  // ANSI code page goes to a temporary file in the same folder, which then
  // takes the place of `Archivo`. On failure `Archivo` is left as it was and
  // RuntimeError is raised.
  void EscribirArchivoBovrix(const std::string& Archivo, const std::string& Contenido);
  // Checks and completes the date pair; the trimmed texts come back in the
  // two arguments. The third argument is accepted and ignored.
  bool validaFechasInterfaz(std::string& fechaDesde, std::string& fechaHasta,
                            const basic::Variant& Enviadas = basic::Variant());
  void CmdDestino_Click();
  // The platform's folder dialog; "" when cancelled.
  std::string BrowseForDirectory();
  // Look-up of the current field: the date picker for date fields.
  void CmdConsultar();

  // Entry-field events (index into txtfields).
  void txtfields_GotFocus(int Index);
  void txtfields_LostFocus(int Index);
  void txtfields_KeyDown(int Index, int& KeyCode, int Shift);
  void txtfields_KeyPress(int Index, int& KeyAscii);

  // The index of the entry field that last received the focus.
  int CampoActual() const { return campoActual_; }

  // The data-access object the form works with (the program-wide one unless
  // set).
  data::DB_Dll& BaseDatos();
  void SetBaseDatos(data::DB_Dll* db) { db_ = db; }

  int IndiceCampo(const std::string& campo) const;
  std::string TextoCampo(const std::string& campo) const;
  void FijarTextoCampo(const std::string& campo, const std::string& texto);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MostrarEstado(const std::string& texto);
  // Writes the file of one note; false when the run must stop.
  bool GenerarRemito(const std::string& carpeta, const std::string& remito, bool& generado);

  data::DB_Dll* db_ = nullptr;
  int campoActual_ = 0;
  bool cargado_ = false;
};

}  // namespace bovrix

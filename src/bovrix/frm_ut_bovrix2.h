#pragma once
// FrmUTBovrix2: the request-files form, the program's main window when it is
// started with the additional parameter "SOLICITUD". The operator loads the
// delivery notes ("RM") of a date range that carry stock rows, ticks some,
// names the output folder, and the toolbar's "GRABAR" runs ActualizarDatos,
// which writes one "RM_" request file per ticked note.
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "app/formulario_interfaz.h"
#include "platform/basic/date.h"
#include "platform/basic/variant.h"

class QGroupBox;
class QPushButton;
class QTreeWidget;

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

class FrmUTBovrix2 : public app::FormularioInterfaz {
  Q_OBJECT

 public:
  explicit FrmUTBovrix2(QWidget* parent = nullptr);
  ~FrmUTBovrix2() override;

  // Item data of column 0 of lstRemitos: the key (kRolClave: voucher type
  // followed by the note number) and the note number itself, kept as stored.
  static constexpr int kRolRemito = Qt::UserRole + 1;

  // Entry fields (txtfields): 0 "Carpeta", 1 "FECHA_DESDE", 2 "FECHA_HASTA".
  QGroupBox* FraParametros = nullptr;
  QGroupBox* FraDestino = nullptr;
  QPushButton* cmdCargarEnviadas = nullptr;
  QPushButton* CmdDestino = nullptr;
  QTreeWidget* lstRemitos = nullptr;

  // Unload: saves the form's state and ends the program.
  void Form_Unload(int& Cancel) override;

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
  // Look-up of the current field: the date picker for date fields.
  void CmdConsultar();

  // Entry-field events (index into txtfields).
  void txtfields_GotFocus(int Index) override;
  void txtfields_KeyDown(int Index, int& KeyCode, int Shift) override;
  void txtfields_KeyPress(int Index, int& KeyAscii) override;

  // The index of the entry field that last received the focus.
  int CampoActual() const { return campoActual_; }

 protected:
  void CargarFormulario() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Writes the file of one note; false when the run must stop. A note left
  // without its file (Ignore, a row without dates) joins `omitidos`.
  bool GenerarRemito(const std::string& carpeta, const std::string& remito, bool& generado,
                     std::vector<std::string>& omitidos);
  // The run's closing message: the folder when a file was written, and the
  // notes whose files were not.
  void MensajeDeCierre(bool generado, const std::vector<std::string>& omitidos);

  int campoActual_ = 0;
};

}  // namespace bovrix

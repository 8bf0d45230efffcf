#pragma once
// FrmUTBovrix: the slaughter-result form, the program's main window. On the
// tab "Generar" the operator loads the pending lots of a date range into
// lstTropas, ticks some, names the output folder, the chamber number and a
// default destination, and the toolbar's "GRABAR" runs ActualizarDatos, which
// writes the Bovrix file and stamps the lots with a new batch number. The tab
// "Consultar" lists the lots already sent and can release one of them.
// Closing the window ends the program.
#include <QString>
#include <cstdint>
#include <string>

#include "app/formulario_interfaz.h"
#include "platform/basic/currency.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace ui {
class ListaFilas;
}

namespace bovrix {

class FrmUTBovrix : public app::FormularioInterfaz {
  Q_OBJECT

 public:
  explicit FrmUTBovrix(QWidget* parent = nullptr);
  ~FrmUTBovrix() override;

  // Entry fields (txtfields): 0 "FECHA_DESDE", 1 "FECHA_HASTA", 2
  // "NUMERO_CAMARA", 3 "Carpeta", 4 "FECHA_DESDE_ENVIADAS", 5
  // "FECHA_HASTA_ENVIADAS". lblEstado is the status label of the tab
  // "Generar". The key of an item of lstTropas and lstTropasEnviadas
  // (kRolClave) is "D", or "K" in the sent list, followed by the lot's row id.
  QTabWidget* SSTab1 = nullptr;
  QGroupBox* FrmSIAPCITIVentas = nullptr;
  QPushButton* cmdCargarTropas = nullptr;
  QPushButton* CmdDestino = nullptr;
  QComboBox* cmbDestino = nullptr;
  QCheckBox* chkDestinoDefault = nullptr;
  ui::ListaFilas* lstTropas = nullptr;
  QPushButton* cmdCargarEnviadas = nullptr;
  ui::ListaFilas* lstTropasEnviadas = nullptr;
  QPushButton* cmdEliminarEnvio = nullptr;
  QLabel* lblEstadoEnviadas = nullptr;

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

  // Loads the pending lots (finished, not sent) of the date range of the tab
  // "Generar" into lstTropas.
  void cmdCargarTropas_Click();
  // Loads the sent lots of the date range of the tab "Consultar" into
  // lstTropasEnviadas.
  void cmdCargarEnviadas_Click();
  // Releases the selected sent lot after asking, so that it is pending again.
  void cmdEliminarEnvio_Click();
  // Checks and completes the date pair of one tab ("Consultar" with
  // `Enviadas`) and returns the two dates as dd/mm/yyyy texts. Blank fields
  // take the server's date or the other field's text. False, after telling
  // the operator, when a text is not a real date or the range is reversed.
  bool validaFechasInterfaz(std::string& fechaDesde, std::string& fechaHasta,
                            bool Enviadas = false);
  // The folder chooser into the field "Carpeta".
  void CmdDestino_Click();
  // The look-up of the current field: the date picker for date fields.
  void CmdConsultar();

  // The toolbar's button event.
  void Trelmo1_BotonPulsado(QString& Clave);
  // Unload of the window: ends the program.
  void Form_Unload(int& Cancel) override;
  void SSTab1_DblClick();
  // Handlers of the entry fields, each given the field's index.
  void txtfields_GotFocus(int Index) override;
  void txtfields_KeyDown(int Index, int& KeyCode, int Shift) override;
  void txtfields_KeyPress(int Index, int& KeyAscii) override;
  void txtfields_Validate(int Index, bool& Cancel);

  // The index of the entry field that last received the focus.
  int16_t IndiceCampoActual() const { return indiceActual_; }

 protected:
  void CargarFormulario() override;

  // While the form is busy the toolbar and the buttons are off.
  void HabilitarComandos(bool habilitar) override;
  // The toolbar's "GRABAR" (F2) brings the tab "Generar" into view and saves
  // (ActualizarDatos), its "CONSULTAR" (F5) is the look-up of the current
  // field; "NUEVO" and "BORRAR" do nothing here.
  void Grabar() override;
  void Consultar() override;

 private:
  void CrearControles();
  void ConectarEventos();
  void LlenarCombos();

  int16_t indiceActual_ = 0;
};

}  // namespace bovrix

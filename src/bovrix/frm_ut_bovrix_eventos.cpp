// The window's life and its events: load and unload, the toolbar keys, the
// keys of the window and of the entry fields, the look-up key and the
// folder chooser.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>

#include "app/error_handler.h"
#include "app/routines.h"
#include "bovrix/frm_ut_bovrix.h"
#include "bovrix/slaughter_save.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/prompts.h"
#include "platform/ui/trelmo.h"
#include "platform/vexo2/campos_ui.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

// The dynamic property of an entry field that is set while the operator is
// in it and cleared by the field-advance key.
constexpr const char* kEnFoco = "EnFoco";

// Runs an operator's command. A failure that nothing below has treated is
// shown to the operator instead of ending the program.
void Atrapar(const char* rutina, const std::function<void()>& orden) {
  try {
    orden();
  } catch (const basic::RuntimeError& error) {
    app::ReportarError(error, ui::kCritical, std::string(rutina));
  } catch (const std::exception& error) {
    app::ReportarError(basic::RuntimeError(basic::err::kInvalidProcedureCall, error.what()),
                       ui::kCritical, std::string(rutina));
  }
}

}  // namespace

void FrmUTBovrix::HabilitarComandos(bool habilitar) {
  for (QWidget* control :
       {static_cast<QWidget*>(Trelmo1), static_cast<QWidget*>(cmdCargarTropas),
        static_cast<QWidget*>(cmdCargarEnviadas), static_cast<QWidget*>(cmdEliminarEnvio)}) {
    control->setEnabled(habilitar);
  }
}

void FrmUTBovrix::ConectarEventos() {
  const auto orden = [this](const char* rutina, void (FrmUTBovrix::*metodo)()) {
    return [this, rutina, metodo] {
      if (Ocupado()) return;
      Atrapar(rutina, [this, metodo] { (this->*metodo)(); });
    };
  };
  connect(cmdCargarTropas, &QPushButton::clicked, this,
          orden("cmdCargarTropas_Click", &FrmUTBovrix::cmdCargarTropas_Click));
  connect(cmdCargarEnviadas, &QPushButton::clicked, this,
          orden("cmdCargarEnviadas_Click", &FrmUTBovrix::cmdCargarEnviadas_Click));
  connect(cmdEliminarEnvio, &QPushButton::clicked, this,
          orden("cmdEliminarEnvio_Click", &FrmUTBovrix::cmdEliminarEnvio_Click));
  connect(CmdDestino, &QPushButton::clicked, this,
          orden("CmdDestino_Click", &FrmUTBovrix::CmdDestino_Click));
  connect(Trelmo1, &ui::Trelmo::BotonPulsado, this, [this](QString& Clave) {
    Atrapar("Trelmo1_BotonPulsado", [this, &Clave] { Trelmo1_BotonPulsado(Clave); });
  });
  connect(SSTab1, &QTabWidget::tabBarDoubleClicked, this, [this](int) { SSTab1_DblClick(); });

  // Every key of the window passes by the form first, as with the
  // original's key preview; the entry fields have their own handlers too.
  EscucharControles();
}

// ---- Load and unload --------------------------------------------------------

void FrmUTBovrix::CargarFormulario() {
  CargarInterfaz([this] { LlenarCombos(); });
  // A save stopped by a kill or a power cut in the folder this user keeps
  // is settled now; another folder's at its next save. Should the database
  // not answer, the next save does it. What the operator must hear of it (a
  // file under another name, lots released since its save, a file that
  // could not take its name) is shown as the save shows it, and goes to the
  // error log.
  const std::string carpeta = basic::Trim(TextoCampo("Carpeta"));
  if (carpeta.empty()) return;
  for (const AvisoGuardado& aviso :
       RecuperarArchivosPendientes(BaseDatos(), carpeta, app::ObtenerFechaServidor, "Load")) {
    const int respuesta = ui::GetPrompts().MsgBox(aviso.texto, ui::kInformation, "Aviso");
    app::RegistrarErrorEnLog(basic::RuntimeError(aviso.numero, aviso.texto, "Load"),
                             std::string("Load"), respuesta);
  }
}

void FrmUTBovrix::Form_Unload(int& Cancel) {
  // The window never stays open: Cancel is not looked at.
  (void)Cancel;
  DescargarInterfaz();
}

// ---- Toolbar and keys -------------------------------------------------------

void FrmUTBovrix::Trelmo1_BotonPulsado(QString& Clave) { PulsarBoton(Clave); }

void FrmUTBovrix::Grabar() {
  // The save works on the "Generar" tab: it comes into view, so that what is
  // saved and the save's outcome are before the operator wherever the key
  // was pressed.
  SSTab1->setCurrentIndex(0);
  ActualizarDatos();
}

void FrmUTBovrix::Consultar() { CmdConsultar(); }

// ---- Entry fields -----------------------------------------------------------

void FrmUTBovrix::txtfields_GotFocus(int Index) {
  indiceActual_ = static_cast<int16_t>(Index);
  QLineEdit* campo = txtfields[Index];
  campo->setProperty(kEnFoco, true);
  SeleccionarAlEntrar(Index);
}

void FrmUTBovrix::txtfields_KeyDown(int Index, int& KeyCode, int Shift) {
  (void)Shift;
  if (vexo2::gCampos().EsTeclaAvance(KeyCode)) txtfields[Index]->setProperty(kEnFoco, false);
}

void FrmUTBovrix::txtfields_KeyPress(int Index, int& KeyAscii) {
  QLineEdit* campo = txtfields[Index];
  const std::string inicio = basic::Trim(basic::LeftChars(ui::DataField(campo), 3));
  if (basic::EqualsNoCase(inicio, "OBS")) return;
  vexo2::gCampos().FiltrarTecla(campo, KeyAscii);
}

void FrmUTBovrix::txtfields_Validate(int Index, bool& Cancel) {
  (void)Index;
  (void)Cancel;
}

void FrmUTBovrix::SSTab1_DblClick() {
  QLabel* estado = SSTab1->currentIndex() == 0 ? lblEstado : lblEstadoEnviadas;
  estado->setText("...");
}

// ---- Look-up and folder -----------------------------------------------------

void FrmUTBovrix::CmdConsultar() { ConsultarCampo(indiceActual_); }

void FrmUTBovrix::CmdDestino_Click() { ElegirCarpeta(txtfields[3]); }

}  // namespace bovrix

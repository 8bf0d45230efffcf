#pragma once
// frmArciba: the window that produces the city tax agency's ARCIBA file for
// one month. Its load brings the program up (start-up, log-in), its unload
// saves what the operator left and ends the program: it is a program of its
// own.
#include <QString>

#include "app/formulario_interfaz.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace taxfiles {

class frmArciba : public app::FormularioInterfaz {
  Q_OBJECT

 public:
  explicit frmArciba(QWidget* parent = nullptr);
  ~frmArciba() override;

  // Entry fields (txtfields): 0 "FECHA_DESDE", 1 "FECHA_HASTA", 2 "AÑO",
  // 3 "Carpeta".
  QGroupBox* Frame2 = nullptr;
  QGroupBox* FrmSIAPCITIVentas = nullptr;
  QComboBox* cmbCuatrimestre = nullptr;
  QComboBox* cboUnegocio = nullptr;
  QPushButton* CmdDestino = nullptr;

  void Form_Unload(int& Cancel) override;
  // The chosen month's first and last day from the year's number.
  void cmbCuatrimestre_Click();
  void CmdDestino_Click();
  void Trelmo1_Event9(QString& Clave);
  void txtfields_GotFocus(int Index) override;
  void txtfields_KeyDown(int Index, int& KeyCode, int Shift) override;
  void txtfields_KeyPress(int Index, int& KeyAscii) override;
  // Writes the month's file (the toolbar's "GRABAR").
  void ActualizarArciba();

 protected:
  // Start-up, the form's set-up and what this user last left in it.
  void CargarFormulario() override;
  void HabilitarComandos(bool habilitar) override;
  // The toolbar's "GRABAR" writes the file; its "CERRAR" unloads the window
  // at once. "NUEVO", "BORRAR", "CONSULTAR" and any other key do nothing.
  void Grabar() override;
  void Cerrar() override;

 private:
  void CrearControles();
  // The blank entry, the user's own unit, then (with `todas`) every other
  // unit in code order.
  void CargarUnidadesNegocio(bool& todas);

  bool cargando_ = false;
};

}  // namespace taxfiles

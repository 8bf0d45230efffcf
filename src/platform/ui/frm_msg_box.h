#pragma once
// The self-closing message box: a modal notice with one button, "&Aceptar",
// that goes away by itself after a few seconds.
#include <QDialog>
#include <array>
#include <string>

class QLabel;
class QPushButton;

namespace ui {

class FrmMsgBox : public QDialog {
  Q_OBJECT

 public:
  explicit FrmMsgBox(QWidget* parent = nullptr);

  std::string Titulo;
  std::string Mensaje;
  // Seconds before the box closes itself; 0 or less waits for the button.
  int Espera = 0;
  int16_t Boton = 0;

  // Caption and message again from Titulo and Mensaje, at once.
  void ActualizarLeyenda();

  // Shows the box modally with the picture of Icono (16 critical,
  // 64 information, 32 question, 48 exclamation, anything else the plain
  // notice) and returns when it has gone. With a positive Espera the call
  // returns when the wait has run out, even when the operator closed the box
  // sooner; the wait is measured on the monotonic clock, so neither midnight
  // nor a change of the machine's clock can stretch it.
  void Mostrar(int Icono);

  // Index of the picture (Image1(n)) shown for an icon code.
  static int IndiceImagen(int Icono);

  QLabel* LblMensaje;
  QPushButton* CmdAceptar;
  std::array<QLabel*, 5> Image1;

 private:
  void Form_Load();
  void CmdAceptar_Click();
  void EsperarYCerrar();
};

// Shows the box with the plain notice picture.
void MostrarMensajeTemporal(const std::string& Mensaje, const std::string& Titulo, int Espera);
// Shows the box with the picture of Icono.
void MostrarMensajeTemporalIcono(const std::string& Mensaje, int Icono, const std::string& Titulo,
                                 int Espera);

}  // namespace ui

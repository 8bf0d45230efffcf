#pragma once
// The toolbar of every main form. Each button is an action whose objectName
// is its key; pressing it (click, function key handed to ProcesarTecla, or
// Pulsar) raises BotonPulsado with that key.
//
// Buttons, keys and function keys (the suite's, as on the article form):
//   "GRABAR" F2, "CONSULTAR" F5, "BORRAR" F3, "CERRAR" F10, "NUEVO" none;
//   the record buttons "PRIMERO", "ANTERIOR", "SIGUIENTE", "ULTIMO" and
//   "IMPRIMIR" have no function key and are shown while their option is on.
// A button with a key shows it in its caption ("[F2] Grabar") and tool tip.
// Escape is left to the form: closing the main form ends the program, which
// must not happen on a stray key.
#include <QString>
#include <QToolBar>

class QAction;

namespace ui {

class Trelmo : public QToolBar {
  Q_OBJECT
  Q_PROPERTY(bool MostrarPrimero READ MostrarPrimero WRITE setMostrarPrimero)
  Q_PROPERTY(bool MostrarAnterior READ MostrarAnterior WRITE setMostrarAnterior)
  Q_PROPERTY(bool MostrarSiguiente READ MostrarSiguiente WRITE setMostrarSiguiente)
  Q_PROPERTY(bool MostrarUltimo READ MostrarUltimo WRITE setMostrarUltimo)
  Q_PROPERTY(bool MostrarImprimir READ MostrarImprimir WRITE setMostrarImprimir)
  Q_PROPERTY(int StyleBar READ StyleBar WRITE setStyleBar)
  Q_PROPERTY(bool TieneConsulta READ TieneConsulta WRITE setTieneConsulta)

 public:
  explicit Trelmo(QWidget* parent = nullptr);

  // The five record options; each shows its button. All start on; the
  // interface-file forms switch them off at load.
  bool MostrarPrimero() const;
  void setMostrarPrimero(bool on);
  bool MostrarAnterior() const;
  void setMostrarAnterior(bool on);
  bool MostrarSiguiente() const;
  void setMostrarSiguiente(bool on);
  bool MostrarUltimo() const;
  void setMostrarUltimo(bool on);
  bool MostrarImprimir() const;
  void setMostrarImprimir(bool on);

  // The workstation's toolbar style: non-zero flat buttons (the default),
  // 0 raised buttons.
  int StyleBar() const { return style_bar_; }
  void setStyleBar(int style);

  // The look-up option: whether the field being edited has a look-up.
  // "CONSULTAR" (button and function key) answers only while it is on.
  bool TieneConsulta() const;
  void setTieneConsulta(bool on);

  // Hands a key code to the toolbar. A function key of a shown, enabled
  // button presses it and the code becomes 0 (the key is used up); any other
  // code is left as it is.
  void ProcesarTecla(int& KeyCode);

  // Presses the button of that key (any letter case). False when no shown,
  // enabled button has it.
  bool Pulsar(const QString& Clave);

  // The button of that key, nullptr when there is none.
  QAction* Boton(const QString& Clave) const;

 signals:
  void BotonPulsado(QString& Clave);

 private:
  bool Shown(const char* key) const;
  void Show(const char* key, bool on);
  void Press(const QString& key);

  int style_bar_ = 1;
};

}  // namespace ui

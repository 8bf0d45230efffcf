#pragma once
// The progress notice of long jobs: a small, semi-transparent window that
// stays on top, with a title, three lines of text, a running animation and,
// when the job allows it, a cancel button. Jobs drive it through Dll_Display.
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/variant.h"

class QLabel;
class QPushButton;

namespace ui {

class Lbf_CtrlDisplay : public QWidget {
  Q_OBJECT

 public:
  explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

  // The caption of the cancel button once pressed; it stays so while the
  // window lives.
  static constexpr const char* kAbortado = "Abortado";
  static constexpr int kFrames = 12;

  std::array<QLabel*, 3> LblCtrol;
  QPushButton* CmdDisplayCancelar;
  QLabel* Image1;
  std::vector<QPixmap> ImageList1;  // frames 1 to 12 at [0] .. [11]
  QTimer Timer1;

  // The number of the frame last shown (1 to 11); 0 at the start and after
  // frame 12.
  int Cuadro() const { return frame_; }
  // The animation tick; it also keeps the notice out of the way of a modal
  // dialog (see CederADialogoModal).
  void Timer1_Timer();

  // The notice stays on top of every window but a modal dialog of the
  // program (the access form, a question): while one is up the notice steps
  // aside, hidden, so it never covers what the operator must answer, and it
  // comes back when the dialog has gone.
  void CederADialogoModal();

 private:
  void Form_Load();
  void CmdDisplayCancelar_Click();

  int frame_ = 0;
  bool oculto_por_dialogo_ = false;
};

class Dll_Display {
 public:
  Dll_Display();
  ~Dll_Display();
  Dll_Display(const Dll_Display&) = delete;
  Dll_Display& operator=(const Dll_Display&) = delete;

  // Opens the notice (modeless: the caller goes on at once) with the title
  // and, when PermiteCancelar, the cancel button. On an open notice it only
  // changes the title and the button; texts and the cancel flag stay.
  void CartelInicio(const std::string& Titulo, bool PermiteCancelar);

  // Puts each given line in its place (Null shows an empty line; a line not
  // given keeps its text), reports in Cancelado whether the operator pressed
  // the cancel button, and yields once to the message loop.
  void CartelMostrar(bool& Cancelado, std::optional<basic::Variant> L1 = std::nullopt,
                     std::optional<basic::Variant> l2 = std::nullopt,
                     std::optional<basic::Variant> l3 = std::nullopt);

  // Closes the notice; the next use opens a fresh one.
  void CartelCerrar();

  // Keeps the notice above other windows (the default) or not.
  void Siempre_Visible(bool vNewValue);

  // The notice window, nullptr while there is none.
  Lbf_CtrlDisplay* Ventana() const { return window_.get(); }

 private:
  Lbf_CtrlDisplay& Window();
  // Null gives an empty text, any other value its text.
  static std::string ConvertirNuloAVacio(const basic::Variant& valor);

  std::unique_ptr<Lbf_CtrlDisplay> window_;
};

// The program-wide notice, created on first use.
Dll_Display& gDisplay();

}  // namespace ui

/*
 * Shows a modal notice that either waits for its button or stays for a set number of seconds.
 * Callers fill in Titulo, Mensaje and Espera before Mostrar, which picks the picture, prepares the
 * window and then chooses between exec() and the timed loop in EsperarYCerrar. The free functions
 * at the end build no box themselves; they hand the request to the object GetPrompts returns.
 */
#include "platform/ui/frm_msg_box.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/basic/seams.h"
#include "platform/ui/control_array.h"
#include "platform/ui/prompts.h"
#include "platform/ui/ventana.h"

namespace ui {

namespace {

// How often the wait wakes up to look at the clock when nothing else happens.
constexpr int kWaitTickMs = 20;

}  // namespace

FrmMsgBox::FrmMsgBox(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmMsgBox");
  setWindowTitle("Aviso al operador");
  setModal(true);

  // The order must match the indexes IndiceImagen returns, since Mostrar uses them to choose the
  // visible label.
  const std::array<QStyle::StandardPixmap, 5> pictures = {
      QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
      QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxWarning, QStyle::SP_FileDialogInfoView};
  auto* icons = new QVBoxLayout;
  for (size_t i = 0; i < Image1.size(); ++i) {
    Image1[i] = new QLabel(this);
    SetArrayMember(Image1[i], "Image1", static_cast<int>(i));
    Image1[i]->setPixmap(style()->standardIcon(pictures[i]).pixmap(32, 32));
    icons->addWidget(Image1[i]);
  }
  icons->addStretch();

  LblMensaje = new QLabel("Atencion!", this);
  LblMensaje->setObjectName("LblMensaje");
  // Plain text keeps a message containing markup characters from being interpreted as rich text.
  LblMensaje->setTextFormat(Qt::PlainText);
  LblMensaje->setWordWrap(true);
  LblMensaje->setMinimumWidth(360);

  auto* line = new QFrame(this);
  line->setObjectName("Line1");
  line->setFrameShape(QFrame::HLine);

  CmdAceptar = new QPushButton("&Aceptar", this);
  CmdAceptar->setObjectName("CmdAceptar");
  CmdAceptar->setDefault(true);
  connect(CmdAceptar, &QPushButton::clicked, this, &FrmMsgBox::CmdAceptar_Click);

  auto* top = new QHBoxLayout;
  top->addLayout(icons);
  top->addWidget(LblMensaje, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(CmdAceptar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(line);
  layout->addLayout(bottom);
}

void FrmMsgBox::ActualizarLeyenda() {
  setWindowTitle(QString::fromStdString(Titulo));
  LblMensaje->setText(QString::fromStdString(Mensaje));
  // Paints at once instead of queueing an update, so new text appears even if the caller doesn't
  // return to the event loop soon.
  LblMensaje->repaint();
}

int FrmMsgBox::IndiceImagen(int Icono) {
  switch (Icono) {
    case kCritical:
      return 0;
    case kInformation:
      return 1;
    case kQuestion:
      return 2;
    case kExclamation:
      return 3;
    default:
      return 4;
  }
}

void FrmMsgBox::Mostrar(int Icono) {
  // Code 48, for example, gives index 3, so only Image1(3), the warning picture, stays visible.
  const int shown = IndiceImagen(Icono);
  for (size_t i = 0; i < Image1.size(); ++i) {
    Image1[i]->setVisible(static_cast<int>(i) == shown);
  }
  Form_Load();
  if (Espera <= 0) {
    exec();
    return;
  }
  EsperarYCerrar();
}

void FrmMsgBox::Form_Load() {
  adjustSize();
  CentrarVentana(this);
  ActualizarLeyenda();
}

// Runs its own event loop until the deadline. Accepting earlier hides the box, but the loop tests
// only the clock, so the caller still waits the full time.
void FrmMsgBox::EsperarYCerrar() {
  basic::Clock& clock = basic::GetClock();
  // Widened before multiplying so that a large Espera can't overflow int; 3 seconds puts the end
  // 3000 ms from now.
  const int64_t end = clock.MonotonicMs() + static_cast<int64_t>(Espera) * 1000;
  // show() doesn't block as exec() does, so modality keeps input from the other windows; it must
  // be set while the box is hidden to take effect.
  setWindowModality(Qt::ApplicationModal);
  show();
  QTimer tick;
  // WaitForMoreEvents sleeps until something happens; without this timer an idle program could
  // sleep past the deadline.
  tick.start(kWaitTickMs);
  while (clock.MonotonicMs() < end) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  hide();
}

// Overwrites only what is displayed: Titulo and Mensaje keep their values, and the next Mostrar
// puts them back. done() ends exec() in the untimed case and just hides the box in the timed one.
void FrmMsgBox::CmdAceptar_Click() {
  setWindowTitle("ATENCION");
  LblMensaje->clear();
  done(QDialog::Accepted);
}

void MostrarMensajeTemporal(const std::string& Mensaje, const std::string& Titulo, int Espera) {
  GetPrompts().TimedMessage(Mensaje, 0, Titulo, Espera);
}

void MostrarMensajeTemporalIcono(const std::string& Mensaje, int Icono, const std::string& Titulo,
                                 int Espera) {
  GetPrompts().TimedMessage(Mensaje, Icono, Titulo, Espera);
}

}  // namespace ui

/*
 * Runs an animated progress window that a long job drives through Dll_Display. Window() builds the
 * Lbf_CtrlDisplay on demand, CartelInicio shows it, CartelMostrar updates its lines and reports
 * cancellation, and CartelCerrar destroys it. The cancel state lives only in the button's caption,
 * which the click handler changes and CartelMostrar compares. Clicks and timer ticks need events
 * to be processed, and CartelMostrar does that once per call while a job occupies the thread. Each
 * tick also hides or restores the window around modal dialogs.
 */
#include "platform/ui/lbf_ctrl_display.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/control_array.h"
#include "platform/ui/ventana.h"

namespace ui {

namespace {

constexpr int kTickMs = 100;
constexpr double kOpacity = 200.0 / 255.0;
constexpr int kFrameSize = 32;

// One frame of the turning wheel: twelve spokes, the one at `lit` darkest and
// the ones behind it fading.
QPixmap WheelFrame(int lit) {
  QPixmap frame(kFrameSize, kFrameSize);
  frame.fill(Qt::transparent);
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(kFrameSize / 2.0, kFrameSize / 2.0);
  for (int spoke = 0; spoke < Lbf_CtrlDisplay::kFrames; ++spoke) {
    // Steps since this spoke was lit; adding kFrames keeps the dividend from going negative. With
    // lit 2, spoke 11 gives (2 - 11 + 12) % 12 = 3 and alpha 255 - 54 = 201; the oldest, age 11,
    // still has alpha 57.
    const int age = (lit - spoke + Lbf_CtrlDisplay::kFrames) % Lbf_CtrlDisplay::kFrames;
    QColor colour(40, 80, 160);
    colour.setAlpha(255 - age * 18);
    painter.save();
    painter.rotate(spoke * 30.0);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, -7), QPointF(0, -13));
    painter.restore();
  }
  return frame;
}

// CustomizeWindowHint drops the default title bar buttons, so the window has a title but asks for
// no close button.
constexpr Qt::WindowFlags kOnTopFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint;

}  // namespace

Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent) : QWidget(parent, kOnTopFlags) {
  setObjectName("Lbf_CtrlDisplay");
  setWindowTitle("Procesando Datos");

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setFixedSize(kFrameSize, kFrameSize);
  for (int i = 0; i < kFrames; ++i) {
    ImageList1.push_back(WheelFrame(i));
  }

  auto* lines = new QVBoxLayout;
  for (size_t i = 0; i < LblCtrol.size(); ++i) {
    LblCtrol[i] = new QLabel(this);
    SetArrayMember(LblCtrol[i], "LblCtrol", static_cast<int>(i));
    LblCtrol[i]->setTextFormat(Qt::PlainText);
    LblCtrol[i]->setMinimumWidth(300);
    lines->addWidget(LblCtrol[i]);
  }

  CmdDisplayCancelar = new QPushButton("&Cancelar ", this);
  CmdDisplayCancelar->setObjectName("CmdDisplayCancelar");
  connect(CmdDisplayCancelar, &QPushButton::clicked, this,
          &Lbf_CtrlDisplay::CmdDisplayCancelar_Click);

  auto* top = new QHBoxLayout;
  top->addWidget(Image1, 0, Qt::AlignTop);
  top->addLayout(lines, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(CmdDisplayCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(bottom);

  Timer1.setObjectName("Timer1");
  Timer1.setInterval(kTickMs);
  connect(&Timer1, &QTimer::timeout, this, &Lbf_CtrlDisplay::Timer1_Timer);
  Form_Load();
  Timer1.start();
}

void Lbf_CtrlDisplay::Form_Load() {
  adjustSize();
  CentrarVentana(this);
  CmdDisplayCancelar->setText("&Cancelar");
  Image1->setPixmap(ImageList1[0]);
  setWindowOpacity(kOpacity);
}

void Lbf_CtrlDisplay::Timer1_Timer() {
  CederADialogoModal();
  ++frame_;
  // frame_ already counts this frame, hence the - 1: the twelfth tick shows [11], then the count
  // wraps to 0.
  Image1->setPixmap(ImageList1[frame_ - 1]);
  if (frame_ == kFrames) {
    frame_ = 0;
  }
}

void Lbf_CtrlDisplay::CederADialogoModal() {
  QWidget* modal = QApplication::activeModalWidget();
  const bool dialogo = modal != nullptr && modal != this;
  if (dialogo && isVisible()) {
    // Marks the hiding as done here, so a notice hidden by other means is not shown when a dialog
    // closes. The timer keeps running while hidden, which is how the dialog's end is noticed.
    oculto_por_dialogo_ = true;
    hide();
  } else if (!dialogo && oculto_por_dialogo_) {
    oculto_por_dialogo_ = false;
    show();
  }
}

void Lbf_CtrlDisplay::CmdDisplayCancelar_Click() { CmdDisplayCancelar->setText(kAbortado); }

Dll_Display::Dll_Display() = default;
Dll_Display::~Dll_Display() = default;

Lbf_CtrlDisplay& Dll_Display::Window() {
  // CartelMostrar or Siempre_Visible before CartelInicio also creates the window, but leaves it
  // hidden.
  if (!window_) {
    window_ = std::make_unique<Lbf_CtrlDisplay>();
  }
  return *window_;
}

std::string Dll_Display::ConvertirNuloAVacio(const basic::Variant& valor) {
  return valor.IsNull() ? std::string() : valor.ToString();
}

void Dll_Display::CartelInicio(const std::string& Titulo, bool PermiteCancelar) {
  Lbf_CtrlDisplay& window = Window();
  window.setWindowTitle(QString::fromStdString(Titulo));
  window.CmdDisplayCancelar->setVisible(PermiteCancelar);
  window.show();
}

void Dll_Display::CartelMostrar(bool& Cancelado, std::optional<basic::Variant> L1,
                                std::optional<basic::Variant> l2,
                                std::optional<basic::Variant> l3) {
  Lbf_CtrlDisplay& window = Window();
  const std::array<const std::optional<basic::Variant>*, 3> lines = {&L1, &l2, &l3};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (*lines[i]) {
      window.LblCtrol[i]->setText(QString::fromStdString(ConvertirNuloAVacio(**lines[i])));
    }
  }
  window.repaint();
  // Read before events are processed, so a click handled by the next line is reported by the
  // following call.
  Cancelado = window.CmdDisplayCancelar->text() == Lbf_CtrlDisplay::kAbortado;
  QCoreApplication::processEvents();
}

void Dll_Display::CartelCerrar() {
  if (window_) {
    window_->hide();
  }
  // A pressed button's caption goes with the window, so the next notice starts uncancelled.
  window_.reset();
}

void Dll_Display::Siempre_Visible(bool vNewValue) {
  Lbf_CtrlDisplay& window = Window();
  // Taken before the flag changes, because isVisible() would be false afterwards; a hidden notice
  // stays hidden.
  const bool shown = window.isVisible();
  window.setWindowFlag(Qt::WindowStaysOnTopHint, vNewValue);
  if (shown) {
    window.show();  // changing the flags hides a shown window
  }
}

Dll_Display& gDisplay() {
  // Kept to the end of the program, past the application object: the notice
  // window is never destroyed after Qt has gone.
  static auto* display = new Dll_Display;
  return *display;
}

}  // namespace ui

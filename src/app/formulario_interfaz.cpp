/*
 * Gives the program's file windows their common frame, entry fields, load, key handling and close.
 * The first show runs Form_Load, which hands over to the derived form's CargarFormulario.
 * CrearMarco has to run before CerrarMarco, and EscucharControles after the controls are made,
 * since it reaches only those it finds. Keys of these controls then pass through eventFilter,
 * toolbar first and entry field events second. A close goes through closeEvent, which waits while
 * a Trabajando object marks the form busy or an inner message loop runs, and then calls the form's
 * Form_Unload.
 */
#include "app/formulario_interfaz.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QShowEvent>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <optional>

#include "app/error_handler.h"
#include "app/form_state.h"
#include "app/routines.h"
#include "app/window_look.h"
#include "data/db_dll.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/keys.h"
#include "platform/ui/prompts.h"
#include "platform/ui/trelmo.h"
#include "platform/vexo2/campos_ui.h"
#include "platform/vexo2/funciones.h"

namespace app {

FormularioInterfaz::FormularioInterfaz(QWidget* parent) : QWidget(parent) {}

FormularioInterfaz::~FormularioInterfaz() = default;

data::DB_Dll& FormularioInterfaz::BaseDatos() { return db_ ? *db_ : data::gDB_Dll(); }

int FormularioInterfaz::IndiceCampo(const std::string& campo) const {
  return vexo2::gCampos().IndiceCampo(campo, txtfields);
}

// A column without a field reads as "", so the caller cannot tell it from a blank field.
std::string FormularioInterfaz::TextoCampo(const std::string& campo) const {
  const int i = IndiceCampo(campo);
  return i < 0 ? std::string() : txtfields[i]->text().toStdString();
}

// A column without a field is passed over without a word.
void FormularioInterfaz::FijarTextoCampo(const std::string& campo, const std::string& texto) {
  const int i = IndiceCampo(campo);
  if (i >= 0) txtfields[i]->setText(QString::fromStdString(texto));
}

void FormularioInterfaz::MostrarEstado(const std::string& texto) {
  lblEstado->setText(QString::fromStdString(texto));
  // repaint draws at once instead of waiting for the message loop, so the text shows even while a
  // long piece of work holds that loop.
  lblEstado->repaint();
}

// `indice` should equal the size of txtfields before the call: the field's name uses `indice`,
// while eventFilter reports the position in the vector, and the two have to agree.
QLineEdit* FormularioInterfaz::CrearCampo(QWidget* padre, int indice, const char* campo,
                                          const char* tag, int largo, const char* ayuda) {
  auto* linea = new QLineEdit(padre);
  ui::SetArrayMember(linea, "txtfields", indice);
  ui::SetDataField(linea, campo);
  ui::SetTag(linea, tag);
  if (largo > 0) linea->setMaxLength(largo);
  linea->setToolTip(QString::fromUtf8(ayuda));
  txtfields.push_back(linea);
  return linea;
}

// Numbering starts at 0, so txtfields has to be empty beforehand for names and positions to match.
// `paginas` needs at least `cantidad` entries; its size is not checked.
std::vector<QLabel*> FormularioInterfaz::CrearCampos(const DefinicionCampo* campos, size_t cantidad,
                                                     const std::vector<QWidget*>& paginas,
                                                     const char* etiquetas) {
  std::vector<QLabel*> creadas;
  for (size_t i = 0; i < cantidad; ++i) {
    const DefinicionCampo& def = campos[i];
    auto* campo =
        CrearCampo(paginas[i], static_cast<int>(i), def.campo, def.tag, def.largo, def.ayuda);
    auto* etiqueta = new QLabel(QString::fromUtf8(def.etiqueta), paginas[i]);
    ui::SetArrayMember(etiqueta, etiquetas, static_cast<int>(i));
    // With a buddy set, an "&" shortcut in the label's text moves the focus to the field.
    etiqueta->setBuddy(campo);
    creadas.push_back(etiqueta);
  }
  return creadas;
}

QLabel* FormularioInterfaz::EtiquetaEstado(QWidget* padre, const char* nombre) {
  auto* label = new QLabel("...", padre);
  label->setObjectName(nombre);
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  return label;
}

// ---- Frame ----------------------------------------------------------------------

QVBoxLayout* FormularioInterfaz::CrearMarco(int margen) {
  principal_ = new QVBoxLayout(this);
  principal_->setContentsMargins(0, 0, 0, 0);
  principal_->setSpacing(4);
  Trelmo1 = new ui::Trelmo(this);
  Trelmo1->setObjectName("Trelmo1");
  principal_->addWidget(Trelmo1);
  auto* contenido = new QVBoxLayout;
  contenido->setContentsMargins(margen, 0, margen, 0);
  // The stretch of 1 gives the form's own controls the spare height; the toolbar and the status
  // bar keep theirs.
  principal_->addLayout(contenido, 1);
  return contenido;
}

// Works on the layout CrearMarco left in principal_. The status bar is added last, which is what
// puts it at the foot.
void FormularioInterfaz::CerrarMarco() {
  sbStatusBar = app::CrearBarraEstado(this, "sbStatusBar");
  principal_->addWidget(sbStatusBar);
  SkinFramework1 = new app::SkinFramework(this);
  SkinFramework1->setObjectName("SkinFramework1");
}

// ---- Load and unload ----------------------------------------------------------

void FormularioInterfaz::CargarInterfaz(const std::function<void()>& propia) {
  // Each step is a function of its own, so that RunSteps can treat an error step by step. The
  // order matters: the user's saved state is restored after `propia`, so the form's set-up does
  // not overwrite it, and the width is checked last, because the restore may have changed the
  // size.
  std::vector<std::function<void()>> pasos = {
      [this] { app::AplicarSkin(this); },
      [this] { vexo2::gFunciones().PrepararFormulario(this, false); },
      [this] { app::ConfigurarFormulario(this); },
      [this] { app::InicializarBarraEstado(sbStatusBar, ""); },
      [this] {
        Trelmo1->setMostrarPrimero(false);
        Trelmo1->setMostrarAnterior(false);
        Trelmo1->setMostrarSiguiente(false);
        Trelmo1->setMostrarUltimo(false);
        Trelmo1->setMostrarImprimir(false);
      },
  };
  if (propia) pasos.push_back(propia);
  // What this user last left in the form.
  pasos.push_back([this] { app::CargarConfigForm(this, "", ""); });
  // Room for the status bar's texts.
  pasos.push_back([this] {
    const int ancho = app::AnchoParaPaneles(sbStatusBar);
    // The window is only ever widened here: with 640 needed, a width of 600 becomes 640 and one of
    // 800 stays.
    if (width() < ancho) resize(ancho, height());
  });
  basic::RunSteps(pasos, app::ReportarErrorEnPasos("Load"));
}

void FormularioInterfaz::Form_Load() {
  if (cargado_) return;
  // Set before the load runs, so that a show caused by the load itself does not start a second
  // one.
  cargado_ = true;
  CargarFormulario();
}

void FormularioInterfaz::showEvent(QShowEvent* evento) {
  if (!cargado_) Form_Load();
  QWidget::showEvent(evento);
}

// The state is saved first, while the controls still hold what the user left. EndProgram comes
// last, as nothing after it can be counted on to run; where it throws ProgramEnded instead,
// closeEvent catches it.
void FormularioInterfaz::DescargarInterfaz() {
  if (descargado_) return;
  descargado_ = true;
  app::GrabarConfigForm(this, "", "", false);
  vexo2::gFunciones().CerrarFormulario(this, "");
  basic::EndProgram(0);
}

// Only the step from 0 to 1 turns the commands off. With two nested objects the count goes 1, 2,
// 1, 0, and the commands come back at the last 0 alone. entrada_ is declared before form_, so
// input is already being put off when HabilitarComandos runs.
FormularioInterfaz::Trabajando::Trabajando(FormularioInterfaz& form) : form_(form) {
  if (form_.ocupado_++ == 0) form_.HabilitarComandos(false);
}

// Runs on an exception too, so work that fails still gives the commands back.
FormularioInterfaz::Trabajando::~Trabajando() {
  if (--form_.ocupado_ == 0) form_.HabilitarComandos(true);
}

void FormularioInterfaz::PulsarBoton(const QString& Clave) {
  // A second command while a save or a load runs is not taken.
  if (Ocupado()) return;
  const std::string clave = Clave.toStdString();
  if (basic::EqualsNoCase(clave, "GRABAR")) {
    Trabajando trabajando(*this);
    Grabar();
  } else if (basic::EqualsNoCase(clave, "CONSULTAR")) {
    Consultar();
  } else if (basic::EqualsNoCase(clave, "CERRAR")) {
    Cerrar();
  }
}

void FormularioInterfaz::Cerrar() { close(); }

bool FormularioInterfaz::PuedeCerrar() const {
  // The program's own loop is the first; a box's is a second one.
  return !Ocupado() && QThread::currentThread()->loopLevel() <= 1;
}

// True means that a visible window was found, not that it has closed: a busy one ignores the
// request and closes later from its timer.
bool FormularioInterfaz::CerrarTodos() {
  bool alguna = false;
  for (QWidget* ventana : QApplication::topLevelWidgets()) {
    auto* form = qobject_cast<FormularioInterfaz*>(ventana);
    if (form == nullptr || !form->isVisible()) continue;
    alguna = true;
    form->close();
  }
  return alguna;
}

// A close that cannot happen now is refused and handed to a timer, which calls close() again once
// PuedeCerrar allows it; that second pass comes through here and unloads the form.
void FormularioInterfaz::closeEvent(QCloseEvent* evento) {
  if (!PuedeCerrar()) {
    evento->ignore();
    // One timer serves all the waiting closes and belongs to the window; another request meanwhile
    // only starts its interval again.
    if (cierrePendiente_ == nullptr) {
      cierrePendiente_ = new QTimer(this);
      cierrePendiente_->setInterval(100);
      connect(cierrePendiente_, &QTimer::timeout, this, [this] {
        if (!PuedeCerrar()) return;
        // Stopped before close(), which re-enters closeEvent, so no further tick asks for the same
        // close.
        cierrePendiente_->stop();
        close();
      });
    }
    cierrePendiente_->start();
    return;
  }
  // The operator may close the window again between two ticks; a tick still to come must not
  // repeat the close.
  if (cierrePendiente_ != nullptr) cierrePendiente_->stop();
  int cancel = 0;
  try {
    Form_Unload(cancel);
  } catch (const basic::ProgramEnded&) {
    // Only where the end of the program is observed (tests) does it return:
    // the window simply closes.
  }
  evento->accept();
}

// ---- Keys and entry fields ----------------------------------------------------

void FormularioInterfaz::Form_KeyDown(int& KeyCode, int /*Shift*/) {
  Trelmo1->ProcesarTecla(KeyCode);
}

bool FormularioInterfaz::PasarTecla(int& KeyCode, int Shift) {
  // A key that has no code is not offered to the toolbar. Returning false here keeps its 0 from
  // being taken for the 0 that marks a used key.
  if (KeyCode == 0) return false;
  Form_KeyDown(KeyCode, Shift);
  return KeyCode == 0;
}

void FormularioInterfaz::EscucharControles() {
  // The search goes down through nested children as well. Installing the same filter again does
  // not make it run twice, so a repeated call does no harm.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

void FormularioInterfaz::keyPressEvent(QKeyEvent* evento) {
  // Keys of a control inside the window were handed over on their way in.
  QWidget* foco = focusWidget();
  // A key that a control leaves unused travels up to the window. Without this test the toolbar
  // would get it a second time, after eventFilter has already offered it.
  if (foco == nullptr || foco == this) {
    int codigo = ui::KeyCode(*evento);
    if (PasarTecla(codigo, EstadoShift(*evento))) {
      evento->accept();
      return;
    }
  }
  QWidget::keyPressEvent(evento);
}

bool FormularioInterfaz::eventFilter(QObject* objeto, QEvent* evento) {
  // Stays -1 for a control that is not an entry field; such a control has only its keys previewed
  // by the toolbar.
  int indice = -1;
  for (size_t i = 0; i < txtfields.size(); ++i) {
    if (txtfields[i] == objeto) indice = static_cast<int>(i);
  }
  switch (evento->type()) {
    case QEvent::KeyPress: {
      auto* tecla = static_cast<QKeyEvent*>(evento);
      const int shift = EstadoShift(*tecla);
      int codigo = ui::KeyCode(*tecla);
      if (PasarTecla(codigo, shift)) return true;
      return indice >= 0 && TeclaEnCampo(indice, *tecla, codigo, shift);
    }
    case QEvent::FocusIn:
      if (indice >= 0) {
        // The field handles the focus first, since its own handling can select all the text and
        // would undo a selection made by GotFocus. Calling event() directly goes round the
        // filters, so this does not recurse, and returning true keeps the field from getting the
        // event twice.
        txtfields[indice]->event(evento);
        txtfields_GotFocus(indice);
        return true;
      }
      break;
    case QEvent::FocusOut:
      if (indice >= 0) txtfields_LostFocus(indice);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(objeto, evento);
}

bool FormularioInterfaz::TeclaEnCampo(int indice, QKeyEvent& evento, int KeyCode, int Shift) {
  txtfields_KeyDown(indice, KeyCode, Shift);
  const int tipeada = ui::KeyAscii(evento);
  // Keys that type nothing have no character to offer to KeyPress and go on to the field.
  if (tipeada == 0) return false;
  int ascii = tipeada;
  txtfields_KeyPress(indice, ascii);
  if (ascii == 0) return true;
  // A form that turns "a" (97) into "A" (65) ends up here: the new character is inserted,
  // replacing any selection, and the original key is used up so that "a" is not typed as well.
  if (ascii != tipeada) {
    txtfields[indice]->insert(QString(QChar(ascii)));
    return true;
  }
  return false;
}

void FormularioInterfaz::txtfields_GotFocus(int /*Index*/) {}

void FormularioInterfaz::txtfields_KeyDown(int /*Index*/, int& /*KeyCode*/, int /*Shift*/) {}

void FormularioInterfaz::txtfields_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}

// The values add up: Shift with Ctrl gives 3, Shift with Alt 5.
int FormularioInterfaz::EstadoShift(const QKeyEvent& evento) {
  const Qt::KeyboardModifiers m = evento.modifiers();
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
         (m & Qt::AltModifier ? 4 : 0);
}

void FormularioInterfaz::SeleccionarAlEntrar(int Index) {
  if (Index == 0) return;
  QLineEdit* campo = txtfields[Index];
  const std::string texto = basic::Trim(campo->text().toStdString());
  // The length is taken in characters because the text is UTF-8: an "ñ" takes two bytes, and a
  // byte count would reach too far.
  campo->setSelection(0, static_cast<int>(basic::CharLength(texto)));
}

void FormularioInterfaz::txtfields_LostFocus(int Index) {
  QLineEdit* campo = txtfields[Index];
  // A style sheet wins over the palette, so it has to go before the colours below can show.
  if (!campo->styleSheet().isEmpty()) campo->setStyleSheet("");
  QPalette paleta = campo->palette();
  paleta.setColor(QPalette::Base, QColor(255, 255, 255));
  paleta.setColor(QPalette::Text, QColor(0, 0, 0));
  campo->setPalette(paleta);
}

// ---- Folder and dates ---------------------------------------------------------

std::string FormularioInterfaz::BrowseForDirectory(const std::string& inicial) {
  const std::optional<std::string> carpeta =
      ui::GetPrompts().PickFolder("Seleccionar Directorio", inicial);
  return carpeta ? *carpeta : std::string();
}

void FormularioInterfaz::ElegirCarpeta(QLineEdit* campo) {
  // The picker opens at the folder the field names.
  const std::string carpeta = BrowseForDirectory(basic::Trim(campo->text().toStdString()));
  if (carpeta.empty()) return;
  campo->setText(QString::fromStdString(vexo2::gFunciones().CompletarRuta(carpeta)));
}

namespace {

// Handles a plain Space for a tree view. Returning true after the change keeps the view from
// toggling the same box again; other keys, and Space with a modifier, stay with the view.
class EspacioMarca : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* objeto, QEvent* evento) override {
    if (evento->type() != QEvent::KeyPress) return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    if (tecla->key() != Qt::Key_Space || tecla->modifiers() != Qt::NoModifier) return false;
    auto* lista = qobject_cast<QTreeView*>(objeto);
    const QModelIndex actual = lista ? lista->currentIndex() : QModelIndex();
    if (!actual.isValid()) return false;
    // The check box is column 0's, whatever column the current cell is in.
    const QModelIndex item = actual.siblingAtColumn(0);
    if (!(item.flags() & Qt::ItemIsUserCheckable)) return false;
    // A partly checked box counts as not checked, so Space ticks it.
    const bool marcada = item.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    lista->model()->setData(item, marcada ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
  }
};

}  // namespace

void FormularioInterfaz::MarcarConEspacio(QTreeView* lista) {
  lista->setSelectionBehavior(QAbstractItemView::SelectRows);
  lista->setAllColumnsShowFocus(true);
  // The filter is a child of the list and is destroyed with it.
  lista->installEventFilter(new EspacioMarca(lista));
}

void FormularioInterfaz::Repintar() { ui::Repintar(); }

void FormularioInterfaz::ConsultarCampo(int indice) {
  if (indice < 0 || indice >= static_cast<int>(txtfields.size())) return;
  QLineEdit* campo = txtfields[indice];
  if (!basic::EqualsNoCase(basic::Trim(ui::Tag(campo)), "FECHA")) return;
  const std::string actual = basic::Trim(campo->text().toStdString());
  const std::string elegida =
      basic::Trim(vexo2::gFunciones().ElegirFecha(basic::IsDate(actual) ? actual : ""));
  if (!elegida.empty()) campo->setText(QString::fromStdString(elegida));
}

// A blank start beside a filled end takes the end's text, which makes a range of one day. The
// completed texts are written to the fields, so the operator sees the range used.
bool FormularioInterfaz::ValidarFechas(const char* campoDesde, const char* campoHasta,
                                       std::string& fechaDesde, std::string& fechaHasta) {
  const std::string desde = basic::Trim(TextoCampo(campoDesde));
  const std::string hasta = basic::Trim(TextoCampo(campoHasta));
  if (desde.empty() && hasta.empty()) {
    FijarTextoCampo(campoDesde, basic::FormatDateDMY(app::ObtenerFechaServidor()));
    FijarTextoCampo(campoHasta, basic::FormatDateDMY(app::ObtenerFechaServidor()));
  } else if (desde.empty()) {
    FijarTextoCampo(campoDesde, hasta);
  } else if (hasta.empty()) {
    FijarTextoCampo(campoHasta, desde);
  }

  // Read again from the fields to pick up what was filled in above. Both results are set before
  // the checks, so they hold the texts even when the answer is false.
  fechaDesde = basic::Trim(TextoCampo(campoDesde));
  fechaHasta = basic::Trim(TextoCampo(campoHasta));
  const std::optional<basic::Date> d = basic::ParseDate(fechaDesde);
  const std::optional<basic::Date> h = basic::ParseDate(fechaHasta);
  if (!d || !h) {
    ui::GetPrompts().MsgBox("Las fechas ingresadas son incorrectas", ui::kInformation, "Aviso");
    return false;
  }
  // Only the days are compared, so a time within the same day cannot make the range count as
  // reversed.
  if (d->DateOnly() > h->DateOnly()) {
    ui::GetPrompts().MsgBox("La fecha hasta no puede ser menor a la fecha desde", ui::kInformation,
                            "Aviso");
    return false;
  }
  return true;
}

}  // namespace app

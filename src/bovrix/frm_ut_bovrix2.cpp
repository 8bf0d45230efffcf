#include "bovrix/frm_ut_bovrix2.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/window_look.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/keys.h"
#include "platform/ui/trelmo.h"
#include "platform/vexo2/campos_ui.h"
#include "platform/vexo2/funciones.h"

namespace bovrix {

namespace {

struct DefinicionCampo {
  const char* campo;
  const char* tag;
  int largo;
  const char* etiqueta;
  const char* ayuda;
};

// The entry fields by index.
constexpr DefinicionCampo kCampos[] = {
    {"Carpeta", "", 250, "Carpeta destino", "Carpeta donde se guarda el archivo "},
    {"FECHA_DESDE", "FECHA", 10, "Fecha Desde ", ""},
    {"FECHA_HASTA", "FECHA", 10, "Fecha Hasta ", ""},
};

}  // namespace

FrmUTBovrix2::FrmUTBovrix2(QWidget* parent) : app::FormularioInterfaz(parent) {
  setObjectName("FrmUTBovrix2");
  setWindowTitle("Generar Archivo de SOLICITUD");

  auto* layout = new QVBoxLayout(this);

  Trelmo1 = new ui::Trelmo(this);
  Trelmo1->setObjectName("Trelmo1");
  connect(Trelmo1, &ui::Trelmo::BotonPulsado, this, &FrmUTBovrix2::Trelmo1_BotonPulsado);
  layout->addWidget(Trelmo1);

  SkinFramework1 = new app::SkinFramework(this);

  for (size_t i = 0; i < std::size(kCampos); ++i) {
    auto* campo = new QLineEdit;
    ui::SetArrayMember(campo, "txtfields", static_cast<int>(i));
    ui::SetDataField(campo, kCampos[i].campo);
    ui::SetTag(campo, kCampos[i].tag);
    campo->setMaxLength(kCampos[i].largo);
    if (*kCampos[i].tag) {
      // A date field is as wide as a date, on a narrow window too.
      campo->setFixedWidth(campo->fontMetrics().horizontalAdvance("00/00/00000") + 16);
    }
    if (*kCampos[i].ayuda) campo->setToolTip(kCampos[i].ayuda);
    campo->installEventFilter(this);
    txtfields.push_back(campo);
  }

  // Dates first, so that the field-advance key goes from one date to the
  // other and on to the load button.
  FraParametros = new QGroupBox("Parametros", this);
  FraParametros->setObjectName("FraParametros");
  auto* parametros = new QGridLayout(FraParametros);
  for (int i : {1, 2}) {
    parametros->addWidget(new QLabel(kCampos[i].etiqueta), i - 1, 0);
    parametros->addWidget(txtfields[i], i - 1, 1);
  }
  cmdCargarEnviadas = new QPushButton("Cargar Remitos >>");
  cmdCargarEnviadas->setObjectName("cmdCargarEnviadas");
  connect(cmdCargarEnviadas, &QPushButton::clicked, this, &FrmUTBovrix2::cmdCargarEnviadas_Click);
  parametros->addWidget(cmdCargarEnviadas, 0, 2, 2, 1);
  parametros->setColumnStretch(3, 1);
  layout->addWidget(FraParametros);

  FraDestino = new QGroupBox(this);
  FraDestino->setObjectName("FraDestino");
  auto* destino = new QHBoxLayout(FraDestino);
  destino->addWidget(new QLabel(kCampos[0].etiqueta));
  destino->addWidget(txtfields[0], 1);
  CmdDestino = new QPushButton(">>>");
  CmdDestino->setObjectName("CmdDestino");
  CmdDestino->setToolTip("Elegir");
  connect(CmdDestino, &QPushButton::clicked, this, &FrmUTBovrix2::CmdDestino_Click);
  destino->addWidget(CmdDestino);
  layout->addWidget(FraDestino);

  lstRemitos = new QTreeWidget(this);
  lstRemitos->setObjectName("lstRemitos");
  // A list with check boxes: its column widths are not restored.
  lstRemitos->setProperty("CheckBoxes", true);
  MarcarConEspacio(lstRemitos);
  lstRemitos->setRootIsDecorated(false);
  lstRemitos->setHeaderLabels({"Remito", "Fecha", "Nombre"});
  lstRemitos->header()->setStretchLastSection(true);
  // Room for a note number ("0001-00001001") beside its check box, and for a
  // date with its time.
  lstRemitos->setColumnWidth(0, 150);
  lstRemitos->setColumnWidth(1, 150);
  layout->addWidget(lstRemitos, 1);

  lblEstado = EtiquetaEstado(this, "lblEstado");
  layout->addWidget(lblEstado);

  sbStatusBar = app::CrearBarraEstado(this, "sbStatusBar");
  layout->addWidget(sbStatusBar);

  for (QWidget* control :
       {static_cast<QWidget*>(lstRemitos), static_cast<QWidget*>(cmdCargarEnviadas),
        static_cast<QWidget*>(CmdDestino)}) {
    control->installEventFilter(this);
  }
  resize(640, 480);
}

FrmUTBovrix2::~FrmUTBovrix2() = default;

// ---- Load and unload ----------------------------------------------------------

void FrmUTBovrix2::CargarFormulario() { CargarInterfaz({}); }

void FrmUTBovrix2::Form_Unload(int& /*Cancel*/) { DescargarInterfaz(); }

// ---- Keys ---------------------------------------------------------------------

void FrmUTBovrix2::keyPressEvent(QKeyEvent* event) {
  int codigo = ui::KeyCode(*event);
  if (codigo != 0) Form_KeyDown(codigo, EstadoShift(*event));
  QWidget::keyPressEvent(event);
}

bool FrmUTBovrix2::eventFilter(QObject* watched, QEvent* event) {
  const auto it = std::find(txtfields.begin(), txtfields.end(), watched);
  const int index = it == txtfields.end() ? -1 : static_cast<int>(it - txtfields.begin());

  switch (event->type()) {
    case QEvent::FocusIn:
      if (index < 0) break;
      // The field takes the focus its own way first, so that the selection
      // made here is the one that stays.
      txtfields[index]->event(event);
      txtfields_GotFocus(index);
      return true;
    case QEvent::FocusOut:
      if (index >= 0) txtfields_LostFocus(index);
      break;
    case QEvent::KeyPress: {
      const auto* tecla = static_cast<QKeyEvent*>(event);
      const int shift = EstadoShift(*tecla);
      const int pulsada = ui::KeyCode(*tecla);
      int codigo = pulsada;
      if (codigo != 0) Form_KeyDown(codigo, shift);
      // The field hears of the key even when the toolbar used it up (as 0).
      if (index >= 0) txtfields_KeyDown(index, codigo, shift);
      if (pulsada != 0 && codigo == 0) return true;
      if (index < 0) break;
      const int ascii = ui::KeyAscii(*tecla);
      if (ascii == 0) break;
      int filtrado = ascii;
      txtfields_KeyPress(index, filtrado);
      if (filtrado == ascii) break;
      if (filtrado != 0) txtfields[index]->insert(QString(QChar(filtrado)));
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void FrmUTBovrix2::txtfields_GotFocus(int Index) {
  campoActual_ = Index;
  QLineEdit* campo = txtfields[Index];
  campo->setProperty("FocoActivo", true);
  SeleccionarAlEntrar(Index);
}

void FrmUTBovrix2::txtfields_KeyDown(int Index, int& KeyCode, int /*Shift*/) {
  // Enter in the folder field stays there.
  if (vexo2::gCampos().EsTeclaAvance(KeyCode) && Index > 0) {
    vexo2::gCampos().AvanzarCampo(KeyCode);
  }
  Trelmo1->setTieneConsulta(!basic::Trim(ui::Tag(txtfields[Index])).empty());
}

void FrmUTBovrix2::txtfields_KeyPress(int Index, int& KeyAscii) {
  vexo2::gCampos().FiltrarTecla(txtfields[Index], KeyAscii);
}

// ---- Toolbar, folder and look-up ----------------------------------------------

void FrmUTBovrix2::Trelmo1_BotonPulsado(QString& Clave) {
  // A second command while a run or a load is under way is not taken.
  if (Ocupado()) return;
  const std::string clave = basic::ToUpper(Clave.toStdString());
  if (basic::EqualsNoCase(clave, "GRABAR")) {
    ActualizarDatos();
  } else if (basic::EqualsNoCase(clave, "CONSULTAR")) {
    CmdConsultar();
  } else if (basic::EqualsNoCase(clave, "CERRAR")) {
    int cancel = 0;
    Form_Unload(cancel);
  }
  // "NUEVO", "BORRAR" and any other key: nothing on this form.
}

void FrmUTBovrix2::CmdDestino_Click() { ElegirCarpeta(txtfields[0]); }

void FrmUTBovrix2::CmdConsultar() { ConsultarCampo(campoActual_); }

}  // namespace bovrix

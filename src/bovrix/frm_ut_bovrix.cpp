#include "bovrix/frm_ut_bovrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "bovrix/slaughter_save.h"
#include "data/db_dll.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"

namespace bovrix {

namespace {

struct DefinicionCampo {
  const char* campo;
  const char* tag;
  int largo;
};

// The entry fields by index: dates of the "Generar" tab, chamber, folder,
// dates of the "Consultar" tab.
constexpr DefinicionCampo kCampos[] = {
    {"FECHA_DESDE", "FECHA", 10},
    {"FECHA_HASTA", "FECHA", 10},
    {"NUMERO_CAMARA", "", 0},
    {"Carpeta", "", 250},
    {"FECHA_DESDE_ENVIADAS", "FECHA", 10},
    {"FECHA_HASTA_ENVIADAS", "FECHA", 10},
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

FrmUTBovrix::FrmUTBovrix(QWidget* parent) : QWidget(parent) {
  setObjectName("FrmUTBovrix");
  setWindowTitle("Generar Archivo Resultado Faena");
  auto* layout = new QVBoxLayout(this);

  for (size_t i = 0; i < std::size(kCampos); ++i) {
    auto* campo = new QLineEdit(this);
    ui::SetArrayMember(campo, "txtfields", static_cast<int>(i));
    ui::SetDataField(campo, kCampos[i].campo);
    ui::SetTag(campo, kCampos[i].tag);
    if (kCampos[i].largo > 0) campo->setMaxLength(kCampos[i].largo);
    layout->addWidget(campo);
    txtfields.push_back(campo);
  }

  cmbDestino = new QComboBox(this);
  cmbDestino->setObjectName("cmbDestino");
  cmbDestino->setEditable(false);
  cmbDestino->addItems({"", "106 - Consumo Interno", "104 - Patagonia", "107 - General"});
  layout->addWidget(cmbDestino);

  chkDestinoDefault =
      new QCheckBox("Tomar destino por defecto para tropas sin destino informado", this);
  chkDestinoDefault->setObjectName("chkDestinoDefault");
  layout->addWidget(chkDestinoDefault);

  lstTropas = new QTreeWidget(this);
  lstTropas->setObjectName("lstTropas");
  lstTropas->setRootIsDecorated(false);
  lstTropas->setHeaderLabels({"Tropa", "Planilla", "Fecha Dte", "Destino"});
  layout->addWidget(lstTropas);

  lblEstado = new QLabel("...", this);
  lblEstado->setObjectName("lblEstado");
  layout->addWidget(lblEstado);
}

FrmUTBovrix::~FrmUTBovrix() = default;

data::DB_Dll& FrmUTBovrix::BaseDatos() { return db_ ? *db_ : data::gDB_Dll(); }

int FrmUTBovrix::IndiceCampo(const std::string& campo) const {
  const QWidget* control = ui::FindByDataField(this, "txtfields", campo);
  return control ? ui::ArrayIndex(control) : -1;
}

std::string FrmUTBovrix::TextoCampo(const std::string& campo) const {
  const int i = IndiceCampo(campo);
  return i < 0 ? std::string() : txtfields[i]->text().toStdString();
}

void FrmUTBovrix::FijarTextoCampo(const std::string& campo, const std::string& texto) {
  const int i = IndiceCampo(campo);
  if (i >= 0) txtfields[i]->setText(Q(texto));
}

void FrmUTBovrix::MostrarEstado(const std::string& texto) {
  lblEstado->setText(Q(texto));
  lblEstado->repaint();
}

std::string FrmUTBovrix::GeneraWhereTropasSeleccionadas(const std::string& TropasSeleccionadas) {
  std::string condicion;
  size_t desde = 0;
  for (;;) {
    const size_t coma = TropasSeleccionadas.find(',', desde);
    if (!condicion.empty()) condicion += " OR ";
    condicion += "b.id=" + TropasSeleccionadas.substr(desde, coma - desde);
    if (coma == std::string::npos) break;
    desde = coma + 1;
  }
  return " (" + condicion + ") ";
}

void FrmUTBovrix::ActualizaCodigoDestinoTropa(basic::Currency IdTropa,
                                              const std::string& codDestino) {
  BaseDatos().EjecutaConsultaSQL(SentenciaCodigoDestinoTropa(BaseDatos(), IdTropa, codDestino));
}

}  // namespace bovrix

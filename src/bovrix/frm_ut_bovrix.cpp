/*
 * Builds the two-tab window for the slaughter result file: one tab to load lots and choose folder,
 * chamber and default destination, the other to consult lots by date and release one. The
 * constructor creates the widgets before connecting their events. Fields and labels are reached by
 * their index in kCampos, which ties that table to the layouts and the tab order. Apart from the
 * widgets, the form turns a list of lot ids into an SQL condition and writes the destination code
 * of one lot.
 */
#include "bovrix/frm_ut_bovrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "bovrix/slaughter_save.h"
#include "data/db_dll.h"
#include "platform/basic/text.h"
#include "platform/ui/lista_filas.h"

namespace bovrix {

namespace {

using DefinicionCampo = app::FormularioInterfaz::DefinicionCampo;

constexpr const char* kAyudaCarpeta = "Carpeta donde se guarda el archivo ";

// The entry fields by index: dates of the "Generar" tab, chamber, folder,
// dates of the "Consultar" tab.
constexpr DefinicionCampo kCampos[] = {
    {"FECHA_DESDE", "Fecha Desde Dte", "FECHA", 10, ""},
    {"FECHA_HASTA", "Fecha Hasta Dte", "FECHA", 10, ""},
    {"NUMERO_CAMARA", "Nro Camara", "", 0, kAyudaCarpeta},
    {"Carpeta", "Carpeta destino", "", 250, kAyudaCarpeta},
    {"FECHA_DESDE_ENVIADAS", "Fecha Desde Dte", "FECHA", 10, ""},
    {"FECHA_HASTA_ENVIADAS", "Fecha Hasta Dte", "FECHA", 10, ""},
};

constexpr const char* kCaptionCargar = "Cargar Tropas >>";

QPushButton* Boton(QWidget* padre, const char* nombre, const char* caption) {
  auto* boton = new QPushButton(QString::fromUtf8(caption), padre);
  boton->setObjectName(nombre);
  return boton;
}

// A report-style list of lots; its keys begin with `prefijo`.
ui::ListaFilas* ListaTropas(QWidget* padre, const char* nombre, char prefijo) {
  auto* lista = new ui::ListaFilas(padre);
  lista->setObjectName(nombre);
  lista->Modelo().FijarPrefijoClave(QString(QChar(prefijo)));
  lista->Modelo().FijarTitulos({"Tropa", "Planilla", "Fecha Dte", "Destino"});
  lista->header()->setStretchLastSection(true);
  // Widths for the first three columns only; the fourth, "Destino", takes what is left as the
  // stretched last section.
  const int anchos[] = {110, 110, 110};
  for (int i = 0; i < 3; ++i) lista->setColumnWidth(i, anchos[i]);
  return lista;
}

}  // namespace

FrmUTBovrix::FrmUTBovrix(QWidget* parent) : app::FormularioInterfaz(parent) {
  setObjectName("FrmUTBovrix");
  setWindowTitle("Generar Archivo Resultado Faena");
  CrearControles();
  ConectarEventos();
  resize(720, 620);
}

FrmUTBovrix::~FrmUTBovrix() = default;

// Creates all fields first and places them afterwards, so the layouts may show them in another
// order than their indexes. Member pointers are set along the way, and the tab order at the end
// needs every one of them.
void FrmUTBovrix::CrearControles() {
  QVBoxLayout* contenido = CrearMarco(6);
  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName("SSTab1");
  contenido->addWidget(SSTab1);

  auto* generar = new QWidget(SSTab1);
  auto* consultar = new QWidget(SSTab1);
  SSTab1->addTab(generar, "Generar");
  SSTab1->addTab(consultar, "Consultar");

  // The list of parents runs parallel to kCampos: the first four fields go to "Generar", the last
  // two to "Consultar". A field inserted in the table shifts the indexes used below as well.
  const std::vector<QLabel*> etiquetas =
      CrearCampos(kCampos, std::size(kCampos),
                  {generar, generar, generar, generar, consultar, consultar}, "lblCampos");
  // Room for a whole date or chamber number on a narrow window too.
  for (size_t i = 0; i < std::size(kCampos); ++i) {
    // True for the four dates and for the chamber, whose length is 0, but not for the folder with
    // its 250. The sample text is one digit longer than a date, which leaves a little slack.
    if (kCampos[i].largo <= 10)
      txtfields[i]->setMinimumWidth(txtfields[i]->fontMetrics().horizontalAdvance("00/00/00000"));
  }

  // Tab "Generar".
  auto* capaGenerar = new QVBoxLayout(generar);

  // A frame "Parametros" with a pair of date fields and its load button.
  const auto marcoFechas = [&](QWidget* pagina, const char* nombre, size_t primero,
                               const char* boton, QPushButton*& cargar) {
    auto* marco = new QGroupBox("Parametros", pagina);
    marco->setObjectName(nombre);
    // `cargar` is a reference to the form's member, so the call also sets cmdCargarTropas or
    // cmdCargarEnviadas; neither may be used before its frame is built.
    cargar = Boton(marco, boton, kCaptionCargar);
    auto* g = new QGridLayout(marco);
    for (int fila = 0; fila < 2; ++fila) {
      // With `primero` 4 the rows hold fields 4 and 5. Adding them to this layout moves them from
      // the page into the frame, as Qt reparents a widget to the owner of its layout.
      g->addWidget(etiquetas[primero + fila], fila, 0);
      g->addWidget(txtfields[primero + fila], fila, 1);
    }
    g->addWidget(cargar, 0, 2, 2, 1);
    // Column 3 stays empty and absorbs the spare width, keeping the dates and the button together
    // at the left.
    g->setColumnStretch(3, 1);
    return marco;
  };

  FrmSIAPCITIVentas =
      marcoFechas(generar, "FrmSIAPCITIVentas", 0, "cmdCargarTropas", cmdCargarTropas);
  capaGenerar->addWidget(FrmSIAPCITIVentas);

  auto* salida = new QGroupBox(generar);
  salida->setObjectName("FrmSalida");
  CmdDestino = Boton(salida, "CmdDestino", ">>>");
  CmdDestino->setToolTip("Elegir");
  cmbDestino = new QComboBox(salida);
  cmbDestino->setObjectName("cmbDestino");
  cmbDestino->setEditable(false);
  // Must follow the creation of cmbDestino, whose entries it reads and fills.
  LlenarCombos();
  auto* etiquetaDestino = new QLabel("Destino por defecto", salida);
  etiquetaDestino->setObjectName("lblDestino");
  etiquetaDestino->setBuddy(cmbDestino);
  chkDestinoDefault =
      new QCheckBox("Tomar destino por defecto para tropas sin destino informado", salida);
  chkDestinoDefault->setObjectName("chkDestinoDefault");
  {
    auto* g = new QGridLayout(salida);
    // The folder, field 3, stands above the chamber, field 2; the tab order below follows this
    // placement and not the indexes.
    g->addWidget(etiquetas[3], 0, 0);
    g->addWidget(txtfields[3], 0, 1, 1, 3);
    g->addWidget(CmdDestino, 0, 4);
    g->addWidget(etiquetas[2], 1, 0);
    g->addWidget(txtfields[2], 1, 1);
    g->addWidget(etiquetaDestino, 1, 2);
    g->addWidget(cmbDestino, 1, 3, 1, 2);
    g->addWidget(chkDestinoDefault, 2, 0, 1, 5);
    // The folder and the combo both cover column 3, so both grow with the window while the chamber
    // keeps its width.
    g->setColumnStretch(3, 1);
  }
  capaGenerar->addWidget(salida);

  lstTropas = ListaTropas(generar, "lstTropas", 'D');
  // A list with check boxes: its column widths are not restored.
  lstTropas->setProperty("CheckBoxes", true);
  MarcarConEspacio(lstTropas);
  // Stretch 1 gives the list the height left over by the frames and the status label.
  capaGenerar->addWidget(lstTropas, 1);
  lblEstado = EtiquetaEstado(generar, "lblEstado");
  capaGenerar->addWidget(lblEstado);

  // Tab "Consultar".
  auto* capaConsultar = new QVBoxLayout(consultar);
  capaConsultar->addWidget(
      marcoFechas(consultar, "FrmEnviadas", 4, "cmdCargarEnviadas", cmdCargarEnviadas));
  lstTropasEnviadas = ListaTropas(consultar, "lstTropasEnviadas", 'K');
  capaConsultar->addWidget(lstTropasEnviadas, 1);
  cmdEliminarEnvio = Boton(consultar, "cmdEliminarEnvio", "Liberar tropa de envio");
  {
    auto* fila = new QHBoxLayout;
    fila->addWidget(cmdEliminarEnvio);
    // Keeps the button at its natural width on the left instead of filling the row.
    fila->addStretch(1);
    capaConsultar->addLayout(fila);
  }
  lblEstadoEnviadas = EtiquetaEstado(consultar, "lblEstadoEnviadas");
  capaConsultar->addWidget(lblEstadoEnviadas);

  CerrarMarco();

  // The tab order follows the fields' order on each tab.
  setTabOrder(txtfields[0], txtfields[1]);
  // Each call starts from the widget the previous one ended with. A control added in the middle
  // has to split a pair, or the chain breaks at that point.
  setTabOrder(txtfields[1], cmdCargarTropas);
  setTabOrder(cmdCargarTropas, txtfields[3]);
  setTabOrder(txtfields[3], CmdDestino);
  setTabOrder(CmdDestino, txtfields[2]);
  setTabOrder(txtfields[2], cmbDestino);
  setTabOrder(cmbDestino, chkDestinoDefault);
  setTabOrder(chkDestinoDefault, lstTropas);
  // Starts a second chain for the "Consultar" tab, not linked to the first.
  setTabOrder(txtfields[4], txtfields[5]);
  setTabOrder(txtfields[5], cmdCargarEnviadas);
  setTabOrder(cmdCargarEnviadas, lstTropasEnviadas);
  setTabOrder(lstTropasEnviadas, cmdEliminarEnvio);
}

// Fills the destination combo, and can be called again without losing the user's choice. The first
// entry is blank, so a freshly filled combo shows no destination.
void FrmUTBovrix::LlenarCombos() {
  const QStringList destinos = {"", "106 - Consumo Interno", "104 - Patagonia", "107 - General"};
  QStringList actuales;
  // Compares all the entries in order, not just their number, so a changed text also causes a
  // refill. On the first call the combo is empty and the lists differ.
  for (int i = 0; i < cmbDestino->count(); ++i) actuales << cmbDestino->itemText(i);
  // Already holding its entries: the choice made stays.
  if (actuales == destinos) return;
  cmbDestino->clear();
  cmbDestino->addItems(destinos);
}

// Turns ids separated by commas into a condition: "12,15" gives " (b.id=12 OR b.id=15) ". The
// query that receives it must name the lots' table `b`. At least one id is needed, because an
// empty text still yields one comparison, without a number. The parentheses let the result be
// joined to other conditions with AND.
std::string FrmUTBovrix::GeneraWhereTropasSeleccionadas(const std::string& TropasSeleccionadas) {
  std::string condicion;
  size_t desde = 0;
  for (;;) {
    const size_t coma = TropasSeleccionadas.find(',', desde);
    if (!condicion.empty()) condicion += " OR ";
    // For the last id `coma` is npos, and the length passed is larger than the remaining text;
    // substr then stops at the end of the string.
    condicion += "b.id=" + TropasSeleccionadas.substr(desde, coma - desde);
    if (coma == std::string::npos) break;
    desde = coma + 1;
  }
  return " (" + condicion + ") ";
}

void FrmUTBovrix::ActualizaCodigoDestinoTropa(basic::Currency IdTropa,
                                              const std::string& codDestino) {
  // The statement is built with the same connection that runs it, for a single lot per call.
  BaseDatos().EjecutaConsultaSQL(SentenciaCodigoDestinoTropa(BaseDatos(), IdTropa, codDestino));
}

}  // namespace bovrix

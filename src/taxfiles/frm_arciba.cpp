/*
 * Builds and runs a window in which the operator picks a year, a month and a destination folder
 * for a monthly tax file. Loading starts the application, restores saved values and fills the
 * month and business-unit lists. A month choice turns year and month into the two date fields, and
 * the toolbar's save key gathers the fields into a ParametrosArciba for the routine that writes
 * the file. The cargando_ flag keeps the warnings quiet while the lists are filled, because
 * filling the month list fires the same handler as a choice does.
 */
#include "taxfiles/frm_arciba.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "data/context.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/prompts.h"
#include "platform/ui/trelmo.h"
#include "platform/vexo2/campos_ui.h"
#include "platform/vexo2/funciones.h"
#include "startup/startup.h"
#include "taxfiles/actualizar_arciba.h"

namespace taxfiles {

namespace {

// The order here fixes the indexes of txtfields: 0 and 1 are the dates, 2 the year, 3 the folder.
// CrearControles and CmdDestino_Click use those numbers, while other code looks the fields up by
// key, so both order and keys must hold.
constexpr app::FormularioInterfaz::DefinicionCampo kCampos[] = {
    {"FECHA_DESDE", "Fecha Desde", "FECHA", 10, ""},
    {"FECHA_HASTA", "Fecha Hasta", "FECHA", 10, ""},
    {"AÑO", "Año", "", 0, ""},
    {"Carpeta", "Carpeta destino", "", 250, "Carpeta donde se guarda el archivo "},
};

// The position is the month number, since the list index is used as the month: entry 0 is the
// prompt and 4 is Abril.
constexpr const char* kMeses[] = {"(Seleccione un Mes)",
                                  "Enero",
                                  "Febrero",
                                  "Marzo",
                                  "Abril",
                                  "Mayo",
                                  "Junio",
                                  "Julio",
                                  "Agosto",
                                  "Septiembre",
                                  "Octubre",
                                  "Noviembre",
                                  "Diciembre"};

constexpr const char* kAvisoOperador = "AVISO AL OPERADOR";

void Avisar(const std::string& texto) {
  ui::GetPrompts().MsgBox(texto, ui::kCritical + ui::kOkOnly, kAvisoOperador);
}

std::string DosDigitos(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

}  // namespace

frmArciba::frmArciba(QWidget* parent) : app::FormularioInterfaz(parent) {
  setObjectName("frmArciba");
  setWindowTitle("Generar Archivo ARCIBA | Retencion y Percepcion");
  CrearControles();
  resize(520, 330);
}

frmArciba::~frmArciba() = default;

void frmArciba::CrearControles() {
  QVBoxLayout* contenido = CrearMarco(8);
  // The fields start as children of the window; adding them to the grids below moves them into
  // Frame2 or FrmSIAPCITIVentas.
  const std::vector<QLabel*> etiquetas = CrearCampos(
      kCampos, std::size(kCampos), std::vector<QWidget*>(std::size(kCampos), this), "Label1");
  txtfields[0]->setMinimumWidth(txtfields[0]->fontMetrics().horizontalAdvance("00/00/00000"));
  txtfields[1]->setMinimumWidth(txtfields[1]->fontMetrics().horizontalAdvance("00/00/00000"));

  Frame2 = new QGroupBox(this);
  Frame2->setObjectName("Frame2");
  cmbCuatrimestre = new QComboBox(Frame2);
  cmbCuatrimestre->setObjectName("cmbCuatrimestre");
  cmbCuatrimestre->setEditable(false);
  auto* mes = new QLabel("Mes:", Frame2);
  mes->setObjectName("Label2");
  mes->setBuddy(cmbCuatrimestre);
  CmdDestino = new QPushButton(">>>", Frame2);
  CmdDestino->setObjectName("CmdDestino");
  CmdDestino->setToolTip("Elegir");
  QFont negrita = CmdDestino->font();
  negrita.setBold(true);
  CmdDestino->setFont(negrita);
  {
    auto* g = new QGridLayout(Frame2);
    g->addWidget(etiquetas[2], 0, 0);
    g->addWidget(txtfields[2], 0, 1);
    g->addWidget(mes, 0, 2);
    g->addWidget(cmbCuatrimestre, 0, 3, 1, 2);
    g->addWidget(etiquetas[3], 1, 0);
    g->addWidget(txtfields[3], 1, 1, 1, 3);
    g->addWidget(CmdDestino, 1, 4);
    g->setColumnStretch(3, 1);
  }

  FrmSIAPCITIVentas = new QGroupBox("Parametros", this);
  FrmSIAPCITIVentas->setObjectName("FrmSIAPCITIVentas");
  FrmSIAPCITIVentas->setFont(negrita);
  // Children take over the bold font of their group box, so the date labels and fields get an
  // explicit normal weight to keep the bold to the title.
  for (QWidget* w : {static_cast<QWidget*>(etiquetas[0]), static_cast<QWidget*>(etiquetas[1]),
                     static_cast<QWidget*>(txtfields[0]), static_cast<QWidget*>(txtfields[1])}) {
    QFont normal = w->font();
    normal.setBold(false);
    w->setFont(normal);
  }
  {
    auto* g = new QGridLayout(FrmSIAPCITIVentas);
    g->addWidget(etiquetas[0], 0, 0);
    g->addWidget(txtfields[0], 1, 0);
    g->addWidget(etiquetas[1], 2, 0);
    g->addWidget(txtfields[1], 3, 0);
    g->setColumnStretch(1, 1);
  }
  contenido->addWidget(Frame2);
  contenido->addWidget(FrmSIAPCITIVentas);

  cboUnegocio = new QComboBox(this);
  cboUnegocio->setObjectName("cboUnegocio");
  cboUnegocio->setEditable(false);
  contenido->addWidget(cboUnegocio);
  contenido->addStretch(1);

  CerrarMarco();

  // Each call links one pair, so the chain must run in this order, each call starting from the
  // widget the last one ended on.
  setTabOrder(txtfields[0], txtfields[1]);
  setTabOrder(txtfields[1], cmbCuatrimestre);
  setTabOrder(cmbCuatrimestre, txtfields[2]);
  setTabOrder(txtfields[2], txtfields[3]);
  setTabOrder(txtfields[3], CmdDestino);
  setTabOrder(CmdDestino, cboUnegocio);

  connect(Trelmo1, &ui::Trelmo::BotonPulsado, this,
          [this](QString& clave) { Trelmo1_Event9(clave); });
  connect(CmdDestino, &QPushButton::clicked, this, [this] { CmdDestino_Click(); });
  connect(cmbCuatrimestre, &QComboBox::currentIndexChanged, this,
          [this](int) { cmbCuatrimestre_Click(); });
  EscucharControles();
}

// ---- Load and unload ----------------------------------------------------------

void frmArciba::CargarFormulario() {
  std::string cadena;
  startup::IniciarAplicacion(false, "", cadena, 3);
  CargarInterfaz([this] {
    // Clearing and refilling the month list moves its index, which runs cmbCuatrimestre_Click; the
    // flag stops its warnings about the year.
    cargando_ = true;
    vexo2::gFunciones().RestaurarFormulario(this, "");
    cmbCuatrimestre->clear();
    for (const char* m : kMeses) cmbCuatrimestre->addItem(QString::fromUtf8(m));
    bool todas = true;
    CargarUnidadesNegocio(todas);
  });
  cargando_ = false;
  // Runs the handler once with warnings enabled if a year was restored. Unless a month is current
  // it just blanks the two dates, after which it warns if the year is out of range.
  if (!basic::Trim(txtfields[2]->text().toStdString()).empty()) cmbCuatrimestre_Click();
}

void frmArciba::Form_Unload(int& Cancel) {
  (void)Cancel;
  DescargarInterfaz();
}

void frmArciba::CargarUnidadesNegocio(bool& todas) {
  cboUnegocio->clear();
  cboUnegocio->addItem(QString(100, ' '));
  std::string propia;
  data::DB_Dll& db = BaseDatos();
  auto& f = vexo2::gFunciones();
  // The lookup of the user's own unit and the full list are separate steps under IgnoreAll, so
  // that a failed first query still lets the list be filled.
  basic::RunSteps(
      {[&] {
         adodb::Recordset rs;
         db.AbrirRecordset(
             "Select unegocio,descripcion from ta_usuarios inner join v_ta_unidadnegocio on "
             "unegocio  COLLATE Latin1_General_CI_AI = codigo  COLLATE Latin1_General_CI_AI "
             "where nombre = " +
                 data::SqlValue(basic::Variant(data::gUsuarioActual), data::kTipoTexto),
             rs);
         if (!rs.Eof()) {
           const std::string unidad = f.ConvertirATexto(rs.Fields()["UNegocio"].Value());
           cboUnegocio->addItem(
               QString::fromStdString(f.CortarTexto(unidad, 4) + " " +
                                      f.ConvertirATexto(rs.Fields()["Descripcion"].Value())));
           // Kept in the form PrepararTexto gives, because the comparison in the next step puts
           // each code through the same call.
           propia = f.PrepararTexto(unidad, 4);
         }
         db.CierraRecordset(rs);
       },
       [&] {
         if (!todas) return;
         adodb::Recordset rs;
         db.AbrirRecordset("Select * from v_ta_unidadnegocio  with(nolock)  order by codigo", rs);
         while (!rs.Eof()) {
           const std::string codigo = f.ConvertirATexto(rs.Fields()["Codigo"].Value());
           // Leaves out the user's own unit, which is already at the top. With no own unit found,
           // propia is empty and every row is added.
           if (!basic::EqualsNoCase(f.PrepararTexto(codigo, 4), propia) || propia.empty()) {
             cboUnegocio->addItem(
                 QString::fromStdString(f.CortarTexto(codigo, 4) + " " +
                                        f.ConvertirATexto(rs.Fields()["Descripcion"].Value())));
           }
           rs.MoveNext();
         }
         db.CierraRecordset(rs);
       }},
      basic::IgnoreAll);
  cboUnegocio->setCurrentIndex(0);
}

// ---- Month, folder, toolbar ---------------------------------------------------

void frmArciba::cmbCuatrimestre_Click() {
  // Blanked before any check, so an early return leaves no dates of an earlier month behind.
  FijarTextoCampo("FECHA_DESDE", "");
  FijarTextoCampo("FECHA_HASTA", "");
  const double anio = basic::LeadingNumber(TextoCampo("AÑO"));
  const bool valido = anio >= 1900 && anio <= 2050;
  if (!cargando_) {
    if (anio == 0) {
      Avisar("Debe seleccionar el Año del cuatrimestre a informar!!! ");
      return;
    }
    if (!valido) {
      Avisar("Debe informar un AÑO VALIDO!!! ");
      return;
    }
  }
  const int m = cmbCuatrimestre->currentIndex();
  // While loading, a bad year passes the block above without a return, so it is tested again here;
  // index 0 is the prompt and -1 an empty list.
  if (m < 1 || m > 12 || !valido) return;
  const int a = static_cast<int>(anio);
  // For April 2023 this is "/04/2023", giving "01/04/2023" as the first day.
  const std::string sufijo = "/" + DosDigitos(m) + "/" + std::to_string(a);
  FijarTextoCampo("FECHA_DESDE", "01" + sufijo);
  FijarTextoCampo("FECHA_HASTA",
                  DosDigitos(m == 1 ? 31 : vexo2::gFunciones().DiasDelMes(m, a)) + sufijo);
  ui::SetTag(cmbCuatrimestre, AbreviaturaMes(m));
}

void frmArciba::CmdDestino_Click() { ElegirCarpeta(txtfields[3]); }

void frmArciba::Trelmo1_Event9(QString& Clave) { PulsarBoton(Clave); }

void frmArciba::Grabar() { ActualizarArciba(); }

void frmArciba::Cerrar() {
  int cancel = 0;
  Form_Unload(cancel);
}

void frmArciba::ActualizarArciba() {
  ParametrosArciba p;
  p.mes = cmbCuatrimestre->currentIndex();
  p.anio = TextoCampo("AÑO");
  p.desde = TextoCampo("FECHA_DESDE");
  p.hasta = TextoCampo("FECHA_HASTA");
  p.carpeta = txtfields[3]->text().toStdString();
  // The namespace is needed: the bare name would find this member, which takes no arguments.
  taxfiles::ActualizarArciba(p, BaseDatos());
}

// Only the toolbar and the folder button are switched; the entry fields and lists stay as they
// are.
void frmArciba::HabilitarComandos(bool habilitar) {
  Trelmo1->setEnabled(habilitar);
  CmdDestino->setEnabled(habilitar);
}

// ---- Entry fields -------------------------------------------------------------

void frmArciba::txtfields_GotFocus(int Index) {
  txtfields[Index]->setStyleSheet("background-color: #00FFFF;");
  Trelmo1->setTieneConsulta(!ui::Tag(txtfields[Index]).empty());
}

void frmArciba::txtfields_KeyDown(int Index, int& KeyCode, int Shift) {
  (void)Index;
  (void)Shift;
  // Whatever advance key was pressed, AvanzarCampo gets the same 13.
  if (vexo2::gCampos().EsTeclaAvance(KeyCode)) vexo2::gCampos().AvanzarCampo(13);
}

void frmArciba::txtfields_KeyPress(int Index, int& KeyAscii) {
  vexo2::gCampos().FiltrarTecla(txtfields[Index], KeyAscii);
}

}  // namespace taxfiles

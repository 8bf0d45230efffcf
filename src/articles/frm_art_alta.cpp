/*
 * Builds and runs an entry form that shows, prices and saves one article. CrearControles lays out
 * the widgets from constant tables, in arrays whose indexes the rest of the code relies on, and
 * the first show runs Form_Load, which reads the settings and blanks the form through Inicializa.
 * AsignarDatos fills the form from the current row of RsArticulo, then settles price, VAT rate,
 * picture and master data. Keys and buttons end in the same command methods, and F2 leads to
 * AltaArticulos. Much of the work is split into small steps run by PasosSilenciosos, so the order
 * of the steps matters and a failure costs only the rest of its own step.
 */
#include "articles/frm_art_alta.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <vector>

#include "app/form_state.h"
#include "app/globals.h"
#include "app/ini_file.h"
#include "app/routines.h"
#include "app/settings.h"
#include "articles/busqueda_producto.h"
#include "articles/precios.h"
#include "articles/programas.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/constants.h"
#include "platform/adodb/field.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"
#include "platform/vexo2/archivo_ini.h"
#include "platform/vexo2/campos_ui.h"
#include "platform/vexo2/funciones.h"
#include "productinfo/comandos_imagen.h"
#include "productinfo/consulta_producto.h"
#include "productinfo/rt_img_thumbs.h"

namespace articles {

namespace {

// Appended to app::gSeccionIni to name the section of the ini file. Form_Load reads it and
// GrabarChkLimpiar writes it, so both must go on using this one constant or the stored choice is
// lost.
const char kSeccionLimpiar[] = "LimpiarPantallaDeArticulos";
const char kExiste[] = "EL PRODUCTO YA EXISTE EN LA BASE DE DATOS";
// Ends in a space because CmdAlta_Click appends the code of the saved article to it.
const char kGrabado[] = "Se ha grabado correctamente el articulo ";
constexpr int kBlanco = 0xFFFFFF;
// Letters of a description its label shows on one line.
constexpr int kLetrasDescripcion = 25;
// Offers the list shows without scrolling, and the room a row takes beyond
// its text or icon.
constexpr int kFilasOfertas = 6;
constexpr int kMargenFila = 6;
// Lines the status line has room for.
constexpr int kLineasEstado = 3;

// One row of the field table. The position of the row is the index in txtfields, which the code
// uses as a plain number (1 description, 8 bar code, 13 picture path), so rows must not be moved.
// The caption here is used only for fields without a label of their own in etiquetaDe.
struct DefinicionCampo {
  const char* campo;
  const char* etiqueta;
  const char* tag;
  int largo;  // 0: no limit
};

// The entry fields by index.
constexpr std::array<DefinicionCampo, 14> kCampos = {{
    {"IdArticulo", "Codigo :", "v_ma_articulos", 25},
    {"Descripcion", "Descripci\xC3\xB3n", "", 150},
    {"Precio", "Precio de venta....", "", 0},
    {"IdUnidad", "Unidad Medida:", "V_ta_unidad", 4},
    {"IdRubro", "Rubro:", "v_ta_rubros", 4},
    {"IdTipo", "Marca", "v_ta_tipoArticulo", 4},
    {"IdFamilia", "Familia ( ** NO **)", "v_ta_familias", 4},
    {"Costo", "Costo......................", "", 0},
    {"Codigo", "Codigo de Barras", "V_MA_ARTICULOS", 25},
    {"TasaIVA", "Alicuota de IVA......", "", 0},
    {"Utl_P1", "Utilidad", "", 0},
    {"CodigoArtProveedor",
     "Art\xC3\xAD"
     "culo Proveedor",
     "", 25},
    {"CuentaProveedor", "Codigo Proveedor", "vt_proveedores", 15},
    {"RutaImagen", "", "", 150},
}};
const char kTipProveedor[] = "Este es el codigo de articulo que utiliza el proveedor";

struct DefinicionDesc {
  const char* campo;
  const char* tip;
};
// Same order as the first four rows of kEtiquetasDesc: element n here is the box and element n
// there the label of the same coded field. The supplier, fifth in that table, has a label but no
// box.
constexpr std::array<DefinicionDesc, 4> kDescripciones = {{
    {"IdRubro", "Ingrese la descripcion del rubro"},
    {"idTipo", "Ingrese la descripcion de la Marca"},
    {"IdUnidad", "Ingrese la descripcion de la Unidad de Medida"},
    {"idFamilia", ""},
}};
constexpr std::array<std::pair<const char*, const char*>, 5> kEtiquetasDesc = {{
    {"IdRubro", "Descripcion"},
    {"idTipo", "Descripcion"},
    {"IdUnidad", "descripcion"},
    {"idFamilia", "Descripcion"},
    {"CuentaProveedor", "RazonSocial"},
}};

// The lbRubro labels: the captions of the coded fields, element 4 the
// utility's.
constexpr std::array<const char*, 5> kLbRubro = {
    "Rubro:", "Marca", "Unidad Medida:", "Familia ( ** NO **)", "Utilidad"};

// Qt reads the std::string as UTF-8, which is why the accented captions above are spelled as UTF-8
// bytes.
QString Q(const std::string& s) { return QString::fromStdString(s); }

// Shows `texto` in `campo`; a field already showing it is left alone (setting
// the same text again only lays it out again).
void PonerTexto(QLineEdit* campo, const std::string& texto) {
  const QString nuevo = Q(texto);
  if (campo->text() != nuevo) campo->setText(nuevo);
}
std::string S(const QString& s) { return s.toStdString(); }

QLabel* NuevaEtiqueta(QWidget* padre, const char* nombre, const QString& texto) {
  auto* l = new QLabel(texto, padre);
  l->setObjectName(nombre);
  return l;
}

QPushButton* NuevoBoton(QWidget* padre, const char* nombre, const char* texto) {
  auto* b = new QPushButton(QString::fromUtf8(texto), padre);
  b->setObjectName(nombre);
  // Focus comes by Tab only, so a mouse click on a button leaves the keyboard focus in the field
  // being edited.
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

QCheckBox* NuevaCasilla(QWidget* padre, const char* nombre, const char* texto) {
  auto* c = new QCheckBox(QString::fromUtf8(texto), padre);
  c->setObjectName(nombre);
  return c;
}

// The colour holds red in its lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. A label
// does not paint its Window colour by itself, hence the automatic fill.
void FijarColorFondo(QLabel* l, int color) {
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window,
             QColor((color >> 0) & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
  l->setPalette(p);
}

// Steps whose failures are passed over without a message.
void PasosSilenciosos(const std::vector<std::function<void()>>& pasos) {
  // Each function is one unit of failure: an exception skips the rest of that function, and what
  // it had already done stays done. Put together only statements that may be lost together.
  basic::RunSteps(pasos, basic::IgnoreAll);
}

std::string TextoMoneda(basic::Currency c) { return basic::Variant(c).ToString(); }

std::string Cfg(const std::string& clave) { return app::Cfg(clave); }

}  // namespace

// Only the widgets are made here. Settings and the database wait for Form_Load at the first show,
// so a caller can still set members such as DesdeConsulta before they are read.
FrmArtAlta::FrmArtAlta(QWidget* parent) : QWidget(parent) {
  setObjectName("FrmArtAlta");
  setWindowTitle("Articulos");
  CrearControles();
}

// Defaulted here, where adodb::Recordset is a complete type, as the deletion of the owned
// recordset needs.
FrmArtAlta::~FrmArtAlta() = default;

// Fills the widget arrays first, since the column lists, the grid, the tab order and the event
// filters further down all walk them. Each widget gets a parent, and Qt deletes it with that
// parent.
void FrmArtAlta::CrearControles() {
  auto* raiz = new QVBoxLayout(this);

  Label1 = NuevaEtiqueta(this, "Label1",
                         "Articulo inexistente...! - Opcion Alta Directa por Codigo de Barra");
  QFont negrita = Label1->font();
  negrita.setBold(true);
  Label1->setFont(negrita);
  raiz->addWidget(Label1);
  Label2 = NuevaEtiqueta(
      this, "Label2",
      "Puede obtener los datos desde la base de codigos de barra (F7) o completar los datos y "
      "pulsar F2 para dar de alta el producto desde esta misma pantalla. El Rubro unidad y Marca "
      "pueden ser cambiados.");
  Label2->setWordWrap(true);
  raiz->addWidget(Label2);

  auto* cuerpo = new QHBoxLayout;
  raiz->addLayout(cuerpo);

  FramAlta = new QGroupBox(this);
  FramAlta->setObjectName("FramAlta");
  auto* grilla = new QGridLayout(FramAlta);
  cuerpo->addWidget(FramAlta, 3);

  for (size_t i = 0; i < kCampos.size(); ++i) {
    const DefinicionCampo& d = kCampos[i];
    auto* campo = new QLineEdit(FramAlta);
    ui::SetArrayMember(campo, "txtfields", static_cast<int>(i));
    ui::SetDataField(campo, d.campo);
    ui::SetTag(campo, d.tag);
    campo->setProperty("DataSource", "datPrimaryRS");
    // A length of 0 leaves the limit QLineEdit has by itself; IdUnidad, with 4, takes no fifth
    // letter.
    if (d.largo > 0) campo->setMaxLength(d.largo);
    txtfields[i] = campo;
  }
  QFont arial = txtfields[1]->font();
  arial.setFamily("Arial");
  txtfields[1]->setFont(arial);
  txtfields[2]->setFont(arial);
  txtfields[11]->setToolTip(kTipProveedor);
  txtfields[13]->setToolTip(kTipProveedor);

  for (size_t i = 0; i < kDescripciones.size(); ++i) {
    auto* caja = new QLineEdit(FramAlta);
    ui::SetArrayMember(caja, "TxtDesc", static_cast<int>(i));
    ui::SetDataField(caja, kDescripciones[i].campo);
    ui::SetTag(caja, "Descripcion");
    if (*kDescripciones[i].tip) caja->setToolTip(kDescripciones[i].tip);
    TxtDesc[i] = caja;
  }
  // A description label has room for a description of kLetrasDescripcion
  // letters from the start; a longer one wraps: a description shown never
  // widens the window.
  const int anchoDescripcion =
      fontMetrics().horizontalAdvance(QString(kLetrasDescripcion, QLatin1Char('n')));
  for (size_t i = 0; i < kEtiquetasDesc.size(); ++i) {
    auto* etiqueta = new QLabel("...", FramAlta);
    ui::SetArrayMember(etiqueta, "lblDesc", static_cast<int>(i));
    ui::SetDataField(etiqueta, kEtiquetasDesc[i].first);
    ui::SetTag(etiqueta, kEtiquetasDesc[i].second);
    etiqueta->setWordWrap(true);
    etiqueta->setMinimumWidth(anchoDescripcion);
    lblDesc[i] = etiqueta;
  }
  for (size_t i = 0; i < kLbRubro.size(); ++i) {
    auto* etiqueta = new QLabel(QString::fromUtf8(kLbRubro[i]), FramAlta);
    ui::SetArrayMember(etiqueta, "lbRubro", static_cast<int>(i));
    lbRubro[i] = etiqueta;
  }
  const char* casillas[] = {"Exento de IVA", "Producto para Balanza"};
  const char* columnas[] = {"Exento", "Pesable"};
  for (int i = 0; i < 2; ++i) {
    auto* c = new QCheckBox(casillas[i], FramAlta);
    ui::SetArrayMember(c, "ChkFields", i);
    ui::SetDataField(c, columnas[i]);
    ChkFields[static_cast<size_t>(i)] = c;
  }
  for (QLineEdit* campo : txtfields) {
    // The two lists run in parallel: entry n of the columns belongs to entry n of the controls.
    // AsignarDatos hands both to CargarControles, so the names are trimmed and put in upper case
    // once instead of at each load.
    controlesCampos_.push_back(campo);
    columnasCampos_.push_back(basic::ToUpper(basic::Trim(ui::DataField(campo))));
  }
  // Parallel to ChkFields: AsignarDatos takes the column of box i from entry i.
  for (QCheckBox* c : ChkFields) columnasCasillas_.push_back(ui::DataField(c));

  // The fields in rows: label, field, description box and label.
  int fila = 0;
  auto etiquetaDe = [&](size_t i) -> QLabel* {
    // Picks the label of field i. Case 8 also sets the member Label9, and the default case makes a
    // new label at each call, so this must run once per field. The lbRubro labels follow their own
    // order: field 4 takes element 0, field 5 element 1, field 3 element 2.
    switch (i) {
      case 4:
        return lbRubro[0];
      case 5:
        return lbRubro[1];
      case 3:
        return lbRubro[2];
      case 6:
        return lbRubro[3];
      case 10:
        return lbRubro[4];
      case 8:
        return Label9 = NuevaEtiqueta(FramAlta, "Label9", "Codigo de Barras");
      default: {
        auto* l = new QLabel(QString::fromUtf8(kCampos[i].etiqueta), FramAlta);
        ui::SetArrayMember(l, "lblCampos", static_cast<int>(i));
        return l;
      }
    }
  };
  // Bar code, code, description, then cost, utility and price, the VAT rate
  // and the coded fields: the order of the fields on the form and of the
  // advance key.
  const size_t orden[] = {8, 0, 1, 7, 10, 2, 9, 4, 5, 3, 6, 11, 12};
  for (size_t i : orden) {
    grilla->addWidget(etiquetaDe(i), fila, 0);
    // The description has the row to itself: a long one is seen whole.
    grilla->addWidget(txtfields[i], fila, 1, 1, i == 1 ? 3 : 1);
    // Turns a field index into its description index, with -1 for a field that has none. Field 4
    // (IdRubro) gives 0 and gets box 0 and label 0; field 12 (CuentaProveedor) gives 4, which
    // passes only the label's test because there are four boxes.
    int desc = i == 4 ? 0 : i == 5 ? 1 : i == 3 ? 2 : i == 6 ? 3 : i == 12 ? 4 : -1;
    if (desc >= 0 && desc < 4) grilla->addWidget(TxtDesc[static_cast<size_t>(desc)], fila, 2);
    if (desc >= 0) grilla->addWidget(lblDesc[static_cast<size_t>(desc)], fila, 3);
    // The rate and the utility have no description, so the third column of their rows is free for
    // the percent sign.
    if (i == 9 || i == 10) grilla->addWidget(new QLabel("%", FramAlta), fila, 2);
    ++fila;
  }
  // Links the fields in pairs: the 13 entries of the order need 12 links, from 8 to 0 up to 11 to
  // 12. The picture path is not in the grid and is joined as the last stop after the loop.
  for (size_t k = 1; k < std::size(orden); ++k) {
    QWidget::setTabOrder(txtfields[orden[k - 1]], txtfields[orden[k]]);
  }
  QWidget::setTabOrder(txtfields[orden[std::size(orden) - 1]], txtfields[13]);
  grilla->setColumnStretch(1, 2);
  grilla->setColumnStretch(2, 2);
  grilla->setColumnStretch(3, 1);
  for (QLineEdit* caja : TxtDesc) caja->setMinimumWidth(120);
  grilla->addWidget(ChkFields[0], fila, 0);
  grilla->addWidget(ChkFields[1], fila, 1);
  ++fila;
  lblPreciosIva =
      NuevaEtiqueta(FramAlta, "lblPreciosIva", "El precios de Venta informado incluye IVA");
  grilla->addWidget(lblPreciosIva, fila++, 0, 1, 4);
  LblLista = NuevaEtiqueta(FramAlta, "LblLista", "LISTA:");
  grilla->addWidget(LblLista, fila++, 0, 1, 4);

  // The picture and its commands.
  auto* lado = new QVBoxLayout;
  cuerpo->addLayout(lado, 2);
  PicLogo = new ui::PictureBox(this);
  PicLogo->setObjectName("PicLogo");
  PicLogo->setMinimumSize(200, 200);
  lado->addWidget(PicLogo);
  // Starts hidden and is put in no layout, so it takes no room on the form; BuscarFoto empties it
  // when an article has no picture.
  imglogo = new ui::PictureBox(this);
  imglogo->setObjectName("imglogo");
  imglogo->hide();
  Image1 = NuevaEtiqueta(this, "Image1", "");
  Image1->hide();
  // The field was created inside FramAlta; adding it to this layout makes it a child of the form
  // itself, under the picture.
  lado->addWidget(txtfields[13]);
  auto* botonesFoto = new QHBoxLayout;
  CmdBuscar1 = NuevoBoton(this, "CmdBuscar1", "Buscar");
  CmdPegar = NuevoBoton(this, "CmdPegar", "PEGAR");
  CmdQuitar1 = NuevoBoton(this, "CmdQuitar1", "Quitar");
  CmdGoogle = NuevoBoton(this, "CmdGoogle", "Google");
  for (QPushButton* b : {CmdBuscar1, CmdPegar, CmdQuitar1, CmdGoogle}) botonesFoto->addWidget(b);
  lado->addLayout(botonesFoto);
  lblMensaje = NuevaEtiqueta(this, "lblMensaje", "");
  lblMensaje->setWordWrap(true);
  lado->addWidget(lblMensaje);

  // Options.
  ChkLimpiar = NuevaCasilla(this, "ChkLimpiar", "&Mantener valores al grabar");
  ChkControlPrecios = NuevaCasilla(this, "ChkControlPrecios", "Modo control de precio. ");
  ChkControlPrecios->setToolTip("solo pide codigo de barra");
  ChkOrdenDP = NuevaCasilla(this, "ChkOrdenDP", "Descripcion y precio");
  ChkBuscarImagen = NuevaCasilla(this, "ChkBuscarImagen", "Descargar imagen ");
  ChkBaseMaestra = NuevaCasilla(this, "ChkBaseMaestra", "Buscar en Base Maestra");
  auto* opciones = new QHBoxLayout;
  for (QCheckBox* c : {ChkLimpiar, ChkControlPrecios, ChkOrdenDP, ChkBuscarImagen, ChkBaseMaestra})
    opciones->addWidget(c);
  raiz->addLayout(opciones);

  // The offers.
  Label5 = NuevaEtiqueta(this, "Label5", "PRECIOS DE REFERENCIA");
  Label4 = new QLabel("<Haga doble click en un item para abrir la oferta>", this);
  // Set outright so that the angle brackets appear as written, whatever Qt's detection of rich
  // text would make of them.
  Label4->setTextFormat(Qt::PlainText);
  ui::SetArrayMember(Label4, "Label4", 2);
  raiz->addWidget(Label5);
  raiz->addWidget(Label4);
  ListView1 = new QTreeWidget(this);
  ListView1->setObjectName("ListView1");
  ListView1->setRootIsDecorated(false);
  ListView1->setHeaderLabels(
      {"Comencio", "Fecha", "Precio", "Cantidad Disponible", "Disponible", " URL"});
  // Each column as wide as its title and its widest text (the shops' names,
  // the amounts); the link takes what is left.
  QHeaderView* cabecera = ListView1->header();
  for (int c = 0; c < ListView1->columnCount() - 1; ++c) {
    cabecera->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
  cabecera->setStretchLastSection(true);
  // Room for kFilasOfertas offers at least; the list takes the height the
  // window leaves.
  const int altoFila = std::max(ListView1->fontMetrics().height(),
                                ListView1->style()->pixelMetric(QStyle::PM_SmallIconSize)) +
                       kMargenFila;
  // With text 17 pixels high and icons of 16, a row counts 17 + 6 = 23 and six rows 138; the
  // header and the frame's upper and lower edges are added to that.
  ListView1->setMinimumHeight(cabecera->sizeHint().height() + kFilasOfertas * altoFila +
                              2 * ListView1->frameWidth());
  raiz->addWidget(ListView1, 1);

  LblProceso = NuevaEtiqueta(this, "LblProceso", "");
  // A long message wraps in the status line instead of widening the window,
  // which holds the look-up's failure (its text, a blank line and the
  // reason) without growing.
  LblProceso->setWordWrap(true);
  LblProceso->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LblProceso->setMinimumHeight(kLineasEstado * LblProceso->fontMetrics().lineSpacing());
  raiz->addWidget(LblProceso);
  Label3 = NuevaEtiqueta(this, "Label3", "Pulse ESC para cerrar esta pantalla. ");
  raiz->addWidget(Label3);

  // Commands.
  auto* botones = new QHBoxLayout;
  CmdAlta = NuevoBoton(this, "CmdAlta", "[F2] Grabar");
  CmdCancelar = NuevoBoton(this, "CmdCancelar", "[ESC] Cancelar");
  CmdConsultar = NuevoBoton(this, "CmdConsultar", "[F5] Consultar");
  CmdMaestro = NuevoBoton(this, "CmdMaestro", "[F7] Obtener de Base Maestra");
  Command1 = NuevoBoton(this, "Command1", "Command1");
  for (QPushButton* b : {CmdAlta, CmdCancelar, CmdConsultar, CmdMaestro, Command1})
    botones->addWidget(b);
  raiz->addLayout(botones);

  connect(CmdAlta, &QPushButton::clicked, this, [this] { CmdAlta_Click(); });
  connect(CmdCancelar, &QPushButton::clicked, this, [this] { cmdCancelar_Click(); });
  connect(CmdConsultar, &QPushButton::clicked, this, [this] { CmdConsultar_Click(); });
  connect(CmdMaestro, &QPushButton::clicked, this, [this] { CmdMaestro_Click(); });
  connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(CmdBuscar1, &QPushButton::clicked, this,
          [this] { productinfo::CmdBuscar1_Click(*this); });
  connect(CmdPegar, &QPushButton::clicked, this, [this] { productinfo::CmdPegar_Click(*this); });
  connect(CmdQuitar1, &QPushButton::clicked, this,
          [this] { productinfo::CmdQuitar1_Click(*this); });
  connect(CmdGoogle, &QPushButton::clicked, this, [this] { productinfo::CmdGoogle_Click(*this); });
  // The offers cannot be edited; a double click opens the offer.
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this,
          [this] { productinfo::ListView1_DblClick(*this); });
  // The options are kept when the operator clicks them, not when their state
  // is restored.
  connect(ChkBaseMaestra, &QCheckBox::clicked, this, [this] { ChkBaseMaestra_Click(); });
  connect(ChkBuscarImagen, &QCheckBox::clicked, this, [this] { ChkBuscarImagen_Click(); });
  connect(ChkControlPrecios, &QCheckBox::clicked, this, [this] { ChkControlPrecios_Click(); });
  connect(ChkOrdenDP, &QCheckBox::clicked, this, [this] { ChkOrdenDP_Click(); });
  connect(ChkLimpiar, &QCheckBox::clicked, this, [this] { ChkLimpiar_Click(); });

  // The form filters its own events to see the keys that the focused control did not use. The
  // fields are filtered too, so that EventoCampo sees their events before the fields do.
  installEventFilter(this);
  for (QLineEdit* campo : txtfields) campo->installEventFilter(this);
}

// Chosen at each call and not kept, so a db_ set later takes effect at the next use; without one
// the shared connection serves.
data::DB_Dll& FrmArtAlta::BaseDatos() { return db_ != nullptr ? *db_ : data::gDB_Dll(); }

adodb::Recordset& FrmArtAlta::RsArticulo() {
  // Created at the first use and then kept, so the row a caller leaves current here is the one
  // AsignarDatos reads.
  if (!RsArticulo_) RsArticulo_ = std::make_unique<adodb::Recordset>();
  return *RsArticulo_;
}

QLineEdit* FrmArtAlta::Campo(const std::string& columna) const {
  // The fields' columns never change: each name is looked up once.
  const std::string clave = basic::ToUpper(basic::Trim(columna));
  // The key is trimmed and in upper case, so "TasaIva" and "TASAIVA" share one entry.
  const auto visto = campos_.find(clave);
  if (visto != campos_.end()) return visto->second;
  const int i = vexo2::gCampos().IndiceCampo(columna, txtfields);
  QLineEdit* campo = i >= 0 && i < static_cast<int>(txtfields.size())
                         ? txtfields[static_cast<size_t>(i)]
                         : nullptr;
  // A name with no field is remembered as null as well. The first call must therefore come after
  // CrearControles has filled txtfields, or the miss would stick. Callers outside the silent steps
  // have to test the result.
  campos_.emplace(clave, campo);
  return campo;
}

QCheckBox* FrmArtAlta::Casilla(const std::string& columna) const {
  // Null when no box has the column; the index is checked against the array before it is used.
  const int i = vexo2::gCampos().IndiceCampo(columna, ChkFields);
  return i >= 0 && i < static_cast<int>(ChkFields.size()) ? ChkFields[static_cast<size_t>(i)]
                                                          : nullptr;
}

// -- loading, activation, unloading ----------------------------------------

void FrmArtAlta::Form_Load() {
  if (cargado_) return;
  // Set before the work starts, because showEvent calls this at each show: a form hidden and shown
  // again keeps its contents and does not read its settings again.
  cargado_ = true;
  if (DesdeConsulta) Label1->hide();
  // Runs while ChkLimpiar still has the unchecked state it was built with, so the first load
  // clears the controls whatever choice is stored in the ini file.
  Inicializa();
  CarpetaImagenes_ = basic::Trim(Cfg("RutaImagenes"));
  // The box starts checked when an address for the articles service is set. This is no click, so
  // nothing is saved, and Form_Activate afterwards asks for the stored state.
  ChkBaseMaestra->setChecked(!basic::Trim(Cfg("WSArticulos")).empty());
  // 0, 1 or 2 (grey); anything else reads as 0.
  const std::string limpiar = basic::Trim(vexo2::gArchivoIni().LeerIni(
      app::RutaArchivoIni(), app::gSeccionIni + kSeccionLimpiar, "Valor", "0"));
  if (limpiar == "1") {
    ChkLimpiar->setCheckState(Qt::Checked);
  } else if (limpiar == "2") {
    // Setting the grey state also turns on the third state of the box, so later clicks go through
    // all three. Inicializa treats grey like checked.
    ChkLimpiar->setCheckState(Qt::PartiallyChecked);
  } else {
    ChkLimpiar->setCheckState(Qt::Unchecked);
  }
  DigitosCodigoBalanza = 0;
  // Counts the letters C in the pattern, in either case: a pattern holding CCCC gives 4. A missing
  // setting or a pattern without a C gives 5.
  for (char c : basic::Trim(Cfg("TIPOEAN"))) {
    if (c == 'C' || c == 'c') ++DigitosCodigoBalanza;
  }
  if (DigitosCodigoBalanza == 0) DigitosCodigoBalanza = 5;
}

void FrmArtAlta::Form_Activate() {
  // One step for each box, so a setting that cannot be loaded does not hold back the others. It
  // runs each time the window becomes active, not just once.
  PasosSilenciosos({
      [&] { app::CargarConfigForm(this, "", "ChkBuscarImagen"); },
      [&] { app::CargarConfigForm(this, "", "ChkBaseMaestra"); },
      [&] { app::CargarConfigForm(this, "", "ChkOrdenDP"); },
      [&] { app::CargarConfigForm(this, "", "ChkControlPrecios"); },
  });
}

void FrmArtAlta::Form_Unload() {
  // Both cmdCancelar_Click and closeEvent come here; the first one saves the state and the other
  // finds the flag set and returns.
  if (descargado_) return;
  descargado_ = true;
  app::GrabarConfigForm(this, "", "", false);
  GrabarChkLimpiar();
}

void FrmArtAlta::showEvent(QShowEvent* event) {
  // Loads before the base class handles the event, so the settings are in place before the form is
  // first painted.
  Form_Load();
  QWidget::showEvent(event);
}

void FrmArtAlta::changeEvent(QEvent* event) {
  // Qt sends this event both when the window gains and when it loses activation; the second test
  // keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
  QWidget::changeEvent(event);
}

void FrmArtAlta::closeEvent(QCloseEvent* event) {
  // Never inside a save: the form's state is kept once the save has ended.
  if (enGrabacion_) {
    // The flag is the trace of the refused close: ignore() leaves the window open, and Qt does not
    // repeat the request by itself.
    cierrePendiente_ = true;
    event->ignore();
    return;
  }
  Form_Unload();
  QWidget::closeEvent(event);
}

// -- keys and option boxes ---------------------------------------------------

// The controls pass on the keys the map uses (text boxes, buttons and check
// boxes do nothing with them), so the form sees them after the control that
// has the focus, and lets them go on.
bool FrmArtAlta::eventFilter(QObject* watched, QEvent* event) {
  if (auto* campo = qobject_cast<QLineEdit*>(watched);
      campo != nullptr && ui::ParseArrayName(campo->objectName()) &&
      ui::ParseArrayName(campo->objectName())->name == "txtfields") {
    // A true result ends the event here, so the field never gets it. Otherwise it goes on to the
    // field as usual.
    if (EventoCampo(campo, event)) return true;
  }
  if (watched == this && event->type() == QEvent::KeyPress) {
    const auto* tecla = static_cast<QKeyEvent*>(event);
    // Zero stands for a key outside the map, and then Form_KeyDown is not called.
    int codigo = 0;
    switch (tecla->key()) {
      case Qt::Key_F2:
        codigo = 113;
        break;
      case Qt::Key_Escape:
        codigo = 27;
        break;
      case Qt::Key_F7:
        codigo = 118;
        break;
      case Qt::Key_F5:
        codigo = 116;
        break;
      default:
        break;
    }
    if (codigo != 0) Form_KeyDown(codigo, static_cast<int>(tecla->modifiers()));
  }
  return QWidget::eventFilter(watched, event);
}

void FrmArtAlta::Form_KeyDown(int KeyCode, int) {
  // The modifiers are ignored, so Shift+F2 saves just as F2 does. F5 goes through the same
  // ConsultarCampo as its button.
  if (KeyCode == 113) CmdAlta_Click();
  if (KeyCode == 27) cmdCancelar_Click();
  if (KeyCode == 118) CmdMaestro_Click();
  if (KeyCode == 116) ConsultarCampo();
}

void FrmArtAlta::ChkBaseMaestra_Click() {
  app::GrabarConfigForm(this, "", "ChkBaseMaestra", false);
}
void FrmArtAlta::ChkBuscarImagen_Click() {
  app::GrabarConfigForm(this, "", "ChkBuscarImagen", false);
}
void FrmArtAlta::ChkControlPrecios_Click() {
  app::GrabarConfigForm(this, "", "ChkControlPrecios", false);
}
void FrmArtAlta::ChkOrdenDP_Click() { app::GrabarConfigForm(this, "", "ChkOrdenDP", false); }
void FrmArtAlta::ChkLimpiar_Click() { GrabarChkLimpiar(); }

void FrmArtAlta::GrabarChkLimpiar() {
  // Writes the same three values Form_Load reads: 0 unchecked, 1 checked, 2 grey. It is called at
  // each click and again from Form_Unload.
  const Qt::CheckState estado = ChkLimpiar->checkState();
  const char* valor = estado == Qt::Checked ? "1" : estado == Qt::PartiallyChecked ? "2" : "0";
  vexo2::gArchivoIni().GrabarIni(app::RutaArchivoIni(), app::gSeccionIni + kSeccionLimpiar, "Valor",
                                 valor);
}

// -- commands ---------------------------------------------------------------

void FrmArtAlta::CmdAlta_Click() {
  // A second F2 while a save runs saves nothing twice.
  if (enGrabacion_) return;
  // A description of spaces counts as blank. Then neither the check of the amounts nor the save
  // runs, but pAceptar is still set and the last lines of the method still apply.
  const bool conDescripcion = !basic::Trim(S(txtfields[1]->text())).empty();
  // The amounts are checked before anything of the save is done.
  if (conDescripcion && !ImportesParaGrabar()) return;
  pAceptar = true;
  Grabando = true;
  if (conDescripcion) {
    // Disabling the button stops clicks only. F2 arrives through Form_KeyDown and is held by the
    // test of enGrabacion_ above, so both guards are needed.
    CmdAlta->setEnabled(false);
    AltaArticulos();
    CmdAlta->setEnabled(true);
    if (!FalloGrabacion) {
      // Must come before the message, because Inicializa empties LblProceso. It also sets Grabando
      // back to false.
      Inicializa();
      FijarColorFondo(LblProceso, kBlanco);
      LblProceso->setText(Q(kGrabado + CodArtNuevo));
    }
  }
  // Done after the message, which still needs the code just saved; from here on the member holds
  // the trimmed tag of Label9.
  CodArtNuevo = basic::Trim(ui::Tag(Label9));
  // Opened from a consultation, the form stays visible for the next article.
  if (!DesdeConsulta) hide();
}

void FrmArtAlta::cmdCancelar_Click() {
  pAceptar = false;
  hide();
  Form_Unload();
}

void FrmArtAlta::CmdConsultar_Click() { ConsultarCampo(); }

void FrmArtAlta::CmdMaestro_Click() {
  std::string codigo;
  PasosSilenciosos({
      [&] { codigo = S(txtfields[8]->text()); },
      [&] { Inicializa(); },
      [&] { txtfields[8]->setText(Q(codigo)); },
      [&] { CampoValida(txtfields[8]); },
  });
}

void FrmArtAlta::Command1_Click() {
  bool error = false;
  std::string mensaje;
  ObtenerDescMaestra2025(*this, S(txtfields[8]->text()), error, mensaje, false);
}

// -- record routines ---------------------------------------------------------

void FrmArtAlta::AsignarDatos() {
  // Expects RsArticulo to be on the article's row. The steps build on each other: the controls are
  // loaded before CodArtNuevo is read from its field, the price query needs ClaseVenta, pIdLista
  // and CodArtNuevo, and the recalculation reads the price, cost and rate that the steps before it
  // left in the fields.
  const vexo2::Funciones& f = vexo2::gFunciones();
  adodb::Recordset& rs = RsArticulo();
  auto columna = [&](const std::string& nombre) { return rs.Fields()[nombre].Value(); };
  PasosSilenciosos({
      [&] {
        ClaseVenta = Cfg("ClasePrecioVenta");
        // Without a setting the first price class applies, which makes the column Precio1 further
        // down.
        if (basic::Trim(ClaseVenta).empty()) ClaseVenta = "1";
      },
      [&] { ArticuloExistente = true; },
      [&] { vexo2::gCampos().CargarControles(controlesCampos_, columnasCampos_, rs); },
      [&] { PonerTexto(txtfields[1], f.ConvertirATexto(columna("Descripcion"))); },
      [&] {
        for (size_t i = 0; i < ChkFields.size(); ++i) {
          const basic::Variant v = columna(columnasCasillas_[i]);
          // Null and empty values leave the box unchecked and are sorted out before ToBool is
          // asked to convert them.
          ChkFields[i]->setChecked(!v.IsNull() && !v.IsEmpty() && v.ToBool());
        }
      },
      [&] {
        LblProceso->setText(kExiste);
        // Paints at once. The steps that follow keep the interface thread busy with queries, and
        // the message would otherwise wait until they had all ended.
        LblProceso->repaint();
      },
      [&] { CodArtNuevo = S(Campo("IdArticulo")->text()); },
      [&] { pIdLista = Cfg("Gour_ListaPR"); },
      [&] {
        // With class 2 this is Precio2, a name used for the row of the list as well as for the
        // article's own row.
        const std::string columnaPrecio = "Precio" + basic::Trim(ClaseVenta);
        QLineEdit* precio = Campo("Precio");
        // A list id blank after trimming (a missing setting reads " ") is no
        // list: the article row's price.
        if (basic::Trim(pIdLista).empty()) {
          PonerTexto(precio, f.ConvertirATexto(columna(columnaPrecio)));
          return;
        }
        data::DB_Dll& db = BaseDatos();
        adodb::Recordset lista;
        db.AbrirRecordset("select precio" + basic::Trim(ClaseVenta) +
                              " from v_ma_precios where tipolista = 'V' and idlista = " +
                              data::SqlValue(f.PrepararTexto(pIdLista, 4), data::kTipoTexto) +
                              " and idarticulo = " +
                              data::SqlValue(f.PrepararTexto(CodArtNuevo, 25), data::kTipoTexto),
                          lista, &db.gCnn(), adodb::adOpenForwardOnly, adodb::adLockReadOnly,
                          adodb::adOptionUnspecified, true);
        // An article without a row in the list shows its own price.
        const bool enLista = lista.State() != adodb::adStateClosed && !lista.Eof();
        // The state was tested before Eof because ADO raises an error when Eof is asked of a
        // closed recordset. The query is limited to one list and one article, so the current row
        // is enough.
        PonerTexto(precio, f.ConvertirATexto(enLista ? lista.Fields()[columnaPrecio].Value()
                                                     : columna(columnaPrecio)));
        db.CierraRecordset(lista);
      },
      [&] {
        QLineEdit* tasa = Campo("TasaIva");
        const basic::Currency enCampo = f.ConvertirAMoneda(S(tasa->text()));
        // A rate of zero counts as no rate: with 0 in the field and PIVA at 21, TasaIvaActual
        // becomes 21 and the field shows it. Any other rate in the field is kept.
        TasaIvaActual = enCampo == basic::Currency() ? f.ConvertirAMoneda(Cfg("PIVA")) : enCampo;
        PonerTexto(tasa, TextoMoneda(TasaIvaActual));
      },
      [&] {
        // Text that is not an amount leaves PrecioActual as it was, which is zero after
        // Inicializa. The cost below follows the same rule.
        if (auto p = basic::Currency::Parse(S(Campo("Precio")->text()))) PrecioActual = *p;
      },
      [&] {
        if (auto c = basic::Currency::Parse(S(Campo("Costo")->text()))) CostoActual = *c;
      },
      [&] {
        // Names the price as the starting point of the calculation, not the cost. Locals are
        // needed because the method takes all three by reference.
        std::string campo = "Precio";
        std::string texto = TextoMoneda(PrecioActual);
        bool desdeCosto = false;
        RecalcularPrecios(campo, texto, desdeCosto);
      },
      [&] {
        const std::string id = basic::Trim(f.ConvertirATexto(columna("IdArticulo")));
        const std::string base = productinfo::ObtenerRutaCompleta(CarpetaImagenes_);
        // Only whether a path is stored matters here; BuscarFoto makes the file names from the
        // code and not from that path.
        const bool guardada = !f.ConvertirATexto(columna("RutaImagen")).empty();
        BuscarFoto(id, base, guardada);
      },
      [&] {
        bool error = false;
        std::string mensaje;
        ObtenerDescMaestra2025(*this, basic::Trim(f.ConvertirATexto(columna("codigobarra"))), error,
                               mensaje, true);
      },
  });
}

// The picture of a stored article: with a stored path, its largest thumbnail
// (.bmp, then .jpg) and the path kept; else, or when there is none, a file
// named after the code in the pictures folder (.bmp, then .jpg), whose path
// goes into the RutaImagen field.
void FrmArtAlta::BuscarFoto(const std::string& id, const std::string& base, bool rutaGuardada) {
  if (rutaGuardada) {
    for (const char* ext : {".bmp", ".jpg"}) {
      // For code A12 the tries are thumbs4/A12.bmp and thumbs4/A12.jpg, then A12.bmp and A12.jpg
      // in the folder itself. This first part is joined to base as it comes, so base has to end in
      // a separator; the second search completes it first.
      const std::string ruta = base + "thumbs4/" + id + ext;
      if (app::PuedeAbrirArchivo(ruta)) {
        AsignarFoto(ruta);
        return;
      }
    }
  } else {
    imglogo->SetPicture(QImage());
  }
  const std::string carpeta = vexo2::gFunciones().CompletarRuta(base);
  for (const char* ext : {".bmp", ".jpg"}) {
    const std::string ruta = carpeta + id + ext;
    if (app::PuedeAbrirArchivo(ruta)) {
      AsignarFoto(ruta);
      if (QLineEdit* campo = Campo("RutaImagen")) campo->setText(Q(ruta));
      return;
    }
  }
  // With no file found both pictures are emptied, so the one of the article shown before does not
  // stay beside this one.
  imglogo->SetPicture(QImage());
  PicLogo->SetPicture(QImage());
  PicLogo->Cls();
}

void FrmArtAlta::AsignarFoto(const std::string& Imagen) { productinfo::MostrarFoto(*this, Imagen); }

void FrmArtAlta::GuardarCopias(const productinfo::CopiasBusqueda& copias) {
  pDescription = copias.pDescription;
  pDescriptionBrand = copias.pDescriptionBrand;
  pDescriptionUnitOfMeasurement = copias.pDescriptionUnitOfMeasurement;
  pImageLinkToDownload = copias.pImageLinkToDownload;
  pImageName = copias.pImageName;
}

void FrmArtAlta::Inicializa() {
  const vexo2::Funciones& f = vexo2::gFunciones();
  PasosSilenciosos({
      [&] {
        // Read first because later steps depend on the flags. Only SI, in any case and with spaces
        // around it, turns one on; a missing setting means no.
        FlagRetail = basic::EqualsNoCase(basic::Trim(Cfg("RETAIL")), "SI");
        FlagClase2ConIva = basic::EqualsNoCase(basic::Trim(Cfg("Clase2ConIva")), "SI");
        FlagMaestroConIva = basic::EqualsNoCase(basic::Trim(Cfg("MaestroArticuloConIva")), "SI");
      },
      [&] {
        // Checked or grey keeps what was typed, so a run of similar articles can share category,
        // brand and unit. The article code is cleared even then, since it belongs to the article
        // before.
        if (ChkLimpiar->checkState() == Qt::Unchecked) {
          vexo2::gCampos().LimpiarControles(this);
        } else {
          Campo("IdArticulo")->clear();
        }
      },
      [&] {
        vexo2::gCampos().LeerControl(txtfields[8]);
        // Entry of the next article starts at the bar code, the first field in the tab order.
        txtfields[8]->setFocus();
      },
      [&] {
        PicLogo->SetPicture(QImage());
        PicLogo->Cls();
      },
      [&] { lblPreciosIva->setVisible(FlagMaestroConIva); },
      [&] {
        // For retail, the price and the utility are made visible whatever their state was. Without
        // the flag this step changes nothing and hides nothing.
        if (!FlagRetail) return;
        QLineEdit* precio = Campo("Precio");
        precio->setEnabled(true);
        precio->setVisible(true);
        Campo("utl_p1")->setVisible(true);
        lbRubro[4]->setVisible(true);
        // Has to run after the step that sets this label from FlagMaestroConIva: with that flag
        // off and retail on, the label must end up visible.
        lblPreciosIva->setVisible(true);
      },
      [&] { pIdLista.clear(); },
      [&] {
        // A rate left by the article before carries over as the default of the next one; the PIVA
        // setting is taken only while the rate is zero.
        if (TasaIvaActual == basic::Currency()) TasaIvaActual = f.ConvertirAMoneda(Cfg("PIVA"));
      },
      [&] {
        if (EsProgramaCompras()) {
          // pIdLista stays empty here, having been cleared by an earlier step, so the purchases
          // program works with no sales list.
          LblLista->setText("Lista: COMPRA");
          return;
        }
        // Set before the name is looked up: if the query fails, the list id is in force all the
        // same and only the caption is not renewed.
        pIdLista = Cfg("Gour_ListaPR");
        const basic::Variant nombre =
            BaseDatos().DatosTabla("V_MA_PRECIOSCAB", f.PrepararTexto(pIdLista, 4), "Nombre",
                                   "IdLista", basic::Variant(int16_t{8}), "", true, false);
        LblLista->setText(Q("Lista: " + pIdLista + " " + f.ConvertirATexto(nombre)));
      },
      [&] { Campo("TasaIva")->setText(Q(TextoMoneda(TasaIvaActual))); },
      [&] {
        for (size_t i = 0; i < 3; ++i) TxtDesc[i]->clear();
      },
      [&] {
        // Cleared even when ChkLimpiar keeps the other values, so exemption and weighing are
        // chosen anew for each article.
        for (QCheckBox* c : ChkFields) c->setChecked(false);
      },
      [&] {
        FijarColorFondo(LblProceso, kBlanco);
        Grabando = false;
        LblProceso->clear();
      },
      [&] {
        // The amounts held in memory go to zero whether or not the fields kept their text.
        PrecioActual = basic::Currency();
        CostoActual = basic::Currency();
        UtilidadActual = basic::Currency();
      },
      // The description labels follow what the coded fields hold now: "..."
      // for a field emptied, the description of a code kept.
      [&] { VerRelacion(); },
  });
}

basic::Variant FrmArtAlta::PonerCodigo() {
  QLineEdit* campo = Campo("Codigo");
  // Campo returns null for an unknown column; the error is raised here, before CodArtNuevo is
  // touched, so the code is not lost.
  if (campo == nullptr) throw basic::RuntimeError(9, "Subscript out of range");
  campo->setText(Q(basic::Trim(CodArtNuevo)));
  // The code moves instead of being copied: a second call without a new code would leave the field
  // blank.
  CodArtNuevo.clear();
  return basic::Variant();
}

void FrmArtAlta::RecalcularPrecios(std::string& Campo_, std::string&, bool& DesdeCosto) {
  // Collects the amounts from the fields, lets the free function of the same name calculate and
  // writes back what it returns. The second parameter is not used, so the field must already show
  // the new price when this is called.
  DatosPrecio datos;
  auto texto = [&](const char* columna) {
    QLineEdit* c = Campo(columna);
    // A column without a field gives an empty text, so the calculation runs on a form that lacks
    // one of them.
    return c != nullptr ? S(c->text()) : std::string();
  };
  datos.costo = texto("Costo");
  datos.precio = texto("Precio");
  datos.tasaIva = texto("TasaIva");
  datos.utilidad = texto("UTL_P1");
  // Handed over as a function, so the setting is read only if the calculation asks for it.
  datos.piva = [] { return Cfg("PIVA"); };
  QCheckBox* exento = Casilla("Exento");
  datos.exento = exento != nullptr && exento->isChecked();
  datos.flagClase2ConIva = FlagClase2ConIva;
  datos.flagMaestroConIva = FlagMaestroConIva;
  // The qualification is needed: inside the class the plain name means this method and hides the
  // free function.
  const ResultadoPrecio r = articles::RecalcularPrecios(Campo_, DesdeCosto, datos);
  // Each result is optional, and one that is not set leaves its field or member as it was.
  // PonerTexto also skips a text already shown, so an unchanged price does not set its field
  // again.
  if (r.textoPrecio) {
    if (QLineEdit* c = Campo("Precio")) PonerTexto(c, *r.textoPrecio);
  }
  if (r.precioActual) PrecioActual = *r.precioActual;
  if (r.utilidadActual) UtilidadActual = *r.utilidadActual;
  if (r.textoUtilidad) {
    if (QLineEdit* c = Campo("UTL_P1")) PonerTexto(c, *r.textoUtilidad);
  }
}

}  // namespace articles

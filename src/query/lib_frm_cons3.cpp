#include "query/lib_frm_cons3.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "app/error_handler.h"
#include "app/form_state.h"
#include "app/routines.h"
#include "app/settings.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/basic/regional.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "query/anchos_consulta.h"

namespace query {

namespace {

constexpr int kTwips = app::kTwipsPorPixel;
constexpr long kErrNoHayCampo = 3265;

int Px(double twips) { return static_cast<int>(std::lround(twips / kTwips)); }
double Tw(int pixels) { return static_cast<double>(pixels) * kTwips; }

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Position of `buscado` in `texto` without regard to case (npos when absent).
size_t Buscar(const std::string& texto, std::string_view buscado) {
  return basic::ToLower(texto).find(basic::ToLower(buscado));
}
bool Contiene(const std::string& texto, std::string_view buscado) {
  return Buscar(texto, buscado) != std::string::npos;
}

bool EsNumerico(const adodb::Field& campo) {
  const int tipo = campo.Type();
  return tipo == 6 || tipo == 131 || tipo == 3 ||
         basic::EqualsNoCase(campo.Name(), "idPlanillaMatanza");
}

// A Windows colour value (red in the low byte) as a Qt colour.
QColor ColorWindows(const basic::Variant& valor) {
  const auto c = static_cast<uint32_t>(valor.ToLong());
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

// A stock figure of the row: blank or null reads 0; text that is not a
// number raises 13.
basic::Currency Importe(const basic::Variant& valor) {
  if (valor.IsNull() || valor.IsEmpty()) return basic::Currency();
  if (valor.IsString() && basic::Trim(valor.ToString()).empty()) return basic::Currency();
  return valor.ToCurrency();
}

// The leading decimal number of a text with "." as the decimal point; 0
// when it does not begin with one.
double NumeroInicial(const std::string& texto) {
  size_t i = 0;
  while (i < texto.size() && texto[i] == ' ') ++i;
  std::string numero;
  if (i < texto.size() && (texto[i] == '-' || texto[i] == '+')) numero += texto[i++];
  bool punto = false;
  for (; i < texto.size(); ++i) {
    const char c = texto[i];
    if (c >= '0' && c <= '9') {
      numero += c;
    } else if ((c == '.' || c == ',') && !punto) {
      // Quantities are read as written: either mark is the decimal point.
      punto = true;
      numero += '.';
    } else {
      break;
    }
  }
  try {
    return numero.empty() ? 0.0 : std::stod(numero);
  } catch (const std::exception&) {
    return 0.0;
  }
}

// "########0.0" and "########0.00" with the workstation's decimal mark.
std::string Formato(double valor, int decimales) {
  return basic::Currency::FromDouble(valor).Format(decimales, basic::Regional().decimal);
}

// The folder of the thumbnails: RUTAIMAGENES when absolute ("/", "\" or a
// drive letter), else under the data folder; "\" reads as "/".
std::string CarpetaImagenes(std::string r) {
  std::replace(r.begin(), r.end(), '\\', '/');
  const bool absoluta = (!r.empty() && r[0] == '/') || (r.size() > 1 && r[1] == ':');
  if (absoluta) return vexo2::gFunciones().CompletarRuta(r);
  return vexo2::gFunciones().CompletarRuta(basic::JoinPath(basic::DataFolder(), r));
}

bool EsProgramaArticulos() {
  const std::string exe = basic::GetHost().ExecutableName();
  return basic::EqualsNoCase(exe, ProgramasConsulta::kArticulos) ||
         basic::EqualsNoCase(exe, ProgramasConsulta::kArticulosCompras);
}

// Errors the original's rows pass over: a field the result does not have.
int PasarCampoFaltante(const basic::StepHandler& informe, const basic::RuntimeError& error,
                       size_t paso) {
  if (error.Number() == kErrNoHayCampo) return basic::kAnswerIgnore;
  return informe(error, paso);
}

}  // namespace

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : QDialog(parent) {
  setObjectName("Lib_FrmCons3");
  setWindowTitle("Consulta...");
  resize(Px(7260), Px(6255));

  Label1 = new QLabel("CONSULTA", this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(0, 0, Px(7215), Px(375));
  CmdNuevo = new QPushButton("N&uevo", this);
  CmdNuevo->setObjectName("CmdNuevo");
  CmdNuevo->setGeometry(0, 0, Px(1095), Px(375));
  CmdTodos = new QPushButton("&Marcar", this);
  CmdTodos->setObjectName("CmdTodos");
  CmdTodos->setGeometry(Px(1080), 0, Px(1095), Px(375));
  CmdConfigurar = new QPushButton("Co&nfigurar", this);
  CmdConfigurar->setObjectName("CmdConfigurar");
  CmdConfigurar->setGeometry(Px(2160), 0, Px(1095), Px(375));
  for (QPushButton* b : {CmdNuevo, CmdTodos, CmdConfigurar}) b->setAutoDefault(false);

  picFields = new QFrame(this);
  picFields->setObjectName("picFields");
  picFields->setGeometry(0, Px(360), Px(7200), Px(4695));
  lblFieldName = new QLabel(picFields);
  ui::SetArrayMember(lblFieldName, "lblFieldName", 0);
  lblFieldName->setFont(QFont("Tahoma"));
  lblFieldName->hide();
  CmbSearch.push_back(NuevaCajaBusqueda(0));
  ListView1 = new ui::ListaFilas(picFields);
  ListView1->setObjectName("ListView1");
  ListView1->setGeometry(0, Px(360), Px(7335), Px(4335));
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->header()->setStretchLastSection(false);
  ListView1->header()->setSectionsClickable(true);
  ListView1->installEventFilter(this);
  MSFlexGrid1 = new QTableWidget(picFields);
  MSFlexGrid1->setObjectName("MSFlexGrid1");
  MSFlexGrid1->setGeometry(0, Px(3000), Px(7575), Px(1695));
  MSFlexGrid1->hide();

  HScroll1 = new QScrollBar(Qt::Horizontal, this);
  HScroll1->setObjectName("HScroll1");
  HScroll1->setGeometry(0, Px(5160), Px(7215), Px(255));

  Frame1 = new QFrame(this);
  Frame1->setObjectName("Frame1");
  Frame1->setGeometry(Px(120), Px(5400), Px(7200), Px(735));
  CmdAceptar = new QPushButton("&Aceptar", Frame1);
  CmdAceptar->setObjectName("CmdAceptar");
  CmdCancelar = new QPushButton("&Cancelar", Frame1);
  CmdCancelar->setObjectName("CmdCancelar");
  CmdNueva = new QPushButton("&Nueva Busqueda", Frame1);
  CmdNueva->setObjectName("CmdNueva");
  for (QPushButton* b : {CmdAceptar, CmdCancelar, CmdNueva}) {
    b->setGeometry(0, Px(120), Px(1695), Px(495));
    b->setAutoDefault(false);
  }
  CmdAceptar->setDefault(true);

  MNU_Emergente = new QMenu(this);
  MNU_Emergente->setObjectName("MNU_Emergente");
  MNU_Llena = MNU_Emergente->addAction("Llenar Con Posibles Valores");
  MNU_Llena->setObjectName("MNU_Llena");
  MNU_Separador = MNU_Emergente->addSeparator();
  MNU_Separador->setObjectName("MNU_Separador");
  MNU_Cancelar = MNU_Emergente->addAction("Cancelar");
  MNU_Cancelar->setObjectName("MNU_Cancelar");

  connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
  connect(CmdCancelar, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
  connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
  connect(CmdTodos, &QPushButton::clicked, this, [this] { CmdTodos_Click(); });
  connect(CmdNuevo, &QPushButton::clicked, this, [this] { CmdNuevo_Click(); });
  connect(CmdConfigurar, &QPushButton::clicked, this, [this] { CmdConfigurar_Click(); });
  connect(ListView1, &QAbstractItemView::doubleClicked, this, [this] { CmdAceptar_Click(); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this,
          [this](int seccion) { ListView1_ColumnClick(seccion + 1); });
  connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { HScroll1_Change(v); });
  connect(ListView1, &QAbstractItemView::clicked, this, [this] { ListView1_ItemClick(); });
  connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this] { MSFlexGrid1_DblClick(); });
  MSFlexGrid1->installEventFilter(this);
  MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  MSFlexGrid1->horizontalHeader()->hide();
  MSFlexGrid1->verticalHeader()->hide();
  // Rows as high as a line of text, as a flex grid's are.
  MSFlexGrid1->verticalHeader()->setDefaultSectionSize(MSFlexGrid1->fontMetrics().height() + 4);
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

QComboBox* Lib_FrmCons3::NuevaCajaBusqueda(int index) {
  auto* caja = new QComboBox(picFields);
  ui::SetArrayMember(caja, "CmbSearch", index);
  // Editable, without the inline completion the toolkit gives editable
  // boxes: the type-ahead looks for what the operator typed, not for an
  // item it was completed to. (A line edit that has a completer when the
  // box takes it spares building the toolkit's, the costly part of a box.)
  auto* edicion = new QLineEdit(caja);
  edicion->setPalette(caja->palette());
  edicion->setCompleter(new QCompleter(edicion));
  caja->setLineEdit(edicion);
  caja->setCompleter(nullptr);
  caja->setInsertPolicy(QComboBox::NoInsert);
  caja->setToolTip("F5 realiza nueva busqueda");
  caja->setGeometry(0, 0, Px(1815), Px(315));
  caja->installEventFilter(this);
  caja->lineEdit()->installEventFilter(this);
  connect(caja, &QComboBox::editTextChanged, this, [this, index] { CmbSearch_Change(index); });
  return caja;
}

data::DB_Dll& Lib_FrmCons3::Datos() const { return UsarUDBC ? data::gDB_UDBC() : data::gDB_Dll(); }

void Lib_FrmCons3::showEvent(QShowEvent* event) {
  if (!cargado_) {
    cargado_ = true;
    Form_Load();
    // The operator types at once: the first search box has the focus (not
    // the default button, where letters are lost and Space accepts).
    if (!CmbSearch.empty()) CmbSearch[0]->setFocus(Qt::OtherFocusReason);
  }
  QDialog::showEvent(event);
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Form_Resize();
}

void Lib_FrmCons3::closeEvent(QCloseEvent* event) {
  // The title bar's close button is the cancel button.
  CmdCancelar_Click();
  QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- loading

void Lib_FrmCons3::Form_Load() {
  vexo2::Funciones& f = vexo2::gFunciones();
  adodb::Recordset rs;
  bool abierto = false;
  const basic::StepHandler informe = app::ReportarErrorEnPasos("FORM_LOAD");
  bool fin = false;
  basic::RunSteps(
      {
          [&] {
            ConImagen = basic::EqualsNoCase(
                app::Cfg("ConsultaArticuloConImagen", TamanioImagen, "DATOS"), "SI");
            if (basic::Trim(TamanioImagen).empty()) TamanioImagen = "0";
          },
          [&] {
            if (!EsProgramaArticulos() || ConImagen) return;
            std::string aux;
            ConImagen = basic::EqualsNoCase(
                app::Cfg(data::gUsuarioActual + "_ConsultaArticuloConImagenAUX", aux, "DATOS"),
                "SI");
            TamanioImagen = "2";
          },
          [&] { EsConsultaArticulos = Contiene(sql, "articulos"); },
          [&] {
            Valores = std::make_shared<std::vector<std::string>>();
            Cantidades = std::make_shared<std::vector<std::string>>();
          },
          [&] {
            ListView1->Vaciar();
            ItemActual = -1;
            QFont negrita = ListView1->font();
            negrita.setBold(true);
            negrita.setPointSize(10);
            ListView1->setFont(negrita);
          },
          [&] {
            if (!basic::Trim(sql).empty()) return;
            f.PrepararFormulario(this, false);
            fin = true;
          },
          [&] {
            if (fin) return;
            sql += " ";
            // The word after "from": with one blank after it, the table.
            const size_t p = Buscar(sql, "from");
            if (p == std::string::npos) {
              NombreTabla.clear();
            } else {
              const size_t q = sql.find(' ', p + 5);
              NombreTabla = basic::Trim(
                  sql.substr(p + 4, q == std::string::npos ? std::string::npos : q - (p + 4)));
            }
            if (SqlInicial.empty()) SqlInicial = sql;
          },
          [&] {
            if (fin) return;
            Datos().AbrirRecordset(sql, rs, nullptr, adodb::adOpenForwardOnly,
                                   adodb::adLockReadOnly, adodb::adOptionUnspecified, true);
            abierto = rs.State() != adodb::adStateClosed;
            LrcsConsulta = abierto ? &rs : nullptr;
          },
          [&] {
            if (fin) return;
            // Check boxes are shown per item when they are on.
            ListView1->setProperty("Checkboxes", CheckBoxes);
          },
          [&] {
            if (fin || !abierto) return;
            Encolumnar();
            Leer(1, 0);
          },
          [&] {
            if (fin) return;
            // The list sorts itself by its sort column and order (the first
            // column, ascending, until a column is clicked).
            if (OrdenarPorLwv) ListView1->sortByColumn(columnaOrden_, ordenLista_);
            ListView1->setSortingEnabled(OrdenarPorLwv);
          },
          [&] {
            if (fin || basic::Trim(FiltroInicial).empty() || CmbSearch.empty()) return;
            CmbSearch[0]->setEditText(Q(FiltroInicial));
          },
          [&] {
            LrcsConsulta = nullptr;
            if (abierto) Datos().CierraRecordset(rs);
          },
          [&] {
            if (fin) return;
            LeerCfgColumnas();
            CalcularAncho();
            f.PrepararFormulario(this, false);
          },
      },
      informe);
  LrcsConsulta = nullptr;
}

void Lib_FrmCons3::Encolumnar() {
  if (LrcsConsulta == nullptr) return;
  adodb::Fields& campos = LrcsConsulta->Fields();
  const bool articulos = Contiene(sql, "V_MA_ARTICULOS") || Contiene(sql, "STK_MA_ARTICULOS");
  const bool masDiez = basic::EqualsNoCase(ValoresDefault, "@10");
  QStringList titulos;
  std::vector<int> anchos;
  QWidget* anterior = CmbSearch.empty() ? nullptr : CmbSearch[0];
  const QFontMetrics medida(font());
  try {
    int caja = 0;
    for (long i = 0; i < campos.Count(); ++i) {
      const adodb::Field& campo = campos[i];
      if (ConImagen && EsConsultaArticulos && basic::EqualsNoCase(campo.Name(), "RutaImagen")) {
        continue;
      }
      long n = campo.DefinedSize();
      if (EsNumerico(campo) || basic::EqualsNoCase(campo.Name(), "idtropa")) n = 12;
      if (caja > 0) {
        if (static_cast<size_t>(caja) >= CmbSearch.size()) {
          CmbSearch.push_back(NuevaCajaBusqueda(caja));
        }
        if (anterior != nullptr) setTabOrder(anterior, CmbSearch[caja]);
        anterior = CmbSearch[caja];
      }
      ui::SetDataField(CmbSearch[caja], campo.Name());
      CmbSearch[caja]->show();
      if (n >= 60) n = 60;
      std::string titulo = campo.Name();
      if (articulos) {
        const std::string nombre = basic::ToUpper(campo.Name());
        if (nombre.size() == 7 && nombre.rfind("PRECIO", 0) == 0 && nombre[6] >= '1' &&
            nombre[6] <= '8') {
          titulo = app::Cfg(std::string("NOM_PCLASE") + nombre[6]);
        }
      } else if (masDiez) {
        n += 10;
      }
      titulos << Q(titulo);
      anchos.push_back(medida.horizontalAdvance(QString(static_cast<int>(std::max(n, 0L)), 'X')));
      ++caja;
    }
    // Boxes of an earlier, wider load stay, out of sight.
    for (size_t i = static_cast<size_t>(caja); i < CmbSearch.size(); ++i) CmbSearch[i]->hide();
  } catch (const basic::RuntimeError& error) {
    ui::GetPrompts().MsgBox(error.Description(), ui::kOkOnly);
  }
  ListView1->Modelo().FijarTitulos(titulos);
  for (size_t i = 0; i < anchos.size(); ++i) {
    ListView1->setColumnWidth(static_cast<int>(i), anchos[i]);
  }
}

bool Lib_FrmCons3::existeEnImage(const std::string& key) const {
  return imagenes_.contains(Q(key).toLower());
}

void Lib_FrmCons3::Leer(long /*Cdesde*/, long /*Cuantas*/) {
  if (LrcsConsulta == nullptr) return;
  adodb::Recordset& rs = *LrcsConsulta;
  vexo2::Funciones& f = vexo2::gFunciones();
  if (rs.Bof() && rs.Eof()) return;
  // The pictures' folder matters only to a list with thumbnails.
  const std::string carpeta = ConImagen && EsConsultaArticulos
                                  ? CarpetaImagenes(basic::Trim(app::Cfg("RUTAIMAGENES")))
                                  : "";
  const bool conColor = basic::EqualsNoCase(MuestraStock, "SI") && EsConsultaArticulos;
  const basic::StepHandler informe = app::ReportarErrorEnPasos("FORM_LOAD");
  const basic::StepHandler manejador = [&](const basic::RuntimeError& e, size_t paso) {
    return PasarCampoFaltante(informe, e, paso);
  };
  adodb::Fields& campos = rs.Fields();
  const int columnas = ListView1->Columnas();
  ui::ModeloFilas& modelo = ListView1->Modelo();
  // The rows the result already holds: the list takes them without
  // growing its storage row by row.
  modelo.Reservar(static_cast<int>(std::clamp(rs.RecordCount(), 0L, 1L << 24)));
  // Field positions looked up once for the whole list.
  auto indice = [&](std::string_view nombre) -> long {
    for (long i = 0; i < campos.Count(); ++i) {
      if (basic::EqualsNoCase(campos[i].Name(), nombre)) return i;
    }
    return -1;
  };
  const long campoId = indice("IdArticulo");
  const long campoPunto = indice("PUNTOPEDIDO");
  const long campoStock = indice("Stock");
  const long campoDevuelto = CampoDevuelto.empty() ? -1 : indice(CampoDevuelto);
  std::vector<bool> numerico;
  std::vector<bool> rutaImagen;
  for (long i = 0; i < campos.Count(); ++i) {
    numerico.push_back(EsNumerico(campos[i]));
    rutaImagen.push_back(ConImagen && EsConsultaArticulos &&
                         basic::EqualsNoCase(campos[i].Name(), "RutaImagen"));
  }
  const auto texto = [&](long i) {
    const std::string t = f.ConvertirATexto(campos[i].Value());
    return numerico[static_cast<size_t>(i)] ? f.CompletarAncho(t, 12) : basic::Trim(t);
  };
  {
    QFont negrita = ListView1->font();
    negrita.setBold(true);
    modelo.FijarFuenteNegrita(negrita);
  }
  // The steps of one row, built once for the whole list.
  std::string id;
  bool saltar = false;
  std::optional<QColor> color;
  int item = -1;
  const std::vector<std::function<void()>> pasos = {
      [&] {
        if (!(ConImagen && EsConsultaArticulos)) return;
        if (campoId < 0) {
          saltar = true;
          return;
        }
        id = basic::Trim(f.ConvertirATexto(campos[campoId].Value()));
        if (id.empty()) {
          saltar = true;
          return;
        }
        const std::string clave = "ART_" + id;
        if (existeEnImage(clave)) return;
        const std::optional<std::string> archivo =
            basic::FindFileNoCase(carpeta + "thumbs" + TamanioImagen, id + ".bmp");
        if (!archivo || !app::PuedeAbrirArchivo(*archivo)) return;
        const QPixmap imagen(Q(*archivo), "BMP");
        if (imagen.isNull()) return;
        imagenes_.insert(Q(clave).toLower(), QIcon(imagen));
        imagenes_orden_ << Q(clave);
      },
      [&] {
        if (saltar || !EsConsultaArticulos || campoPunto < 0 || campoStock < 0) return;
        const basic::Currency pp = Importe(campos[campoPunto].Value());
        const basic::Currency s = Importe(campos[campoStock].Value());
        const basic::Currency cero;
        const basic::Variant* nivel = &StkNivel4;
        if (pp == cero && s > cero) {
          nivel = &StkNivel1;
        } else if (pp > cero && s > pp) {
          nivel = &StkNivel2;
        } else if (pp > cero && s < pp) {
          nivel = &StkNivel3;
        }
        if (!nivel->IsEmpty() && !nivel->IsNull() &&
            !basic::Trim(f.ConvertirATexto(*nivel)).empty()) {
          color = ColorWindows(*nivel);
        }
      },
      [&] {
        if (saltar) return;
        item = modelo.Agregar();
        ItemActual = item;
        if (ConImagen && EsConsultaArticulos) {
          const auto it = imagenes_.constFind(Q("ART_" + id).toLower());
          if (it != imagenes_.cend()) modelo.FijarIcono(item, *it);
        }
      },
      [&] {
        if (saltar || campos.Count() == 0) return;
        modelo.FijarCelda(item, 0, Q(texto(0)));
      },
      [&] {
        if (saltar || !CheckBoxes) return;
        modelo.FijarMarca(item, Qt::Unchecked);
        if (campoDevuelto < 0) return;
        const std::string valor = basic::Trim(f.ConvertirATexto(campos[campoDevuelto].Value()));
        if (!valor.empty() && Contiene(ValoresDefault, valor)) {
          modelo.FijarMarca(item, Qt::Checked);
        }
      },
      [&] {
        if (saltar) return;
        const long m = std::min<long>(campos.Count(), columnas) - 1;
        for (long i = 1; i <= m; ++i) {
          if (rutaImagen[static_cast<size_t>(i)]) continue;
          const std::string t = f.ConvertirATexto(campos[i].Value());
          modelo.FijarCelda(
              item, static_cast<int>(i),
              Q(numerico[static_cast<size_t>(i)] ? f.CompletarAncho(t, 12) : f.PrepararTexto(t)));
        }
        // The colour and bold type on every column.
        if (conColor && color) modelo.FijarColor(item, *color, ~uint64_t{0}, true);
      },
  };
  while (!rs.Eof()) {
    id.clear();
    saltar = false;
    color.reset();
    item = -1;
    if (!basic::RunSteps(pasos, manejador).completed) break;
    rs.MoveNext();
  }
  ListView1->Publicar();
  if (!imagenes_.isEmpty()) ListView1->setIconSize(QSize(32, 32));
}

// ----------------------------------------------------------------- widths

void Lib_FrmCons3::LeerCfgColumnas() {
  if (!ArchivoAnchos()) return;
  if (basic::EqualsNoCase(NombreTabla, "Stk_ma_articulos")) NombreTabla = "VT_MA_ARTICULOS";
  const std::vector<double> anchos = AnchosConsulta(NombreTabla);
  const int n = std::min<int>(ListView1->Columnas(), static_cast<int>(anchos.size()));
  for (int i = 0; i < n; ++i) {
    // A width beyond any screen is a stored fault, not a column.
    const double twips = std::clamp(anchos[static_cast<size_t>(i)], 0.0, 1.0e6);
    ListView1->setColumnWidth(i, Px(twips));
  }
}

void Lib_FrmCons3::GrabarCfgColumnas() {
  if (!GrabarCfg) return;
  std::string anchos;
  for (int i = 0; i < ListView1->Columnas(); ++i) {
    anchos += std::to_string(static_cast<long long>(Tw(ListView1->columnWidth(i)))) + "|";
  }
  GuardarAnchosConsulta(NombreTabla, anchos);
}

void Lib_FrmCons3::CalcularAncho() {
  const auto paso = [](auto&& hacer) {
    try {
      hacer();
    } catch (const std::exception&) {
      // Every failing step is skipped.
    }
  };
  const int n = ListView1->Columnas();
  double w = 0;
  QHeaderView* cabecera = ListView1->header();
  for (int i = 0; i < n && static_cast<size_t>(i) < CmbSearch.size(); ++i) {
    const int izquierda = cabecera->sectionPosition(i);
    const int ancho = ListView1->columnWidth(i);
    CmbSearch[static_cast<size_t>(i)]->setGeometry(izquierda, 0, std::max(0, ancho - Px(50)),
                                                   Px(315));
    w += Tw(ancho);
  }
  paso([&] { ListView1->resize(Px(w + 360), ListView1->height()); });
  paso([&] { picFields->resize(Px(std::round(w) + 360), picFields->height()); });
  paso([&] { HScroll1->resize(Px(w), HScroll1->height()); });
  paso([&] {
    const double ancho = Tw(picFields->width());
    HScroll1->setMaximum(ancho > 32700 ? 32700
                                       : static_cast<int>(std::lround((ancho + 480) * 0.6)));
  });
  paso([&] {
    const QScreen* pantalla = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const double anchoPantalla =
        pantalla != nullptr ? Tw(pantalla->availableGeometry().width()) : 0;
    const double lista = Tw(ListView1->width());
    // The form's outer width; the client area is 120 twips narrower.
    resize(Px((lista + 360 < anchoPantalla ? lista + 280 : anchoPantalla - 480) - 120), height());
  });
  Form_Resize();
}

void Lib_FrmCons3::Form_Resize() {
  if (Frame1 == nullptr) return;
  const auto paso = [](auto&& hacer) {
    try {
      hacer();
    } catch (const std::exception&) {
      // Every failing step is skipped.
    }
  };
  paso([&] {
    std::string aux;
    bool maximizar = false;
    if (ConImagen && EsConsultaArticulos &&
        basic::EqualsNoCase(app::Cfg("ConsultaArtPCompleta", aux, "DATOS"), "SI")) {
      maximizar = true;
    } else if (EsProgramaArticulos() && ConImagen) {
      maximizar = basic::EqualsNoCase(
          app::Cfg(data::gUsuarioActual + "_ConsultaArticuloConImagenAUX", aux, "DATOS"), "SI");
    }
    const Qt::WindowStates estado = maximizar ? Qt::WindowMaximized : Qt::WindowNoState;
    if (windowState() != estado && cargado_) setWindowState(estado);
  });
  // The original's form sizes are outer sizes: the caption and borders
  // take about 510 twips of its height and 120 of its width.
  const double alto = Tw(height()) + 510;
  const double ancho = Tw(width()) + 120;
  const auto h = [](const QWidget* w) { return Tw(w->height()); };
  paso([&] { picFields->resize(picFields->width(), Px(std::max(0.0, alto - h(Frame1) - 480))); });
  paso([&] {
    ListView1->resize(ListView1->width(), Px(std::max(0.0, h(picFields) - h(Frame1) - 600)));
  });
  paso([&] { picFields->resize(Px(std::max(0.0, ancho - 120)), picFields->height()); });
  paso([&] { ListView1->resize(std::max(0, picFields->width() - Px(20)), ListView1->height()); });
  paso([&] { Frame1->move(Frame1->x(), Px(alto - h(Frame1) - 520)); });
  paso([&] { HScroll1->move(HScroll1->x(), Px(h(picFields) - h(HScroll1) - 120)); });
  paso([&] { HScroll1->resize(Px(std::max(0.0, ancho - 120)), HScroll1->height()); });
  paso([&] { Frame1->setGeometry(0, Frame1->y(), Px(ancho), Frame1->height()); });
  paso([&] { CmdAceptar->move(Frame1->x() + Px(100), CmdAceptar->y()); });
  paso([&] { CmdCancelar->move((Frame1->width() - CmdCancelar->width()) / 2, CmdCancelar->y()); });
  paso([&] { CmdNueva->move(Frame1->width() - (CmdCancelar->width() + Px(150)), CmdNueva->y()); });
  paso([&] {
    Label1->resize(std::max(0, ListView1->width() - CmdNuevo->width()), Label1->height());
  });
}

void Lib_FrmCons3::Form_Unload() {
  UsarUDBC = false;
  try {
    GrabarCfgColumnas();
  } catch (const basic::RuntimeError& error) {
    ui::GetPrompts().MsgBox(error.Description(), ui::kCritical, "Aviso al Operador");
  }
  ListView1->Vaciar();
  ItemActual = -1;
}

// ---------------------------------------------------- search, keys, choice

int16_t Lib_FrmCons3::IndiceColumna(const std::string& Columna) const {
  const std::string buscada = basic::Trim(Columna);
  for (int i = 0; i < ListView1->Columnas(); ++i) {
    if (basic::EqualsNoCase(basic::Trim(S(ListView1->Titulo(i))), buscada)) {
      return static_cast<int16_t>(i + 1);
    }
  }
  return 0;
}

long Lib_FrmCons3::Busqueda(long columna, const std::string& QueValor) {
  const QString buscado = Q(basic::Trim(QueValor));
  const int col = columna < 1 ? 0 : static_cast<int>(columna);
  for (int i = 0; i < ListView1->Filas(); ++i) {
    ItemActual = i;
    if (ListView1->Texto(i, col).trimmed().startsWith(buscado, Qt::CaseInsensitive)) return i + 1;
  }
  return 0;
}

void Lib_FrmCons3::CmbSearch_Change(int index) {
  if (static_cast<size_t>(index) >= CmbSearch.size()) return;
  const long i =
      Busqueda(index, basic::Trim(S(CmbSearch[static_cast<size_t>(index)]->currentText())));
  if (i == 0) return;
  const int fila = static_cast<int>(i - 1);
  ListView1->FijarFilaActual(fila);
  ListView1->scrollTo(ListView1->model()->index(fila, 0));
}

void Lib_FrmCons3::CmbSearch_GotFocus(int index) {
  ColumnaActiva = static_cast<int16_t>(index);
  CmbSearch[static_cast<size_t>(index)]->setStyleSheet("QComboBox { background: #00FFFF; }");
}

void Lib_FrmCons3::CmbSearch_LostFocus(int index) {
  CmbSearch[static_cast<size_t>(index)]->setStyleSheet("QComboBox { background: #FFFFFF; }");
}

void Lib_FrmCons3::RefinarBusqueda(int index) {
  QComboBox* caja = CmbSearch[static_cast<size_t>(index)];
  SqlOrden.clear();
  std::string base = sql;
  if (const size_t p = Buscar(sql, "order by"); p != std::string::npos) {
    SqlOrden = sql.substr(p);
    base = sql.substr(0, p);
  }
  if (const size_t p = Buscar(sql, "group by"); p != std::string::npos) {
    SqlOrden = sql.substr(p);
    base = sql.substr(0, p);
  }
  std::string calificador;
  if (Contiene(base, "stk_ma_articulos.")) calificador = "stk_ma_articulos.";
  if (Contiene(base, "v_ma_articulos.")) calificador = "v_ma_articulos.";
  const std::string columna = ui::DataField(caja);
  const std::string conector = Contiene(sql, "where") ? " and " : " where ";
  std::string texto = S(caja->currentText());
  std::string patron;
  if (CfgUsaConsultaLIKE) {
    patron = "%" + vexo2::gFunciones().ReemplazarTexto(texto, " ", "%") + "%";
  } else {
    texto = vexo2::gFunciones().ReemplazarTexto(texto, "*", "%");
    caja->setEditText(Q(texto));
    patron = texto + "%";
  }
  // The typed text reaches the statement as one literal, its quotes doubled.
  sql = base + conector + calificador + columna + " like " +
        data::SqlValue(basic::Variant(patron), data::kTipoTexto) + " " + SqlOrden;
  caja->setEditText("");
  Form_Load();
}

void Lib_FrmCons3::ListView1_ColumnClick(int columna) {
  try {
    // The list keeps one sort order: each click turns it over, whichever
    // column is clicked.
    ordenLista_ = ordenLista_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    columnaOrden_ = columna - 1;
    ListView1->setSortingEnabled(true);
    ListView1->sortByColumn(columnaOrden_, ordenLista_);
    const std::string titulo = S(ListView1->Titulo(columna - 1));
    if (Contiene(titulo, "fecha") || Contiene(titulo, "VENCIMIENTO")) OrdenarPorFecha(titulo);
  } catch (const std::exception&) {
    // Errors are ignored.
  }
}

void Lib_FrmCons3::OrdenarPorFecha(const std::string& Cual) {
  const std::string copia = sql;
  if (!Contiene(sql, "order")) {
    ListView1->setSortingEnabled(false);
    columnaOrden_ = 0;
    OrdenarPorLwv = false;
    sql += " order by " + Cual;
    if (basic::EqualsNoCase(Cual, "fechaDte") || basic::EqualsNoCase(Cual, "fechahorafinromaneo")) {
      sql += " desc ";
    }
  }
  Form_Load();
  sql = copia;
}

std::string Lib_FrmCons3::ValorColumna(int fila, int n) const {
  return S(ListView1->Texto(fila, n - 1));
}

void Lib_FrmCons3::Aceptar() { hide(); }

void Lib_FrmCons3::CmdAceptar_Click() {
  std::string valor;
  const int seleccionado = ListView1->FilaActual();
  bool ocultar = true;
  const basic::StepsResult resultado = basic::RunSteps(
      {
          [&] {
            if (!Valores) Valores = std::make_shared<std::vector<std::string>>();
            if (CheckBoxes) {
              if (CampoDevuelto.empty() && ListView1->Columnas() > 0) {
                CampoDevuelto = S(ListView1->Titulo(0));
              }
              const int n = IndiceColumna(CampoDevuelto);
              for (int i = 0; i < ListView1->Filas(); ++i) {
                if (ListView1->Marca(i) != Qt::Checked) continue;
                if (n > 0) valor = ValorColumna(i, n);
                Valores->push_back(valor);
              }
              return;
            }
            if (seleccionado < 0) return;
            if (CmpsDevueltos) {
              for (const std::string& titulo : *CmpsDevueltos) {
                const int n = IndiceColumna(titulo);
                if (n > 0) valor = ValorColumna(seleccionado, n);
                Valores->push_back(valor);
              }
            }
            if (!basic::Trim(CampoDevuelto).empty()) {
              const int n = IndiceColumna(CampoDevuelto);
              if (n > 0) valor = ValorColumna(seleccionado, n);
            }
            ValorDevuelto = basic::Variant(valor);
          },
      },
      app::ReportarErrorEnPasos("CmdAceptar_Click"));
  ocultar = resultado.completed;
  if (ocultar) Aceptar();
}

void Lib_FrmCons3::CmdCancelar_Click() {
  ValorDevuelto = basic::Variant(std::string());
  CmpsDevueltos.reset();
  Valores.reset();
  hide();
}

void Lib_FrmCons3::CmdNueva_Click() {
  try {
    sql = SqlInicial;
    Form_Load();
    if (!CmbSearch.empty()) CmbSearch[0]->setFocus();
  } catch (const std::exception&) {
    // Errors are ignored.
  }
}

void Lib_FrmCons3::CmdTodos_Click() {
  for (int i = 0; i < ListView1->Filas(); ++i) {
    ListView1->FijarMarca(i, ListView1->Marca(i) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
}

void Lib_FrmCons3::CmdNuevo_Click() {
  try {
    const std::string tabla = basic::Trim(NombreTabla);
    struct Programa {
      const char* tabla;
      const char* programa;
      const char* argumento;  // nullptr: the table's name
    };
    static constexpr Programa kProgramas[] = {
        {"V_TA_RUBROS", ProgramasConsulta::kTablasGenerales, nullptr},
        {"V_TA_UNIDAD", ProgramasConsulta::kTablasGenerales, nullptr},
        {"VT_CLIENTES", ProgramasConsulta::kCuentas, "1"},
        {"VT_PROVEEDORES", ProgramasConsulta::kCuentas, "0"},
        {"V_TA_Tecnicos", ProgramasConsulta::kTecnicos, ""},
        {"V_TA_VENDEDORES", ProgramasConsulta::kVendedores, ""},
        {"V_MA_ARTICULOS", ProgramasConsulta::kArticulos, ""},
        {"VT_MA_ARTICULOS", ProgramasConsulta::kArticulos, ""},
    };
    std::string programa = ProgramasConsulta::kTablasGenerales;
    std::string argumento = NombreTabla;
    for (const Programa& p : kProgramas) {
      if (!basic::EqualsNoCase(tabla, p.tabla)) continue;
      programa = p.programa;
      argumento = p.argumento == nullptr ? NombreTabla : p.argumento;
      break;
    }
    int32_t proceso = 0;
    app::MenuExes("SHELL:" + programa, argumento, proceso);
  } catch (const std::exception&) {
    // Errors are ignored.
  }
}

void Lib_FrmCons3::CmdConfigurar_Click() {
  try {
    std::string argumento = "*" + NombreTabla;
    int32_t proceso = 0;
    app::MenuExes(std::string("SHELL:") + ProgramasConsulta::kConfigurador, argumento, proceso);
  } catch (const std::exception&) {
    // Errors are ignored.
  }
}

// ------------------------------------------------------ similar articles

std::string SentenciaArticulosSimilares(const std::string& lista) {
  // Codes meet as the equivalences are joined: without regard to case or
  // accents.
  return "SELECT m.IDARTICULO, m.DESCRIPCION, m.DescripAbrev, (SELECT TOP 1 t.DescrTipo FROM "
         "VT_RubroTipoArtDesc t WHERE t.IDARTICULO COLLATE Latin1_General_CI_AI = m.IDARTICULO "
         "COLLATE Latin1_General_CI_AI) AS Marca, isnull(s.CantidadUD,0) AS CANTIDADUD, "
         "m.CodigoArtProveedor FROM V_MA_ARTICULOS m LEFT OUTER JOIN Stk_Stock_UDKG s ON "
         "s.IDArticulo COLLATE Latin1_General_CI_AI = m.IDARTICULO COLLATE Latin1_General_CI_AI "
         "WHERE m.IDARTICULO COLLATE Latin1_General_CI_AI IN (" +
         lista + ")";
}

void Lib_FrmCons3::ListView1_ItemClick() {
  if (EsConsultaArticulos) TieneSimilares();
}

void Lib_FrmCons3::InicializaGridSimilares() {
  struct Columna {
    const char* titulo;
    int ancho;  // twips
  };
  static constexpr Columna kColumnas[] = {
      {"", 100},         {"IdArticulo", 1500}, {"Descripci\xC3\xB3n ARTICULOS SIMILARES", 5000},
      {"Stock", 1500},   {"Abreviada", 2000},  {"Marca", 3500},
      {"Cod.Prov", 3000}};
  MSFlexGrid1->clear();
  MSFlexGrid1->setRowCount(2);
  MSFlexGrid1->setColumnCount(7);
  for (int c = 0; c < 7; ++c) {
    MSFlexGrid1->setItem(0, c, new QTableWidgetItem(kColumnas[c].titulo));
    MSFlexGrid1->setColumnWidth(c, Px(kColumnas[c].ancho));
  }
}

void Lib_FrmCons3::CargaArticulosSimilares(const std::string& IdArticulo) {
  if (IdArticulo.empty()) return;
  vexo2::Funciones& f = vexo2::gFunciones();
  data::DB_Dll& db = data::gDB_Dll();
  const auto paso = [](auto&& hacer) {
    try {
      hacer();
    } catch (const basic::RuntimeError&) {
      // Every failing step is skipped.
    }
  };
  InicializaGridSimilares();
  const std::string codigo = f.PrepararTexto(IdArticulo, 25);
  const std::string literal = data::SqlValue(basic::Variant(codigo), data::kTipoTexto);
  // A code as the equivalences are joined: without regard to case or accents,
  // trailing blanks ignored.
  const auto plegado = [&f](const std::string& id) {
    return basic::ToUpper(f.NormalizarTexto(basic::RTrim(id)));
  };

  // The pairs of the article first (each pair gives at least one of the 50
  // rows the list is made of), then their articles by code.
  std::vector<std::pair<std::string, std::string>> pares;
  paso([&] {
    adodb::Recordset rs;
    db.AbrirRecordset(
        "SELECT TOP 50 IdArticulo1, IdArticulo2 FROM b_articulos_equivalencias "
        "WHERE IdArticulo1 = " +
            literal + " OR IdArticulo2 = " + literal,
        rs);
    if (rs.State() == adodb::adStateClosed) return;
    while (!rs.Eof()) {
      pares.emplace_back(f.ConvertirATexto(rs.Fields()[0].Value()),
                         f.ConvertirATexto(rs.Fields()[1].Value()));
      rs.MoveNext();
    }
    db.CierraRecordset(rs);
  });
  struct Articulo {
    std::string id, descripcion, abreviada, marca, proveedor;
    basic::Variant stock;
    std::string plegado;
  };
  std::vector<Articulo> articulos;
  paso([&] {
    if (pares.empty()) return;
    std::string lista;
    for (const auto& [a, b] : pares) {
      for (const std::string* id : {&a, &b}) {
        if (!lista.empty()) lista += ",";
        lista += data::SqlValue(basic::Variant(*id), data::kTipoTexto);
      }
    }
    adodb::Recordset rs;
    db.AbrirRecordset(SentenciaArticulosSimilares(lista), rs);
    if (rs.State() == adodb::adStateClosed) return;
    adodb::Fields& c = rs.Fields();
    while (!rs.Eof()) {
      Articulo a{f.ConvertirATexto(c["IdArticulo"].Value()),
                 f.ConvertirATexto(c["Descripcion"].Value()),
                 f.ConvertirATexto(c["Descripabrev"].Value()),
                 f.ConvertirATexto(c["Marca"].Value()),
                 f.ConvertirATexto(c["codigoArtProveedor"].Value()),
                 c["CantidadUd"].Value(),
                 {}};
      a.plegado = plegado(a.id);
      articulos.push_back(std::move(a));
      rs.MoveNext();
    }
    db.CierraRecordset(rs);
  });
  // The rows as the pairs give them: each pair the articles that answer to
  // either of its codes (each once), a pair without articles one empty row;
  // the first 50, then the article's own rows left out.
  std::vector<const Articulo*> filas;
  for (const auto& [a, b] : pares) {
    if (filas.size() >= 50) break;
    const std::string pa = plegado(a);
    const std::string pb = plegado(b);
    const size_t antes = filas.size();
    for (const std::string* codigoPar : {&pa, &pb}) {
      for (const Articulo& articulo : articulos) {
        if (filas.size() >= 50) break;
        if (articulo.plegado != *codigoPar) continue;
        if (std::find(filas.begin() + static_cast<long>(antes), filas.end(), &articulo) !=
            filas.end()) {
          continue;
        }
        filas.push_back(&articulo);
      }
    }
    if (filas.size() == antes) filas.push_back(nullptr);
  }
  // The article's own rows go as the list compares codes: without regard to
  // case, trailing blanks ignored.
  const std::string propio = basic::RTrim(codigo);
  std::vector<const Articulo*> mostrar;
  for (const Articulo* a : filas) {
    if (a != nullptr && !basic::EqualsNoCase(basic::RTrim(a->id), propio)) mostrar.push_back(a);
  }
  if (mostrar.empty()) return;
  // The rows of the equivalents after the header, then the hint row.
  MSFlexGrid1->setRowCount(static_cast<int>(mostrar.size()) + 2);
  int r = 1;
  for (const Articulo* a : mostrar) {
    MSFlexGrid1->setItem(r, 1, new QTableWidgetItem(Q(basic::Trim(a->id))));
    MSFlexGrid1->setItem(r, 2, new QTableWidgetItem(Q(a->descripcion)));
    // The stock is the field's number in the workstation's format.
    auto* stock = new QTableWidgetItem(Q(f.ConvertirATexto(a->stock)));
    stock->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    MSFlexGrid1->setItem(r, 3, stock);
    MSFlexGrid1->setItem(r, 4, new QTableWidgetItem(Q(a->abreviada)));
    MSFlexGrid1->setItem(r, 5, new QTableWidgetItem(Q(a->marca)));
    MSFlexGrid1->setItem(r, 6, new QTableWidgetItem(Q(a->proveedor)));
    ++r;
  }
  auto* pista = new QTableWidgetItem("* DOBLE CLIC PARA ELEGIR *");
  pista->setForeground(QColor(255, 0, 0));
  MSFlexGrid1->setItem(r, 2, pista);
  MSFlexGrid1->setCurrentCell(r, 2);
}

basic::Variant Lib_FrmCons3::TieneSimilares() {
  const int seleccionado = ListView1->FilaActual();
  const int n = IndiceColumna("idarticulo");
  const std::string id = seleccionado >= 0 && n > 0 ? ValorColumna(seleccionado, n) : "";
  data::DB_Dll& db = data::gDB_Dll();
  // The list shows codes trimmed; the pairs hold their stored form.
  const std::string literal =
      data::SqlValue(basic::Variant(vexo2::gFunciones().PrepararTexto(id, 25)), data::kTipoTexto);
  adodb::Recordset rs;
  bool hay = false;
  try {
    db.AbrirRecordset("select idarticulo1 from b_articulos_equivalencias where idarticulo1 = " +
                          literal + " OR  idArticulo2 = " + literal,
                      rs);
    hay = rs.State() != adodb::adStateClosed && !rs.Eof();
  } catch (const basic::RuntimeError&) {
    // Every failing step is skipped.
  }
  if (!hay) {
    MSFlexGrid1->hide();
  } else if (seleccionado >= 0) {
    const QRect fila = ListView1->RectanguloFila(seleccionado);
    const double izquierda = Tw(ListView1->x()) + 600;
    const double ancho = std::max(0.0, Tw(ListView1->width()) - 1800);
    double arriba = Tw(fila.top()) + 3 * Tw(fila.height());
    if ((Tw(ListView1->y()) + Tw(ListView1->height())) / 2 < arriba) {
      arriba -= Tw(MSFlexGrid1->height()) + 400;
    }
    MSFlexGrid1->setGeometry(Px(izquierda), Px(arriba), Px(ancho), MSFlexGrid1->height());
    MSFlexGrid1->show();
    MSFlexGrid1->raise();
    CargaArticulosSimilares(id);
  }
  if (rs.State() != adodb::adStateClosed) db.CierraRecordset(rs);
  return {};
}

void Lib_FrmCons3::MSFlexGrid1_DblClick() {
  const int r = MSFlexGrid1->currentRow();
  const QTableWidgetItem* celda = r >= 0 ? MSFlexGrid1->item(r, 1) : nullptr;
  const std::string valor = celda != nullptr ? basic::Trim(S(celda->text())) : "";
  ValorDevuelto = basic::Variant(valor);
  if (!valor.empty()) hide();
}

void Lib_FrmCons3::HScroll1_Change(int valor) { picFields->move(-valor, picFields->y()); }

void Lib_FrmCons3::InformarFaltante() {
  const int item = ListView1->FilaActual();
  // With no row there is nothing to report.
  if (item < 0) return;
  const int nId = IndiceColumna("idarticulo");
  const int nDesc = IndiceColumna("Descripcion");
  const std::string id = nId > 0 ? ValorColumna(item, nId) : "";
  const std::string desc = nDesc > 0 ? ValorColumna(item, nDesc) : "";
  const int respuesta =
      ui::GetPrompts().MsgBox("Desea informar el articulo " + basic::Trim(id) + " " +
                                  basic::Trim(desc) + "\r\n" + "como un faltante de stock?",
                              ui::kQuestion + ui::kYesNo, "Atenci\xC3\xB3n!");
  if (respuesta != ui::kAnswerYes) return;
  data::DB_Dll& db = data::gDB_Dll();
  const std::string ahora = basic::FormatDate(basic::GetClock().Now());
  const std::string sentencia =
      "INSERT INTO V_MV_FALTANTES (FechaHora,IdArticulo,Descripcion,Usuario) values(" +
      data::SqlValue(basic::Variant(ahora), data::kTipoTexto) + "," +
      data::SqlValue(basic::Variant(vexo2::gFunciones().PrepararTexto(id, 25)), data::kTipoTexto) +
      "," + data::SqlValue(basic::Variant(basic::Trim(desc)), data::kTipoTexto) + "," +
      data::SqlValue(basic::Variant(db.gUsuario), data::kTipoTexto) + ")";
  // The statement runs silently; a failure is shown from its errors.
  db.gCnn().Errors().Clear();
  db.EjecutaConsultaSQL(sentencia);
  if (db.gCnn().Errors().Count() > 0) {
    const adodb::Error& e = db.gCnn().Errors()[0];
    db.TratamientoErrores(basic::RuntimeError(e.Number(), e.Description(), e.Source()), ui::kOkOnly,
                          std::string("Form_KeyDown"));
  }
}

void Lib_FrmCons3::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F12 && EsConsultaArticulos) {
    event->accept();
    InformarFaltante();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    CmdCancelar_Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void Lib_FrmCons3::Cantidad(int tecla, bool conShift) {
  const int item = ListView1->FilaActual();
  if (item < 0) return;
  const int q = IndiceColumna("**Cantidad**");
  if (q < 1) return;
  const int col = q - 1;
  const std::string celda = S(ListView1->Texto(item, col));
  if (tecla == Qt::Key_Insert && conShift) {
    const std::string respuesta =
        ui::GetPrompts().InputBox("Ingrese la Cantidad del Articulo...", "Carga de Datos", celda);
    const double valor = NumeroInicial(respuesta);
    std::string texto = "0" + std::string(1, basic::Regional().decimal) + "00";
    if (valor != 0) {
      const basic::Variant v(respuesta);
      texto = v.IsNumeric() ? Formato(v.ToDouble(), 2) : respuesta;
    }
    ListView1->FijarTexto(item, col, Q(texto));
    ListView1->FijarMarca(item, Qt::Checked);
  } else if (tecla == Qt::Key_Insert) {
    ListView1->FijarTexto(item, col, Q(Formato(NumeroInicial(celda) + 1, 1)));
    ListView1->FijarMarca(item, Qt::Checked);
  } else if (tecla == Qt::Key_Delete) {
    const std::string nuevo = Formato(NumeroInicial(celda) - 1, 1);
    ListView1->FijarTexto(item, col, Q(nuevo));
    if (NumeroInicial(nuevo) <= 0) {
      ListView1->FijarMarca(item, Qt::Unchecked);
      ListView1->FijarTexto(item, col, "0.00");
    }
  }
}

void Lib_FrmCons3::ListView1_KeyDown(QKeyEvent* event) {
  const int tecla = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  basic::RunSteps(
      {
          [&] {
            if (tecla == Qt::Key_Space && CheckBoxes) {
              const int item = ListView1->FilaActual();
              if (item >= 0) {
                ListView1->FijarMarca(
                    item, ListView1->Marca(item) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
              }
              return;
            }
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
              CmdAceptar_Click();
              return;
            }
            if (tecla == Qt::Key_Insert || tecla == Qt::Key_Delete) {
              if (UsaCantidades && (mods == Qt::NoModifier ||
                                    (tecla == Qt::Key_Insert && mods == Qt::ShiftModifier))) {
                Cantidad(tecla, mods == Qt::ShiftModifier);
              }
              return;
            }
            if (CmbSearch.empty()) return;
            QComboBox* caja = CmbSearch[std::min<size_t>(ColumnaActiva, CmbSearch.size() - 1)];
            if (tecla == Qt::Key_Backspace) {
              QString texto = caja->currentText();
              texto.chop(1);
              caja->setEditText(texto);
              caja->setFocus();
              return;
            }
            // The character the key types goes to the active search box.
            const QString texto = event->text();
            if (texto.isEmpty() || !texto.at(0).isPrint()) return;
            caja->setEditText(caja->currentText() + texto);
            caja->setFocus();
          },
      },
      app::ReportarErrorEnPasos("ListView1_KeyDown"));
}

bool Lib_FrmCons3::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MSFlexGrid1 && event->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(event)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      MSFlexGrid1_DblClick();
      return true;
    }
    return false;
  }
  if (watched == ListView1 && event->type() == QEvent::KeyPress) {
    auto* tecla = static_cast<QKeyEvent*>(event);
    if (tecla->key() == Qt::Key_F12 && EsConsultaArticulos) {
      InformarFaltante();
      return true;
    }
    if (tecla->key() == Qt::Key_Escape) return false;
    const int k = tecla->key();
    if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
        k == Qt::Key_Home || k == Qt::Key_End) {
      return false;
    }
    ListView1_KeyDown(tecla);
    return true;
  }
  for (size_t i = 0; i < CmbSearch.size(); ++i) {
    QComboBox* caja = CmbSearch[i];
    if (watched != caja && watched != caja->lineEdit()) continue;
    const int index = static_cast<int>(i);
    if (event->type() == QEvent::FocusIn) CmbSearch_GotFocus(index);
    if (event->type() == QEvent::FocusOut) CmbSearch_LostFocus(index);
    if (event->type() == QEvent::KeyPress) {
      auto* tecla = static_cast<QKeyEvent*>(event);
      const int k = tecla->key();
      if (k == Qt::Key_F5) {
        try {
          RefinarBusqueda(index);
        } catch (const std::exception&) {
          // Every failing step is skipped.
        }
        return true;
      }
      if (k == Qt::Key_Down || k == Qt::Key_Up || k == Qt::Key_PageDown || k == Qt::Key_PageUp) {
        ListView1->setFocus();
        return true;
      }
    }
    break;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace query

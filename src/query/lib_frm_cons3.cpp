// Lib_FrmCons3, loading and columns: the controls, the load of the
// statement into columns, search boxes and rows (thumbnails, stock colours,
// default checks), the stored column widths, the widths of the list and the
// window, the layout on every resize and the unload.
#include "query/lib_frm_cons3.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/error_handler.h"
#include "app/form_state.h"
#include "app/routines.h"
#include "app/settings.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "query/anchos_consulta.h"
#include "query/lib_frm_cons3_comun.h"
#include "query/texto_consulta.h"

namespace query {

using lista::Px;
using lista::Q;
using lista::S;
using lista::Tw;

namespace {

constexpr long kErrNoHayCampo = 3265;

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
  // The similar-articles grid (MSFlexGrid1) is made when the panel is first
  // shown: most lists never show it.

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
}

Lib_FrmCons3::~Lib_FrmCons3() = default;

QComboBox* Lib_FrmCons3::NuevaCajaBusqueda(int index) {
  auto* caja = new QComboBox(picFields);
  ui::SetArrayMember(caja, "CmbSearch", index);
  // Editable, without the inline completion the toolkit gives editable
  // boxes: the type-ahead looks for what the operator typed, not for an
  // item it was completed to. (A line edit that has a completer when the
  // box takes it spares building the toolkit's, the costly part of a box;
  // every list's boxes hand on one completer of the application's, which
  // none of them keeps.)
  static QPointer<QCompleter> sinCompletar;
  if (sinCompletar.isNull()) sinCompletar = new QCompleter(QCoreApplication::instance());
  auto* edicion = new QLineEdit(caja);
  edicion->setPalette(caja->palette());
  edicion->setCompleter(sinCompletar);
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
            std::string valor;
            if (ImagenLeida) {
              valor = std::move(ImagenLeida->valor);
              TamanioImagen = std::move(ImagenLeida->aux);
              ImagenLeida.reset();
            } else {
              valor = app::Cfg("ConsultaArticuloConImagen", TamanioImagen, "DATOS");
            }
            ConImagen = basic::EqualsNoCase(valor, "SI");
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
          [&] { EsConsultaArticulos = ContieneSinCaso(sql, "articulos"); },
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
            const size_t p = BuscarSinCaso(sql, "from");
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
  const bool articulos =
      ContieneSinCaso(sql, "V_MA_ARTICULOS") || ContieneSinCaso(sql, "STK_MA_ARTICULOS");
  const bool masDiez = basic::EqualsNoCase(ValoresDefault, "@10");
  QStringList titulos;
  std::vector<int> anchos;
  QWidget* anterior = CmbSearch.empty() ? nullptr : CmbSearch[0];
  const qreal anchoX = QFontMetricsF(font()).horizontalAdvance(QLatin1Char('X'));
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
      // n capital letters X: n times the width of one.
      anchos.push_back(static_cast<int>(std::lround(static_cast<qreal>(std::max(n, 0L)) * anchoX)));
      ++caja;
    }
    // Boxes of an earlier, wider load stay, out of sight.
    for (size_t i = static_cast<size_t>(caja); i < CmbSearch.size(); ++i) CmbSearch[i]->hide();
  } catch (const basic::RuntimeError& error) {
    ui::GetPrompts().MsgBox(error.Description(), ui::kOkOnly);
  }
  ListView1->Modelo().FijarTitulos(titulos);
  // A column is at least as wide as its caption needs, the sort arrow a
  // column click shows included, so that a short code column shows its name
  // and its search box has room to type in.
  QHeaderView* cabecera = ListView1->header();
  const bool flecha = cabecera->isSortIndicatorShown();
  cabecera->setSortIndicatorShown(true);
  for (size_t i = 0; i < anchos.size(); ++i) {
    const int columna = static_cast<int>(i);
    ListView1->setColumnWidth(columna, std::max(anchos[i], cabecera->sectionSizeHint(columna)));
  }
  cabecera->setSortIndicatorShown(flecha);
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
  // The text of field i: the value's own text when it holds one (no copy),
  // else written into one buffer for the whole list.
  std::string buffer;
  const auto leido = [&](long i) -> std::string_view {
    const basic::Variant& valor = campos[i].Value();
    if (valor.IsString()) return valor.AsString();
    f.ConvertirATexto(valor, buffer);
    return buffer;
  };
  // The cell of field i: a number right-aligned in 12 characters, any other
  // value as it reads without its blanks. (A whole number, as PrepararTexto
  // writes it without a width, is that same text.)
  const auto texto = [&](long i) {
    const std::string_view t = leido(i);
    if (numerico[static_cast<size_t>(i)]) return Q(f.CompletarAncho(t, 12));
    const std::string_view recortado = basic::TrimmedView(t);
    return QString::fromUtf8(recortado.data(), static_cast<qsizetype>(recortado.size()));
  };
  {
    QFont negrita = ListView1->font();
    negrita.setBold(true);
    modelo.FijarFuenteNegrita(negrita);
  }
  // The steps of one row, built once for the whole list: only those that
  // can do something on this list (the thumbnail, the stock colour and the
  // check box where they are on), each run as its own step.
  std::string id;
  bool saltar = false;
  std::optional<QColor> color;
  int item = -1;
  std::vector<std::function<void()>> pasos;
  if (ConImagen && EsConsultaArticulos) {
    pasos.push_back([&] {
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
    });
  }
  if (EsConsultaArticulos && campoPunto >= 0 && campoStock >= 0) {
    pasos.push_back([&] {
      if (saltar) return;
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
    });
  }
  pasos.push_back([&] {
    if (saltar) return;
    item = modelo.Agregar();
    ItemActual = item;
    if (ConImagen && EsConsultaArticulos) {
      const auto it = imagenes_.constFind(Q("ART_" + id).toLower());
      if (it != imagenes_.cend()) modelo.FijarIcono(item, *it);
    }
  });
  pasos.push_back([&] {
    if (saltar || campos.Count() == 0) return;
    modelo.FijarCelda(item, 0, texto(0));
  });
  if (CheckBoxes) {
    pasos.push_back([&] {
      if (saltar) return;
      modelo.FijarMarca(item, Qt::Unchecked);
      if (campoDevuelto < 0) return;
      const std::string valor = basic::Trim(f.ConvertirATexto(campos[campoDevuelto].Value()));
      if (!valor.empty() && ContieneSinCaso(ValoresDefault, valor)) {
        modelo.FijarMarca(item, Qt::Checked);
      }
    });
  }
  pasos.push_back([&] {
    if (saltar) return;
    const long m = std::min<long>(campos.Count(), columnas) - 1;
    for (long i = 1; i <= m; ++i) {
      if (!rutaImagen[static_cast<size_t>(i)]) {
        modelo.FijarCelda(item, static_cast<int>(i), texto(i));
      }
    }
    // The colour and bold type on every column.
    if (conColor && color) modelo.FijarColor(item, *color, ~uint64_t{0}, true);
  });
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
    } else if (ConImagen && EsProgramaArticulos()) {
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

}  // namespace query

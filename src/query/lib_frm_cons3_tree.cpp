/*
 * Shows the rows of a query as a tree and hands the chosen code or codes back to the caller. The
 * first show runs Form_Load, and Construir then picks a builder by the text of sql; both builders
 * start from Raiz, read the whole result and add one node per row through Agregar. Agregar keeps
 * the tree and its two indexes, claves_ and nodos_, in step, under keys made of "A" plus the code.
 * Accepting leaves the result in Valores when CheckBoxes is set, else in ValorDevuelto, and hides
 * the dialog. While propagando_ is set, item changes made by the code are not taken for the
 * operator's checks.
 */
#include "query/lib_frm_cons3_tree.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/error_handler.h"
#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "query/texto_consulta.h"

namespace query {

namespace {

// Data role that holds a node's key, so the code is read back without parsing the visible text.
constexpr int kRolClave = Qt::UserRole + 1;
// Generations below a checked node that take over its state; deeper ones keep their own.
constexpr int kNivelesPropagados = 6;
// Raised by Agregar for a key already in the tree; while rows are being added, PorFila catches it
// and asks the operator.
constexpr long kClaveRepetida = 35602;
constexpr long kElementoNoEncontrado = 35601;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The rows of an open result, read at once: code, description and (family
// tree) the parent's code.
struct Fila {
  basic::Variant codigo;
  std::string descripcion;
  // Kept as a Variant so that a null or empty parent, which means the root, can be told from a
  // code.
  basic::Variant padre;
};

// Every row of `sentencia`, read on the program's connection.
std::vector<Fila> LeerConsulta(const std::string& sentencia, bool conPadre) {
  // Columns are taken by position, so the query decides their meaning by their order. Reading
  // everything first means the recordset is closed before nodes are built and a row's error can
  // wait on the operator.
  std::vector<Fila> filas;
  adodb::Recordset rs;
  data::DB_Dll& db = data::gDB_Dll();
  std::string sql = sentencia;
  db.AbrirRecordset(sql, rs, &db.gCnn(), adodb::adOpenForwardOnly, adodb::adLockReadOnly,
                    adodb::adOptionUnspecified, true);
  // A result that did not open counts as no rows, which leaves a tree with just its root.
  if (rs.State() == adodb::adStateClosed) return filas;
  vexo2::Funciones& f = vexo2::gFunciones();
  adodb::Fields& campos = rs.Fields();
  const long n = campos.Count();
  while (!rs.Eof()) {
    Fila fila;
    fila.codigo = campos[0L].Value();
    // A query of one column is accepted; its descriptions stay empty.
    if (n > 1) fila.descripcion = f.ConvertirATexto(campos[1L].Value());
    if (conPadre && n > 2) fila.padre = campos[2L].Value();
    filas.push_back(std::move(fila));
    rs.MoveNext();
  }
  db.CierraRecordset(rs);
  return filas;
}

// The rows, one step each: a failing row is reported and the operator's
// answer followed (Retry the row, Ignore the next one, else stop).
void PorFila(size_t cuantas, const std::function<void(size_t)>& paso, const std::string& rutina) {
  const basic::StepHandler informe = app::ReportarErrorEnPasos(rutina);
  for (size_t i = 0; i < cuantas; ++i) {
    // Repeats the same row until it succeeds, is ignored or stops the run.
    for (;;) {
      try {
        paso(i);
        break;
      } catch (const basic::RuntimeError& error) {
        const int respuesta = informe(error, i);
        if (respuesta == basic::kAnswerRetry) continue;
        if (respuesta == basic::kAnswerIgnore) break;
        // Stopping keeps the nodes already added; the tree is not rolled back.
        return;
      }
    }
  }
}

}  // namespace

Lib_FrmCons3Tree::Lib_FrmCons3Tree(QWidget* parent) : QDialog(parent) {
  setObjectName("Lib_FrmCons3Tree");
  setWindowTitle("Consulta...");
  auto* layout = new QVBoxLayout(this);

  Frame1 = new QFrame(this);
  Frame1->setObjectName("Frame1");
  auto* arriba = new QHBoxLayout(Frame1);
  arriba->setContentsMargins(0, 0, 0, 0);
  Label1 = new QLabel("Buscar:", Frame1);
  Label1->setObjectName("Label1");
  auto* caja = new QComboBox(Frame1);
  caja->setObjectName("CmbSearch(0)");
  caja->setProperty("Index", 0);
  caja->setEditable(true);
  caja->setToolTip("F5 realiza nueva busqueda");
  caja->installEventFilter(this);
  // In an editable combo the typing goes to its inner line edit, so both objects are watched.
  if (caja->lineEdit()) caja->lineEdit()->installEventFilter(this);
  CmbSearch.push_back(caja);
  arriba->addWidget(Label1);
  arriba->addWidget(caja, 1);
  layout->addWidget(Frame1);

  TreeV = new QTreeWidget(this);
  TreeV->setObjectName("TreeV");
  TreeV->setHeaderHidden(true);
  TreeV->setColumnCount(1);
  TreeV->setRootIsDecorated(true);
  layout->addWidget(TreeV, 1);

  auto* botones = new QHBoxLayout();
  CmdAceptar = new QPushButton("&Aceptar", this);
  CmdAceptar->setObjectName("CmdAceptar");
  CmdCancelar = new QPushButton("&Cancelar", this);
  CmdCancelar->setObjectName("CmdCancelar");
  CmdNueva = new QPushButton("&Nueva Busqueda", this);
  CmdNueva->setObjectName("CmdNueva");
  botones->addWidget(CmdNueva);
  botones->addStretch(1);
  botones->addWidget(CmdAceptar);
  botones->addWidget(CmdCancelar);
  layout->addLayout(botones);
  resize(520, 560);

  connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });
  connect(CmdCancelar, &QPushButton::clicked, this, [this] { CmdCancelar_Click(); });
  connect(CmdNueva, &QPushButton::clicked, this, [this] { CmdNueva_Click(); });
  connect(TreeV, &QTreeWidget::itemDoubleClicked, this, [this] { CmdAceptar_Click(); });
  connect(TreeV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
    // itemChanged also fires for changes of text and data, and for each state set by code; without
    // this guard propagation would start itself again for every child.
    if (!propagando_ && CheckBoxes) TreeV_NodeCheck(item);
  });
  connect(caja, &QComboBox::editTextChanged, this, [this] { CmbSearch_Change(); });
}

Lib_FrmCons3Tree::~Lib_FrmCons3Tree() = default;

void Lib_FrmCons3Tree::showEvent(QShowEvent* event) {
  // Loads once per dialog object: showing it again after a hide keeps the tree as it was. The
  // caller therefore has to set sql and CheckBoxes before the first show.
  if (!cargado_) {
    cargado_ = true;
    Form_Load();
  }
  QDialog::showEvent(event);
}

void Lib_FrmCons3Tree::closeEvent(QCloseEvent* event) {
  // Closing the window is a cancel.
  CmdCancelar_Click();
  event->accept();
}

bool Lib_FrmCons3Tree::eventFilter(QObject* watched, QEvent* event) {
  QComboBox* caja = CmbSearch.empty() ? nullptr : CmbSearch[0];
  if (caja && (watched == caja || watched == caja->lineEdit())) {
    if (event->type() == QEvent::KeyPress) {
      const int tecla = static_cast<QKeyEvent*>(event)->key();
      if (tecla == Qt::Key_F5) {
        RefinarBusqueda();
        return true;
      }
      if (tecla == Qt::Key_Down || tecla == Qt::Key_Up || tecla == Qt::Key_PageDown ||
          tecla == Qt::Key_PageUp) {
        // The vertical keys move the focus to the tree and are consumed, so the combo does not act
        // on them itself.
        TreeV->setFocus();
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonPress) {
      // A click repeats the search for the present text, then goes on to the box as usual.
      CmbSearch_Change();
    }
  }
  return QDialog::eventFilter(watched, event);
}

std::string Lib_FrmCons3Tree::Clave(const QTreeWidgetItem* nodo) {
  // Nodes get their key in Agregar, so it has at least the leading "A" and callers can cut it off
  // with substr(1). A null node gives an empty text, on which that cut would throw.
  return nodo ? S(nodo->data(0, kRolClave).toString()) : std::string();
}

QTreeWidgetItem* Lib_FrmCons3Tree::Nodo(const std::string& clave) const {
  // Exact match, case included; null when the key is absent.
  return claves_.value(Q(clave), nullptr);
}

QTreeWidgetItem* Lib_FrmCons3Tree::Agregar(QTreeWidgetItem* padre, const std::string& clave,
                                           const std::string& texto) {
  const QString k = Q(clave);
  // Checked before the node is made, so a refused key leaves nothing behind in the tree.
  if (claves_.contains(k)) {
    throw basic::RuntimeError(kClaveRepetida, "La clave no es única en la colección: " + clave);
  }
  // The constructor attaches the node, and the tree owns it; the indexes merely borrow the pointer
  // and must be emptied whenever the tree is cleared.
  auto* nodo = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(TreeV);
  nodo->setText(0, Q(texto));
  nodo->setData(0, kRolClave, k);
  if (CheckBoxes) nodo->setCheckState(0, Qt::Unchecked);
  claves_.insert(k, nodo);
  // Keys "A1b" and "A1B" are different in claves_ but share the folded key "A1B" in nodos_.
  const QString plegada = k.toUpper();
  // The first node of a folded key stays: the prefix rule takes the earliest.
  if (!nodos_.contains(plegada)) nodos_.insert(plegada, nodo);
  return nodo;
}

QTreeWidgetItem* Lib_FrmCons3Tree::Raiz() {
  propagando_ = true;
  TreeV->clear();
  claves_.clear();
  nodos_.clear();
  // The root takes the bare key "A", so a row with an empty code would repeat it and be refused by
  // Agregar.
  QTreeWidgetItem* raiz = Agregar(nullptr, "A", "Consulta...");
  raiz->setExpanded(true);
  TreeV->setCurrentItem(raiz);
  propagando_ = false;
  return raiz;
}

void Lib_FrmCons3Tree::Form_Load() {
  // Valores gets a new list instead of being emptied, so whoever still shares the former list
  // keeps its contents.
  basic::RunSteps({
                      [&] { Valores = std::make_shared<std::vector<std::string>>(); },
                      [&] {
                        propagando_ = true;
                        TreeV->clear();
                        claves_.clear();
                        nodos_.clear();
                        propagando_ = false;
                      },
                      [&] { Construir(); },
                  },
                  app::ReportarErrorEnPasos("FORM_LOAD"));
}

void Lib_FrmCons3Tree::Construir() {
  // The family query brings each row's parent; for other queries the parent is worked out from the
  // codes.
  if (ContieneSinCaso(sql, "v_ta_familias")) {
    ArmarTreeVFamilias();
  } else {
    ArmarTreeVAutomatico();
  }
}

void Lib_FrmCons3Tree::ArmarTreeVFamilias() {
  std::vector<Fila> filas;
  vexo2::Funciones& f = vexo2::gFunciones();
  const basic::StepsResult r = basic::RunSteps({
                                                   [&] { Raiz(); },
                                                   [&] { sql = kSqlFamilias; },
                                                   [&] { filas = LeerConsulta(sql, true); },
                                               },
                                               app::ReportarErrorEnPasos("ArmarTreeVFamilias"));
  if (!r.completed) return;
  // Adding nodes with check boxes fires itemChanged, so the handler stays muted for the whole run.
  propagando_ = true;
  PorFila(
      filas.size(),
      [&](size_t i) {
        const Fila& fila = filas[i];
        const std::string codigo = f.ConvertirATexto(fila.codigo);
        // With code "0102" and parent "01", the node "A0102" is hung under "A01"; without a parent
        // it goes under the root "A".
        const std::string padre = fila.padre.IsNull() || fila.padre.IsEmpty()
                                      ? std::string("A")
                                      : "A" + f.ConvertirATexto(fila.padre);
        // Looks among the nodes added so far, so the query must give parents before their
        // children. A child that comes first is reported, and is left out if the operator ignores
        // it.
        QTreeWidgetItem* nodoPadre = Nodo(padre);
        if (!nodoPadre) {
          throw basic::RuntimeError(kElementoNoEncontrado, "No se encontró el elemento " + padre);
        }
        Agregar(nodoPadre, "A" + codigo, codigo + " - " + fila.descripcion);
      },
      "ArmarTreeVFamilias");
  propagando_ = false;
}

void Lib_FrmCons3Tree::ArmarTreeVAutomatico(const basic::Variant&) {
  std::vector<Fila> filas;
  vexo2::Funciones& f = vexo2::gFunciones();
  const basic::StepsResult r = basic::RunSteps({
                                                   [&] { Raiz(); },
                                                   [&] { filas = LeerConsulta(sql, false); },
                                               },
                                               app::ReportarErrorEnPasos("ArmarTreeVAutomatico"));
  if (!r.completed) return;
  propagando_ = true;
  PorFila(
      filas.size(),
      [&](size_t i) {
        const std::string codigo = f.ConvertirATexto(filas[i].codigo);
        const QString clave = Q("A" + codigo);
        // The parent: the node whose key is the longest prefix of this key,
        // letters compared without regard to case; the root fits every key.
        const QString plegada = clave.toUpper();
        QTreeWidgetItem* padre = nullptr;
        // The search begins with the full key, so code "1b" arriving after "1B" becomes its child.
        for (qsizetype largo = plegada.size(); largo >= 1 && !padre; --largo) {
          padre = nodos_.value(plegada.left(largo), nullptr);
        }
        Agregar(padre, "A" + codigo, codigo + " - " + filas[i].descripcion);
      },
      "ArmarTreeVAutomatico");
  propagando_ = false;
}

void Lib_FrmCons3Tree::CmbSearch_Change() {
  try {
    const std::string buscado = S(CmbSearch[0]->currentText());
    // Walks the nodes from the top, collapsed branches included, and stops at the first whose code
    // or description begins with the typed text.
    for (QTreeWidgetItemIterator it(TreeV); *it; ++it) {
      const std::string texto = S((*it)->text(0));
      // "0102 - Tornillos" gives code "0102" and description "Tornillos". The root's text has no
      // dash and counts wholly as a description.
      const size_t guion = texto.find('-');
      const std::string codigo =
          guion == std::string::npos ? "" : basic::Trim(texto.substr(0, guion));
      const std::string descripcion =
          guion == std::string::npos ? texto : basic::Trim(texto.substr(guion + 1));
      if (BuscarSinCaso(codigo, buscado) == 0 || BuscarSinCaso(descripcion, buscado) == 0) {
        TreeV->setCurrentItem(*it);
        TreeV->scrollToItem(*it);
        return;
      }
    }
  } catch (const std::exception&) {
    // Type-ahead passes over any failure.
  }
}

void Lib_FrmCons3Tree::RefinarBusqueda() {
  basic::RunSteps(
      {
          [&] {
            SqlOrden.clear();
            const std::string columna = "Descripcion";
            // The ordering is cut off and put back at the end, since a condition has to stand
            // before it. Typing "bo" on "select ... from t order by x" gives "select ... from t
            // where Descripcion like '%bo%' order by x", spacing aside.
            const size_t orden = BuscarSinCaso(sql, "order by");
            if (orden != std::string::npos) {
              SqlOrden = sql.substr(orden);
              SqlBase = sql.substr(0, orden);
            } else {
              SqlBase = sql;
            }
            // The typed text is one literal: its quotes cannot end it.
            const std::string patron = data::SqlValue(
                basic::Variant("%" + S(CmbSearch[0]->currentText()) + "%"), data::kTipoTexto);
            // A query that already has a where gets the new condition added with "and"; in the
            // automatic tree that includes the condition of an earlier refinement.
            const std::string enlace = ContieneSinCaso(sql, "where") ? " and " : " where ";
            sql = SqlBase + enlace + columna + " like " + patron + " " + SqlOrden;
          },
          [&] {
            // Emptying the box would otherwise run CmbSearch_Change and move the selection. The
            // typed text is already inside sql by now.
            CmbSearch[0]->blockSignals(true);
            CmbSearch[0]->setEditText(QString());
            CmbSearch[0]->blockSignals(false);
          },
          [&] { Form_Load(); },
      },
      basic::IgnoreAll);
}

void Lib_FrmCons3Tree::TreeV_NodeCheck(QTreeWidgetItem* nodo) {
  if (!nodo) return;
  propagando_ = true;
  const Qt::CheckState estado = nodo->checkState(0);
  // A std::function, because the lambda has to call itself by name.
  std::function<void(QTreeWidgetItem*, int)> bajar = [&](QTreeWidgetItem* padre, int nivel) {
    // The children of the checked node are level 1, so the sixth generation is still set and the
    // call for level 7 returns at once. Ancestors are not touched.
    if (nivel > kNivelesPropagados) return;
    for (int i = 0; i < padre->childCount(); ++i) {
      QTreeWidgetItem* hijo = padre->child(i);
      hijo->setCheckState(0, estado);
      bajar(hijo, nivel + 1);
    }
  };
  bajar(nodo, 1);
  propagando_ = false;
}

void Lib_FrmCons3Tree::CmdAceptar_Click() {
  vexo2::Funciones& f = vexo2::gFunciones();
  data::DB_Dll& db = data::gDB_Dll();
  const basic::Variant texto8(int16_t{8});
  // Looks `codigo` up in `campo` of `tabla`; the found row's column named by
  // CampoDevuelto as text, nullopt when not found.
  auto buscar = [&](const std::string& tabla, const std::string& codigo,
                    const std::string& campo) -> std::optional<std::string> {
    adodb::Recordset rs;
    if (!db.ExisteEnTabla(tabla, codigo, campo, &rs, texto8, "", true)) return std::nullopt;
    // The column read is CampoDevuelto, not campo, so the table searched must have it; the calls
    // below pass the same name for both, case aside.
    std::string valor = f.ConvertirATexto(rs.Fields()[CampoDevuelto].Value());
    if (rs.State() != adodb::adStateClosed) db.CierraRecordset(rs);
    return valor;
  };
  const basic::StepsResult r = basic::RunSteps(
      {
          [&] {
            // This step and the next exclude each other: checked nodes fill Valores, otherwise the
            // current node gives ValorDevuelto.
            if (!CheckBoxes) return;
            // Cancelling drops the list, and a later show does not load again, so it may be null
            // here.
            if (!Valores) Valores = std::make_shared<std::vector<std::string>>();
            for (QTreeWidgetItemIterator it(TreeV); *it; ++it) {
              if ((*it)->checkState(0) != Qt::Checked) continue;
              const std::string codigo = Clave(*it).substr(1);
              // For these fields the code in the key is itself the value and no table is read. A
              // position is looked up, and is passed over when not found; other field names add
              // nothing.
              if (basic::EqualsNoCase(CampoDevuelto, "IDFAMILIA") ||
                  basic::EqualsNoCase(CampoDevuelto, "CODIGO")) {
                Valores->push_back(basic::Trim(codigo));
              } else if (basic::EqualsNoCase(CampoDevuelto, "IDPOSICION")) {
                if (auto valor = buscar("MA_POSICIONES", codigo, "IDPOSICION")) {
                  Valores->push_back(*valor);
                }
              }
            }
          },
          [&] {
            if (CheckBoxes) return;
            QTreeWidgetItem* nodo = TreeV->currentItem();
            if (!nodo)
              throw basic::RuntimeError(91, "Variable de objeto o bloque With no establecido");
            const std::string codigo = Clave(nodo).substr(1);
            std::optional<std::string> valor;
            if (basic::EqualsNoCase(CampoDevuelto, "IDFAMILIA")) {
              valor = buscar("@admin_V_TA_FAMILIAS", codigo, "IDFAMILIA");
            } else if (basic::EqualsNoCase(CampoDevuelto, "IDPOSICION")) {
              valor = buscar("MA_POSICIONES", codigo, "IDPOSICION");
            } else if (basic::EqualsNoCase(CampoDevuelto, "CODIGO")) {
              valor = buscar("TA_CCOSTO", codigo, "CODIGO");
              // Cost centres come first: accounts are searched just when the code is not in
              // TA_CCOSTO.
              if (!valor) valor = buscar("MA_CUENTAS", codigo, "CODIGO");
            } else {
              // For another field ValorDevuelto keeps what it had; returning ends this step, not
              // the accept.
              return;
            }
            // A code that is not found gives an empty text, the same value that cancelling leaves.
            ValorDevuelto = basic::Variant(valor.value_or(std::string()));
          },
          [&] { hide(); },
      },
      app::ReportarErrorEnPasos("CmdAceptar_Click"));
  (void)r;
}

void Lib_FrmCons3Tree::CmdCancelar_Click() {
  // Also reached when the window is closed. Valores becomes null instead of an empty list, so a
  // caller must test it before reading.
  basic::RunSteps({
                      [&] { ValorDevuelto = basic::Variant(std::string()); },
                      [&] { CmpsDevueltos.reset(); },
                      [&] { Valores.reset(); },
                      [&] { hide(); },
                  },
                  basic::IgnoreAll);
}

void Lib_FrmCons3Tree::CmdNueva_Click() {
  // Rebuilds from sql as it stands, without Form_Load, so Valores and the text in the search box
  // are kept.
  basic::RunSteps({[&] { Construir(); }}, basic::IgnoreAll);
}

void Lib_FrmCons3Tree::Form_Unload() {
  try {
    // Empties the tree with both indexes and leaves ValorDevuelto and Valores alone, so the result
    // can still be read afterwards.
    propagando_ = true;
    TreeV->clear();
    claves_.clear();
    nodos_.clear();
    propagando_ = false;
  } catch (const std::exception& error) {
    ui::GetPrompts().MsgBox(error.what(), ui::kCritical, "Aviso al Operador");
  }
}

}  // namespace query

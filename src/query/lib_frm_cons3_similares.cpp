// Lib_FrmCons3, the similar-articles panel: a click on an article row shows
// a grid with the article's equivalents (up to 50 rows of pairs), laid over
// the list below or above the row; a double-click or Enter on a grid row is
// the form's choice.
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <algorithm>

#include "data/db_dll.h"
#include "data/sql_text.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/text.h"
#include "platform/ui/lista_filas.h"
#include "platform/vexo2/funciones.h"
#include "query/lib_frm_cons3.h"
#include "query/lib_frm_cons3_comun.h"

namespace query {

using lista::Px;
using lista::Q;
using lista::S;
using lista::Tw;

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

QTableWidget* Lib_FrmCons3::GrillaSimilares() {
  if (MSFlexGrid1 != nullptr) return MSFlexGrid1;
  MSFlexGrid1 = new QTableWidget(picFields);
  MSFlexGrid1->setObjectName("MSFlexGrid1");
  MSFlexGrid1->setGeometry(0, Px(3000), Px(7575), Px(1695));
  MSFlexGrid1->hide();
  connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this] { MSFlexGrid1_DblClick(); });
  MSFlexGrid1->installEventFilter(this);
  MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  MSFlexGrid1->horizontalHeader()->hide();
  MSFlexGrid1->verticalHeader()->hide();
  // Rows as high as a line of text, as a flex grid's are.
  MSFlexGrid1->verticalHeader()->setDefaultSectionSize(MSFlexGrid1->fontMetrics().height() + 4);
  return MSFlexGrid1;
}

bool Lib_FrmCons3::EsGrillaSimilares(const QObject* objeto) const {
  return MSFlexGrid1 != nullptr && objeto == MSFlexGrid1;
}

bool Lib_FrmCons3::MSFlexGrid1_KeyPress(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(event)->key();
  if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
  MSFlexGrid1_DblClick();
  return true;
}

void Lib_FrmCons3::ListView1_ItemClick() {
  if (EsConsultaArticulos) TieneSimilares();
}

void Lib_FrmCons3::InicializaGridSimilares() {
  GrillaSimilares();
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
    if (MSFlexGrid1 != nullptr) MSFlexGrid1->hide();
  } else if (seleccionado >= 0) {
    const QRect fila = ListView1->RectanguloFila(seleccionado);
    const double izquierda = Tw(ListView1->x()) + 600;
    const double ancho = std::max(0.0, Tw(ListView1->width()) - 1800);
    double arriba = Tw(fila.top()) + 3 * Tw(fila.height());
    GrillaSimilares();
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
  if (MSFlexGrid1 == nullptr) return;
  const int r = MSFlexGrid1->currentRow();
  const QTableWidgetItem* celda = r >= 0 ? MSFlexGrid1->item(r, 1) : nullptr;
  const std::string valor = celda != nullptr ? basic::Trim(S(celda->text())) : "";
  ValorDevuelto = basic::Variant(valor);
  if (!valor.empty()) hide();
}

}  // namespace query

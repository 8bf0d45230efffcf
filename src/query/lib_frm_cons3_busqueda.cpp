// Lib_FrmCons3, search, keys and choice: the type-ahead and the F5
// refinement of the search boxes, the sort by a column, the keys of the list
// (accept, quantities, typing that goes to a search box), the buttons, and
// the choice handed back to the query driver.
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>

#include "app/error_handler.h"
#include "app/routines.h"
#include "data/sql_text.h"
#include "platform/basic/regional.h"
#include "platform/basic/steps.h"
#include "platform/basic/text.h"
#include "platform/ui/control_array.h"
#include "platform/ui/lista_filas.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/funciones.h"
#include "query/lib_frm_cons3.h"
#include "query/lib_frm_cons3_comun.h"
#include "query/texto_consulta.h"

namespace query {

using lista::Q;
using lista::S;

namespace {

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
      // Anything else ends the number, a second decimal mark included: "12,5 kg" gives 12.5 and
      // "1.2.3" gives 1.2.
      break;
    }
  }
  // A lone sign or a lone decimal mark makes std::stod throw, as does a number out of range; these
  // count as 0, like a text without digits.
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

}  // namespace

// ---------------------------------------------------- search, keys, choice

int16_t Lib_FrmCons3::IndiceColumna(const std::string& Columna) const {
  // Both sides are trimmed, so an empty name matches the first column whose caption is blank, if
  // there is one.
  const std::string buscada = basic::Trim(Columna);
  for (int i = 0; i < ListView1->Columnas(); ++i) {
    if (basic::EqualsNoCase(basic::Trim(S(ListView1->Titulo(i))), buscada)) {
      return static_cast<int16_t>(i + 1);
    }
  }
  return 0;
}

// Scans from the top and stops at the first match. An empty `QueValor` is a prefix of every text,
// so it finds row 1 of a list that has rows. `ItemActual` is left on the matching row, or on the
// last row when none matches.
long Lib_FrmCons3::Busqueda(long columna, const std::string& QueValor) {
  const QString buscado = Q(basic::Trim(QueValor));
  const int col = columna < 1 ? 0 : static_cast<int>(columna);
  for (int i = 0; i < ListView1->Filas(); ++i) {
    ItemActual = i;
    if (ListView1->Texto(i, col).trimmed().startsWith(buscado, Qt::CaseInsensitive)) return i + 1;
  }
  return 0;
}

// Type-ahead: makes the first row that begins with the typed text current and scrolls to it;
// without a match the current row stays. The box index goes to Busqueda unchanged, so box 0
// searches the item text and box 1 the first sub-item.
void Lib_FrmCons3::CmbSearch_Change(int index) {
  // The cast also turns a negative index into a huge one, so this single test rejects both ends of
  // the range.
  if (static_cast<size_t>(index) >= CmbSearch.size()) return;
  const long i =
      Busqueda(index, basic::Trim(S(CmbSearch[static_cast<size_t>(index)]->currentText())));
  if (i == 0) return;
  const int fila = static_cast<int>(i - 1);
  ListView1->FijarFilaActual(fila);
  ListView1->scrollTo(ListView1->model()->index(fila, 0));
}

// `ColumnaActiva` keeps its value when the box loses focus. ListView1_KeyDown relies on that to
// send keys typed in the list to the box used last. `index` must be a valid box, since nothing
// here checks it.
void Lib_FrmCons3::CmbSearch_GotFocus(int index) {
  ColumnaActiva = static_cast<int16_t>(index);
  CmbSearch[static_cast<size_t>(index)]->setStyleSheet("QComboBox { background: #00FFFF; }");
}

void Lib_FrmCons3::CmbSearch_LostFocus(int index) {
  CmbSearch[static_cast<size_t>(index)]->setStyleSheet("QComboBox { background: #FFFFFF; }");
}

// Splits the statement before its tail, puts the new condition between the halves and reloads.
// With `sql` "select * from T order by Cod", the column Nombre and the text "ab", the condition
// "where Nombre like" with the pattern ab% lands before "order by Cod". The result stays in `sql`,
// so each further F5 narrows the previous one until CmdNueva_Click puts `SqlInicial` back.
void Lib_FrmCons3::RefinarBusqueda(int index) {
  QComboBox* caja = CmbSearch[static_cast<size_t>(index)];
  SqlOrden.clear();
  std::string base = sql;
  if (const size_t p = BuscarSinCaso(sql, "order by"); p != std::string::npos) {
    SqlOrden = sql.substr(p);
    base = sql.substr(0, p);
  }
  // This test must come second: "group by" stands before "order by", so its cut replaces the first
  // one and `SqlOrden` then carries both clauses. A condition placed after "group by" would not be
  // valid SQL.
  if (const size_t p = BuscarSinCaso(sql, "group by"); p != std::string::npos) {
    SqlOrden = sql.substr(p);
    base = sql.substr(0, p);
  }
  // The column is qualified when the statement uses one of these article tables with a dot, as a
  // bare name could be ambiguous in a join. When both occur, "v_ma_articulos." wins.
  std::string calificador;
  if (ContieneSinCaso(base, "stk_ma_articulos.")) calificador = "stk_ma_articulos.";
  if (ContieneSinCaso(base, "v_ma_articulos.")) calificador = "v_ma_articulos.";
  const std::string columna = ui::DataField(caja);
  const std::string conector = ContieneSinCaso(sql, "where") ? " and " : " where ";
  std::string texto = S(caja->currentText());
  std::string patron;
  // With `CfgUsaConsultaLIKE` the words may stand anywhere in the field, in the order typed: "ab
  // cd" becomes %ab%cd%. Without it the field must begin with the text and "*" is the wildcard:
  // "ab*cd" becomes ab%cd%.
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

// `columna` is 1-based, while the list and `columnaOrden_` count from 0. With `ordenLista_` at its
// initial ascending value, the first click sorts descending.
void Lib_FrmCons3::ListView1_ColumnClick(int columna) {
  try {
    // The list keeps one sort order: each click turns it over, whichever
    // column is clicked.
    ordenLista_ = ordenLista_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    columnaOrden_ = columna - 1;
    ListView1->setSortingEnabled(true);
    ListView1->sortByColumn(columnaOrden_, ordenLista_);
    const std::string titulo = S(ListView1->Titulo(columna - 1));
    // Date columns are then reloaded through the statement, with the caption serving as the column
    // name in "order by".
    if (ContieneSinCaso(titulo, "fecha") || ContieneSinCaso(titulo, "VENCIMIENTO"))
      OrdenarPorFecha(titulo);
  } catch (const std::exception&) {
    // Errors are ignored.
  }
}

// The clause is added to `sql` only for the duration of Form_Load and the saved copy is put back
// afterwards, so a later F5 or date sort starts from the statement without it. A statement that
// already contains "order" is reloaded as it stands.
void Lib_FrmCons3::OrdenarPorFecha(const std::string& Cual) {
  const std::string copia = sql;
  if (!ContieneSinCaso(sql, "order")) {
    // The list's own sort goes off so that the rows stay in the order the statement delivers.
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

// Collects the result in one of two ways: with check boxes, one `Valores` entry per checked row;
// otherwise `Valores` and `ValorDevuelto` from the current row. The form hides only when the step
// completed, so after a reported failure it stays open.
void Lib_FrmCons3::CmdAceptar_Click() {
  std::string valor;
  const int seleccionado = ListView1->FilaActual();
  bool ocultar = true;
  const basic::StepsResult resultado = basic::RunSteps(
      {
          [&] {
            // A collection the caller already supplied is kept, and the values are appended to its
            // contents.
            if (!Valores) Valores = std::make_shared<std::vector<std::string>>();
            if (CheckBoxes) {
              // Without a field name the first column is returned. Its caption is stored in the
              // member, so later accepts use it too.
              if (CampoDevuelto.empty() && ListView1->Columnas() > 0) {
                CampoDevuelto = S(ListView1->Titulo(0));
              }
              const int n = IndiceColumna(CampoDevuelto);
              for (int i = 0; i < ListView1->Filas(); ++i) {
                if (ListView1->Marca(i) != Qt::Checked) continue;
                // If the caption is not found, `valor` stays empty but is still pushed, so there
                // is one entry per checked row.
                if (n > 0) valor = ValorColumna(i, n);
                Valores->push_back(valor);
              }
              return;
            }
            if (seleccionado < 0) return;
            if (CmpsDevueltos) {
              // One entry is pushed for each title, found or not, which keeps the order of
              // `Valores` in step with `CmpsDevueltos`.
              for (const std::string& titulo : *CmpsDevueltos) {
                const int n = IndiceColumna(titulo);
                if (n > 0) valor = ValorColumna(seleccionado, n);
                Valores->push_back(valor);
              }
            }
            // With a blank `CampoDevuelto`, `ValorDevuelto` gets the last value read for
            // `CmpsDevueltos`, or an empty text when there were no such titles.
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
  // After a cancel the caller finds an empty text and null collections, so it must test `Valores`
  // before reading through it.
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

// Inverts each mark instead of setting them all: with only row 1 of 3 checked, rows 2 and 3 end up
// checked and row 1 does not.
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
    // Tables that are not listed start the general tables program with the table's name. In the
    // last column nullptr and "" differ: the first passes the table's name, the second an empty
    // argument.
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

// The strip of search boxes moves left by the scroll value: 120 puts it at x = -120, its height on
// the form unchanged.
void Lib_FrmCons3::HScroll1_Change(int valor) { picFields->move(-valor, picFields->y()); }

void Lib_FrmCons3::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F12 && EsConsultaArticulos) {
    event->accept();
    InformarFaltante();
    return;
  }
  // Escape is taken here because QDialog would merely reject the dialog, leaving the returned
  // values uncleared.
  if (event->key() == Qt::Key_Escape) {
    CmdCancelar_Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Changes the quantity of the current row and keeps its check mark in step. Shift+Insert asks for
// a value, Insert adds 1 and Delete takes 1 away. Nothing happens without a current row or a
// column captioned "**Cantidad**".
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
    // An answer that is empty, zero or does not begin with a number is stored as zero. One that
    // begins with a number but is not numeric as a whole, such as "3 cajas", is kept as typed.
    if (valor != 0) {
      const basic::Variant v(respuesta);
      texto = v.IsNumeric() ? Formato(v.ToDouble(), 2) : respuesta;
    }
    ListView1->FijarTexto(item, col, Q(texto));
    ListView1->FijarMarca(item, Qt::Checked);
  } else if (tecla == Qt::Key_Insert) {
    // An empty cell counts as 0, so the first Insert gives 1 with one decimal.
    ListView1->FijarTexto(item, col, Q(Formato(NumeroInicial(celda) + 1, 1)));
    ListView1->FijarMarca(item, Qt::Checked);
  } else if (tecla == Qt::Key_Delete) {
    const std::string nuevo = Formato(NumeroInicial(celda) - 1, 1);
    ListView1->FijarTexto(item, col, Q(nuevo));
    // The test reads the rounded text, not the difference: 1.04 less 1 shows as zero and unchecks
    // the row. Going below zero ends at zero as well.
    if (NumeroInicial(nuevo) <= 0) {
      ListView1->FijarMarca(item, Qt::Unchecked);
      ListView1->FijarTexto(item, col, "0.00");
    }
  }
}

void Lib_FrmCons3::ListView1_KeyDown(QKeyEvent* event) {
  const int tecla = event->key();
  // Keys of the numeric keypad carry this extra modifier; without removing it, keypad Insert and
  // Delete would fail the comparisons below.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  basic::RunSteps(
      {
          [&] {
            // Without check boxes the space falls through to the end and is typed into the search
            // box.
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
            // Both keys are consumed even when quantities are off, and Shift+Delete does nothing.
            if (tecla == Qt::Key_Insert || tecla == Qt::Key_Delete) {
              if (UsaCantidades && (mods == Qt::NoModifier ||
                                    (tecla == Qt::Key_Insert && mods == Qt::ShiftModifier))) {
                Cantidad(tecla, mods == Qt::ShiftModifier);
              }
              return;
            }
            if (CmbSearch.empty()) return;
            // `ColumnaActiva` may exceed the boxes now present, so it is limited to the last one.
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
            // Function keys and bare modifiers give no text, and Ctrl combinations may give
            // control characters; none of these belong in the box.
            if (texto.isEmpty() || !texto.at(0).isPrint()) return;
            caja->setEditText(caja->currentText() + texto);
            caja->setFocus();
          },
      },
      app::ReportarErrorEnPasos("ListView1_KeyDown"));
}

// Returning true keeps the key from the watched widget, false lets the widget handle it. The
// similar-articles grid is tested first, then the list, then the search boxes.
bool Lib_FrmCons3::eventFilter(QObject* watched, QEvent* event) {
  if (EsGrillaSimilares(watched)) return MSFlexGrid1_KeyPress(event);
  if (watched == ListView1 && event->type() == QEvent::KeyPress) {
    auto* tecla = static_cast<QKeyEvent*>(event);
    // F12 has to be caught before ListView1_KeyDown, after which the key counts as consumed and
    // would not reach the form's keyPressEvent.
    if (tecla->key() == Qt::Key_F12 && EsConsultaArticulos) {
      InformarFaltante();
      return true;
    }
    // Left to the list, which passes on a key it does not use, so that Escape reaches
    // keyPressEvent and cancels.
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
    // An editable combo box and its inner line edit are separate objects, and events of either one
    // count for the box.
    if (watched != caja && watched != caja->lineEdit()) continue;
    const int index = static_cast<int>(i);
    // Focus events are not consumed: they go on to the base class, so the widget still does its
    // own focus handling.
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
      // These keys move the focus to the list instead of stepping through the entries of the combo
      // box.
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

#include "app/form_state.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QTreeView>
#include <QWidget>
#include <cmath>
#include <optional>
#include <vector>

#include "data/context.h"
#include "data/db_dll.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/errors.h"
#include "platform/adodb/field.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/seams.h"
#include "platform/basic/text.h"
#include "platform/basic/variant.h"
#include "platform/ui/control_array.h"
#include "platform/vexo2/funciones.h"

namespace app {

namespace {

// The header text of a list view's column.
std::string TituloColumna(const QTreeView* vista, int columna) {
  return vista->model()->headerData(columna, Qt::Horizontal).toString().toStdString();
}

// Written lengths of the columns of TA_CONFIG_FORM.
constexpr int kLargoFormulario = 100;
constexpr int kLargoCampo = 50;
// The smallest width and height a form is restored to.
constexpr int kMinimoTwips = 3500;

struct Fila {
  std::string tipo;
  std::string nombre;
  std::string datafield;
  std::string propiedad;
  std::string valor;
};

// The form's key and user, cut to their columns. Both the delete and the
// inserts use them, so a save always replaces exactly the rows it wrote last.
struct Clave {
  std::string formulario;
  std::string usuario;
};

std::string Cortar(const std::string& texto, int largo) {
  return vexo2::gFunciones().CortarTexto(texto, largo);
}

// Text placed between single quotes in a statement.
std::string Sql(const std::string& texto) {
  return vexo2::gFunciones().ReemplazarTexto(texto, "'", "''");
}

std::string NombreFormulario(const QWidget* frm) {
  if (!frm->objectName().isEmpty()) return frm->objectName().toStdString();
  const std::string clase = frm->metaObject()->className();
  const size_t separador = clase.rfind("::");
  return separador == std::string::npos ? clase : clase.substr(separador + 2);
}

Clave ClaveDe(const QWidget* frm, const std::string& sufijo) {
  const bool compartida = sufijo.find('@') != std::string::npos;
  return Clave{Cortar(NombreFormulario(frm) + sufijo, kLargoFormulario),
               Cortar(compartida ? std::string() : data::gUsuarioActual, kLargoCampo)};
}

// The control's name; a member of a control array goes by its array's name.
std::string NombreControl(const QWidget* control) {
  if (auto miembro = ui::ParseArrayName(control->objectName())) {
    return miembro->name.toStdString();
  }
  return control->objectName().toStdString();
}

// Controls of the form itself: named, and not a part that Qt builds inside
// another control (the editor of a combo box or a spin box, say).
std::vector<QWidget*> Controles(QWidget* frm) {
  std::vector<QWidget*> controles;
  for (QWidget* w : frm->findChildren<QWidget*>()) {
    const QString nombre = w->objectName();
    if (nombre.isEmpty() || nombre.startsWith("qt_")) continue;
    bool interno = false;
    for (QWidget* p = w->parentWidget(); p != nullptr && p != frm; p = p->parentWidget()) {
      if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
          qobject_cast<QAbstractItemView*>(p)) {
        interno = true;
        break;
      }
    }
    if (!interno) controles.push_back(w);
  }
  return controles;
}

// The entry field that holds a record's code is never kept: the form would
// open on a record the operator did not ask for.
bool EsCampoClave(const QWidget* control) {
  if (!basic::EqualsNoCase(NombreControl(control), "Txtfields") || ui::ArrayIndex(control) != 0) {
    return false;
  }
  const std::string campo = ui::DataField(control);
  const vexo2::Funciones& f = vexo2::gFunciones();
  return f.ProcesarValorEstado(campo, "Codigo,Cuenta") ||
         f.ProcesarValorEstado(basic::LeftChars(campo, 2), "ID");
}

// The element a check box or option button row belongs to.
std::string ElementoDe(const QWidget* control, const std::string& sin_arreglo) {
  const int indice = ui::ArrayIndex(control);
  return indice >= 0 ? std::to_string(indice) : sin_arreglo;
}

// Check box values as the suite stores them: 0 cleared, 1 ticked, 2 grayed.
int ValorCheck(Qt::CheckState estado) {
  return estado == Qt::Checked ? 1 : estado == Qt::PartiallyChecked ? 2 : 0;
}

std::string Booleano(bool valor) { return basic::Variant(valor).ToString(); }

std::string Twips(int pixeles) { return std::to_string(pixeles * kTwipsPorPixel); }
int Pixeles(double twips) { return static_cast<int>(std::lround(twips / kTwipsPorPixel)); }

// The rows that keep one control's state.
std::vector<Fila> FilasDe(QWidget* control, const std::string& tipo, bool incluirListas) {
  const std::string nombre = NombreControl(control);
  std::vector<Fila> filas;
  if (tipo == "TextBox") {
    if (!EsCampoClave(control)) {
      filas.push_back({tipo, nombre, ui::DataField(control), "Text",
                       static_cast<QLineEdit*>(control)->text().toStdString()});
    }
  } else if (tipo == "CheckBox") {
    filas.push_back({tipo, nombre, ElementoDe(control, ui::DataField(control)), "Value",
                     std::to_string(ValorCheck(static_cast<QCheckBox*>(control)->checkState()))});
  } else if (tipo == "OptionButton") {
    filas.push_back({tipo, nombre, ElementoDe(control, nombre), "Value",
                     Booleano(static_cast<QRadioButton*>(control)->isChecked())});
  } else if (tipo == "ComboBox") {
    filas.push_back({tipo, nombre, ui::DataField(control), "ListIndex",
                     std::to_string(static_cast<QComboBox*>(control)->currentIndex())});
  } else if (tipo == "ListBox" && incluirListas) {
    auto* lista = static_cast<QListWidget*>(control);
    for (int i = 0; i < lista->count(); ++i) {
      filas.push_back(
          {tipo, nombre, ui::DataField(control), "List", lista->item(i)->text().toStdString()});
      filas.push_back({tipo, nombre, ui::DataField(control), "Selected",
                       Booleano(lista->item(i)->isSelected())});
    }
  } else if (tipo == "ListView") {
    auto* vista = static_cast<QTreeView*>(control);
    const int columnas = vista->header()->count();
    for (int i = 0; i < columnas; ++i) {
      filas.push_back(
          {tipo, nombre, TituloColumna(vista, i), "ColWidth", Twips(vista->columnWidth(i))});
    }
    for (int i = 0; i < columnas; ++i) {
      filas.push_back({tipo, nombre, TituloColumna(vista, i), "ColPosition",
                       std::to_string(vista->header()->visualIndex(i) + 1)});
    }
  }
  return filas;
}

bool Elegido(const std::string& nombreControl, const Fila& fila) {
  return nombreControl.empty() || basic::EqualsNoCase(nombreControl, fila.tipo) ||
         basic::EqualsNoCase(nombreControl, fila.nombre);
}

QRect Pantalla(const QWidget* frm) {
  const QScreen* screen =
      frm->screen() != nullptr ? frm->screen() : QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
}

// The saved values of one property of one control, oldest first. Without
// `datafield` the rows of every element of the control.
std::vector<std::string> Valores(const Clave& clave, const std::string& tipo,
                                 const std::string& nombre,
                                 const std::optional<std::string>& datafield,
                                 const std::string& propiedad) {
  std::string sql = "SELECT * FROM TA_CONFIG_FORM  with(nolock)  WHERE FORMULARIO = '" +
                    Sql(clave.formulario) + "' AND USUARIO = '" + Sql(clave.usuario) +
                    "' AND TIPOOBJETO = '" + Sql(Cortar(tipo, kLargoCampo)) + "' AND NOMBRE='" +
                    Sql(Cortar(nombre, kLargoCampo)) + "'";
  if (datafield) sql += " AND DATAFIELD='" + Sql(Cortar(*datafield, kLargoCampo)) + "'";
  sql += " AND PROPIEDAD='" + Sql(Cortar(propiedad, kLargoCampo)) + "' order by id";

  std::vector<std::string> valores;
  data::DB_Dll& db = data::gDB_Dll();
  adodb::Recordset rs;
  db.AbrirRecordset(sql, rs);
  if (rs.State() == adodb::adStateOpen) {
    const vexo2::Funciones& f = vexo2::gFunciones();
    for (; !rs.Eof(); rs.MoveNext()) {
      const std::string valor = f.ConvertirATexto(rs.Fields()["VALOR"].Value());
      valores.push_back(
          datafield ? valor : f.ConvertirATexto(rs.Fields()["DATAFIELD"].Value()) + '\n' + valor);
    }
    db.CierraRecordset(rs);
  }
  return valores;
}

std::optional<std::string> Valor(const Clave& clave, const std::string& tipo,
                                 const std::string& nombre, const std::string& datafield,
                                 const std::string& propiedad) {
  std::vector<std::string> valores = Valores(clave, tipo, nombre, datafield, propiedad);
  if (valores.empty()) return std::nullopt;
  return valores.front();
}

// Column widths of a list view: each saved row goes, in the order the rows
// were written, to the next column whose header bears the row's text.
void RestaurarColumnas(const Clave& clave, QTreeView* vista, const std::string& nombre) {
  const int columnas = vista->header()->count();
  std::vector<bool> usada(static_cast<size_t>(columnas), false);
  for (const std::string& fila : Valores(clave, "ListView", nombre, std::nullopt, "ColWidth")) {
    const size_t corte = fila.find('\n');
    const QString cabecera = QString::fromStdString(fila.substr(0, corte));
    for (int i = 0; i < columnas; ++i) {
      if (usada[static_cast<size_t>(i)] ||
          QString::fromStdString(Cortar(TituloColumna(vista, i), kLargoCampo)) != cabecera) {
        continue;
      }
      usada[static_cast<size_t>(i)] = true;
      vista->setColumnWidth(i, Pixeles(basic::LeadingNumber(fila.substr(corte + 1))));
      break;
    }
    basic::DoEvents();
  }
}

void RestaurarControl(const Clave& clave, QWidget* control, const std::string& tipo) {
  const std::string nombre = NombreControl(control);
  if (tipo == "TextBox") {
    if (EsCampoClave(control)) return;
    if (auto v = Valor(clave, tipo, nombre, ui::DataField(control), "Text")) {
      static_cast<QLineEdit*>(control)->setText(QString::fromStdString(basic::Trim(*v)));
    }
  } else if (tipo == "CheckBox") {
    if (auto v = Valor(clave, tipo, nombre, ElementoDe(control, ui::DataField(control)), "Value")) {
      auto* check = static_cast<QCheckBox*>(control);
      const double valor = basic::LeadingNumber(*v);
      if (valor == 2) {
        check->setTristate(true);
        check->setCheckState(Qt::PartiallyChecked);
      } else if (valor == 0 || valor == 1) {
        check->setCheckState(valor == 1 ? Qt::Checked : Qt::Unchecked);
      }
    }
  } else if (tipo == "OptionButton") {
    if (auto v = Valor(clave, tipo, nombre, ElementoDe(control, nombre), "Value")) {
      static_cast<QRadioButton*>(control)->setChecked(basic::Variant(basic::Trim(*v)).ToBool());
    }
  } else if (tipo == "ComboBox") {
    if (basic::EqualsNoCase(nombre, "CboPlantilla")) return;
    if (auto v = Valor(clave, tipo, nombre, ui::DataField(control), "ListIndex")) {
      auto* combo = static_cast<QComboBox*>(control);
      const double indice = basic::LeadingNumber(*v);
      if (indice > 0 && indice < combo->count()) combo->setCurrentIndex(static_cast<int>(indice));
    }
  } else if (tipo == "ListView") {
    if (control->property("CheckBoxes").toBool()) return;
    RestaurarColumnas(clave, static_cast<QTreeView*>(control), nombre);
  }
}

void Redimensionar(QWidget* frm, int ancho, int alto) {
  if (frm->minimumSize() == frm->maximumSize()) {
    frm->setFixedSize(ancho, alto);
  } else {
    frm->resize(ancho, alto);
  }
}

// The form's own place and size, then kept on the screen.
void RestaurarVentana(const Clave& clave, QWidget* frm) {
  const std::string nombre = NombreFormulario(frm);
  auto leer = [&](const char* propiedad) -> std::optional<double> {
    if (auto v = Valor(clave, nombre, nombre, "", propiedad)) return basic::LeadingNumber(*v);
    return std::nullopt;
  };
  int x = frm->x();
  int y = frm->y();
  int ancho = frm->width();
  int alto = frm->height();
  if (auto v = leer("Top")) y = Pixeles(*v);
  if (auto v = leer("Left")) x = Pixeles(*v);
  if (frm->minimumSize() != frm->maximumSize()) {
    if (auto v = leer("Width")) ancho = Pixeles(*v);
    if (auto v = leer("Height")) alto = Pixeles(*v);
  }
  const QRect pantalla = Pantalla(frm);
  const int minimo = (kMinimoTwips + kTwipsPorPixel - 1) / kTwipsPorPixel;
  if (x < 0 || x > pantalla.width()) x = 0;
  if (y < 0 || y > pantalla.height()) y = 0;
  if (ancho > pantalla.width()) ancho = pantalla.width();
  if (ancho < minimo) ancho = minimo;
  if (alto < minimo) alto = minimo;
  frm->move(x, y);
  if (ancho != frm->width() || alto != frm->height()) Redimensionar(frm, ancho, alto);
}

}  // namespace

std::string TipoControl(const QWidget* control) {
  if (qobject_cast<const QLineEdit*>(control)) return "TextBox";
  if (qobject_cast<const QCheckBox*>(control)) return "CheckBox";
  if (qobject_cast<const QRadioButton*>(control)) return "OptionButton";
  if (qobject_cast<const QComboBox*>(control)) return "ComboBox";
  if (qobject_cast<const QListWidget*>(control)) return "ListBox";
  if (qobject_cast<const QTreeView*>(control)) return "ListView";
  return "";
}

void GrabarConfigForm(QWidget* frm, const std::string& sufijo, const std::string& nombreControl,
                      bool incluirListas) {
  if (frm == nullptr) return;
  const Clave clave = ClaveDe(frm, sufijo);
  std::vector<Fila> filas;
  for (QWidget* control : Controles(frm)) {
    const std::string tipo = TipoControl(control);
    if (tipo.empty()) continue;
    for (Fila& fila : FilasDe(control, tipo, incluirListas)) filas.push_back(std::move(fila));
  }
  if (sufijo.empty()) {
    const std::string nombre = NombreFormulario(frm);
    filas.push_back({nombre, nombre, "", "Top", Twips(frm->y())});
    filas.push_back({nombre, nombre, "", "Left", Twips(frm->x())});
    filas.push_back({nombre, nombre, "", "Width", Twips(frm->width())});
    filas.push_back({nombre, nombre, "", "Height", Twips(frm->height())});
  }

  data::DB_Dll& db = data::gDB_Dll();
  if (!db.gOpenFlag) return;
  std::string borrar = "DELETE TA_CONFIG_FORM WHERE FORMULARIO = '" + Sql(clave.formulario) +
                       "' AND USUARIO= '" + Sql(clave.usuario) + "'";
  if (!nombreControl.empty()) {
    // A control is chosen by its name or by its type name; its rows go
    // either way, so no older row is left behind the new ones.
    const std::string elegido = Sql(Cortar(nombreControl, kLargoCampo));
    borrar += " and (Nombre = '" + elegido + "' or TIPOOBJETO = '" + elegido + "')";
  }
  // The rows are replaced in a transaction of this routine's own. Inside
  // another routine's transaction (a save under way on the connection)
  // nothing is written: that transaction is not this routine's to end, and
  // its rows would go or stay with work that is not theirs.
  adodb::Connection& cnn = db.gCnn();
  if (cnn.InTransaction()) return;
  bool propia = false;
  try {
    cnn.BeginTrans();
    propia = true;
    cnn.Errors().Clear();
    db.EjecutaConsultaSQL(borrar);
    if (cnn.Errors().Count() > 0) {
      propia = false;
      cnn.RollbackTrans();
      return;
    }
    for (const Fila& fila : filas) {
      if (!Elegido(nombreControl, fila)) continue;
      // A row that cannot be written is passed over.
      db.EjecutaConsultaSQL(
          "INSERT INTO TA_CONFIG_FORM (FORMULARIO,USUARIO,TIPOOBJETO,NOMBRE,PROPIEDAD,DATAFIELD,"
          "VALOR) VALUES ('" +
          Sql(clave.formulario) + "','" + Sql(clave.usuario) + "','" +
          Sql(Cortar(fila.tipo, kLargoCampo)) + "','" + Sql(Cortar(fila.nombre, kLargoCampo)) +
          "','" + Sql(Cortar(fila.propiedad, kLargoCampo)) + "','" +
          Sql(Cortar(fila.datafield, kLargoCampo)) + "','" + Sql(fila.valor) + "')");
    }
    // A refused commit is undone by the connection itself.
    propia = false;
    cnn.CommitTrans();
  } catch (const std::exception&) {
    // Only a transaction this routine began is undone here: a BeginTrans
    // that was refused began nothing.
    if (propia) {
      try {
        cnn.RollbackTrans();
      } catch (const std::exception&) {
      }
    }
  }
}

void CargarConfigForm(QWidget* frm, const std::string& sufijo, const std::string& nombreControl) {
  if (frm == nullptr || !data::gDB_Dll().gOpenFlag) return;
  const Clave clave = ClaveDe(frm, sufijo);
  for (QWidget* control : Controles(frm)) {
    const std::string tipo = TipoControl(control);
    if (tipo.empty()) continue;
    if (!nombreControl.empty() && !basic::EqualsNoCase(nombreControl, NombreControl(control))) {
      continue;
    }
    try {
      RestaurarControl(clave, control, tipo);
    } catch (const std::exception&) {
      // The control keeps its own value.
    }
  }
  if (!sufijo.empty()) return;
  try {
    RestaurarVentana(clave, frm);
  } catch (const std::exception&) {
  }
}

}  // namespace app

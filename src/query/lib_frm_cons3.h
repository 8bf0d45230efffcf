#pragma once
// Lib_FrmCons3: the suite's pick list ("Consulta..."). The rows of one SELECT
// in a report list, a search box above every column, optional check boxes,
// article thumbnails and stock colours. The caller (the query driver) sets
// the public members, shows the form modally and reads ValorDevuelto,
// Valores and Cantidades once the form has hidden itself.
//
// Positions and sizes the original gives in twips are kept in twips where
// the form computes with them (app::kTwipsPorPixel to a pixel).
//
// The form's code: lib_frm_cons3.cpp (loading and columns),
// lib_frm_cons3_busqueda.cpp (search, keys and choice),
// lib_frm_cons3_similares.cpp (the similar-articles panel) and
// lib_frm_cons3_faltante.cpp (the F12 report).
#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/variant.h"
#include "query/coleccion.h"
#include "query/lib_cls_cons3.h"

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QScrollBar;
class QTableWidget;

namespace adodb {
class Recordset;
}

namespace data {
class DB_Dll;
}

namespace ui {
class ListaFilas;
}

namespace query {

class Lib_FrmCons3 : public QDialog {
  Q_OBJECT

 public:
  explicit Lib_FrmCons3(QWidget* parent = nullptr);
  ~Lib_FrmCons3() override;

  // Public members, in the original's order.
  basic::Variant StkNivel1;
  basic::Variant StkNivel2;
  basic::Variant StkNivel3;
  basic::Variant StkNivel4;
  std::string MuestraStock;
  std::string sql;
  std::string CampoDevuelto;
  Coleccion CmpsDevueltos;
  bool CheckBoxes = false;
  std::string gConnString;
  basic::Variant ValorDevuelto;
  std::string FiltroInicial;
  std::string CampoBusqueda;
  bool OrdenarPorLwv = false;
  Coleccion Valores;
  Coleccion Cantidades;
  bool UsaCantidades = false;
  std::string ValoresDefault;
  bool CfgUsaConsultaLIKE = false;
  bool GrabarCfg = false;
  bool UsarUDBC = false;
  // The picture setting as the look-up that shows this list read it; the
  // next Form_Load takes it instead of reading the setting again, and later
  // loads read it.
  std::optional<AjusteImagen> ImagenLeida;

  // Public methods.
  // Orders the list by the date column `Cual` through the statement, for one
  // load.
  void OrdenarPorFecha(const std::string& Cual);
  // Sizes the search boxes, the list and the window from the column widths.
  void CalcularAncho();
  // Fills the list from every row of the open result (the arguments do not
  // limit it).
  void Leer(long Cdesde, long Cuantas);
  // True when the thumbnails hold the key, compared without regard to case.
  bool existeEnImage(const std::string& key) const;
  // The column headers and search boxes from the fields of the open result.
  void Encolumnar();
  // The 1-based index of the first item whose cell in `columna` (the item
  // text below 1, else that sub-item), trimmed, begins with `QueValor`,
  // trimmed, without regard to case; 0 when none does.
  long Busqueda(long columna, const std::string& QueValor);
  // The 1-based index of the first column whose caption, trimmed, equals
  // `Columna`, trimmed, without regard to case; 0 when none does.
  int16_t IndiceColumna(const std::string& Columna) const;
  // Fills the similar-articles grid with the equivalents of the article
  // `IdArticulo` (at most 50 rows of pairs, the article's own rows counted
  // and then left out), closed by the hint row.
  void CargaArticulosSimilares(const std::string& IdArticulo);
  // Clears the grid and sets its seven columns.
  void InicializaGridSimilares();
  // Shows the grid below (or above) the selected row, filled, when its
  // article has equivalents; hides it when not.
  basic::Variant TieneSimilares();

  // The form's events.
  void Form_Load();
  void Form_Resize();
  void Form_Unload();

  // Handlers of the buttons and the list.
  void CmdAceptar_Click();
  void CmdCancelar_Click();
  void CmdNueva_Click();
  void CmdTodos_Click();
  void CmdNuevo_Click();
  void CmdConfigurar_Click();
  void CmbSearch_Change(int index);
  void CmbSearch_GotFocus(int index);
  void CmbSearch_LostFocus(int index);
  // F5 on search box `index`: the statement gets one more LIKE condition.
  void RefinarBusqueda(int index);
  void ListView1_ColumnClick(int columna);
  void HScroll1_Change(int valor);
  void ListView1_ItemClick();
  // A double-click or Enter on a grid row: its article is the choice.
  void MSFlexGrid1_DblClick();

  // What the caller may look at (tests): the table the statement reads, the
  // statement of the first load, and the thumbnails' keys in order.
  const std::string& NombreTablaActual() const { return NombreTabla; }
  const std::string& SqlInicialActual() const { return SqlInicial; }
  QStringList ClavesImagenes() const { return imagenes_orden_; }

  // Controls.
  QLabel* Label1 = nullptr;
  QPushButton* CmdNuevo = nullptr;
  QPushButton* CmdTodos = nullptr;
  QPushButton* CmdConfigurar = nullptr;
  QFrame* picFields = nullptr;
  std::vector<QComboBox*> CmbSearch;
  QLabel* lblFieldName = nullptr;  // lblFieldName(0)
  ui::ListaFilas* ListView1 = nullptr;
  QTableWidget* MSFlexGrid1 = nullptr;  // made when the panel is first shown
  QScrollBar* HScroll1 = nullptr;
  QFrame* Frame1 = nullptr;
  QPushButton* CmdAceptar = nullptr;
  QPushButton* CmdCancelar = nullptr;
  QPushButton* CmdNueva = nullptr;
  QMenu* MNU_Emergente = nullptr;
  QAction* MNU_Llena = nullptr;
  QAction* MNU_Separador = nullptr;
  QAction* MNU_Cancelar = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LeerCfgColumnas();
  void GrabarCfgColumnas();
  // The similar-articles grid, made when it is first needed.
  QTableWidget* GrillaSimilares();
  bool EsGrillaSimilares(const QObject* objeto) const;
  // Enter on a grid row chooses it; true when the key was taken.
  bool MSFlexGrid1_KeyPress(QEvent* event);
  // The list's keys (accept, quantities, typing that goes to the search box).
  void ListView1_KeyDown(QKeyEvent* event);
  void Cantidad(int tecla, bool conShift);
  // F12 on an article list: the selected article reported as missing stock.
  void InformarFaltante();
  // The value of column `n` (1-based: the item text, then the sub-items) of
  // row `fila`.
  std::string ValorColumna(int fila, int n) const;
  data::DB_Dll& Datos() const;
  QComboBox* NuevaCajaBusqueda(int index);
  void Aceptar();

  // Private members of the original.
  bool ConImagen = false;
  std::string TamanioImagen;
  bool EsConsultaArticulos = false;
  std::string NombreTabla;
  std::string SqlInicial;
  adodb::Recordset* LrcsConsulta = nullptr;
  int ItemActual = -1;  // the row being filled or searched
  int16_t ColumnaActiva = 0;
  std::string SqlOrden;
  // The list's own sort column and order (one order for the whole list).
  int columnaOrden_ = 0;
  Qt::SortOrder ordenLista_ = Qt::AscendingOrder;

  // The thumbnails ("ImageArticulos"), keyed "ART_" + code; the hash is
  // keyed by the lower-case key.
  QHash<QString, QIcon> imagenes_;
  QStringList imagenes_orden_;
  bool cargado_ = false;
};

// The statement of the similar-articles panel that reads the equivalents
// rows (code, description, short description, brand, stock, supplier's
// code) of the articles in `lista` (literals separated by commas).
std::string SentenciaArticulosSimilares(const std::string& lista);

// Program names of the suite that the list's buttons start (through
// app::MenuExes with "SHELL:" in front).
struct ProgramasConsulta {
  static constexpr const char* kTablasGenerales = "TablasGenerales.exe";
  static constexpr const char* kCuentas = "Cuentas.exe";
  static constexpr const char* kTecnicos = "Tecnicos.exe";
  static constexpr const char* kVendedores = "Vendedores.exe";
  static constexpr const char* kArticulos = "Articulos.exe";
  static constexpr const char* kArticulosCompras = "ArticulosCompras.exe";
  static constexpr const char* kConfigurador = "ConfigConsultas.exe";
};

}  // namespace query

#pragma once
// Lib_FrmCons3Tree: the tree variant of the pick list ("Consulta..."). The
// rows of a query become a hierarchy of codes: the families by the parent
// the database computes, any other query by the longest code prefix. The
// caller sets sql and CampoDevuelto, shows the form modally and reads
// ValorDevuelto (or Valores with check boxes) once it has hidden itself.
#include <QDialog>
#include <QHash>
#include <memory>
#include <string>
#include <vector>

#include "platform/basic/variant.h"
#include "query/coleccion.h"

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace query {

// The statement of the family tree: each family with the family it hangs
// from (the greatest shorter code that sorts before it).
inline constexpr char kSqlFamilias[] =
    "SELECT     TOP 100 PERCENT IdFamilia, Descripcion, "
    "(SELECT     TOP 1 idfamilia FROM @Admin_v_ta_familias a  "
    " Where a.IdFamilia < b.IdFamilia And (Len(LTrim(RTrim(a.IdFamilia))) < "
    "Len(LTrim(RTrim(b.IdFamilia)))) "
    " ORDER BY idfamilia DESC) AS [relative] FROM dbo.V_TA_FAMILIAS b Where IdFamilia<>'' "
    "ORDER BY IdFamilia";

class Lib_FrmCons3Tree : public QDialog {
  Q_OBJECT

 public:
  explicit Lib_FrmCons3Tree(QWidget* parent = nullptr);
  ~Lib_FrmCons3Tree() override;

  // Public members, in the original's order.
  std::string sql;
  std::string CampoDevuelto;
  Coleccion CmpsDevueltos;
  bool CheckBoxes = false;
  std::string gConnString;  // not used here
  basic::Variant ValorDevuelto;
  std::string FiltroInicial;   // not used here
  std::string CampoBusqueda;   // not used here
  bool OrdenarPorLwv = false;  // not used here
  Coleccion Valores;
  Coleccion Cantidades;        // not used here
  bool UsaCantidades = false;  // not used here

  // The family tree of V_TA_FAMILIAS (sets its own sql).
  void ArmarTreeVFamilias();

  // The form's events and handlers.
  void Form_Load();
  void Form_Unload();
  void CmdAceptar_Click();
  void CmdCancelar_Click();
  void CmdNueva_Click();
  // Type-ahead: selects the first node whose code or description begins
  // with the search text.
  void CmbSearch_Change();
  // F5 in the search box: the query gets one more description condition.
  void RefinarBusqueda();
  // The check state of `nodo` passed to six levels of its descendants.
  void TreeV_NodeCheck(QTreeWidgetItem* nodo);

  // The node of key `clave` ("A" + code), nullptr when there is none.
  QTreeWidgetItem* Nodo(const std::string& clave) const;
  static std::string Clave(const QTreeWidgetItem* nodo);

  // Controls.
  QTreeWidget* TreeV = nullptr;
  std::vector<QComboBox*> CmbSearch;  // CmbSearch(0)
  QPushButton* CmdAceptar = nullptr;
  QPushButton* CmdCancelar = nullptr;
  QPushButton* CmdNueva = nullptr;
  QFrame* Frame1 = nullptr;
  QLabel* Label1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // `sinUso` is not read.
  void ArmarTreeVAutomatico(const basic::Variant& sinUso = basic::Variant());
  void Construir();
  QTreeWidgetItem* Raiz();
  QTreeWidgetItem* Agregar(QTreeWidgetItem* padre, const std::string& clave,
                           const std::string& texto);

  std::string SqlBase;
  std::string SqlOrden;
  bool cargado_ = false;
  bool propagando_ = false;
  // Nodes by their key folded to upper case (keys differ in more than case
  // only through the codes' own case, which the prefix rule ignores).
  QHash<QString, QTreeWidgetItem*> nodos_;
  // Nodes by their exact key (keys are unique as written).
  QHash<QString, QTreeWidgetItem*> claves_;
};

}  // namespace query

#pragma once
// FrmArtAlta: the article registration form. The operator creates a new
// article or completes a stored one from its bar code: description, sale
// price, cost, utility, VAT rate, rubro, brand, unit, family, supplier and
// picture. Another screen of the suite opens it (after a scan that found
// nothing, or from a query, DesdeConsulta), sets some public members first and
// reads pAceptar and CodArtNuevo once the form hides.
//
// Controls carry their names as objectName; arrays are "name(index)" with
// their column as DataField and their table as Tag (platform/ui/control_array.h):
//   txtfields(0..13)  the entry fields (IdArticulo, Descripcion, Precio,
//                     IdUnidad, IdRubro, IdTipo, IdFamilia, Costo, Codigo,
//                     TasaIVA, Utl_P1, CodigoArtProveedor, CuentaProveedor,
//                     RutaImagen)
//   TxtDesc(0..3), lblDesc(0..4), ChkFields(0..1), lbRubro(0..4)
//   ChkLimpiar, ChkControlPrecios, ChkOrdenDP, ChkBuscarImagen, ChkBaseMaestra
//   CmdAlta, CmdCancelar, CmdConsultar, CmdMaestro, Command1, CmdBuscar1,
//   CmdPegar, CmdQuitar1, CmdGoogle; FramAlta; PicLogo, imglogo (pictures);
//   ListView1 (the offers); labels Label1..Label5, Label9, LblLista,
//   lblPreciosIva, LblProceso, lblMensaje.
//
// The form is loaded (Form_Load) when it is first shown, or by its caller
// through Form_Load once the public members are set. The key map (F2 save,
// Esc cancel, F7 master base, F5 query) sees every key before the controls
// and consumes none.
#include <QWidget>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/adodb/recordset.h"
#include "platform/basic/currency.h"
#include "platform/basic/variant.h"
#include "productinfo/formulario_articulo.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace data {
class DB_Dll;
}
namespace ui {
class PictureBox;
}

namespace articles {

class FrmArtAlta : public QWidget, public productinfo::FormularioArticulo {
  Q_OBJECT

 public:
  explicit FrmArtAlta(QWidget* parent = nullptr);
  ~FrmArtAlta() override;

  // The form's interface to its caller, in this order.
  bool pAceptar = false;
  std::string CodArtNuevo;
  std::string pIdLista;
  bool DesdeConsulta = false;
  bool AutoSearch = false;
  std::string EANToSearh;
  bool pOnlySearch = false;
  bool pAccept = false;
  std::string pEAN;
  std::string pDescription;
  std::string pDescriptionBrand;
  std::string pDescriptionUnitOfMeasurement;
  std::string pImageLinkToDownload;
  std::string pImageName;
  std::string URL_SERVICE;
  std::string API_KEY;
  std::string Description;
  std::string ImageLinkToDownload;
  std::string ImageName;
  std::string DescriptionBrand;
  std::string DescriptionUnitOfMeasurement;
  std::string ErrMessage;

  // Shows the stored article whose row the caller loaded into RsArticulo (and
  // whose bar code it wrote into txtfields(8)).
  void AsignarDatos();
  // Shows the picture file `Imagen` in imglogo and, scaled, in PicLogo.
  void AsignarFoto(const std::string& Imagen) override;
  // Prepares the form for a fresh entry.
  void Inicializa() override;
  // Moves CodArtNuevo (trimmed) into the bar-code field and empties it.
  basic::Variant PonerCodigo();
  // Saves the article on the form (grabar_articulo.h): the edit save of a
  // stored article, and the save of F2, which creates a new article or hands
  // a stored one to the edit save. FalloGrabacion tells the outcome.
  void ActualizarDatos();
  void AltaArticulos();

  // Commands, public so that the key map and the caller can run them.
  void CmdAlta_Click();
  void cmdCancelar_Click();
  void CmdMaestro_Click();

  // Loading, activation and unloading. Form_Load runs once.
  void Form_Load();
  void Form_Activate();
  void Form_Unload();

  // The article row AsignarDatos shows (created on first use).
  adodb::Recordset& RsArticulo();

  // The data-access object of the form's statements: gDB_Dll() unless set.
  data::DB_Dll& BaseDatos();
  void SetBaseDatos(data::DB_Dll* db) { db_ = db; }

  // The code of a rubro, brand, unit, family, colour, size or sex description
  // on the form's database, the row created when missing (articles/codigos.h).
  std::string ElCodigo(const std::string& Tabla, std::string& Valor) override;
  // The free numeric identifier for a new article: Codigo comes in proposed
  // and goes out to use; a hole in the numbering is also written into the
  // IdArticulo field (articles/codigo_libre.h). Called by the save.
  void BuscarCodigoLibre(std::string& Codigo);

  // productinfo::FormularioArticulo
  QWidget* Ventana() override { return this; }
  std::string CarpetaImagenes() const override { return CarpetaImagenes_; }
  // The product look-up's copies go into pDescription ... pImageName.
  void GuardarCopias(const productinfo::CopiasBusqueda& copias) override;

  // Controls.
  QGroupBox* FramAlta = nullptr;
  std::array<QLineEdit*, 14> txtfields{};
  std::array<QLineEdit*, 4> TxtDesc{};
  std::array<QLabel*, 5> lblDesc{};
  std::array<QCheckBox*, 2> ChkFields{};
  std::array<QLabel*, 5> lbRubro{};
  QCheckBox* ChkLimpiar = nullptr;
  QCheckBox* ChkControlPrecios = nullptr;
  QCheckBox* ChkOrdenDP = nullptr;
  QCheckBox* ChkBuscarImagen = nullptr;
  QCheckBox* ChkBaseMaestra = nullptr;
  QPushButton* CmdAlta = nullptr;
  QPushButton* CmdCancelar = nullptr;
  QPushButton* CmdConsultar = nullptr;
  QPushButton* CmdMaestro = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* CmdBuscar1 = nullptr;
  QPushButton* CmdPegar = nullptr;
  QPushButton* CmdQuitar1 = nullptr;
  QPushButton* CmdGoogle = nullptr;
  ui::PictureBox* PicLogo = nullptr;
  ui::PictureBox* imglogo = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;  // Label4(2)
  QLabel* Label5 = nullptr;
  QLabel* Label9 = nullptr;
  QLabel* LblLista = nullptr;
  QLabel* lblPreciosIva = nullptr;
  QLabel* LblProceso = nullptr;
  QLabel* lblMensaje = nullptr;
  QTreeWidget* ListView1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend struct FrmArtAltaPrueba;
  friend struct FrmArtAltaCampos;

  void CrearControles();

  // Field validation, entry-field events and field query
  // (frm_art_alta_campos.cpp).
  void CampoValida(QLineEdit* Texto);
  void CampoValidaCodigo(const std::string& T);
  void CampoValidaRelacion(const std::string& columna, const std::string& T);
  void CampoValidaProveedor(QLineEdit* Texto, std::string T, std::string& mensaje);
  void CampoValidaArticuloProveedor(const std::string& T);
  // `enFormulario`: the focus moved inside the form (not a window becoming
  // active again or a box closing).
  void txtfields_GotFocus(int Index, bool enFormulario);
  void txtfields_LostFocus(int Index);
  void txtfields_KeyDown(int Index, int& KeyCode, int Shift);
  void txtfields_KeyPress(int Index, int& KeyAscii);
  void txtfields_KeyUp(int Index, int KeyCode, int Shift);
  void txtfields_Validate(int Index, bool& Cancel);
  bool EventoCampo(QLineEdit* campo, QEvent* event);
  // Before a save: the price, cost or utility field the operator is typing
  // in is validated as when it is confirmed, and an amount the save could
  // not read, in any of the three, refuses the save with its field's message
  // and the focus in that field. False: nothing is to be saved.
  bool ImportesParaGrabar();
  void VerRelacion();
  basic::Variant EnfocaProveedor();
  // The member of `controles` bound to `columna`; raises 340 when none is.
  template <class Arreglo>
  auto Miembro(const Arreglo& controles, const std::string& columna) const;
  void Form_KeyDown(int KeyCode, int Shift);
  void ChkBaseMaestra_Click();
  void ChkBuscarImagen_Click();
  void ChkControlPrecios_Click();
  void ChkOrdenDP_Click();
  void ChkLimpiar_Click();
  void CmdConsultar_Click();
  void Command1_Click();
  // The field query of the field that last had the focus.
  void ConsultarCampo();
  void RecalcularPrecios(std::string& Campo, std::string& Texto, bool& DesdeCosto);

  QLineEdit* Campo(const std::string& columna) const;
  QCheckBox* Casilla(const std::string& columna) const;
  void GrabarChkLimpiar();
  void BuscarFoto(const std::string& id, const std::string& base, bool rutaGuardada);
  // One save of either road on the form's values (alta_articulos.cpp).
  void GrabarArticulo(bool alta);

  // Private state shared by the form's routines.
  bool FalloValidacion = false;
  bool FalloGrabacion = false;
  bool Grabando = false;
  std::string CarpetaImagenes_;
  int16_t DigitosCodigoBalanza = 5;
  bool FlagRetail = false;
  bool FlagClase2ConIva = false;
  bool FlagMaestroConIva = false;
  basic::Currency TasaIvaActual;
  int16_t IndiceCampoActual = 0;
  std::unique_ptr<adodb::Recordset> RsArticulo_;
  std::unique_ptr<adodb::Recordset> RsRelacion;
  basic::Variant ArticuloNuevo;
  bool ArticuloExistente = false;
  basic::Currency PrecioActual;
  basic::Currency CostoActual;
  basic::Currency UtilidadActual;
  std::string ClaseVenta;

  bool validando_ = false;  // CampoValida is running
  data::DB_Dll* db_ = nullptr;
  mutable std::map<std::string, QLineEdit*> campos_;  // column (upper case) -> field
  // The fields and check boxes with their columns, read once: a control's
  // column is set when the form is built and never changes.
  std::vector<QWidget*> controlesCampos_;
  std::vector<std::string> columnasCampos_;  // trimmed, upper case
  std::vector<std::string> columnasCasillas_;
  bool enGrabacion_ = false;      // a save is running: F2 does nothing
  bool cierrePendiente_ = false;  // a close asked for while a save ran
  bool cargado_ = false;
  bool descargado_ = false;
};

}  // namespace articles

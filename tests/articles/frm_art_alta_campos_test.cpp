// The article form's entry fields on an embedded database, offscreen, prompts
// and query forms scripted: the validation of a confirmed field, the events of
// the fields (Enter, leaving a field, price-control mode) and the field query.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "articles/colaboradores.h"
#include "articles/frm_art_alta.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "entorno_formulario.h"
#include "platform/adodb/connection.h"
#include "platform/adodb/recordset.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"
#include "platform/vexo2/funciones.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace articles {

struct FrmArtAltaCampos {
  static bool FalloValidacion(const FrmArtAlta& f) { return f.FalloValidacion; }
  static bool ArticuloExistente(const FrmArtAlta& f) { return f.ArticuloExistente; }
  static bool ArticuloNuevo(const FrmArtAlta& f) { return f.ArticuloNuevo.ToBool(); }
  static void Grabando(FrmArtAlta& f, bool v) { f.Grabando = v; }
  static basic::Currency PrecioActual(const FrmArtAlta& f) { return f.PrecioActual; }
  static void CampoValida(FrmArtAlta& f, QLineEdit* campo) { f.CampoValida(campo); }
  static void ConsultarCampo(FrmArtAlta& f) { f.ConsultarCampo(); }
  static void VerRelacion(FrmArtAlta& f) { f.VerRelacion(); }
};

namespace {

using P = FrmArtAltaCampos;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string T(const QString& s) { return s.toStdString(); }
std::string Id(const char* n) { return vexo2::gFunciones().PrepararTexto(n, 25); }

void Enter(QWidget* w) {
  QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(w, &e);
}
void Tecla(QWidget* w, Qt::Key tecla) {
  QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// The prompts with a real box in front of each answer: a window of its own
// that takes the focus and closes. Offscreen, as on a display without a
// window manager, no window of the program is active afterwards.
class CajasReales : public testsupport::ScriptedPrompts {
 public:
  int MsgBox(const std::string& text, int style, const std::string& title) override {
    QMessageBox caja;
    QTimer::singleShot(0, &caja, &QDialog::accept);
    caja.exec();
    return ScriptedPrompts::MsgBox(text, style, title);
  }
};
// The focus moves into `w` (or out of it) for `razon`.
void Foco(QWidget* w, QEvent::Type tipo, Qt::FocusReason razon) {
  QFocusEvent e(tipo, razon);
  QApplication::sendEvent(w, &e);
}

class CamposTest : public ::testing::Test, public prueba::EntornoFormulario {
 protected:
  CamposTest() {
    const char* sql[] = {
        "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('PIVA','DATOS','21'),"
        "('PIVAREC','DATOS','10,5'),('PIVADIF','DATOS','100'),('Gour_ListaPR','DATOS','1')",
        "INSERT INTO V_TA_RUBROS (idrubro, descripcion, pesable) VALUES ('   1','Carnes',1),"
        "('   2','Almacen',0)",
        "INSERT INTO V_TA_TipoArticulo (idTipo, descripcion) VALUES ('   4','La Pampeana')",
        "INSERT INTO V_TA_UNIDAD (idunidad, descripcion) VALUES ('KG','Kilogramo')",
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, CodigoOpcional, TipoVista) VALUES "
        "('2.1.1.1','Distribuidora Sur','P100','PR'),('1.1.3.1','Carniceria','C100','CL'),"
        "('4.1.1','Ventas','V1','OT')",
    };
    for (const char* s : sql) Ejecutar(s);
    Ejecutar(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, idrubro, IdTipo, IdUnidad, Costo, "
        "Precio1, TasaIVA, CodigoBarra, CuentaProveedor, CodigoArtProveedor) VALUES ('" +
        Id("12") + "','Asado','   1','   4','KG',100,121,21,'" + Id("7790000000010") +
        "','2.1.1.1','" + Id("PRV-1") + "')");
    f_.show();
    QApplication::setActiveWindow(&f_);
  }
  QLineEdit* Campo(const char* columna) {
    return static_cast<QLineEdit*>(ui::FindByDataField(&f_, "txtfields", columna));
  }
  std::string Texto(const char* columna) { return T(Campo(columna)->text()); }
  // Types `texto` into the field and confirms it with Enter.
  void Confirmar(const char* columna, const std::string& texto) {
    QLineEdit* c = Campo(columna);
    c->setFocus(Qt::TabFocusReason);
    c->setText(QString::fromStdString(texto));
    Enter(c);
  }

  testsupport::ScriptedPrompts avisos_;
  FrmArtAlta f_;
};

// -- the bar code ---------------------------------------------------------------

TEST_F(CamposTest, AStoredBarCodeShowsTheArticleAndItsDescriptions) {
  Confirmar("Codigo", " 7790000000010 ");
  EXPECT_TRUE(P::ArticuloExistente(f_));
  EXPECT_FALSE(P::ArticuloNuevo(f_));
  EXPECT_EQ(Texto("Descripcion"), "Asado");
  EXPECT_EQ(T(f_.TxtDesc[0]->text()), "Carnes");
  EXPECT_EQ(T(f_.TxtDesc[1]->text()), "La Pampeana");
  EXPECT_EQ(T(f_.TxtDesc[2]->text()), "Kilogramo");
  EXPECT_EQ(T(f_.lblDesc[4]->text()), "Distribuidora Sur");
  EXPECT_EQ(QApplication::focusWidget(), Campo("Precio"));
}

TEST_F(CamposTest, AnUnknownBarCodeByTheKeepValuesBoxAndTheMasterBase) {
  struct Caso {
    Qt::CheckState limpiar;
    const char* maestra;
    const char* descripcion;  // the description afterwards
    bool aviso;
  };
  const Caso casos[] = {
      {Qt::Unchecked, "", "", false},
      {Qt::Unchecked, "Yerba 1 kg", "Yerba 1 kg", false},
      {Qt::Checked, "Yerba 1 kg", "Yerba 1 kg", false},
      {Qt::Checked, "", "previa", true},
      {Qt::PartiallyChecked, "Yerba 1 kg", "previa", true},
      {Qt::PartiallyChecked, "", "previa", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.maestra) + " " + std::to_string(c.limpiar));
    Colaboradores col;
    const std::string maestra = c.maestra;
    col.ObtenerDescMaestra = [maestra](productinfo::FormularioArticulo&, const std::string&, bool&,
                                       std::string&) { return maestra; };
    SetColaboradores(col);
    f_.ChkLimpiar->setCheckState(c.limpiar);
    Campo("Descripcion")->setText("previa");
    Campo("IdArticulo")->setText("55");
    if (c.aviso) {
      avisos_.ExpectMsgBox("El producto no existe, complete la descripcion para darlo de alta!",
                           ui::kAnswerOk, ui::kInformation, "Atenci\xC3\xB2n");
    }
    Confirmar("Codigo", "7799999999999");
    EXPECT_EQ(Texto("Descripcion"), c.descripcion);
    EXPECT_EQ(Texto("IdArticulo"), c.aviso ? "" : "55");
    EXPECT_TRUE(P::ArticuloNuevo(f_));
    EXPECT_FALSE(P::ArticuloExistente(f_));
  }
}

TEST_F(CamposTest, ABlankBarCodeDownloadsThePictureWhenAsked) {
  int descargas = 0;
  Colaboradores col;
  col.DescargarImagen = [&](productinfo::FormularioArticulo&) { ++descargas; };
  SetColaboradores(col);
  Confirmar("Codigo", "  ");
  EXPECT_EQ(descargas, 0);
  f_.ChkBuscarImagen->setChecked(true);
  Confirmar("Codigo", "  ");
  EXPECT_EQ(descargas, 1);
  EXPECT_TRUE(P::ArticuloNuevo(f_));
  EXPECT_EQ(QApplication::focusWidget(), Campo("Precio"));
}

TEST_F(CamposTest, AColumnInAnotherLetterCaseTakesTheSameBranch) {
  ui::SetDataField(Campo("Codigo"), "CODIGO");
  QLineEdit* c = f_.txtfields[8];
  c->setText("7790000000010");
  P::CampoValida(f_, c);
  EXPECT_TRUE(P::ArticuloExistente(f_));
}

// -- VAT, cost and price ------------------------------------------------------------

TEST_F(CamposTest, TheVatRateMustBeInRangeAndConfigured) {
  struct Caso {
    const char* tasa;
    const char* mensaje;  // "" accepted
  };
  const Caso casos[] = {
      {"0", ""},
      {"", ""},
      {"100", ""},
      {"10,5", ""},
      {"101", "Alicuota de IVA debe ser Mayor o Igual a 0 y menor o igual a 100"},
      {"-1", "Alicuota de IVA debe ser Mayor o Igual a 0 y menor o igual a 100"},
      {"10", "Alicuota de IVA no habilitada en configuraci\xC3\xB3n"},
      // Text that is no number would be stored as a rate of 0.
      {"abc", "Alicuota de IVA debe ser Mayor o Igual a 0 y menor o igual a 100"},
  };
  // Enter goes on to the rubro; a known one, so that leaving it again for
  // the next case keeps the focus where the case puts it.
  Campo("IdRubro")->setText("1");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tasa);
    if (*c.mensaje) {
      avisos_.ExpectMsgBox(c.mensaje, ui::kAnswerOk, ui::kCritical, "Aviso al operador...");
    }
    Confirmar("TasaIVA", c.tasa);
    EXPECT_EQ(P::FalloValidacion(f_), *c.mensaje != '\0');
    // A failed check keeps the focus in the field.
    if (*c.mensaje) {
      EXPECT_EQ(QApplication::focusWidget(), Campo("TasaIVA"));
    }
  }
}

TEST_F(CamposTest, PriceAndCostOfMoreThanTenCharactersAreRefused) {
  Campo("Costo")->setText("100");
  Campo("TasaIVA")->setText("0");
  Confirmar("Precio", "1234567,50");  // 10 characters
  EXPECT_FALSE(P::FalloValidacion(f_));
  avisos_.ExpectMsgBox("Verifique el campo precio, limite 10 caracteres", ui::kAnswerOk,
                       ui::kCritical);
  Confirmar("Precio", "12345678,50");
  EXPECT_TRUE(P::FalloValidacion(f_));
  EXPECT_EQ(P::PrecioActual(f_), *basic::Currency::ParseInvariant("1234567.5"));
  EXPECT_EQ(QApplication::focusWidget(), Campo("Precio"));
  avisos_.ExpectMsgBox("Verifique el campo COSTO, limite 10 caracteres", ui::kAnswerOk,
                       ui::kCritical);
  Confirmar("Costo", "10000000,00");
}

// A price or cost its check refuses changes no other field, confirmed with
// Enter or left with the mouse: the price, the utility and the price last
// seen stay as they were.
TEST_F(CamposTest, ARefusedAmountChangesNoOtherField) {
  Campo("TasaIVA")->setText("0");
  Confirmar("Costo", "100");
  Confirmar("Utl_P1", "30");
  ASSERT_EQ(Texto("Precio"), "130,00");
  struct Caso {
    const char* columna;
    const char* texto;
    const char* mensaje;
    bool conRaton;  // left with the mouse, else confirmed with Enter
  };
  const char* costo = "Verifique el campo COSTO, limite 10 caracteres";
  const char* precio = "Verifique el campo precio, limite 10 caracteres";
  const Caso casos[] = {
      {"Costo", "12345678901", costo, true},
      {"Costo", "12345678901", costo, false},
      {"Precio", "12345678901", precio, true},
      {"Precio", "12345678901", precio, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.columna) + (c.conRaton ? " left with the mouse" : " with Enter"));
    QLineEdit* campo = Campo(c.columna);
    const QString antes = campo->text();
    avisos_.ExpectMsgBox(c.mensaje, ui::kAnswerOk, ui::kCritical);
    if (c.conRaton) {
      campo->setFocus(Qt::MouseFocusReason);
      campo->setText(c.texto);
      Campo("Descripcion")->setFocus(Qt::MouseFocusReason);
    } else {
      Confirmar(c.columna, c.texto);
    }
    ASSERT_EQ(avisos_.Pending(), 0u);
    EXPECT_EQ(Texto("Precio"), std::string(c.columna) == "Precio" ? c.texto : "130,00");
    EXPECT_EQ(Texto("Utl_P1"), "30");
    EXPECT_EQ(Texto("Costo"), std::string(c.columna) == "Costo" ? c.texto : "100");
    EXPECT_EQ(P::PrecioActual(f_), basic::Currency::FromInteger(130));
    campo->setText(antes);
  }
}

TEST_F(CamposTest, TheSamePriceOrASaveInProgressDoNotRecalculate) {
  Campo("Costo")->setText("100");
  Campo("TasaIVA")->setText("0");
  Confirmar("Precio", "130");
  EXPECT_EQ(Texto("Utl_P1"), "30");
  Campo("Utl_P1")->setText("x");
  Confirmar("Precio", "130,00");  // the same amount
  EXPECT_EQ(Texto("Utl_P1"), "x");
  P::Grabando(f_, true);
  Confirmar("Precio", "150");
  EXPECT_EQ(Texto("Utl_P1"), "x");
  EXPECT_EQ(P::PrecioActual(f_), basic::Currency::FromInteger(130));
}

TEST_F(CamposTest, TheUtilityComputesThePrice) {
  Campo("Costo")->setText("100");
  Campo("TasaIVA")->setText("21");
  Confirmar("Utl_P1", "30");
  EXPECT_EQ(Texto("Precio"), "130,00");  // no VAT flag set
}

// -- related rows and suppliers -------------------------------------------------------

TEST_F(CamposTest, ARubroShowsItsDescriptionAndDecidesWeighing) {
  Confirmar("IdRubro", "1");
  EXPECT_EQ(T(f_.lblDesc[0]->text()), "Carnes");
  EXPECT_EQ(T(f_.TxtDesc[0]->text()), "Carnes");
  EXPECT_TRUE(f_.ChkFields[1]->isChecked());
  Confirmar("IdRubro", "2");
  EXPECT_FALSE(f_.ChkFields[1]->isChecked());
  // Unknown: the operator is sent to the description box, no failure.
  Confirmar("IdRubro", "99");
  EXPECT_FALSE(P::FalloValidacion(f_));
  EXPECT_EQ(QApplication::focusWidget(), f_.TxtDesc[0]);
}

TEST_F(CamposTest, TheSupplierAccountIsResolvedAndMustBeASupplierOrClient) {
  Confirmar("CuentaProveedor", "P100");  // by its optional code
  EXPECT_FALSE(P::FalloValidacion(f_));
  EXPECT_EQ(Texto("CuentaProveedor"), "2.1.1.1");
  EXPECT_EQ(T(f_.lblDesc[4]->text()), "Distribuidora Sur");
  Confirmar("CuentaProveedor", "1.1.3.1");  // a client is accepted
  EXPECT_FALSE(P::FalloValidacion(f_));
  avisos_.ExpectMsgBox("El Codigo Ingresado no Corresponde a un Proveedor ", ui::kAnswerOk,
                       ui::kCritical, "Aviso al operador...");
  Confirmar("CuentaProveedor", "V1");
  EXPECT_TRUE(P::FalloValidacion(f_));
  avisos_.ExpectMsgBox("El Codigo Ingresado es inexistente!!!", ui::kAnswerOk, ui::kCritical);
  Confirmar("CuentaProveedor", "x' OR '1'='1");
  EXPECT_TRUE(P::FalloValidacion(f_));
}

TEST_F(CamposTest, ASupplierArticleCodeTakenIsAWarningOnlyWhileCreating) {
  Campo("CuentaProveedor")->setText("2.1.1.1");
  avisos_.ExpectMsgBox(
      "El Codigo Ingresado para ese proveedor ya existe!!!\r\nEs solo un aviso, puede continuar",
      ui::kAnswerOk, ui::kInformation, "Atencion");
  Confirmar("CodigoArtProveedor", "PRV-1");
  EXPECT_FALSE(P::FalloValidacion(f_));
  // Editing the stored article: no warning.
  Confirmar("Codigo", "7790000000010");
  Campo("CuentaProveedor")->setText("2.1.1.1");
  Confirmar("CodigoArtProveedor", "PRV-1");
}

// -- events ---------------------------------------------------------------------------

TEST_F(CamposTest, EnterAdvancesUnlessTheValidationMovedTheFocus) {
  Confirmar("Codigo", "7791234567897");  // a new article: to the price
  EXPECT_EQ(QApplication::focusWidget(), Campo("Precio"));
  Confirmar("Costo", "100");  // then the next field
  EXPECT_EQ(QApplication::focusWidget(), Campo("Utl_P1"));
}

TEST_F(CamposTest, EnterMovesOnAfterAMessageBox) {
  Campo("CuentaProveedor")->setText("2.1.1.1");
  {
    // The warning of a supplier's code already taken is a box; the check
    // does not fail, so Enter goes on to the next field.
    CajasReales cajas;
    cajas.ExpectMsgBox(HasSubstr("ya existe"), ui::kAnswerOk);
    Confirmar("CodigoArtProveedor", "PRV-1");
    ASSERT_EQ(cajas.Records().size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), nullptr);  // as the box leaves the program
    EXPECT_EQ(f_.focusWidget(), Campo("CuentaProveedor"));
  }
  ui::SetPrompts(&avisos_);
  // The window active again: the operator types into the next field.
  QApplication::setActiveWindow(&f_);
  EXPECT_EQ(QApplication::focusWidget(), Campo("CuentaProveedor"));
}

TEST_F(CamposTest, DescriptionAndPriceOrderJumpsToThePrice) {
  Confirmar("Descripcion", "Yerba");
  EXPECT_EQ(QApplication::focusWidget(), Campo("Costo"));
  f_.ChkOrdenDP->setChecked(true);
  Confirmar("Descripcion", "Yerba");
  EXPECT_EQ(QApplication::focusWidget(), Campo("Precio"));
}

TEST_F(CamposTest, LeavingAFieldValidatesItOnceButNeverTheDescription) {
  std::vector<std::string> consultas;
  Colaboradores col;
  col.ObtenerDescMaestra = [&](productinfo::FormularioArticulo&, const std::string& codigo, bool&,
                               std::string&) {
    consultas.push_back(codigo);
    return std::string();
  };
  SetColaboradores(col);
  QLineEdit* codigo = Campo("Codigo");
  Foco(codigo, QEvent::FocusIn, Qt::TabFocusReason);
  codigo->setText("7791111111111");
  Foco(codigo, QEvent::FocusOut, Qt::TabFocusReason);
  EXPECT_THAT(consultas, ElementsAre("7791111111111"));
  // Confirmed with Enter, then left with a click: not validated again.
  Foco(codigo, QEvent::FocusIn, Qt::MouseFocusReason);
  Enter(codigo);
  Foco(codigo, QEvent::FocusOut, Qt::MouseFocusReason);
  EXPECT_EQ(consultas.size(), 2u);
  // A box or another window taking the focus is no move inside the form.
  Foco(codigo, QEvent::FocusIn, Qt::TabFocusReason);
  Foco(codigo, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  Foco(codigo, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  EXPECT_EQ(consultas.size(), 2u);
  // The description is validated by Enter only.
  QLineEdit* descripcion = Campo("Descripcion");
  Foco(descripcion, QEvent::FocusIn, Qt::TabFocusReason);
  descripcion->setText("Yerba");
  Foco(descripcion, QEvent::FocusOut, Qt::TabFocusReason);
  EXPECT_EQ(Texto("Descripcion"), "Yerba");
}

TEST_F(CamposTest, AMessageBoxDoesNotValidateTheFieldAgain) {
  // The box of a failed check takes the focus away from the window and gives
  // it back: the field is not validated a second time.
  avisos_.ExpectMsgBox(HasSubstr("Alicuota"), ui::kAnswerOk);
  QLineEdit* tasa = Campo("TasaIVA");
  Foco(tasa, QEvent::FocusIn, Qt::TabFocusReason);
  tasa->setText("101");
  Foco(tasa, QEvent::FocusOut, Qt::TabFocusReason);
  Foco(tasa, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  Foco(tasa, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  EXPECT_TRUE(avisos_.Records().size() == 1u);
}

TEST_F(CamposTest, PriceControlModeSendsEveryFocusToTheBarCode) {
  f_.ChkControlPrecios->setChecked(true);
  Campo("Descripcion")->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(QApplication::focusWidget(), Campo("Codigo"));
}

TEST_F(CamposTest, QuotesAreFilteredFromTypedText) {
  QLineEdit* c = Campo("Descripcion");
  c->setFocus(Qt::TabFocusReason);
  for (const char* t : {"O", "'", "K"}) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, t);
    QApplication::sendEvent(c, &e);
  }
  EXPECT_EQ(Texto("Descripcion"), "OK");
}

// -- the field query ----------------------------------------------------------------

TEST_F(CamposTest, F5OnAFieldWithoutTableDoesNothing) {
  bool llamada = false;
  Colaboradores col;
  col.EjecutaConsultaTabla = [&](std::string&) {
    llamada = true;
    return std::string("1");
  };
  SetColaboradores(col);
  Campo("Descripcion")->setFocus(Qt::TabFocusReason);
  P::ConsultarCampo(f_);
  EXPECT_FALSE(llamada);
}

TEST_F(CamposTest, F5ChoosingAnArticleFillsTheFormWithoutEnter) {
  Colaboradores col;
  col.SubConsultaLike = [](const std::string& tabla) {
    EXPECT_EQ(tabla, "V_MA_Articulos");
    return std::string("12");
  };
  SetColaboradores(col);
  Campo("IdArticulo")->setFocus(Qt::TabFocusReason);
  P::ConsultarCampo(f_);
  EXPECT_TRUE(P::ArticuloExistente(f_));
  EXPECT_EQ(Texto("Descripcion"), "Asado");
  EXPECT_EQ(Texto("Codigo"), Id("7790000000010"));  // as stored
  EXPECT_EQ(Texto("IdArticulo"), "7790000000010");
  EXPECT_EQ(T(f_.TxtDesc[0]->text()), "Carnes");
  EXPECT_EQ(QApplication::focusWidget(), Campo("IdArticulo"));  // no Enter
}

TEST_F(CamposTest, F5CancelledWritesNothing) {
  Colaboradores col;
  col.EjecutaConsultaTabla = [](std::string&) { return std::string(); };
  SetColaboradores(col);
  Campo("IdRubro")->setText("7");
  Campo("IdRubro")->setFocus(Qt::TabFocusReason);
  P::ConsultarCampo(f_);
  EXPECT_EQ(Texto("IdRubro"), "7");
  EXPECT_EQ(QApplication::focusWidget(), Campo("IdRubro"));
}

TEST_F(CamposTest, F5ChoosingARubroTrimsValidatesAndAdvances) {
  std::string tablaPedida;
  Colaboradores col;
  col.EjecutaConsultaTabla = [&](std::string& tabla) {
    tablaPedida = tabla;
    return std::string("   1 ");
  };
  SetColaboradores(col);
  Campo("IdRubro")->setFocus(Qt::TabFocusReason);
  P::ConsultarCampo(f_);
  EXPECT_EQ(tablaPedida, "v_ta_rubros");
  EXPECT_EQ(Texto("IdRubro"), "1");
  EXPECT_EQ(T(f_.lblDesc[0]->text()), "Carnes");
  EXPECT_NE(QApplication::focusWidget(), Campo("IdRubro"));
}

TEST_F(CamposTest, AnEmptyCodeShowsNothingFoundAndATableThatIsMissingIsReported) {
  Confirmar("Codigo", "7790000000010");
  Campo("IdTipo")->setText("");
  Campo("CuentaProveedor")->setText("2.1.1.1");
  P::CampoValida(f_, Campo("CuentaProveedor"));
  EXPECT_EQ(T(f_.lblDesc[1]->text()), "...");
  EXPECT_EQ(T(f_.lblDesc[4]->text()), "Distribuidora Sur");  // from MA_CUENTAS
}

// A Tag naming a table that does not exist: the failing look-up is reported
// and the operator answers; never a crash.
TEST_F(CamposTest, ATableThatDoesNotExistIsReported) {
  ui::SetTag(Campo("IdTipo"), "NO_EXISTE");
  Colaboradores col;
  col.SubConsultaLike = [](const std::string&) { return std::string("12"); };
  SetColaboradores(col);
  // The data layer's box, then the look-up's own with Abort, Retry, Ignore.
  avisos_.ExpectMsgBox(HasSubstr("NO_EXISTE"), ui::kAnswerIgnore);
  avisos_.ExpectMsgBox(::testing::_, ui::kAnswerIgnore, ui::kAbortRetryIgnore + ui::kCritical);
  Campo("IdArticulo")->setFocus(Qt::TabFocusReason);
  P::ConsultarCampo(f_);
  EXPECT_EQ(Texto("Descripcion"), "Asado");
  EXPECT_EQ(avisos_.Records().size(), 2u);
}

// A unit column of another name ("UD_STOCK") is looked up by IDUNIDAD.
TEST_F(CamposTest, UnitColumnsAreLookedUpByIdUnidad) {
  ui::SetDataField(Campo("IdUnidad"), "UD_STOCK");
  ui::SetDataField(f_.lblDesc[2], "UD_STOCK");
  f_.txtfields[3]->setText(" KG ");
  P::VerRelacion(f_);
  EXPECT_EQ(T(f_.lblDesc[2]->text()), "Kilogramo");
}

// A bar code with quotes finds nothing and changes no statement.
TEST_F(CamposTest, ABarCodeWithQuotesFindsNothing) {
  for (const char* codigo : {"x' OR '1'='1", "'; DELETE FROM V_MA_ARTICULOS --"}) {
    P::CampoValida(f_, [&] {
      f_.txtfields[8]->setText(codigo);
      return f_.txtfields[8];
    }());
    EXPECT_TRUE(P::ArticuloNuevo(f_)) << codigo;
  }
  auto rs = data::gDB_Dll().gCnn().Execute("SELECT COUNT(*) FROM V_MA_ARTICULOS");
  EXPECT_EQ(rs->Fields()[0].Value().ToString(), "1");
}

// A look-up inside the validation that gives the events back to the form
// does not start the validation again.
TEST_F(CamposTest, TheValidationDoesNotStartAgainWhileItRuns) {
  int consultas = 0;
  Colaboradores col;
  col.ObtenerDescMaestra = [&](productinfo::FormularioArticulo&, const std::string&, bool&,
                               std::string&) {
    ++consultas;
    P::CampoValida(f_, f_.txtfields[8]);  // as a focus event during a web look-up would
    return std::string();
  };
  SetColaboradores(col);
  Confirmar("Codigo", "7791111111111");
  EXPECT_EQ(consultas, 1);
}

// After a save, F7 or a new bar code the description labels show what the
// coded fields hold: a description, or "..." for an empty field.
TEST_F(CamposTest, TheLabelsFollowTheFieldsAfterASaveF7OrANewCode) {
  f_.DesdeConsulta = true;
  struct Caso {
    const char* nombre;
    std::function<void()> accion;
    std::vector<std::string> etiquetas;  // rubro, brand, unit, family, supplier
  };
  const std::vector<std::string> vacias(5, "...");
  const std::vector<Caso> casos = {
      {"a save", [&] { Tecla(Campo("Precio"), Qt::Key_F2); }, vacias},
      {"a save keeping the values",
       [&] {
         f_.ChkLimpiar->setChecked(true);
         Tecla(Campo("Precio"), Qt::Key_F2);
         f_.ChkLimpiar->setChecked(false);
       },
       {"Carnes", "La Pampeana", "Kilogramo", "...", "Distribuidora Sur"}},
      {"F7 on a new code",
       [&] {
         Campo("Codigo")->setText("7791234567897");
         Tecla(Campo("Codigo"), Qt::Key_F7);
       },
       vacias},
      // The master base empties the form as the product look-up does and
      // gives only the unit's code.
      {"a new code",
       [&] {
         Colaboradores col;
         col.ObtenerDescMaestra = [&](productinfo::FormularioArticulo&, const std::string&, bool&,
                                      std::string&) {
           f_.Inicializa();
           Campo("IdUnidad")->setText("KG");
           return std::string("Leche");
         };
         SetColaboradores(col);
         Confirmar("Codigo", "7791234567897");
         SetColaboradores({});
       },
       {"...", "...", "Kilogramo", "...", "..."}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Confirmar("Codigo", "7790000000010");
    ASSERT_EQ(T(f_.lblDesc[0]->text()), "Carnes");
    c.accion();
    std::vector<std::string> etiquetas;
    for (QLabel* l : f_.lblDesc) etiquetas.push_back(T(l->text()));
    EXPECT_EQ(etiquetas, c.etiquetas);
  }
}

// F2 with the cursor in the price, cost or utility field checks the amount
// first: an unreadable or too long amount is refused with the field's
// message, nothing is saved and the cursor stays.
TEST_F(CamposTest, F2InsideAnAmountFieldChecksItBeforeTheSave) {
  f_.DesdeConsulta = true;
  struct Caso {
    const char* columna;
    const char* texto;
    const char* mensaje;
  };
  const char* precio = "Verifique el campo precio, limite 10 caracteres";
  const Caso casos[] = {
      {"Precio", "abc", precio},
      {"Precio", "1,2,3", precio},
      {"Precio", "inf", precio},
      {"Precio", "12345678901", precio},
      {"Costo", "abc", "Verifique el campo COSTO, limite 10 caracteres"},
      {"Utl_P1", "1,2,3", "Verifique el campo UTILIDAD, debe ser un numero"},
  };
  auto articulos = [&] {
    return prueba::LeerDeOtraConexion(db_, "SELECT COUNT(*) FROM V_MA_ARTICULOS");
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.columna) + " " + c.texto);
    Campo("Descripcion")->setText("Yerba");
    QLineEdit* campo = Campo(c.columna);
    campo->setFocus(Qt::TabFocusReason);
    campo->setText(c.texto);
    avisos_.ExpectMsgBox(c.mensaje, ui::kAnswerOk, ui::kCritical);
    Tecla(campo, Qt::Key_F2);
    EXPECT_EQ(avisos_.Pending(), 0u);
    EXPECT_EQ(articulos(), "1");  // the stored article only
    EXPECT_FALSE(f_.pAceptar);
    EXPECT_EQ(QApplication::focusWidget(), campo);
    campo->clear();
  }
  // A readable price is saved as typed.
  QLineEdit* campo = Campo("Precio");
  campo->setFocus(Qt::TabFocusReason);
  campo->setText("1234,5");
  Tecla(campo, Qt::Key_F2);
  EXPECT_EQ(articulos(), "2");
  EXPECT_EQ(prueba::LeerDeOtraConexion(db_,
                                       "SELECT Precio1 FROM V_MA_ARTICULOS WHERE Descripcion = "
                                       "'Yerba'"),
            "1234,5");
}

// An amount left with the mouse keeps what its field check refused, once
// its message is accepted; F2 from another field checks every amount field
// again as its own check does and saves nothing while one fails: the stored
// article and its price row stay, the message is the field's and the cursor
// goes to it.
TEST_F(CamposTest, F2ChecksEveryAmountFieldLeftWithTheMouse) {
  f_.DesdeConsulta = true;
  struct Caso {
    const char* columna;
    const char* texto;
    const char* mensaje;
  };
  const char* rango = "Alicuota de IVA debe ser Mayor o Igual a 0 y menor o igual a 100";
  const Caso casos[] = {
      {"Precio", "12345678901", "Verifique el campo precio, limite 10 caracteres"},
      // (a cost the field takes works the price out again)
      {"Costo", "abc", "Verifique el campo COSTO, limite 10 caracteres"},
      {"Utl_P1", "1,2,3", "Verifique el campo UTILIDAD, debe ser un numero"},
      {"TasaIVA", "101", rango},
      {"TasaIVA", "abc", rango},
      {"TasaIVA", "10", "Alicuota de IVA no habilitada en configuraci\xC3\xB3n"},
  };
  auto leer = [&](const std::string& sql) { return prueba::LeerDeOtraConexion(db_, sql); };
  Ejecutar(
      "INSERT INTO V_MA_PRECIOS (IDLISTA, TipoLista, IDARTICULO, PRECIO1) VALUES ('   1','V','" +
      Id("12") + "', 121)");
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.columna) + " " + c.texto);
    Confirmar("Codigo", "7790000000010");  // the stored article
    QLineEdit* campo = Campo(c.columna);
    campo->setFocus(Qt::MouseFocusReason);
    campo->setText(c.texto);
    avisos_.ExpectMsgBox(c.mensaje, ui::kAnswerOk, ui::kCritical);
    Campo("Descripcion")->setFocus(Qt::MouseFocusReason);  // a click on "Descripción"
    ASSERT_EQ(avisos_.Pending(), 0u);
    ASSERT_EQ(T(campo->text()), c.texto);
    avisos_.ExpectMsgBox(c.mensaje, ui::kAnswerOk, ui::kCritical);
    Tecla(Campo("Descripcion"), Qt::Key_F2);
    EXPECT_EQ(avisos_.Pending(), 0u);
    EXPECT_FALSE(f_.pAceptar);
    EXPECT_EQ(QApplication::focusWidget(), campo);
    EXPECT_EQ(T(f_.LblProceso->text()), "EL PRODUCTO YA EXISTE EN LA BASE DE DATOS");
    EXPECT_EQ(leer("SELECT Precio1 || '|' || Costo || '|' || TasaIVA FROM V_MA_ARTICULOS"),
              "121|100|21");
    EXPECT_EQ(leer("SELECT PRECIO1 FROM V_MA_PRECIOS"), "121");
    campo->clear();
  }
}

// A coded field without a description shows "..." in its label; the label is
// not copied into the description box as a name.
TEST_F(CamposTest, NothingFoundIsNotCopiedAsADescription) {
  Ejecutar("UPDATE V_MA_ARTICULOS SET IdTipo = NULL");
  Confirmar("Codigo", "7790000000010");
  EXPECT_EQ(T(f_.lblDesc[1]->text()), "...");
  EXPECT_EQ(T(f_.TxtDesc[1]->text()), "");
  EXPECT_EQ(T(f_.TxtDesc[0]->text()), "Carnes");
}

}  // namespace
}  // namespace articles

// The article form on an embedded database, offscreen, prompts scripted: its
// controls, loading and options, the key map, the commands of its frame,
// Inicializa and the display of a stored article.
#include "articles/frm_art_alta.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/ini_file.h"
#include "articles/busqueda_producto.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "entorno_formulario.h"
#include "platform/adodb/connection.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/ui/control_array.h"
#include "platform/ui/picture_box.h"
#include "platform/vexo2/funciones.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace articles {

// What the tests read of the form's private state.
struct FrmArtAltaPrueba {
  // The struct stands outside the unnamed namespace because the form can only befriend a type that
  // has the same name in every file. Its functions take the form as const, so tests can read the
  // private state but not change it.
  static bool Grabando(const FrmArtAlta& f) { return f.Grabando; }
  static int DigitosCodigoBalanza(const FrmArtAlta& f) { return f.DigitosCodigoBalanza; }
  static bool FlagRetail(const FrmArtAlta& f) { return f.FlagRetail; }
  static bool FlagMaestroConIva(const FrmArtAlta& f) { return f.FlagMaestroConIva; }
  static bool ArticuloExistente(const FrmArtAlta& f) { return f.ArticuloExistente; }
  static std::string ClaseVenta(const FrmArtAlta& f) { return f.ClaseVenta; }
  static basic::Currency TasaIvaActual(const FrmArtAlta& f) { return f.TasaIvaActual; }
  static basic::Currency PrecioActual(const FrmArtAlta& f) { return f.PrecioActual; }
  static basic::Currency CostoActual(const FrmArtAlta& f) { return f.CostoActual; }
  static basic::Currency UtilidadActual(const FrmArtAlta& f) { return f.UtilidadActual; }
  // Returns a reference into the form, valid only while that form lives.
  static const std::string& CarpetaImagenes(const FrmArtAlta& f) { return f.CarpetaImagenes_; }
};

namespace {

namespace fs = std::filesystem;
using P = FrmArtAltaPrueba;

std::string T(const QString& s) { return s.toStdString(); }

// A key pressed in a control, as the operator presses it.
void Tecla(QWidget* control, Qt::Key tecla) {
  // Only the press is sent, with no release and no text. sendEvent delivers it before returning,
  // so the event can live on the stack and the effects can be checked on the next line.
  QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier);
  QApplication::sendEvent(control, &evento);
}

// Each test makes its own form instead of finding one in the fixture, because settings have to be
// in the database before Form_Load reads them. The database, the host and Ejecutar come from
// EntornoFormulario.
class FormTest : public ::testing::Test, public prueba::EntornoFormulario {
 protected:
  // Inserts and never replaces: a test that changes a key must delete or update its row first. The
  // value goes into the statement as it is, so a quote in it has to be doubled by the caller.
  static void Fijar(const std::string& clave, const std::string& valor) {
    Ejecutar("INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('" + clave + "','DATOS','" +
             valor + "')");
  }
  // Read in binary, so line ends stay as written. A file that cannot be opened gives an empty
  // string.
  static std::string Leer(const fs::path& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Finds the field by its bound column rather than by its index. An unknown column gives a text
  // that no test expects, so the comparison fails with a readable message instead of a crash.
  static std::string Texto(const FrmArtAlta& f, const char* columna) {
    QWidget* w = ui::FindByDataField(&f, "txtfields", columna);
    return w != nullptr ? T(static_cast<QLineEdit*>(w)->text()) : "(sin campo)";
  }
  // columna must name an existing field, as the result is used unchecked. setText sends no key
  // events: what the form does on Return or a function key needs Tecla afterwards.
  static void Escribir(FrmArtAlta& f, const char* columna, const std::string& texto) {
    static_cast<QLineEdit*>(ui::FindByDataField(&f, "txtfields", columna))
        ->setText(QString::fromStdString(texto));
  }

  testsupport::ScriptedPrompts avisos_;
};

// -- controls --------------------------------------------------------------

TEST_F(FormTest, EveryControlByNameWithItsCaptionColumnTableAndLength) {
  // Form_Load is not called, so these are the values the constructor alone gives the controls.
  FrmArtAlta f;
  EXPECT_EQ(T(f.windowTitle()), "Articulos");
  struct Campo {
    int indice;
    const char* columna;
    const char* tag;
    int largo;  // 32767: no limit
  };
  // columna is the name that Texto and Escribir search for, which need not be a column of the
  // table: field 8 is "Codigo", while the article rows keep the bar code in CodigoBarra.
  const Campo campos[] = {
      {0, "IdArticulo", "v_ma_articulos", 25},
      {1, "Descripcion", "", 150},
      {2, "Precio", "", 32767},
      {3, "IdUnidad", "V_ta_unidad", 4},
      {4, "IdRubro", "v_ta_rubros", 4},
      {5, "IdTipo", "v_ta_tipoArticulo", 4},
      {6, "IdFamilia", "v_ta_familias", 4},
      {7, "Costo", "", 32767},
      {8, "Codigo", "V_MA_ARTICULOS", 25},
      {9, "TasaIVA", "", 32767},
      {10, "Utl_P1", "", 32767},
      {11, "CodigoArtProveedor", "", 25},
      {12, "CuentaProveedor", "vt_proveedores", 15},
      {13, "RutaImagen", "", 150},
  };
  for (const Campo& c : campos) {
    auto* w = qobject_cast<QLineEdit*>(ui::FindArrayMember(&f, "txtfields", c.indice));
    ASSERT_NE(w, nullptr) << c.indice;
    EXPECT_EQ(ui::DataField(w), c.columna);
    EXPECT_EQ(ui::Tag(w), c.tag);
    EXPECT_EQ(w->maxLength(), c.largo) << c.columna;
  }
  struct Rotulo {
    const char* nombre;
    const char* texto;
  };
  // An index in brackets names a member of a control array, as in "ChkFields(1)". An & marks the
  // shortcut letter and is part of the text that Qt returns.
  const Rotulo rotulos[] = {
      {"CmdAlta", "[F2] Grabar"},
      {"CmdCancelar", "[ESC] Cancelar"},
      {"CmdConsultar", "[F5] Consultar"},
      {"CmdMaestro", "[F7] Obtener de Base Maestra"},
      {"Command1", "Command1"},
      {"CmdBuscar1", "Buscar"},
      {"CmdPegar", "PEGAR"},
      {"CmdQuitar1", "Quitar"},
      {"CmdGoogle", "Google"},
      {"ChkLimpiar", "&Mantener valores al grabar"},
      {"ChkControlPrecios", "Modo control de precio. "},
      {"ChkOrdenDP", "Descripcion y precio"},
      {"ChkBuscarImagen", "Descargar imagen "},
      {"ChkBaseMaestra", "Buscar en Base Maestra"},
      {"ChkFields(0)", "Exento de IVA"},
      {"ChkFields(1)", "Producto para Balanza"},
      {"Label1", "Articulo inexistente...! - Opcion Alta Directa por Codigo de Barra"},
      {"Label3", "Pulse ESC para cerrar esta pantalla. "},
      {"Label5", "PRECIOS DE REFERENCIA"},
      {"Label4(2)", "<Haga doble click en un item para abrir la oferta>"},
      {"Label9", "Codigo de Barras"},
      {"LblLista", "LISTA:"},
      {"lblPreciosIva", "El precios de Venta informado incluye IVA"},
      {"lbRubro(4)", "Utilidad"},
      {"lblDesc(4)", "..."},
  };
  for (const Rotulo& r : rotulos) {
    QWidget* w = ui::FindControl(&f, r.nombre);
    ASSERT_NE(w, nullptr) << r.nombre;
    // Stays empty for a control that is neither a button nor a label, so a control of the wrong
    // kind fails the comparison below.
    QString texto;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texto = b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) texto = l->text();
    EXPECT_EQ(T(texto), r.texto) << r.nombre;
  }
  EXPECT_EQ(ui::Tag(ui::FindArrayMember(&f, "lblDesc", 4)), "RazonSocial");
  EXPECT_EQ(ui::DataField(ui::FindArrayMember(&f, "lblDesc", 4)), "CuentaProveedor");
  EXPECT_EQ(ui::DataField(ui::FindArrayMember(&f, "TxtDesc", 1)), "idTipo");
  EXPECT_EQ(T(ui::FindArrayMember(&f, "TxtDesc", 0)->toolTip()),
            "Ingrese la descripcion del rubro");
  EXPECT_EQ(f.ListView1->columnCount(), 6);
  EXPECT_EQ(T(f.ListView1->headerItem()->text(5)), " URL");
  EXPECT_NE(qobject_cast<ui::PictureBox*>(ui::FindControl(&f, "PicLogo")), nullptr);
  EXPECT_NE(qobject_cast<ui::PictureBox*>(ui::FindControl(&f, "imglogo")), nullptr);
}

// What the operator sees of a stored article with 25-letter descriptions, a
// failed product look-up and six offers: every text whole, six offers in
// view, and the window as large as when it opened.
TEST_F(FormTest, NothingIsCutAndTheWindowKeepsItsSizeAsAnArticleLoads) {
  Ejecutar(
      "INSERT INTO V_TA_RUBROS (idrubro, descripcion) VALUES ('   1',"
      "'Lacteos y quesos de campo')");
  Ejecutar(
      "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TipoVista) VALUES ('2.1.1.1',"
      "'Distribuidora del Sur SRL','PR')");
  // The row refers to its category as '   1', with the same blanks as the category's own row, and
  // to the supplier by its account. Both must match for the labels to show the two descriptions.
  Ejecutar(
      "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, idrubro, CodigoBarra, "
      "CuentaProveedor) VALUES ('" +
      vexo2::gFunciones().PrepararTexto("12", 25) + "','LECHE ENTERA LARGA VIDA 1','   1','" +
      vexo2::gFunciones().PrepararTexto("7790001000017", 25) + "','2.1.1.1')");
  FrmArtAlta f;
  f.DesdeConsulta = true;
  f.Form_Load();
  f.show();
  // Lets the first layout finish, so that the size taken next is the one the operator sees on
  // opening.
  QApplication::processEvents();
  const QSize abierta = f.size();

  f.txtfields[8]->setText("7790001000017");
  Tecla(f.txtfields[8], Qt::Key_Return);
  // What a failed product look-up leaves, and its offers.
  f.LblProceso->setText(
      "No se ha podido consultar el EAN en el webservice, ha ocurrido el siguiente error: "
      "\r\n\r\nNo se ha encontrado el CODIGO de BARRAS en nuestro web service");
  QImage icono(16, 16, QImage::Format_RGB32);
  icono.fill(Qt::blue);
  std::vector<QTreeWidgetItem*> ofertas;
  for (const char* comercio : {"Supermercado Norte", "Almacen del Sur", "Mayorista Centro",
                               "Despensa Oeste", "Autoservicio La Esquina", "Hipermercado"}) {
    // Built with the list as its parent, the row is appended to it and owned by it. The pointers
    // in ofertas are only for measuring.
    auto* fila = new QTreeWidgetItem(
        f.ListView1, {comercio, "13/12/26", "$ 12345,00", "120", "SI", "https://norte.example/l"});
    fila->setIcon(0, QIcon(QPixmap::fromImage(icono)));
    ofertas.push_back(fila);
  }
  // A longer text only posts a request for a new layout. Without this call the window would be
  // measured before it had the chance to grow, and the check below would prove nothing.
  QApplication::processEvents();

  EXPECT_EQ(f.size(), abierta);
  // The description in its field, the related rows' descriptions in their
  // labels, each on its line.
  QLineEdit* descripcion = f.txtfields[1];
  ASSERT_EQ(T(descripcion->text()), "LECHE ENTERA LARGA VIDA 1");
  // The 4 pixels stand for the line edit's own inner margins, 2 on each side.
  EXPECT_LT(descripcion->fontMetrics().horizontalAdvance(descripcion->text()),
            descripcion->contentsRect().width() - 4);
  for (QLabel* l : {f.lblDesc[0], f.lblDesc[4]}) {
    SCOPED_TRACE(T(l->text()));
    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width());
  }
  ASSERT_EQ(T(f.lblDesc[4]->text()), "Distribuidora del Sur SRL");
  // Six offers in view, the shops' names and the titles whole.
  for (QTreeWidgetItem* fila : ofertas) {
    // The whole rectangle of the row must lie inside the viewport, so a row cut by the lower edge
    // fails too.
    EXPECT_TRUE(f.ListView1->viewport()->rect().contains(f.ListView1->visualItemRect(fila)))
        << T(fila->text(0));
  }
  QHeaderView* cabecera = f.ListView1->header();
  const QFontMetrics letra = f.ListView1->fontMetrics();
  // Columns 0 to 4 only: the last one, the URL, may be cut. The size hint of a section is what its
  // title needs.
  for (int c = 0; c < 5; ++c) {
    EXPECT_GE(cabecera->sectionSize(c), cabecera->sectionSizeHint(c)) << c;
    for (QTreeWidgetItem* fila : ofertas) {
      // The icon stands in the first column only and takes 16 pixels from the text there. This
      // number hides the picture of the same name declared above.
      const int icono = c == 0 ? 16 : 0;
      EXPECT_LE(letra.horizontalAdvance(fila->text(c)) + icono, f.ListView1->columnWidth(c))
          << T(fila->text(c));
    }
  }
}

// -- loading ------------------------------------------------------------------

TEST_F(FormTest, WeighedCodeDigitsCountTheLettersCOfTIPOEAN) {
  // Capital and small letters count alike: "cC" gives 2. A setting without a single C, empty or
  // not, gives 5, as "2TTTTT" shows.
  const std::pair<const char*, int> casos[] = {
      {"2CCCCCTTTTTT0", 5}, {"2ccccccc00000", 7}, {"", 5}, {"2TTTTT", 5}, {"cC", 2}};
  for (const auto& [tipo, digitos] : casos) {
    // Fijar only inserts, so the row of the previous case has to go first. The form is new in each
    // pass because the setting is read in Form_Load.
    Ejecutar("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'TIPOEAN'");
    Fijar("TIPOEAN", tipo);
    FrmArtAlta f;
    f.Form_Load();
    EXPECT_EQ(P::DigitosCodigoBalanza(f), digitos) << tipo;
  }
}

TEST_F(FormTest, TheMasterBaseBoxFollowsTheSettingUntilTheUserKeepsIt) {
  // A value in WSArticulos is what ticks the box by default.
  Fijar("WSArticulos", "http://127.0.0.1/maestra");
  Fijar("RutaImagenes", " imagenes ");
  {
    FrmArtAlta f;
    f.Form_Load();
    f.Form_Activate();
    EXPECT_TRUE(f.ChkBaseMaestra->isChecked());
    EXPECT_EQ(P::CarpetaImagenes(f), "imagenes");
    // The operator clears it: kept for ana.
    f.ChkBaseMaestra->click();
  }
  {
    FrmArtAlta f;
    f.Form_Load();
    // Loading shows the setting's value again. The state kept for the user is put back only by
    // Form_Activate, so the order of the two calls matters.
    EXPECT_TRUE(f.ChkBaseMaestra->isChecked());
    f.Form_Activate();
    EXPECT_FALSE(f.ChkBaseMaestra->isChecked());  // the saved state wins
  }
  // Another user gets the setting's value, not ana's choice.
  data::gUsuarioActual = "beto";
  FrmArtAlta f;
  f.Form_Load();
  f.Form_Activate();
  EXPECT_TRUE(f.ChkBaseMaestra->isChecked());
}

// A state restored on activation is not saved again as if the operator had
// clicked: only a click keeps a box.
TEST_F(FormTest, RestoringABoxDoesNotStoreIt) {
  {
    // The click leaves a stored state for the first user. The second form is opened under another
    // user, who has none, so any row found for that user would have been written by the activation
    // itself.
    FrmArtAlta f;
    f.Form_Load();
    f.ChkOrdenDP->click();
  }
  data::gUsuarioActual = "beto";
  FrmArtAlta f;
  f.Form_Load();
  f.Form_Activate();
  EXPECT_FALSE(f.ChkOrdenDP->isChecked());
  auto rs =
      data::gDB_Dll().gCnn().Execute("SELECT COUNT(*) FROM TA_CONFIG_FORM WHERE USUARIO = 'beto'");
  EXPECT_EQ(rs->Fields()[0].Value().ToString(), "0");
}

TEST_F(FormTest, KeepValuesBoxGoesToAndFromTheIniFile) {
  const fs::path ini = fs::path(db_.Folder()) / "Dorvial.INI";
  // 0, 1 and 2 are the three states of the box. Another number, or a text that is no number,
  // leaves it unchecked.
  const std::pair<const char*, Qt::CheckState> casos[] = {{"1", Qt::Checked},
                                                          {"2", Qt::PartiallyChecked},
                                                          {"0", Qt::Unchecked},
                                                          {"7", Qt::Unchecked},
                                                          {"x", Qt::Unchecked}};
  for (const auto& [valor, estado] : casos) {
    // The stream is a temporary, closed at the end of the statement, so the form finds the file
    // complete. Opening it empties it, which leaves one section per case. The section name must be
    // exactly the one the form asks for, or the cases "1" and "2" would read as unchecked.
    std::ofstream(ini, std::ios::binary)
        << "[PLANTA-01|OPERADORLimpiarPantallaDeArticulos]\r\nValor=" << valor << "\r\n";
    FrmArtAlta f;
    f.Form_Load();
    EXPECT_EQ(f.ChkLimpiar->checkState(), estado) << valor;
  }
  // The file still holds the last case, "x", so this form starts unchecked: the first click writes
  // 1 and the second 0.
  FrmArtAlta f;
  f.Form_Load();
  f.ChkLimpiar->click();
  EXPECT_THAT(Leer(ini), ::testing::HasSubstr("Valor=1"));
  f.ChkLimpiar->click();
  EXPECT_THAT(Leer(ini), ::testing::HasSubstr("Valor=0"));
}

// -- keys and commands ------------------------------------------------------

TEST_F(FormTest, F2WithABlankDescriptionAcceptsAndHidesThenEscCancels) {
  FrmArtAlta f;
  f.show();
  // The accepted code is taken from the tag of Label9, without its blanks. Field 8 is empty here,
  // so it cannot be the source.
  ui::SetTag(f.Label9, " 7791234567890 ");
  Tecla(f.txtfields[8], Qt::Key_F2);
  EXPECT_TRUE(f.pAceptar);
  EXPECT_TRUE(P::Grabando(f));
  EXPECT_EQ(f.CodArtNuevo, "7791234567890");
  EXPECT_TRUE(f.isHidden());

  // F2 hid the form and left pAceptar true. Showing the same form again proves that Escape turns
  // the flag back and does not merely find it false.
  f.show();
  Tecla(f.txtfields[1], Qt::Key_Escape);
  EXPECT_FALSE(f.pAceptar);
  EXPECT_TRUE(f.isHidden());
}

TEST_F(FormTest, FromAQueryTheFormStaysAndLabel1IsHidden) {
  FrmArtAlta f;
  // Set before show(), by which time Label1 must already be hidden. Accepting from a query sets
  // pAceptar as usual but leaves the form open, so the caller cannot take its closing as the sign
  // of acceptance.
  f.DesdeConsulta = true;
  f.show();
  EXPECT_TRUE(f.Label1->isHidden());
  f.CmdAlta->click();
  EXPECT_TRUE(f.pAceptar);
  EXPECT_FALSE(f.isHidden());
}

TEST_F(FormTest, F7KeepsTheBarCodeAndClearsTheRest) {
  FrmArtAlta f;
  f.show();
  Escribir(f, "Codigo", "7790000000010");
  Escribir(f, "Descripcion", "Asado");
  // The key is sent to the description, not to the bar code: the form answers it from either
  // field, and what it keeps does not depend on which one had it.
  Tecla(f.txtfields[1], Qt::Key_F7);
  EXPECT_EQ(Texto(f, "Codigo"), "7790000000010");
  EXPECT_EQ(Texto(f, "Descripcion"), "");
}

TEST_F(FormTest, Command1LooksTheBarCodeUpWithoutFillingTheList) {
  std::vector<std::string> llamadas;
  SetBusquedaProducto(
      [&](productinfo::FormularioArticulo&, const std::string& codigo, bool&, std::string&,
          bool llenar) { llamadas.push_back(codigo + (llenar ? "|lista" : "|sin lista")); });
  FrmArtAlta f;
  f.Form_Load();
  Escribir(f, "Codigo", " 779 ");
  f.Command1->click();
  // The code goes out with its blanks, as typed. The look-up made while showing an article sends
  // it trimmed.
  EXPECT_THAT(llamadas, ::testing::ElementsAre(" 779 |sin lista"));
}

// -- Inicializa -----------------------------------------------------------------

TEST_F(FormTest, InicializaClearsOrKeepsTheFieldsAsTheBoxSays) {
  Fijar("PIVA", "21");
  for (bool mantener : {false, true}) {
    FrmArtAlta f;
    f.Form_Load();
    // After Form_Load, because loading sets this box from the INI file and would undo the choice.
    f.ChkLimpiar->setChecked(mantener);
    Escribir(f, "IdArticulo", "12");
    Escribir(f, "Descripcion", "Asado");
    f.TxtDesc[0]->setText("Carnes");
    f.TxtDesc[3]->setText("Familia");
    f.ChkFields[1]->setChecked(true);
    f.Inicializa();
    // The article code, the first description box and the scale box are cleared in both cases. The
    // box decides only about fields such as the description and TxtDesc(3). The VAT rate is not
    // left blank but filled again from PIVA.
    EXPECT_EQ(Texto(f, "IdArticulo"), "");
    EXPECT_EQ(Texto(f, "Descripcion"), mantener ? "Asado" : "");
    EXPECT_EQ(T(f.TxtDesc[0]->text()), "");
    EXPECT_EQ(T(f.TxtDesc[3]->text()), mantener ? "Familia" : "");
    EXPECT_FALSE(f.ChkFields[1]->isChecked());
    EXPECT_EQ(Texto(f, "TasaIVA"), "21");
    EXPECT_EQ(T(f.LblProceso->text()), "");
    EXPECT_FALSE(P::Grabando(f));
  }
}

TEST_F(FormTest, InicializaReadsTheFlagsAndShowsTheList) {
  // Written in small letters on purpose: the flag must read "si" as it reads "SI".
  Fijar("RETAIL", "si");
  Fijar("MaestroArticuloConIva", "NO");
  Fijar("Gour_ListaPR", "1");
  // The list is stored as '   1' while the setting says "1". The form has to match the two and
  // keeps the short form in pIdLista.
  Ejecutar(
      "INSERT INTO V_MA_PRECIOSCAB (IdLista, Nombre, TipoLista) VALUES ('   1', "
      "'LISTA GENERAL', 'V')");
  FrmArtAlta f;
  f.Form_Load();
  EXPECT_TRUE(P::FlagRetail(f));
  EXPECT_FALSE(P::FlagMaestroConIva(f));
  // RETAIL shows the utility and the VAT note.
  EXPECT_FALSE(f.lbRubro[4]->isHidden());
  EXPECT_FALSE(f.lblPreciosIva->isHidden());
  EXPECT_EQ(f.pIdLista, "1");
  EXPECT_EQ(T(f.LblLista->text()), "Lista: 1 LISTA GENERAL");

  // The two flags change places on the same form, so Inicializa must read the settings again
  // instead of keeping what Form_Load found. The VAT note shows when either flag is set.
  Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = 'NO' WHERE CLAVE = 'RETAIL'");
  Ejecutar("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'MaestroArticuloConIva'");
  f.Inicializa();
  EXPECT_TRUE(P::FlagMaestroConIva(f));
  EXPECT_FALSE(f.lblPreciosIva->isHidden());
}

TEST_F(FormTest, UnderThePurchasesProgramTheListIsThePurchaseOne) {
  Fijar("Gour_ListaPR", "1");
  // Set before the form loads. The program's name outweighs Gour_ListaPR: no list id is kept,
  // although the setting gives one.
  host_.executable = "COMPRAS";
  FrmArtAlta f;
  f.Form_Load();
  EXPECT_EQ(T(f.LblLista->text()), "Lista: COMPRA");
  EXPECT_EQ(f.pIdLista, "");
}

TEST_F(FormTest, PonerCodigoMovesTheTrimmedCode) {
  FrmArtAlta f;
  // The code is moved and not copied: CodArtNuevo ends empty, so a second call has nothing left to
  // place.
  f.CodArtNuevo = "  7790000000010 ";
  EXPECT_TRUE(f.PonerCodigo().IsEmpty());
  EXPECT_EQ(Texto(f, "Codigo"), "7790000000010");
  EXPECT_EQ(f.CodArtNuevo, "");
}

// -- AsignarDatos ---------------------------------------------------------------

class AsignarTest : public FormTest {
 protected:
  // The amounts differ so that each result tells where it came from: 121 is the row's price, 157,3
  // the first price of sale list 1 and 200 its second. The VAT rate of 0 makes the form fall back
  // on PIVA. Gour_ListaPR is left to each test, as the choice of list is what several of them
  // check.
  AsignarTest() {
    Fijar("PIVA", "21");
    Fijar("MaestroArticuloConIva", "SI");
    Fijar("RutaImagenes", "imagenes");
    Ejecutar(
        "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, idrubro, IdUnidad, Costo, Precio1, "
        "Precio2, TasaIVA, CodigoBarra, Exento, Pesable, RutaImagen) VALUES ("
        "'" +
        vexo2::gFunciones().PrepararTexto("12", 25) +
        "', 'Asado del medio', '   1', 'KG', "
        "100, 121, 150, 0, '7790000000010', 0, 1, NULL)");
    Ejecutar(
        "INSERT INTO V_MA_PRECIOS (IDLISTA, TipoLista, IDARTICULO, PRECIO1, PRECIO2) VALUES "
        "('   1', 'V', '" +
        vexo2::gFunciones().PrepararTexto("12", 25) + "', 157.3, 200)");
  }

  // What the form's callers do: the row into RsArticulo, the bar code into
  // field 8, then AsignarDatos.
  void Mostrar(FrmArtAlta& f) {
    // Loading comes first, as AsignarDatos works with the settings it reads. The row is always
    // opened through the global data object, even when a test gives the form another one. LTRIM is
    // needed because the code is stored with blanks before it.
    f.Form_Load();
    data::gDB_Dll().AbrirRecordset("SELECT * FROM V_MA_ARTICULOS WHERE LTRIM(IdArticulo) = '12'",
                                   f.RsArticulo());
    Escribir(f, "Codigo", "7790000000010");
    f.AsignarDatos();
  }
  fs::path Imagenes() const { return fs::path(db_.Folder()) / "imagenes"; }
  // Qt picks the file format from the extension. Each file has a single colour, so one pixel is
  // enough to tell which of them the form shows. A failed ASSERT leaves only this helper, not the
  // test that called it.
  void Imagen(const fs::path& ruta, QColor color) {
    fs::create_directories(ruta.parent_path());
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(QString::fromStdString(ruta.string())));
  }
};

TEST_F(AsignarTest, ThePriceComesFromTheSaleListInStoredForm) {
  const std::pair<const char*, const char*> casos[] = {
      {"1", "157,3"},     // "1" finds the stored "   1"
      {"   1", "157,3"},  // as stored
      {" ", "121"},       // blank: no list, the row's price
      {"9", "121"},       // a list without a row for the article: the row's price
  };
  for (const auto& [lista, precio] : casos) {
    Ejecutar("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'Gour_ListaPR'");
    Fijar("Gour_ListaPR", lista);
    FrmArtAlta f;
    Mostrar(f);
    // The brackets make the blanks of a list id visible in a failure message.
    EXPECT_EQ(Texto(f, "Precio"), precio) << "[" << lista << "]";
  }
}

TEST_F(AsignarTest, ShowsTheRowAndDerivesTheUtility) {
  Fijar("Gour_ListaPR", "1");
  FrmArtAlta f;
  Mostrar(f);
  EXPECT_TRUE(P::ArticuloExistente(f));
  EXPECT_EQ(P::ClaseVenta(f), "1");  // blank class reads "1"
  EXPECT_EQ(Texto(f, "Descripcion"), "Asado del medio");
  EXPECT_EQ(Texto(f, "Costo"), "100");
  EXPECT_EQ(Texto(f, "IdUnidad"), "KG");
  EXPECT_TRUE(f.ChkFields[1]->isChecked());
  EXPECT_FALSE(f.ChkFields[0]->isChecked());
  EXPECT_EQ(T(f.LblProceso->text()), "EL PRODUCTO YA EXISTE EN LA BASE DE DATOS");
  // Unlike the code typed for a new article, this one keeps the blanks of its stored form.
  EXPECT_EQ(f.CodArtNuevo, vexo2::gFunciones().PrepararTexto("12", 25));
  // VAT 0 in the row: the setting's 21 is used and shown.
  EXPECT_EQ(Texto(f, "TasaIVA"), "21");
  EXPECT_EQ(P::TasaIvaActual(f), basic::Currency::FromInteger(21));
  // ParseInvariant reads a decimal point, while the field shows the same amount with a comma. The
  // utility follows from it: 157.3 / 1.21 = 130, which is 30 more than the cost of 100.
  EXPECT_EQ(P::PrecioActual(f), *basic::Currency::ParseInvariant("157.3"));
  EXPECT_EQ(P::CostoActual(f), basic::Currency::FromInteger(100));
  // 157,30 with VAT 21 over a cost of 100: 30 %.
  EXPECT_EQ(Texto(f, "Utl_P1"), "30");
  EXPECT_EQ(P::UtilidadActual(f), basic::Currency::FromInteger(30));
}

TEST_F(AsignarTest, TheSaleClassNamesThePriceColumns) {
  Fijar("Gour_ListaPR", "1");
  // Class 2 selects PRECIO2 in the list's row, 200. The article's own Precio2 is 150, so a price
  // taken from the wrong table would show.
  Fijar("ClasePrecioVenta", "2");
  FrmArtAlta f;
  Mostrar(f);
  EXPECT_EQ(Texto(f, "Precio"), "200");
}

// The form's statements run on its own data object: a second workstation's
// database gives its own price.
TEST_F(AsignarTest, ThePriceIsReadOnTheFormsDatabase) {
  Fijar("Gour_ListaPR", "1");
  testsupport::TestDbOptions opciones;
  opciones.name = "otra";
  // Declared before the data object and the form, so it is destroyed after both: the form never
  // holds a pointer to a data object that is gone.
  testsupport::TestDb otraDb(opciones);
  data::DB_Dll otra;
  otra.OpenServerADODB(false, 3, otraDb.ConnectionString(), false, false);
  otra.gCnn().Execute(
      "INSERT INTO V_MA_PRECIOS (IDLISTA, TipoLista, IDARTICULO, PRECIO1) VALUES "
      "('   1', 'V', '" +
      vexo2::gFunciones().PrepararTexto("12", 25) + "', 99)");
  FrmArtAlta f;
  // Set before the form loads. The article still comes from the fixture's database and only the
  // list price from this one; read in the wrong place, it would be 157,3.
  f.SetBaseDatos(&otra);
  Mostrar(f);
  EXPECT_EQ(Texto(f, "Precio"), "99");
  otra.SetCnn(nullptr);
}

// Unloading keeps the form's state for the user and the keep-values box in
// the INI file.
TEST_F(FormTest, UnloadingKeepsTheStateAndTheKeepValuesBox) {
  {
    FrmArtAlta f;
    f.Form_Load();
    // setChecked does not emit the clicked signal, so nothing is stored at this point and close()
    // has to do it.
    f.ChkLimpiar->setChecked(true);
    f.ChkBuscarImagen->setChecked(true);  // not clicked: kept only by the unload
    f.close();
  }
  EXPECT_THAT(Leer(fs::path(db_.Folder()) / "Dorvial.INI"), ::testing::HasSubstr("Valor=1"));
  FrmArtAlta f;
  f.Form_Load();
  // The two boxes come back at different moments: this one from the INI file on loading, the other
  // from the user's stored state on activation.
  EXPECT_TRUE(f.ChkLimpiar->isChecked());
  f.Form_Activate();
  EXPECT_TRUE(f.ChkBuscarImagen->isChecked());
}

TEST_F(AsignarTest, PicturesAreLookedForInTheirOrder) {
  const std::string id = "12";
  // No picture at all: none shown, no path.
  {
    FrmArtAlta f;
    Mostrar(f);
    EXPECT_TRUE(f.imglogo->Picture().isNull());
    EXPECT_EQ(Texto(f, "RutaImagen"), "");
  }
  // A .jpg named after the code: shown, its path into the field.
  Imagen(Imagenes() / (id + ".jpg"), Qt::red);
  {
    FrmArtAlta f;
    Mostrar(f);
    // The colour is not compared here, because JPEG is lossy and the red may come back slightly
    // changed. The BMP cases below can compare it exactly.
    EXPECT_FALSE(f.imglogo->Picture().isNull());
    EXPECT_EQ(Texto(f, "RutaImagen"), (Imagenes() / (id + ".jpg")).string());
  }
  // A .bmp beats the .jpg.
  Imagen(Imagenes() / (id + ".bmp"), Qt::blue);
  {
    FrmArtAlta f;
    Mostrar(f);
    EXPECT_EQ(Texto(f, "RutaImagen"), (Imagenes() / (id + ".bmp")).string());
    EXPECT_EQ(QColor(f.imglogo->Picture().pixel(1, 1)), QColor(Qt::blue));
  }
  // With a stored path the largest thumbnail is shown and the path kept.
  Ejecutar("UPDATE V_MA_ARTICULOS SET RutaImagen = 'imagenes/guardada.jpg'");
  // The files of the earlier steps stay in place, so green shows that the thumbnail comes before
  // both. guardada.jpg is never created: the stored path is shown as it is, whether or not its
  // file exists.
  Imagen(Imagenes() / "thumbs4" / (id + ".bmp"), Qt::green);
  {
    FrmArtAlta f;
    Mostrar(f);
    EXPECT_EQ(Texto(f, "RutaImagen"), "imagenes/guardada.jpg");
    EXPECT_EQ(QColor(f.imglogo->Picture().pixel(1, 1)), QColor(Qt::green));
  }
}

// A file named as the picture that is no picture is reported to the operator;
// no folder of pictures at all is no error.
TEST_F(AsignarTest, AFileThatIsNoPictureIsReported) {
  {
    FrmArtAlta f;
    Mostrar(f);  // no "imagenes" folder: nothing asked
    EXPECT_TRUE(f.imglogo->Picture().isNull());
  }
  fs::create_directories(Imagenes());
  std::ofstream(Imagenes() / "12.bmp", std::ios::binary) << "no es una imagen";
  // Queued only now, after the first form, for which no prompt is expected.
  avisos_.ExpectMsgBox(::testing::HasSubstr("12.bmp"), ui::kAnswerOk, std::nullopt,
                       "Aviso al operador!!!");
  FrmArtAlta f;
  Mostrar(f);
  EXPECT_TRUE(f.imglogo->Picture().isNull());
}

TEST_F(AsignarTest, TheProductLookUpGetsTheTrimmedBarCodeAndFillsTheList) {
  std::vector<std::string> llamadas;
  SetBusquedaProducto(
      [&](productinfo::FormularioArticulo&, const std::string& codigo, bool&, std::string&,
          bool llenar) { llamadas.push_back(codigo + (llenar ? "|lista" : "|sin lista")); });
  // The row's bar code gets blanks on both sides. ElementsAre also checks the count: showing an
  // article makes a single look-up, and this one asks for the list to be filled.
  Ejecutar("UPDATE V_MA_ARTICULOS SET CodigoBarra = '  7790000000010 '");
  FrmArtAlta f;
  Mostrar(f);
  EXPECT_THAT(llamadas, ::testing::ElementsAre("7790000000010|lista"));
}

// Null columns show empty; a quote in a list id is harmless.
TEST_F(AsignarTest, NullColumnsShowEmptyAndQuotesStayInTheirLiteral) {
  // The quotes are doubled for the INSERT, so the stored id is 1' OR '1'='1. Kept inside its
  // literal it matches no list, and the price falls back to the row's 121. Had it closed the
  // literal, the condition would have held for list 1 and given 157,3.
  Fijar("Gour_ListaPR", "1'' OR ''1''=''1");
  Ejecutar("UPDATE V_MA_ARTICULOS SET Descripcion = NULL, Costo = NULL");
  FrmArtAlta f;
  Mostrar(f);
  EXPECT_EQ(Texto(f, "Descripcion"), "");
  EXPECT_EQ(Texto(f, "Costo"), "");
  EXPECT_EQ(Texto(f, "Precio"), "121");
}

}  // namespace
}  // namespace articles

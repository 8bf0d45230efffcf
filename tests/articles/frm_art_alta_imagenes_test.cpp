// The picture buttons of the article form: Buscar, PEGAR and Quitar, clicked
// on the form itself, its prompts scripted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>
#include <string>

#include "app/globals.h"
#include "articles/frm_art_alta.h"
#include "data/context.h"
#include "data/db_dll.h"
#include "entorno_formulario.h"
#include "platform/adodb/connection.h"
#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/ui/picture_box.h"
#include "platform/ui/picture_helpers.h"
#include "platform/vexo2/funciones.h"
#include "support/scripted_prompts.h"
#include "support/test_db.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using uitest::Extent;
using uitest::Solid;

// Clicks Buscar, PEGAR and Quitar on a real FrmArtAlta and checks the path field, the two picture
// boxes, the files under the IMG folder and the article's row. The fixture installs the host,
// opens the shared connection and writes the settings before it loads the form. The prompts a
// click or key will raise are queued beforehand, and the tests that save then load an article with
// Return in the bar code field and store it with F2. Host, connection and user are globals, so the
// destructor resets them.
class PicturesOnTheForm : public ::testing::Test {
 protected:
  PicturesOnTheForm() {
    host_.env["TEMP"] = db_.Folder();
    host_.env["TMP"] = db_.Folder();
    host_.program_folder = db_.Folder();
    basic::SetHost(&host_);
    data::gDB_Dll().OpenServerADODB(false, 3, db_.ConnectionString(), false, false);
    data::gUsuarioActual = "ana";
    // The value has blanks around it while the folder made below is plain IMG, so the paths the
    // tests expect hold only if the setting is trimmed.
    data::gDB_Dll().gCnn().Execute(
        "INSERT INTO TA_CONFIGURACION (CLAVE,GRUPO,VALOR) VALUES ('RutaImagenes','DATOS',' IMG ')");
    fs::create_directories(fs::path(db_.Folder()) / "IMG");
    QApplication::clipboard()->clear();
    // Loaded last, when the host, the connection and the RutaImagenes row are in place.
    form_.Form_Load();
  }
  // This body runs before the members are destroyed, so the globals let go of host_ and db_ while
  // both still exist. form_ is destroyed after it, with the host and the connection already reset.
  ~PicturesOnTheForm() override {
    QApplication::clipboard()->clear();
    data::gDB_Dll().SetCnn(nullptr);
    data::gDB_Dll().gOpenFlag = false;
    data::gUsuarioActual.clear();
    basic::SetHost(nullptr);
  }

  // Index 13 is the field bound to RutaImagen.
  QLineEdit* Ruta() { return form_.txtfields[13]; }

  // Members are built in this order and before the constructor's body: the form's own constructor
  // runs with this host not yet installed. Destruction goes the other way, the form first and the
  // database last.
  testsupport::TestDb db_;
  basic::testing::FakeHost host_;
  testsupport::ScriptedPrompts prompts_;
  articles::FrmArtAlta form_;
};

TEST_F(PicturesOnTheForm, BuscarShowsThePictureAndCancelChangesNothing) {
  const std::string foto = db_.Folder() + "/foto.png";
  ASSERT_TRUE(Solid(400, 100).save(QString::fromStdString(foto)));
  // The answers are used in order: the first click gets the file, the second a cancelled dialog.
  // The filter does not list .png, yet the form is expected to show the file it is handed.
  prompts_.ExpectOpenFile(foto, "Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico")
      .ExpectOpenFile(std::nullopt);
  form_.CmdBuscar1->click();
  EXPECT_EQ(Ruta()->text().toStdString(), foto);
  EXPECT_EQ(form_.imglogo->toolTip().toStdString(), foto);
  const QRect dibujado = Extent(form_.PicLogo->Imagen());
  EXPECT_EQ(dibujado.width(), form_.PicLogo->width());  // reduced to the box's width
  // QRect::center() and the halved height are both whole numbers, hence the tolerance of one
  // pixel.
  EXPECT_NEAR(dibujado.center().y(), form_.PicLogo->height() / 2, 1);

  form_.CmdBuscar1->click();  // cancelled
  EXPECT_EQ(Ruta()->text().toStdString(), foto);
  EXPECT_EQ(Extent(form_.PicLogo->Imagen()), dibujado);
}

TEST_F(PicturesOnTheForm, PegarStoresTheClipboardPictureAndQuitarRemovesIt) {
  QApplication::clipboard()->setImage(Solid(30, 20));
  // Blanks around the code must not reach the file name: " 12 " gives TMP_12.jpg.
  form_.txtfields[0]->setText(" 12 ");
  form_.CmdPegar->click();
  const std::string ruta = db_.Folder() + "/IMG/TMP_12.jpg";
  EXPECT_EQ(Ruta()->text().toStdString(), ruta);
  QFile archivo(QString::fromStdString(ruta));
  ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
  // "BM" is the BMP signature: the pasted picture is written as a bitmap under a .jpg name, so
  // whatever reads it must go by its content and not by its extension.
  EXPECT_EQ(archivo.read(2), "BM");
  EXPECT_EQ(Extent(form_.PicLogo->Imagen()).size(), QSize(30, 20));  // never enlarged

  form_.CmdQuitar1->click();
  EXPECT_EQ(Ruta()->text(), "");
  EXPECT_TRUE(form_.imglogo->Picture().isNull());
  EXPECT_TRUE(Extent(form_.PicLogo->Imagen()).isNull());
}

TEST_F(PicturesOnTheForm, PegarWithNothingOnTheClipboardAsksAgainOnRetry) {
  // The clipboard was cleared by the fixture. Answer 4 brings the question back and answer 3 ends
  // it, so a single click uses up both prompts.
  prompts_.ExpectMsgBox(HasSubstr("El portapapeles no contiene una imagen"), 4)
      .ExpectMsgBox(HasSubstr("El portapapeles no contiene una imagen"), 3);
  form_.CmdPegar->click();
  EXPECT_EQ(Ruta()->text(), "");
  EXPECT_TRUE(fs::is_empty(fs::path(db_.Folder()) / "IMG"));
}

// A stored picture path relative to the data folder ("IMG/1.jpg", as the
// saves write it) is read there whatever the working folder: saving the
// article from another folder makes its thumbnails without a message.
TEST_F(PicturesOnTheForm, ARelativePictureIsSavedFromAnotherWorkingFolder) {
  const fs::path img = fs::path(db_.Folder()) / "IMG";
  ASSERT_TRUE(Solid(400, 100).save(QString::fromStdString((img / "1.jpg").string()), "JPG"));
  fs::create_directories(img / "thumbs4");
  // Placed by hand so that loading the article finds its largest thumbnail, named after the code.
  ASSERT_TRUE(Solid(300, 75).save(QString::fromStdString((img / "thumbs4" / "1.bmp").string())));
  // DesdeTrigger starts at 0, so a true value read later can only come from the save. The codes
  // are stored as PrepararTexto gives them, and the queries below must use the same form to find
  // the row.
  data::gDB_Dll().gCnn().Execute(
      "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra, RutaImagen, "
      "DesdeTrigger) VALUES ('" +
      vexo2::gFunciones().PrepararTexto("1", 25) + "','Queso','" +
      vexo2::gFunciones().PrepararTexto("7790001", 25) + "','IMG/1.jpg',0)");
  const fs::path otra = fs::path(db_.Folder()) / "otra";
  fs::create_directories(otra);
  // The working folder belongs to the whole process. antes is initialised before the constructor's
  // body changes the folder, and the destructor puts it back even when an ASSERT leaves the test
  // early.
  struct CarpetaDeTrabajo {
    fs::path antes = fs::current_path();
    explicit CarpetaDeTrabajo(const fs::path& p) { fs::current_path(p); }
    ~CarpetaDeTrabajo() { fs::current_path(antes); }
  } trabajo(otra);

  form_.DesdeConsulta = true;
  form_.txtfields[8]->setText("7790001");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(form_.txtfields[8], &enter);
  // These two stop the test if Return did not load the stored article, since F2 would then have no
  // picture to save.
  ASSERT_EQ(Ruta()->text().toStdString(), "IMG/1.jpg");
  ASSERT_FALSE(form_.imglogo->Picture().isNull());
  QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
  QApplication::sendEvent(form_.txtfields[1], &f2);

  EXPECT_TRUE(prompts_.Records().empty());
  // The picture step ran: its mark and path on the row, the thumbnails made.
  const std::string donde = " FROM V_MA_ARTICULOS WHERE CodigoBarra = '" +
                            vexo2::gFunciones().PrepararTexto("7790001", 25) + "'";
  EXPECT_EQ(articles::prueba::LeerDeOtraConexion(db_, "SELECT DesdeTrigger" + donde), "Verdadero");
  EXPECT_EQ(articles::prueba::LeerDeOtraConexion(db_, "SELECT RutaImagen" + donde), "IMG/1.jpg");
  // Only thumbs0 to thumbs3 prove that the save made thumbnails: thumbs4 was there beforehand.
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(fs::exists(img / ("thumbs" + std::to_string(k)) / "1.bmp")) << k;
  }
  // An IMG folder here would mean that the relative path had been resolved against the working
  // folder.
  EXPECT_FALSE(fs::exists(otra / "IMG"));
}

// A BMP cut short, and one whose 118 bytes hold its headers and palette but
// no pixel data, are refused when chosen, and the save that follows stores
// nothing of them: no picture, no thumbnails, no stored picture on the row.
TEST_F(PicturesOnTheForm, ADamagedBmpIsRefusedAndTheSaveStoresNothingOfIt) {
  const fs::path img = fs::path(db_.Folder()) / "IMG";
  const std::string entera = db_.Folder() + "/entera.bmp";
  ASSERT_TRUE(Solid(400, 100).save(QString::fromStdString(entera), "BMP"));
  QFile archivo(QString::fromStdString(entera));
  ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
  const QByteArray bytes = archivo.readAll();
  archivo.close();
  const std::string cortada = db_.Folder() + "/cortada.bmp";
  const std::string sin_pixeles = db_.Folder() + "/sin_pixeles.bmp";
  fs::copy_file(fs::path(UTB_FIXTURES_DIR).parent_path() /
                    "productinfo/imagen_fuzz/corpus/bmp_4_sin_pixeles.bmp",
                sin_pixeles);
  QFile corte(QString::fromStdString(cortada));
  ASSERT_TRUE(corte.open(QIODevice::WriteOnly));
  // Keeps the 54 bytes of the two BMP headers and half of the rest: a file of 120054 bytes would
  // be cut to 60054. The headers then promise more pixels than the file holds.
  corte.write(bytes.left(54 + (bytes.size() - 54) / 2));
  corte.close();
  data::gDB_Dll().gCnn().Execute(
      "INSERT INTO V_MA_ARTICULOS (IdArticulo, Descripcion, CodigoBarra, RutaImagen, "
      "DesdeTrigger) VALUES ('" +
      vexo2::gFunciones().PrepararTexto("1", 25) + "','Queso','" +
      vexo2::gFunciones().PrepararTexto("7790001", 25) + "','',0)");
  const std::string donde = " FROM V_MA_ARTICULOS WHERE CodigoBarra = '" +
                            vexo2::gFunciones().PrepararTexto("7790001", 25) + "'";
  // Both files go through the same form and the same row. Each pass loads the article again, so it
  // does not start from what the previous refusal left on the form.
  for (const std::string& ruta : {cortada, sin_pixeles}) {
    SCOPED_TRACE(ruta);
    form_.DesdeConsulta = true;
    form_.txtfields[8]->setText("7790001");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(form_.txtfields[8], &enter);
    prompts_.ExpectOpenFile(ruta).ExpectMsgBox(HasSubstr("Imagen no válida"), 1);
    form_.CmdBuscar1->click();
    EXPECT_TRUE(form_.imglogo->Picture().isNull());
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(form_.txtfields[1], &f2);

    EXPECT_FALSE(fs::exists(img / "1.jpg"));
    // All five folders are checked here, thumbs4 included, because this test puts no thumbnail
    // there itself.
    for (int k = 0; k < 5; ++k) {
      EXPECT_FALSE(fs::exists(img / ("thumbs" + std::to_string(k)) / "1.bmp")) << k;
    }
    EXPECT_NE(articles::prueba::LeerDeOtraConexion(db_, "SELECT DesdeTrigger" + donde),
              "Verdadero");
    EXPECT_NE(articles::prueba::LeerDeOtraConexion(db_, "SELECT RutaImagen" + donde), "IMG/1.jpg");
  }
}

}  // namespace

// The picture commands of the article form, on a window with its controls.
#include "productinfo/comandos_imagen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <string>

#include "pictures_stand_in.h"
#include "platform/basic/fakes.h"
#include "platform/basic/paths.h"
#include "platform/basic/seams.h"
#include "platform/ui/picture_helpers.h"
#include "support/scripted_prompts.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using uitest::Extent;
using uitest::Solid;

// The scale is the smaller of the two side ratios, capped at 1, and the space left over is split
// evenly. For 300x150 in 120x90 the ratios are 0.4 and 0.6, so it is drawn at 120x60 with a top
// margin of (90 - 60) / 2 = 15. For 240x360 the height decides: 0.25 gives 60x90 with a left
// margin of 30.
TEST(Escalar_Imagen, DrawsThePictureReducedAndCentredAndNeverEnlarged) {
  ui::PictureBox box;
  box.resize(120, 90);
  struct Caso {
    QSize picture;
    QRect drawn;
  };
  for (const Caso& caso : {Caso{{300, 150}, {0, 15, 120, 60}},   // wide: reduced by width
                           Caso{{240, 360}, {30, 0, 60, 90}},    // tall: reduced by height
                           Caso{{40, 30}, {40, 30, 40, 30}},     // small: its own size
                           Caso{{120, 90}, {0, 0, 120, 90}}}) {  // the box's size
    productinfo::Escalar_Imagen(Solid(caso.picture.width(), caso.picture.height()), box);
    EXPECT_EQ(Extent(box.grab().toImage()), caso.drawn)
        << caso.picture.width() << "x" << caso.picture.height();
  }
}

// A null image must return before the box is cleared, otherwise the earlier drawing would be lost.
TEST(Escalar_Imagen, AnEmptyPictureLeavesTheBoxAsItWas) {
  ui::PictureBox box;
  box.resize(120, 90);
  productinfo::Escalar_Imagen(Solid(40, 30), box);
  const QImage before = box.Imagen();
  productinfo::Escalar_Imagen(QImage(), box);
  EXPECT_EQ(box.Imagen(), before);
  // A new picture replaces the old drawing.
  productinfo::Escalar_Imagen(Solid(240, 360, Qt::blue), box);
  // Nothing in the first picture's colour may remain, not even outside the area the blue one
  // covers.
  EXPECT_TRUE(Extent(box.Imagen()).isNull());
  EXPECT_EQ(Extent(box.Imagen(), Qt::blue), QRect(30, 0, 60, 90));
}

// The data folder and the clipboard are shared by the whole process, so both are reset around each
// test. The data folder points at a temporary directory with an IMG folder in it, which is where a
// pasted picture is saved.
class PictureCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    programa_ = dir_.path().toStdString();
    basic::SetDataFolder(programa_);
    fs::create_directories(programa_ + "/IMG");
    QApplication::clipboard()->clear();
  }
  void TearDown() override {
    QApplication::clipboard()->clear();
    basic::SetDataFolder("");
  }

  QTemporaryDir dir_;
  std::string programa_;
  testsupport::ScriptedPrompts prompts_;
  picturestest::FormularioDePrueba form_;
};

// One click has to update several places: the path field, the form's record of assigned pictures,
// the tooltip, the full-size picture and the scaled drawing. The drawing keeps its 60x40 size,
// centred at (120 - 60) / 2 = 30 and (90 - 40) / 2 = 25.
TEST_F(PictureCommandsTest, BuscarShowsTheChosenPictureAndPutsItsPathInTheField) {
  const std::string foto = programa_ + "/foto.png";
  ASSERT_TRUE(Solid(60, 40).save(QString::fromStdString(foto)));
  prompts_.ExpectOpenFile(foto, "Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico");
  productinfo::CmdBuscar1_Click(form_);
  EXPECT_EQ(prompts_.Records().at(0).title, "Buscar Archivos");
  EXPECT_EQ(form_.txtfields[13]->text().toStdString(), foto);
  EXPECT_EQ(form_.fotos_asignadas, std::vector<std::string>{foto});
  EXPECT_EQ(form_.imglogo->toolTip().toStdString(), foto);
  EXPECT_EQ(form_.imglogo->Picture().size(), QSize(60, 40));
  EXPECT_EQ(Extent(form_.PicLogo->Imagen()), QRect(30, 25, 60, 40));
}

TEST_F(PictureCommandsTest, AMissingOrUnreadablePictureIsNotShown) {
  // Both controls start with a picture, so the checks below prove that it was removed and not
  // merely never set.
  form_.imglogo->SetPicture(Solid(10, 10));
  productinfo::Escalar_Imagen(Solid(10, 10), *form_.PicLogo);
  productinfo::MostrarFoto(form_, programa_ + "/no_existe.jpg");
  EXPECT_EQ(form_.imglogo->toolTip(), "No existe el archivo...");
  EXPECT_TRUE(form_.imglogo->Picture().isNull());
  EXPECT_TRUE(Extent(form_.PicLogo->Imagen()).isNull());

  // This file exists but does not decode. Unlike the missing file, which only changes the tooltip,
  // it raises a message box that names the path.
  const std::string texto = programa_ + "/texto.jpg";
  QFile archivo(QString::fromStdString(texto));
  ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
  archivo.write("no es una imagen");
  archivo.close();
  prompts_.ExpectMsgBox(HasSubstr(texto), 1, 0, "Aviso al operador!!!");
  productinfo::MostrarFoto(form_, texto);
}

TEST_F(PictureCommandsTest, BuscarCancelledChangesNothing) {
  form_.txtfields[13]->setText("IMG/anterior.jpg");
  // No file chosen: the command must leave before it writes the field or assigns a picture.
  prompts_.ExpectOpenFile(std::nullopt);
  productinfo::CmdBuscar1_Click(form_);
  EXPECT_EQ(form_.txtfields[13]->text(), "IMG/anterior.jpg");
  EXPECT_TRUE(form_.fotos_asignadas.empty());
}

TEST_F(PictureCommandsTest, PegarSavesTheClipboardPictureAndShowsIt) {
  QApplication::clipboard()->setImage(Solid(64, 48));
  // The code becomes part of the file name: outer spaces are trimmed, and the dot and the slash
  // each turn into an underscore, so "  12.5/a " gives TMP_12_5_a.jpg. A slash left in would name
  // a subfolder.
  form_.txtfields[0]->setText("  12.5/a ");
  productinfo::CmdPegar_Click(form_);

  const std::string ruta = programa_ + "/IMG/TMP_12_5_a.jpg";
  EXPECT_EQ(form_.txtfields[13]->text().toStdString(), ruta);
  ASSERT_TRUE(fs::exists(ruta));
  QFile archivo(QString::fromStdString(ruta));
  ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
  EXPECT_EQ(archivo.read(2), "BM");  // a bitmap under its .jpg name
  EXPECT_EQ(QImage(QString::fromStdString(ruta)).size(), QSize(64, 48));
  EXPECT_EQ(form_.imglogo->Picture().size(), QSize(64, 48));
  EXPECT_EQ(Extent(form_.PicLogo->Imagen()), QRect(28, 21, 64, 48));

  // Removing has to empty both picture controls, the drawing and the path field, or the form would
  // still show or name a picture.
  productinfo::CmdQuitar1_Click(form_);
  EXPECT_TRUE(form_.imglogo->Picture().isNull());
  EXPECT_TRUE(form_.PicLogo->Picture().isNull());
  EXPECT_TRUE(Extent(form_.PicLogo->Imagen()).isNull());
  EXPECT_EQ(form_.txtfields[13]->text(), "");
}

TEST_F(PictureCommandsTest, PegarWithAnEmptyClipboardReportsItRetriesAndLeavesOnAbort) {
  form_.txtfields[13]->setText("IMG/anterior.jpg");
  // Answer 4 is retry, which runs the paste again and meets the same empty clipboard, hence the
  // second box. Answer 3 is abort and ends the command.
  prompts_.ExpectMsgBox(HasSubstr("El portapapeles no contiene una imagen"), 4, 18)
      .ExpectMsgBox(HasSubstr("El portapapeles no contiene una imagen"), 3, 18);
  productinfo::CmdPegar_Click(form_);
  EXPECT_THAT(prompts_.Records().at(0).title, HasSubstr("CmdPegar_Click"));
  EXPECT_EQ(form_.txtfields[13]->text(), "IMG/anterior.jpg");
  // The clipboard is checked before anything is written, so a failed paste leaves no file behind.
  EXPECT_TRUE(fs::is_empty(programa_ + "/IMG"));
}

// Both the data folder and the program folder point at the temporary directory, so the emptiness
// check at the end catches a fallback to either.
TEST(ObtenerCarpetaTemporal, TakesTempInAnyCaseElseTheNextTemporaryFolderNeverTheProgramFolder) {
  QTemporaryDir dir;
  basic::SetDataFolder(dir.path().toStdString());
  basic::testing::FakeHost host;
  host.program_folder = dir.path().toStdString();
  host.env.clear();
  basic::SetHost(&host);

  host.env["TEMP"] = "/var/tmp/mayusculas";
  EXPECT_EQ(productinfo::ObtenerCarpetaTemporal(), "/var/tmp/mayusculas");
  host.env.clear();
  // The variable's name is matched without regard to case, so "Temp" serves as well as "TEMP".
  host.env["Temp"] = "/var/tmp/propia";
  EXPECT_EQ(productinfo::ObtenerCarpetaTemporal(), "/var/tmp/propia");
  host.env.clear();
  // A variable that is set but empty counts as absent, and the search moves on to TMP.
  host.env["TEMP"] = "";
  host.env["TMP"] = "/var/tmp/otra";
  EXPECT_EQ(productinfo::ObtenerCarpetaTemporal(), "/var/tmp/otra");
  host.env.erase("TMP");
  EXPECT_EQ(productinfo::ObtenerCarpetaTemporal(), "/tmp");
  EXPECT_TRUE(fs::is_empty(dir.path().toStdString()));  // nothing made in the program's folder
  // The host is a local object, so the global seam must let go of it before the test returns.
  basic::SetHost(nullptr);
  basic::SetDataFolder("");
}

// Neither member shows a box, opens anything or writes a file, and
// DevuelveFalso is False whatever it is given.
TEST(PictureMembers, PerformSearchAndDevuelveFalsoDoNothing) {
  // The data folder is an empty scratch folder, so a file written there by either function would
  // show up in the last check.
  basic::testing::ScratchFolder carpeta;
  basic::SetDataFolder(carpeta.path().string());
  testsupport::ScriptedPrompts prompts;  // any box fails the test
  basic::testing::RecordingOpener abridor;
  basic::testing::ProcessScope proceso(abridor);
  for (const char* texto : {"7790001", "", "LECHE ENTERA", "D1"}) {
    SCOPED_TRACE(texto);
    productinfo::PerformSearch(texto);
    EXPECT_FALSE(productinfo::DevuelveFalso(texto));
  }
  EXPECT_TRUE(abridor.opened.empty());
  EXPECT_TRUE(abridor.ends.empty());
  EXPECT_TRUE(prompts.Records().empty());
  EXPECT_TRUE(fs::is_empty(carpeta.path()));
  basic::SetDataFolder("");
}

}  // namespace

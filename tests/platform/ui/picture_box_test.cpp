/*
 * Checks a box that holds a background picture and a drawing on top of it, both visible in
 * Imagen(). Solid makes one-colour pictures and Extent finds the rectangle a colour covers, so
 * position and size are compared to the pixel. Cls and SetPicture both remove the drawing, but Cls
 * keeps the background.
 */
#include "platform/ui/picture_box.h"

#include <gtest/gtest.h>

#include "picture_helpers.h"

namespace {

using uitest::Extent;
using uitest::Solid;

TEST(PictureBox, PaintPictureDrawsScaledAtThePositionAndClsClearsIt) {
  ui::PictureBox box;
  box.resize(100, 80);
  // The 10 by 10 source is stretched to 40 by 20, so red covers x 20 to 59 and y 30 to 49.
  box.PaintPicture(Solid(10, 10, Qt::red), 20, 30, 40, 20);
  EXPECT_EQ(Extent(box.Imagen(), Qt::red), QRect(20, 30, 40, 20));
  // What the window shows is what the box holds.
  EXPECT_EQ(Extent(box.grab().toImage(), Qt::red), QRect(20, 30, 40, 20));

  box.Cls();
  EXPECT_TRUE(Extent(box.Imagen(), Qt::red).isNull());
  // The point (50, 40) was inside the red area.
  EXPECT_EQ(box.Imagen().pixelColor(50, 40), QColor(Qt::white));
}

TEST(PictureBox, ThePictureIsTheBackgroundAndSettingItClearsTheDrawing) {
  ui::PictureBox box;
  box.resize(100, 80);
  box.SetPicture(Solid(30, 20, Qt::blue));
  box.PaintPicture(Solid(4, 4, Qt::red), 50, 50, 10, 10);
  EXPECT_EQ(Extent(box.Imagen(), Qt::blue), QRect(0, 0, 30, 20));
  EXPECT_EQ(Extent(box.Imagen(), Qt::red), QRect(50, 50, 10, 10));

  box.Cls();  // the picture stays
  EXPECT_EQ(Extent(box.Imagen(), Qt::blue), QRect(0, 0, 30, 20));
  EXPECT_TRUE(Extent(box.Imagen(), Qt::red).isNull());

  box.PaintPicture(Solid(4, 4, Qt::red), 50, 50, 10, 10);
  box.SetPicture(QImage());  // an empty picture empties the box
  EXPECT_TRUE(box.Picture().isNull());
  EXPECT_TRUE(Extent(box.Imagen(), Qt::red).isNull());
  EXPECT_TRUE(Extent(box.Imagen(), Qt::blue).isNull());
}

TEST(PictureBox, AnEmptyPictureDrawsNothingAndADrawingOutlivesAResize) {
  ui::PictureBox box;
  box.resize(60, 60);
  box.PaintPicture(QImage(), 0, 0, 60, 60);
  EXPECT_TRUE(Extent(box.Imagen(), Qt::red).isNull());
  box.PaintPicture(Solid(2, 2, Qt::red), 40, 40, 10, 10);
  // At 30 by 30 the drawing at (40, 40) lies wholly outside the box, yet it must show again at 90
  // by 90.
  box.resize(30, 30);
  box.resize(90, 90);
  EXPECT_EQ(Extent(box.Imagen(), Qt::red), QRect(40, 40, 10, 10));
  box.setToolTip("No existe el archivo...");
  EXPECT_EQ(box.toolTip(), "No existe el archivo...");
}

}  // namespace

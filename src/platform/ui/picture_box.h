#pragma once
// PictureBox: a box that shows a picture and keeps what is drawn into it.
//
// It has two layers, as the runtime's picture box with its redraw kept:
//  - Picture: the box's picture, shown at its own size from the top left
//    corner over the back colour. Setting it (an empty QImage clears it)
//    also clears what was drawn.
//  - the drawing: what PaintPicture draws, kept until Cls or a new Picture.
// Sizes and positions are in pixels of the box's inner area (ScaleWidth,
// ScaleHeight). The tool tip is the widget's own (setToolTip / toolTip).
#include <QColor>
#include <QImage>
#include <QWidget>

namespace ui {

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);

  // Clears the drawing; the picture stays.
  void Cls();
  // Draws `picture` scaled (smoothly, proportions as given) into the
  // rectangle at x, y of width w and height h. An empty picture draws
  // nothing.
  void PaintPicture(const QImage& picture, double x, double y, double w, double h);

  // The inner area in pixels.
  int ScaleWidth() const { return width(); }
  int ScaleHeight() const { return height(); }

  QColor BackColor() const { return back_color_; }
  void SetBackColor(const QColor& color);

  // What the box shows: back colour, picture, drawing, at the box's size.
  QImage Imagen() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void EnsureDrawing();

  QImage picture_;
  QImage drawing_;  // transparent where nothing was drawn
  QColor back_color_{Qt::white};
};

}  // namespace ui

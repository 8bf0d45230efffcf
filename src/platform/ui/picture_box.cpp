/*
 * Stacks a back colour, a picture and a transparent drawing layer, in that order, on screen or
 * into a returned image. The drawing layer is allocated on first use, and the calls that change a
 * layer request a repaint. paintEvent and Imagen repeat the same stacking, so they must change
 * together.
 */
#include "platform/ui/picture_box.h"

#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

namespace ui {

// paintEvent must keep filling the whole widget, because Qt no longer erases the background first.
PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void PictureBox::SetPicture(const QImage& picture) {
  picture_ = picture;
  drawing_ = QImage();
  update();
}

void PictureBox::Cls() {
  drawing_ = QImage();
  update();
}

// A 100x50 drawing in an 80x70 box becomes 100x70. The minimum of 1 keeps the image paintable when
// the box has no area.
void PictureBox::EnsureDrawing() {
  // The drawing only grows: a box made smaller keeps what it drew.
  const QSize size(std::max({1, width(), drawing_.width()}),
                   std::max({1, height(), drawing_.height()}));
  if (drawing_.size() == size) return;
  QImage grown(size, QImage::Format_ARGB32_Premultiplied);
  // QImage leaves new pixels uninitialised, so they are cleared before the old drawing is copied.
  grown.fill(Qt::transparent);
  if (!drawing_.isNull()) {
    QPainter painter(&grown);
    painter.drawImage(0, 0, drawing_);
  }
  drawing_ = std::move(grown);
}

void PictureBox::PaintPicture(const QImage& picture, double x, double y, double w, double h) {
  if (picture.isNull()) return;
  EnsureDrawing();
  QPainter painter(&drawing_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(x, y, w, h), picture);
  update();
}

void PictureBox::SetBackColor(const QColor& color) {
  back_color_ = color;
  update();
}

QImage PictureBox::Imagen() const {
  QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  image.fill(back_color_);
  QPainter painter(&image);
  if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
  if (!drawing_.isNull()) painter.drawImage(0, 0, drawing_);
  return image;
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), back_color_);
  if (!picture_.isNull()) painter.drawImage(0, 0, picture_);
  if (!drawing_.isNull()) painter.drawImage(0, 0, drawing_);
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  // What was drawn is kept; a larger box gains an empty margin.
  if (!drawing_.isNull()) EnsureDrawing();
  QWidget::resizeEvent(event);
}

}  // namespace ui

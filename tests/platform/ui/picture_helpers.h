#pragma once
// Helpers of the picture tests: a picture of one colour, and where a colour
// was drawn.
#include <QColor>
#include <QImage>
#include <QRect>

namespace uitest {

inline QImage Solid(int w, int h, QColor color = Qt::red) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

// The bounding rectangle of the pixels of `color` (null when there are none).
inline QRect Extent(const QImage& image, QColor color = Qt::red) {
  QRect found;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y) == color) found |= QRect(x, y, 1, 1);
    }
  }
  return found;
}

}  // namespace uitest

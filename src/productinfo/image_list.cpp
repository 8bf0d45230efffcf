/*
 * Keeps one icon per key, scaling each new picture to the size set at that moment; changing the
 * size later leaves the icons already stored as they are.
 */
#include "productinfo/image_list.h"

#include <QPixmap>

namespace productinfo {

QIcon ImageList::Icon(const std::string& key) const {
  const auto it = imagenes_.find(key);
  return it != imagenes_.end() ? it->second : QIcon();
}

bool ImageList::Add(const std::string& key, const QImage& picture) {
  if (picture.isNull()) return false;
  if (Contains(key)) return true;
  const QImage ajustada = picture.scaled(tamano_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  imagenes_.emplace(key, QIcon(QPixmap::fromImage(ajustada)));
  return true;
}

}  // namespace productinfo

#pragma once
// ImageList: the small pictures of a list, one per key, all of one size
// (16 by 16 unless set otherwise).
#include <QIcon>
#include <QImage>
#include <QSize>
#include <map>
#include <string>

namespace productinfo {

class ImageList {
 public:
  int Count() const { return static_cast<int>(imagenes_.size()); }
  bool Contains(const std::string& key) const { return imagenes_.count(key) != 0; }
  // The picture of `key`; a null icon when there is none.
  QIcon Icon(const std::string& key) const;
  // Adds the picture under `key`; a key already present keeps its picture.
  // Returns False for an empty picture.
  bool Add(const std::string& key, const QImage& picture);
  void Clear() { imagenes_.clear(); }
  QSize ImageSize() const { return tamano_; }
  void SetImageSize(QSize tamano) { tamano_ = tamano; }

 private:
  std::map<std::string, QIcon> imagenes_;
  QSize tamano_{16, 16};
};

}  // namespace productinfo

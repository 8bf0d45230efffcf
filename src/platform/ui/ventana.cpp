/*
 * Centres a window by its current size, so size it first: 400 wide in an area starting at 100 and
 * 1000 wide, it moves to x = 400.
 */
#include "platform/ui/ventana.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ui {

void CentrarVentana(QWidget* window) {
  if (window == nullptr) {
    return;
  }
  QScreen* screen = window->screen();
  if (screen == nullptr) {
    screen = QGuiApplication::primaryScreen();
  }
  if (screen == nullptr) {
    return;
  }
  const QRect area = screen->availableGeometry();
  window->move(area.x() + (area.width() - window->width()) / 2,
               area.y() + (area.height() - window->height()) / 2);
}

}  // namespace ui

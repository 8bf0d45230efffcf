#pragma once
// Small window helpers shared by the program's own windows.
class QWidget;

namespace ui {

// Puts a top-level window in the middle of the available area of its screen.
void CentrarVentana(QWidget* window);

}  // namespace ui

/*
 * Translates Qt key events into the numbers in vk: function keys by offset, digits and letters
 * unchanged, the rest through a lookup table. KeyAscii goes by the typed text instead, so the two
 * can differ for one key press.
 */
#include "platform/ui/keys.h"

#include <QKeyEvent>
#include <utility>

namespace ui {

int KeyCodeFromQt(int qt_key) {
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) {
    // Qt numbers F1 to F12 consecutively, so the offset carries over: F5 lies 4 past F1 and gives
    // 112 + 4 = 116.
    return vk::kF1 + (qt_key - Qt::Key_F1);
  }
  if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) ||
      (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z)) {
    return qt_key;  // Qt uses the same codes for these
  }
  static constexpr std::pair<int, int> kTable[] = {
      {Qt::Key_Backspace, vk::kBack},  {Qt::Key_Tab, vk::kTab},
      {Qt::Key_Backtab, vk::kTab},     {Qt::Key_Return, vk::kReturn},
      {Qt::Key_Enter, vk::kReturn},    {Qt::Key_Shift, vk::kShift},
      {Qt::Key_Control, vk::kControl}, {Qt::Key_Alt, vk::kMenu},
      {Qt::Key_Escape, vk::kEscape},   {Qt::Key_Space, vk::kSpace},
      {Qt::Key_PageUp, vk::kPageUp},   {Qt::Key_PageDown, vk::kPageDown},
      {Qt::Key_End, vk::kEnd},         {Qt::Key_Home, vk::kHome},
      {Qt::Key_Left, vk::kLeft},       {Qt::Key_Up, vk::kUp},
      {Qt::Key_Right, vk::kRight},     {Qt::Key_Down, vk::kDown},
      {Qt::Key_Insert, vk::kInsert},   {Qt::Key_Delete, vk::kDelete},
  };
  for (const auto& [qt, code] : kTable) {
    if (qt == qt_key) {
      return code;
    }
  }
  return 0;
}

int KeyCode(const QKeyEvent& event) { return KeyCodeFromQt(event.key()); }

int KeyAscii(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) {
    return 0;
  }
  // Only the first UTF-16 unit counts. The A key without Shift gives 97 here but 65 from KeyCode.
  return static_cast<int>(text.at(0).unicode());
}

}  // namespace ui

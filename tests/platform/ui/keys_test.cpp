/*
 * Checks the translation of Qt key events into numeric key codes and typed character codes.
 */
#include "platform/ui/keys.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

namespace {

TEST(KeysTest, QtKeysBecomeTheOriginalKeyCodes) {
  // Letters and digits keep their ASCII value, and F1 to F12 run from 112 to 123. Keys without a
  // code, here F13 and the exclamation mark, give 0.
  const std::pair<int, int> cases[] = {
      {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},    {Qt::Key_Escape, 27}, {Qt::Key_Tab, 9},
      {Qt::Key_F1, 112},    {Qt::Key_F2, 113},      {Qt::Key_F12, 123},   {Qt::Key_A, 65},
      {Qt::Key_Z, 90},      {Qt::Key_0, 48},        {Qt::Key_9, 57},      {Qt::Key_Down, 40},
      {Qt::Key_Delete, 46}, {Qt::Key_Backspace, 8}, {Qt::Key_F13, 0},     {Qt::Key_Exclam, 0},
  };
  for (const auto& [qt, code] : cases) {
    EXPECT_EQ(ui::KeyCodeFromQt(qt), code) << qt;
  }
}

TEST(KeysTest, KeyAsciiIsTheTypedCharacter) {
  EXPECT_EQ(ui::KeyAscii(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A")), 65);
  // One character, U+00F1, although UTF-8 stores it in two bytes.
  EXPECT_EQ(ui::KeyAscii(QKeyEvent(QEvent::KeyPress, Qt::Key_Ntilde, Qt::NoModifier, "ñ")), 0xF1);
  EXPECT_EQ(ui::KeyAscii(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r")), 13);
  // No text, so no character.
  EXPECT_EQ(ui::KeyAscii(QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier)), 0);
  EXPECT_EQ(ui::KeyCode(QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier)), 116);
}

}  // namespace

#pragma once
// Key codes as the forms' key handlers know them: the original's virtual key
// codes (KeyDown) and character codes (KeyPress, 0 = key dropped).
class QKeyEvent;

namespace ui {

namespace vk {
inline constexpr int kBack = 8;
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;  // Return and the keypad's Enter
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kMenu = 18;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPageUp = 33;
inline constexpr int kPageDown = 34;
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
inline constexpr int kF1 = 112;  // F1 .. F12 are 112 .. 123
inline constexpr int kF2 = 113;
inline constexpr int kF3 = 114;
inline constexpr int kF4 = 115;
inline constexpr int kF5 = 116;
inline constexpr int kF10 = 121;
inline constexpr int kF12 = 123;
}  // namespace vk

// The key code of a Qt key (Qt::Key); 0 for a key without one.
// Letters give their upper-case code, digits their own, as the original.
int KeyCodeFromQt(int qt_key);
// The key code of a key event.
int KeyCode(const QKeyEvent& event);
// The character code of the text a key event types; 0 when it types none.
int KeyAscii(const QKeyEvent& event);

}  // namespace ui

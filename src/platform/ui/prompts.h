#pragma once
// Every modal interaction of the program passes through one seam: message
// boxes, input boxes, the file / folder / date pickers, the access form and
// the self-closing box. The Qt implementation shows real dialogs; tests
// install a scripted double.
#include <functional>
#include <optional>
#include <string>

#include "platform/basic/date.h"

namespace ui {

// Button sets, icons and default buttons of the runtime's message box; add
// one of each to form the style.
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
inline constexpr int kDefaultButton1 = 0;
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;

// Answers of the message box.
inline constexpr int kAnswerOk = 1;
inline constexpr int kAnswerCancel = 2;
inline constexpr int kAnswerAbort = 3;
inline constexpr int kAnswerRetry = 4;
inline constexpr int kAnswerIgnore = 5;
inline constexpr int kAnswerYes = 6;
inline constexpr int kAnswerNo = 7;

// Parts of a style value.
inline int StyleButtons(int style) { return style & 0x0F; }
inline int StyleIcon(int style) { return style & 0xF0; }
inline int StyleDefaultButton(int style) { return style & 0xF00; }

// What the caller puts in the access form before showing it.
struct AccessFormRequest {
  std::string TxtDbName;
  std::string TxtServidor;
  std::string TxtUserId;
  std::string TxtUserPassword;
  int CboPlataformaDB = 0;  // 0 SQL Server, above 0 Oracle
};

// What the access form hands back after it closes: the boxes as they stand
// and whether the user confirmed ("Conectar") or cancelled.
struct AccessFormResult {
  bool Aceptar = false;
  std::string TxtDbName;
  std::string TxtServidor;
  std::string TxtUserId;
  std::string TxtUserPassword;
  int CboPlataformaDB = 0;
};

// The answer of a cancelled access form: the boxes as they were filled.
inline AccessFormResult CancelledAccessForm(const AccessFormRequest& prefill) {
  return AccessFormResult{false,
                          prefill.TxtDbName,
                          prefill.TxtServidor,
                          prefill.TxtUserId,
                          prefill.TxtUserPassword,
                          prefill.CboPlataformaDB};
}

class Prompts {
 public:
  virtual ~Prompts();

  // The runtime's MsgBox: style = buttons (0 OK, 1 OK/Cancel,
  // 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel) + icon
  // (16 critical, 32 question, 48 exclamation, 64 information) + default
  // button (0, 256, 512). Answers 1 OK, 2 Cancel, 3 Abort, 4 Retry,
  // 5 Ignore, 6 Yes, 7 No. An empty title shows the program's title.
  virtual int MsgBox(const std::string& text, int style = 0, const std::string& title = "") = 0;

  // The runtime's InputBox: "" when cancelled.
  virtual std::string InputBox(const std::string& prompt, const std::string& title = "",
                               const std::string& default_value = "") = 0;

  // Open-file dialog; filter in the "description |*.EXT" form (several pairs
  // separated by "|"). Nullopt when cancelled.
  virtual std::optional<std::string> OpenFile(const std::string& title,
                                              const std::string& filter) = 0;

  // Folder picker starting at start_folder. Nullopt when cancelled.
  virtual std::optional<std::string> PickFolder(const std::string& title,
                                                const std::string& start_folder) = 0;

  // Date picker; initial nullopt starts at today. Nullopt when cancelled.
  virtual std::optional<basic::Date> PickDate(const std::string& title,
                                              std::optional<basic::Date> initial) = 0;

  // Shows the access form modally with the boxes filled from prefill.
  virtual AccessFormResult AccessForm(const AccessFormRequest& prefill) = 0;

  // The self-closing message box: shows text with icon (16/32/48/64, or 0)
  // and title, and closes by itself after `seconds` or at once on its button.
  virtual void TimedMessage(const std::string& text, int icon, const std::string& title,
                            int seconds) = 0;
};

// The prompts in force: the installed ones, else the Qt implementation.
Prompts& GetPrompts();
// nullptr restores the Qt implementation. The caller keeps ownership.
void SetPrompts(Prompts* prompts);

// The Qt implementation shows the real access form, which lives above this
// layer: the program registers it at start-up. Without a handler the access
// form answers cancelled.
using AccessFormHandler = std::function<AccessFormResult(const AccessFormRequest&)>;
void SetAccessFormHandler(AccessFormHandler handler);

}  // namespace ui

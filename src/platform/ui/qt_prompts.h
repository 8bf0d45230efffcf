#pragma once
// The Qt implementation of the prompts: real dialogs in Spanish. Each call
// needs the QApplication; without one it throws std::logic_error.
#include <QString>
#include <string>

#include "platform/ui/prompts.h"

class QApplication;
class QMessageBox;
class QWidget;

namespace ui {

class QtPrompts final : public Prompts {
 public:
  QtPrompts();

  int MsgBox(const std::string& text, int style = 0, const std::string& title = "") override;
  std::string InputBox(const std::string& prompt, const std::string& title = "",
                       const std::string& default_value = "") override;
  std::optional<std::string> OpenFile(const std::string& title, const std::string& filter) override;
  std::optional<std::string> PickFolder(const std::string& title,
                                        const std::string& start_folder) override;
  std::optional<basic::Date> PickDate(const std::string& title,
                                      std::optional<basic::Date> initial) override;
  AccessFormResult AccessForm(const AccessFormRequest& prefill) override;
  void TimedMessage(const std::string& text, int icon, const std::string& title,
                    int seconds) override;
};

// Loads Qt's own Spanish texts (standard buttons, file and input dialogs).
// False when the translation file is not installed: the dialogs then speak
// English, nothing else changes.
bool InstalarTraduccionesQt(QApplication& app);

// Makes the program's yield to the message loop (basic::DoEvents) serve Qt's
// events. The Qt prompts install it when first created.
void InstalarBucleEventos();

// Lets the windows paint what changed during a long piece of work; the
// operator's mouse and keyboard (and a close from the window manager) wait,
// they are not lost.
void Repintar();

// While one lives (nested uses allowed), the program's yield to the message
// loop is Repintar: a long piece of work, and whatever it calls that yields,
// takes no input from the operator yet. Nothing is lost: when the last one
// ends the loop is woken and the input put off meanwhile is delivered at once.
// (The waits of espera.h are the opposite: what the operator does during a
// wait is thrown away, never delivered.)
class AplazarEntrada {
 public:
  AplazarEntrada();
  ~AplazarEntrada();
  AplazarEntrada(const AplazarEntrada&) = delete;
  AplazarEntrada& operator=(const AplazarEntrada&) = delete;
};

// The runtime's file filter ("description |*.EXT|other|*.A;*.B") in Qt's form
// ("description (*.EXT *.ext);;other (*.A *.a *.B *.b)"). Each pattern is
// offered in upper and lower case, since file names on this system are
// matched case-sensitively and the original's were not.
QString FiltroQt(const std::string& filtro);

// Message text as the runtime shows it: a lone CR, a lone LF and CR LF each
// break the line.
QString TextoMensaje(const std::string& text);

// The caption of a box called without a title: the program's name.
QString TituloPorDefecto(const std::string& title);

// The answer given by the button pressed on a box built from a style value.
int RespuestaDeBoton(int standard_button);

// The answer of the showing wrapper for the access form: the registered
// handler's, or cancelled when the program registered none.
AccessFormResult ShowAccessForm(const AccessFormRequest& prefill);

}  // namespace ui

#pragma once
// Waiting on the form's thread for work that other threads do (web requests),
// with the windows repainting meanwhile and Esc to stop waiting.
#include <chrono>
#include <functional>

namespace ui {

enum class FinEspera {
  Listo,   // `listo` said so
  Plazo,   // the deadline passed first
  Escape,  // the operator pressed Esc
};

// Waits until `listo` gives true, `hasta` passes or the operator presses Esc,
// letting the windows paint and the timers run meanwhile. The operator's other
// keys, clicks and window closes are not delivered while it waits, so no
// handler of a form runs again from inside the one that waits. `listo` is
// asked on this thread, often; the work it watches runs on others.
FinEspera EsperarConEscape(const std::function<bool()>& listo,
                           std::chrono::steady_clock::time_point hasta);

// Makes a wait of EsperarConEscape look at `listo` again at once; any thread
// may call it (the work, when it ends). Without it the wait looks every few
// hundredths of a second.
void DespertarEspera();

}  // namespace ui

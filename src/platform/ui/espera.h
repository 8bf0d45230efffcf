#pragma once
// Waiting on the form's thread for work that other threads do (web requests),
// with the windows repainting meanwhile and Esc to stop waiting.
//
// While a wait lasts, the operator's keys, clicks and wheel reach no window
// and are thrown away, never delivered (Esc ends the wait), so no
// handler of a form runs again from inside the one that waits; painting and
// timers go on. A window asked to close meanwhile, by the operator or by the
// program, ends the wait too, and is closed once the wait is over (or, inside
// a RetenerCierres, once that ends): its closeEvent runs then, as for any
// close. The one exception is a modal box opened while the wait lasts (by a
// timer, say): it gets its keys, clicks and closes, so that it can be
// answered and go, and the wait goes on beneath it; the windows it covers
// still get nothing, and an Esc that answers it does not end the wait.
#include <cstdint>
#include <functional>

namespace ui {

enum class FinEspera {
  Listo,   // `listo` said so (or the work ended)
  Plazo,   // the deadline passed first
  Escape,  // the operator pressed Esc
  Cierre,  // a window was asked to close
};

// The time the deadlines of the waits count in: the clock seam's monotonic
// milliseconds.
int64_t AhoraMs();

// True on the windows' thread of a program with windows: where a wait
// repaints and hears Esc.
bool EnHiloDeVentanas();

// Waits until `listo` gives true, the deadline `hastaMs` passes (AhoraMs),
// the operator presses Esc or a window is asked to close. `listo` is asked on
// this thread, often; the work it watches runs on others. An Esc or a close
// that comes together with the work's end still ends the wait as such.
FinEspera EsperarConEscape(const std::function<bool()>& listo, int64_t hastaMs);

// Runs `trabajo` on the one worker thread kept for the waits' work (one work
// at a time) while this thread waits for it as EsperarConEscape does. When the wait ends first
// (Esc, the deadline, a close), `cancelar` is called here and the wait goes on, still keeping the
// operator's input from the windows, until `trabajo` has returned: nothing it
// uses is left behind. What `trabajo` throws is thrown here. Off the windows'
// thread, or without windows, `trabajo` simply runs here.
FinEspera EsperarTrabajo(const std::function<void()>& trabajo, int64_t hastaMs,
                         const std::function<void()>& cancelar);

// Lets the events that came meanwhile through, as a wait does: the
// operator's keys and clicks are thrown away, never delivered, and the closes
// are kept. For the end of a handler that waited: what the operator did while
// it still worked between its waits is not delivered afterwards either. (The
// opposite of ui::AplazarEntrada, which delivers the input afterwards.)
void TirarEntradaPendiente();

// Makes a wait look at `listo` again at once; any thread may call it (the
// work, when it ends). Without it the wait looks every few hundredths of a
// second.
void DespertarEspera();

// While one lives (the outermost of several, on the windows' thread), the
// closes asked for during the waits are kept until it ends and carried out
// then, in the order they were asked: a form's handler that waits several
// times sees its window close once it is done, not between two waits.
class RetenerCierres {
 public:
  RetenerCierres();
  ~RetenerCierres();
  RetenerCierres(const RetenerCierres&) = delete;
  RetenerCierres& operator=(const RetenerCierres&) = delete;
};

}  // namespace ui

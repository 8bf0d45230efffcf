#pragma once
// The request to end the program from outside (SIGTERM: the desktop session
// ends, a shutdown, a `kill`), turned into an ordinary event of the message
// loop. The signal handler itself only writes a byte to a pipe; `accion` runs
// later, from the message loop, where the program can close its windows the
// same way as when the operator closes them.
#include <functional>

namespace ui {

// Installs the handler (once a QCoreApplication exists). `accion` returns
// true when it took care of the request; false (nothing to close yet, as
// during start-up) ends the program as the signal would have. An empty
// `accion` gives SIGTERM its default meaning back.
void AlTerminar(std::function<bool()> accion);

}  // namespace ui

#pragma once
// What every program of this build does before its own start: the command
// line kept as the parameter string, Qt's Spanish texts, the yield to the
// message loop and the access form. Process-wide settings (allocator, locale,
// Qt attributes, the version) stay in each program's main.
class QApplication;

namespace startup {

// Call once, right after the QApplication is created, with main's arguments
// as Qt left them.
void PrepararPrograma(QApplication& aplicacion, int argc, char** argv);

}  // namespace startup

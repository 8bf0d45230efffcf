#pragma once
// What every program of this build does before its own start: the command
// line kept as the parameter string, Qt's Spanish texts, the yield to the
// message loop and the access form. Process-wide settings (allocator, Qt
// attributes, the version) stay in each program's main; the language is the
// application object's.
#include <QApplication>
#include <functional>

namespace startup {

namespace detalle {
// Sets the process's language before the application object is made: Qt
// takes the system locale from the environment then.
struct IdiomaDelPrograma {
  IdiomaDelPrograma();
};
}  // namespace detalle

// The programs' application object. Every program speaks the plant's
// language whatever the session's: the system and default locale are
// Spanish (Argentina), so the date and file pickers and the numbers Qt
// formats read in Spanish, and the programs it starts inherit the same; the
// C library keeps the "C" notation for numbers (the system's own conversions
// go through its regional profile). An exception that an event handler lets
// escape would end the program with an abort, with nothing shown and nothing
// logged; here it is reported through the program-wide error handler, as
// the routine "Main", and the program goes on.
class Aplicacion : private detalle::IdiomaDelPrograma, public QApplication {
 public:
  Aplicacion(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;
};

// Runs `entregar` (the delivery of one event) as Aplicacion does: an
// exception it lets escape is reported, and the event counts as not taken.
bool EntregarEvento(const std::function<bool()>& entregar);

// Call once, right after the application is created, with main's arguments
// as Qt left them.
void PrepararPrograma(QApplication& aplicacion, int argc, char** argv);

}  // namespace startup

#pragma once
// What every program of this build does before its own start: the command
// line kept as the parameter string, Qt's Spanish texts, the yield to the
// message loop and the access form. Process-wide settings (allocator, locale,
// Qt attributes, the version) stay in each program's main.
#include <QApplication>
#include <functional>

namespace startup {

// The programs' application object. An exception that an event handler lets
// escape would end the program with an abort, with nothing shown and nothing
// logged; here it is reported through the program-wide error handler, as
// the routine "Main", and the program goes on.
class Aplicacion : public QApplication {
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

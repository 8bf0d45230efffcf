// The set-up every program makes before its own start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "platform/basic/seams.h"
#include "platform/ui/prompts.h"
#include "startup/program_setup.h"
#include "startup/startup.h"

namespace startup {
namespace {

TEST(PrepararPrograma, KeepsTheArgumentsAndServesQtEventsOnYield) {
  const char* argv[] = {"utbovrix", "@Server=SQLITE;", "@DbName=demo;"};
  PrepararPrograma(*qApp, 3, const_cast<char**>(argv));
  EXPECT_EQ(LineaComando(), "@Server=SQLITE; @DbName=demo;");

  // The yield to the message loop now runs Qt's pending work.
  bool atendido = false;
  QTimer::singleShot(0, qApp, [&] { atendido = true; });
  basic::DoEvents();
  EXPECT_TRUE(atendido);

  FijarLineaComando("");
  basic::SetEventYield(nullptr);
  ui::SetAccessFormHandler(nullptr);
}

}  // namespace
}  // namespace startup

// The set-up every program makes before its own start.
#include "startup/program_setup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

#include "platform/basic/runtime_error.h"
#include "platform/basic/seams.h"
#include "platform/ui/prompts.h"
#include "startup/startup.h"
#include "support/scripted_prompts.h"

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

// A widget whose handler of a user event fails.
class Fallida : public QWidget {
 public:
  bool event(QEvent* evento) override {
    if (evento->type() == QEvent::User) throw std::runtime_error("sin memoria para la lista");
    if (evento->type() == QEvent::User + 1) {
      throw basic::RuntimeError(3704, "Operation is not allowed when the object is closed.");
    }
    return QWidget::event(evento);
  }
};

// An exception that an event handler lets escape reaches Qt's loop, which
// rethrows it out of exec(), and the program ends with an abort. The
// programs' application delivers every event through EntregarEvento: the
// failure is told once, as the routine Main's, and the program goes on.
TEST(Aplicacion, AnEventHandlersExceptionIsToldInsteadOfEndingTheProgram) {
  Fallida w;
  QEvent usuario(QEvent::User);
  EXPECT_THROW(qApp->notify(&w, &usuario), std::runtime_error);
  QEvent otro(static_cast<QEvent::Type>(QEvent::User + 1));
  {
    testsupport::ScriptedPrompts prompts;
    prompts.ExpectMsgBox(::testing::HasSubstr("sin memoria para la lista"), ui::kAnswerOk,
                         ui::kOkOnly + ui::kCritical);
    prompts.ExpectMsgBox(::testing::HasSubstr("(3704) Operation is not allowed"), ui::kAnswerOk);
    EXPECT_FALSE(EntregarEvento([&] { return qApp->notify(&w, &usuario); }));
    EXPECT_FALSE(EntregarEvento([&] { return qApp->notify(&w, &otro); }));
    ASSERT_EQ(prompts.Records().size(), 2u);
    EXPECT_NE(prompts.Records()[0].title.find("Main"), std::string::npos);
  }
  QEvent comun(QEvent::Polish);
  EXPECT_TRUE(EntregarEvento([&] { return qApp->notify(&w, &comun) || true; }));
}

}  // namespace
}  // namespace startup

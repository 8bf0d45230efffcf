// Opening a document or a web address: the desktop's opener is asked through
// the process seam, its exit status is read, and a failure is told to the
// operator, naming what did not open and why.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/basic/fakes.h"
#include "platform/basic/seams.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/sistema.h"
#include "support/fake_db.h"
#include "support/scripted_prompts.h"

namespace {

using basic::testing::ProcessScope;
using basic::testing::RecordingOpener;

// A monotonic clock that moves ten seconds at every look: any wait on it is
// over at once.
class RelojQueVuela : public basic::Clock {
 public:
  basic::Date Now() override { return basic::Date(); }
  int64_t MonotonicMs() override { return ms_ += 10000; }

 private:
  int64_t ms_ = 0;
};

class ClockScope {
 public:
  explicit ClockScope(basic::Clock& clock) { basic::SetClock(&clock); }
  ~ClockScope() { basic::SetClock(nullptr); }
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;
};

// The opener's status decides: 0 is opened; an error is told with its
// reason; an opener still running when the wait is over counts as opened
// (it runs the program it started).
TEST(AbrirConElEscritorioTest, TheOpenersExitStatusDecides) {
  struct Caso {
    std::optional<int> estado;
    long resultado;
    std::string motivo;  // "" when nothing is told
  };
  const Caso casos[] = {
      {0, 33, ""},
      {3, 31, "No hay en este equipo un programa que lo abra."},
      {2, 31, "El archivo no existe."},
      {4, 31, "El programa que debía abrirlo terminó con un error (código 4)."},
      {1, 31, "El programa que debía abrirlo terminó con un error (código 1)."},
      {std::nullopt, 33, ""},
  };
  RecordingOpener opener;
  ProcessScope scope(opener);
  RelojQueVuela reloj;
  ClockScope clock(reloj);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado ? std::to_string(*c.estado) : "running");
    opener.status = c.estado;
    testsupport::ScriptedPrompts prompts;
    if (!c.motivo.empty()) {
      prompts.ExpectMsgBox("No se pudo abrir https://example.org/oferta 1\r\n" + c.motivo,
                           ui::kAnswerOk, ui::kExclamation, "Aviso al operador");
    }
    EXPECT_EQ(
        vexo2::Sistema().EjecutarShell(nullptr, "open", "https://example.org/oferta 1", "", "", 0),
        c.resultado);
  }
}

// The whole road with the program's own process seam: a stand-in opener on
// the path, in the test's folder, that finds no program for the document
// and says so with its status; the clock stands still, so only the opener's
// end ends the wait.
TEST(AbrirConElEscritorioTest, AnOpenerThatFailsIsToldByTheDocumentsName) {
  basic::testing::ScratchFolder carpeta;
  const std::filesystem::path abridor = carpeta.path() / "xdg-open";
  std::ofstream(abridor) << "#!/bin/sh\nexit 3\n";
  std::filesystem::permissions(abridor, std::filesystem::perms::owner_all);
  const std::string documento = (carpeta.path() / "16032026ERROR_ARCIBA.LOG").string();
  std::ofstream(documento) << "lista\r\n";
  basic::testing::OnlyPath path(carpeta.path());
  testsupport::PinnedClock reloj(basic::Date{});
  ClockScope clock(reloj);
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectMsgBox(
      "No se pudo abrir " + documento + "\r\nNo hay en este equipo un programa que lo abra.",
      ui::kAnswerOk, ui::kExclamation, "Aviso al operador");
  EXPECT_EQ(vexo2::Sistema().EjecutarShell(nullptr, "", "\"" + documento + "\"", "", "", 6), 31);
}

// An opener that ends when the test says so: it reports the test's status,
// counts how often it is looked at, and notes when the program lets go of it.
struct AbridorManual {
  std::optional<int> estado;  // nullopt: still running
  int miradas = 0;
  bool soltado = false;
};

class AperturaManual : public basic::Opening {
 public:
  explicit AperturaManual(AbridorManual& abridor) : abridor_(abridor) {}
  ~AperturaManual() override { abridor_.soltado = true; }
  AperturaManual(const AperturaManual&) = delete;
  AperturaManual& operator=(const AperturaManual&) = delete;
  std::optional<int> ExitStatus() override {
    ++abridor_.miradas;
    return abridor_.estado;
  }

 private:
  AbridorManual& abridor_;
};

class ProcesoManual : public basic::Process {
 public:
  AbridorManual abridor;
  void End(int /*code*/) override {}
  std::unique_ptr<basic::Opening> Open(const std::string& /*target*/) override {
    return std::make_unique<AperturaManual>(abridor);
  }
};

// The ARCIBA list handed to an opener that is still running when the wait is
// over (the clock seam is past it at the first look): it counts as opened and
// nothing is told yet, but it is still watched. When it ends later, a failure
// is told in the words of one within the wait, a success is not, and either
// way the program then lets it go.
TEST(AbrirConElEscritorioTest, AnOpenerThatFailsAfterTheWaitIsToldWhenItEnds) {
  struct Caso {
    int estado;
    std::string motivo;  // "" when nothing is told
  };
  const Caso casos[] = {
      {3, "No hay en este equipo un programa que lo abra."},
      {2, "El archivo no existe."},
      {0, ""},
  };
  basic::testing::ScratchFolder carpeta;
  const std::string lista = (carpeta.path() / "16032026ERROR_ARCIBA.LOG").string();
  std::ofstream(lista) << "lista\r\n";
  RelojQueVuela reloj;
  ClockScope clock(reloj);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.estado);
    ProcesoManual proceso;
    ProcessScope scope(proceso);
    testsupport::ScriptedPrompts prompts;
    EXPECT_EQ(vexo2::Sistema().EjecutarShell(nullptr, "", "\"" + lista + "\"", "", "", 6), 33);
    EXPECT_FALSE(proceso.abridor.soltado);
    if (!c.motivo.empty()) {
      prompts.ExpectMsgBox("No se pudo abrir " + lista + "\r\n" + c.motivo, ui::kAnswerOk,
                           ui::kExclamation, "Aviso al operador");
    }
    proceso.abridor.estado = c.estado;
    while (!proceso.abridor.soltado) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

// An opener that never ends is watched as long as the program runs, looked at
// again and again without a word; when the program's message loop is over,
// it is let go, and an end it comes to afterwards is told to nobody.
TEST(AbrirConElEscritorioTest, AnOpenerStillRunningWhenTheProgramEndsIsLetGoWithoutAWord) {
  basic::testing::ScratchFolder carpeta;
  const std::string lista = (carpeta.path() / "16032026ERROR_ARCIBA.LOG").string();
  std::ofstream(lista) << "lista\r\n";
  RelojQueVuela reloj;
  ClockScope clock(reloj);
  ProcesoManual proceso;
  ProcessScope scope(proceso);
  testsupport::ScriptedPrompts prompts;
  EXPECT_EQ(vexo2::Sistema().EjecutarShell(nullptr, "", "\"" + lista + "\"", "", "", 6), 33);
  const int miradasEnLaEspera = proceso.abridor.miradas;
  while (!proceso.abridor.soltado && proceso.abridor.miradas < miradasEnLaEspera + 3) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  EXPECT_FALSE(proceso.abridor.soltado);
  QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
  QCoreApplication::exec();
  EXPECT_TRUE(proceso.abridor.soltado);
  proceso.abridor.estado = 3;
  QCoreApplication::processEvents();
}

}  // namespace

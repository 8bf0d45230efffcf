#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/basic/fakes.h"
#include "platform/ui/prompts.h"
#include "platform/vexo2/sistema.h"
#include "support/scripted_prompts.h"

namespace {

using basic::testing::ProcessScope;
using basic::testing::RecordingOpener;
using ::testing::AllOf;
using ::testing::HasSubstr;

// Only web addresses reach the process seam, encoded; anything else that looks
// like an address is refused without opening anything.
TEST(SistemaUiTest, OpensOnlyWebAddressesThroughTheProcessSeam) {
  RecordingOpener opener;
  ProcessScope scope(opener);
  struct Case {
    std::string file;
    long result;
    std::string opened;
  };
  const Case cases[] = {
      {"https://example.org/a b", 33, "https://example.org/a%20b"},
      {"\"HTTP://example.org/x?q=1\"", 33, "http://example.org/x?q=1"},
      {"file:///etc/passwd", 31, ""},
      {"mailto:a@example.org", 31, ""},
      {"ftp://example.org/", 31, ""},
      {"smb://servidor/carpeta", 31, ""},
      {"http:///sin-host", 31, ""},
  };
  for (const Case& c : cases) {
    opener.opened.clear();
    testsupport::ScriptedPrompts prompts;
    if (c.opened.empty()) {
      prompts.ExpectMsgBox(HasSubstr("Solo se abren direcciones web"), ui::kAnswerOk,
                           ui::kExclamation, "Aviso al operador");
    }
    EXPECT_EQ(vexo2::Sistema().EjecutarShell(nullptr, "open", c.file, "", "", 0), c.result)
        << c.file;
    EXPECT_EQ(opener.opened,
              c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened})
        << c.file;
  }
  // The seam could not start the opener: the operator is told what did not open.
  opener.opens = false;
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectMsgBox(AllOf(HasSubstr("No se pudo abrir https://example.org"),
                             HasSubstr("No hay en este equipo un programa que lo abra")),
                       ui::kAnswerOk, ui::kExclamation, "Aviso al operador");
  EXPECT_EQ(vexo2::Sistema().EjecutarShell(nullptr, "", "https://example.org", "", "", 0), 31);
}

// A document on a machine without the desktop's opener (no xdg-open on the
// path), through the program's own process seam: the operator is told which
// file could not be opened.
TEST(SistemaUiTest, ADocumentWithNoOpenerIsToldByName) {
  QTemporaryDir folder;
  const QString empty = QDir(folder.path()).filePath("sin-programas");
  ASSERT_TRUE(QDir().mkpath(empty));
  QFile document(QDir(folder.path()).filePath("ERROR_ARCIBA.LOG"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  document.close();
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", empty.toLocal8Bit().constData(), 1);
  testsupport::ScriptedPrompts prompts;
  prompts.ExpectMsgBox(AllOf(HasSubstr("No se pudo abrir " + document.fileName().toStdString()),
                             HasSubstr("No hay en este equipo un programa que lo abra")),
                       ui::kAnswerOk, ui::kExclamation, "Aviso al operador");
  const long result = vexo2::Sistema().EjecutarShell(
      nullptr, "", "\"" + document.fileName().toStdString() + "\"", "", "", 6);
  setenv("PATH", path.c_str(), 1);
  EXPECT_LE(result, 32);
}

// A document opens with the desktop's program through the seam, by its full path.
TEST(SistemaUiTest, OpensADocumentThroughTheProcessSeam) {
  RecordingOpener opener;
  ProcessScope scope(opener);
  QTemporaryDir folder;
  QFile document(QDir(folder.path()).filePath("informe.txt"));
  ASSERT_TRUE(document.open(QIODevice::WriteOnly));
  document.close();
  EXPECT_EQ(vexo2::Sistema().EjecutarShell(nullptr, "", "informe.txt", "",
                                           folder.path().toStdString(), 1),
            33);
  EXPECT_EQ(opener.opened, std::vector<std::string>{document.fileName().toStdString()});
}

TEST(SistemaUiTest, FailuresAnswerAtMost32) {
  QTemporaryDir folder;
  struct Case {
    std::string verb;
    std::string file;
    long result;
  };
  const Case cases[] = {
      {"", "", 2},
      {"open", "no_existe.pdf", 2},
      {"print", "https://example.org", 31},
  };
  vexo2::Sistema sistema;
  for (const Case& c : cases) {
    testsupport::ScriptedPrompts prompts;
    if (c.verb == "open") {
      prompts.ExpectMsgBox(AllOf(HasSubstr("No se pudo abrir"), HasSubstr(c.file),
                                 HasSubstr("El archivo no existe")),
                           ui::kAnswerOk, ui::kExclamation, "Aviso al operador");
    }
    EXPECT_EQ(sistema.EjecutarShell(nullptr, c.verb, c.file, "", folder.path().toStdString(), 0),
              c.result)
        << c.verb << " " << c.file;
  }
}

// The program started writes its file, then says so through a pipe of the
// folder: the test waits for that, not for a time.
TEST(SistemaUiTest, StartsAProgramWithItsParametersInTheFolder) {
  QTemporaryDir folder;
  const std::string listo = QDir(folder.path()).filePath("listo").toStdString();
  ASSERT_EQ(mkfifo(listo.c_str(), 0600), 0);
  const long result = vexo2::Sistema().EjecutarShell(
      nullptr, "", "/bin/sh", "-c \"echo hecho > salida.txt; echo fin > listo\"",
      folder.path().toStdString(), 1);
  EXPECT_GT(result, 32);
  // Opening the pipe waits for the program to open it; reading it to its end
  // waits for the program to be done with it.
  std::ifstream aviso(listo);
  std::string fin;
  std::getline(aviso, fin);
  EXPECT_EQ(fin, "fin");
  QFile out(QDir(folder.path()).filePath("salida.txt"));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "hecho\n");
}

TEST(SistemaUiTest, AFormLargerThanTheScreenIsMadeToFit) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  QWidget form;
  form.resize(area.width() + 300, 200);
  form.move(area.left() - 50, area.top() + 10);
  vexo2::Sistema().AjustarFormularioMDI(&form);
  EXPECT_TRUE(area.contains(form.geometry())) << form.x() << "," << form.y();
  EXPECT_EQ(form.height(), 200);
}

}  // namespace

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWidget>

#include "platform/vexo2/sistema.h"

namespace {

// Takes the addresses the desktop would open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  explicit UrlCatcher(const QString& scheme) : scheme_(scheme) {
    QDesktopServices::setUrlHandler(scheme_, this, "Open");
  }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened << url; }

 private:
  QString scheme_;
};

TEST(SistemaUiTest, OpensAWebAddress) {
  UrlCatcher catcher("https");
  const long result =
      vexo2::Sistema().EjecutarShell(nullptr, "open", "https://example.org/a b", "", "", 0);
  EXPECT_GT(result, 32);
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened[0].host(), "example.org");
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
    EXPECT_EQ(sistema.EjecutarShell(nullptr, c.verb, c.file, "", folder.path().toStdString(), 0),
              c.result)
        << c.verb << " " << c.file;
  }
}

TEST(SistemaUiTest, StartsAProgramWithItsParametersInTheFolder) {
  QTemporaryDir folder;
  const long result = vexo2::Sistema().EjecutarShell(
      nullptr, "", "/bin/sh", "-c \"echo hecho > salida.txt\"", folder.path().toStdString(), 1);
  EXPECT_GT(result, 32);
  QFile out(QDir(folder.path()).filePath("salida.txt"));
  for (int i = 0; i < 200 && out.size() == 0; ++i) {
    QThread::msleep(10);
  }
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

#include "sistema_ui_test.moc"

// Test main for executables that create widgets: the QApplication must exist
// before any test runs. Tests run on the offscreen platform unless told
// otherwise, with a home folder of their own (Qt's settings and the program's
// logs go there).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "isolated_home.h"

int main(int argc, char** argv) {
  testsupport::IsolatedHome home;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

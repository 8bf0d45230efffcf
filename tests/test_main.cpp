// Test main for executables without widgets: the tests run with a home
// folder of their own.
#include <gtest/gtest.h>

#include "isolated_home.h"

int main(int argc, char** argv) {
  testsupport::IsolatedHome home;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

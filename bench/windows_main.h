#pragma once
// The main of a benchmark that builds windows: offscreen unless the caller
// chose a display, and one QApplication for the whole run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

inline int RunWindowBenchmarks(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#pragma once
// The main of a benchmark that builds windows: offscreen unless the caller
// chose a display, in the programs' locale, and one QApplication for the
// whole run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <clocale>
#include <cstdlib>

inline int RunWindowBenchmarks(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The locale the programs set for themselves, so that lists sort by the
  // plant's collation as they do; numbers stay in the C notation.
  setenv("LC_ALL", "es_AR.UTF-8", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// utb_demogen: builds the demo database and its statistics database.
//
//   utb_demogen --folder DIR [--name demo] [--stats-name NAME] [--seed N]
//               [--base-date YYYY-MM-DD] [--large] [--force]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "demo_seed.h"
#include "platform/basic/runtime_error.h"

namespace {

void Usage() {
  std::cerr << "uso: utb_demogen --folder CARPETA [--name demo] [--stats-name NOMBRE]\n"
               "                 [--seed N] [--base-date AAAA-MM-DD] [--large] [--force]\n";
}

basic::Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return *basic::Date::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

int main(int argc, char** argv) {
  demo::GenerateOptions options;
  options.demo_dir = UTB_DEMO_DIR;
  options.seed.base_date = Today();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "utb_demogen: falta el valor de " << arg << "\n";
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--folder") {
      options.folder = value();
    } else if (arg == "--name") {
      options.name = value();
    } else if (arg == "--stats-name") {
      options.statistics_name = value();
    } else if (arg == "--seed") {
      const std::string text = value();
      char* end = nullptr;
      options.seed.seed = std::strtoull(text.c_str(), &end, 10);
      if (text.empty() || *end != '\0') {
        std::cerr << "utb_demogen: semilla invalida: " << text << "\n";
        return 2;
      }
    } else if (arg == "--base-date") {
      const std::string text = value();
      const auto date = basic::Date::ParseIso(text);
      if (!date || text.size() != 10) {
        std::cerr << "utb_demogen: fecha invalida (AAAA-MM-DD): " << text << "\n";
        return 2;
      }
      options.seed.base_date = *date;
    } else if (arg == "--large") {
      options.seed.large = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--demo-dir") {
      options.demo_dir = value();
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      std::cerr << "utb_demogen: opcion desconocida: " << arg << "\n";
      Usage();
      return 2;
    }
  }
  if (options.folder.empty()) {
    Usage();
    return 2;
  }
  options.seed.progress = [](long done, long total) {
    std::cerr << "\rTropas: " << done << " / " << total << std::flush;
    if (done == total) std::cerr << "\n";
  };
  const auto start = std::chrono::steady_clock::now();
  try {
    demo::Generate(options);
  } catch (const basic::RuntimeError& e) {
    std::cerr << "\nutb_demogen: " << e.Description() << " (" << e.Number() << ")\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "\nutb_demogen: " << e.what() << "\n";
    return 1;
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("Creadas %s/%s.db y %s/%s.db en %.1f s\n", options.folder.c_str(),
              options.name.c_str(), options.folder.c_str(), options.statistics_name.c_str(),
              seconds);
  return 0;
}

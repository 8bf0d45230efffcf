// utb_demogen: builds the demo database, its statistics database and the
// databases of its points of sale and of its company group.
//
//   utb_demogen --folder DIR [--name demo] [--stats-name NAME] [--seed N]
//               [--base-date YYYY-MM-DD] [--large] [--force]
//
// Its messages are plain Spanish sentences for the person who runs it; the
// error numbers the program uses inside are left out.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include "demo_seed.h"
#include "platform/basic/runtime_error.h"

namespace {

void Usage() {
  std::cerr << "uso: utb_demogen --folder CARPETA [--name demo] [--stats-name NOMBRE]\n"
               "                 [--seed N] [--base-date AAAA-MM-DD] [--large] [--force]\n"
               "  --folder      carpeta donde se crean las bases (se crea si falta)\n"
               "  --name        nombre de la base de demostraci\xC3\xB3n (demo)\n"
               "  --stats-name  nombre de la base de estad\xC3\xADsticas (KDEstadisticas)\n"
               "  --seed        semilla de los datos (la misma semilla da la misma base)\n"
               "  --base-date   d\xC3\xAD"
               "a al que se refieren las fechas (hoy si se omite)\n"
               "  --large       datos de una planta grande, unos 250 MB (tarda de medio minuto\n"
               "                a m\xC3\xA1s de dos minutos, seg\xC3\xBAn lo ocupada que\n"
               "                est\xC3\xA9 la m\xC3\xA1quina)\n"
               "  --force       reemplaza las bases que ya existan\n";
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
        std::cerr << "utb_demogen: Falta el valor de " << arg << ".\n";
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
        std::cerr << "utb_demogen: La semilla debe ser un n\xC3\xBAmero entero: " << text << ".\n";
        return 2;
      }
    } else if (arg == "--base-date") {
      const std::string text = value();
      const auto date = basic::Date::ParseIso(text);
      if (!date || text.size() != 10) {
        std::cerr << "utb_demogen: La fecha no es v\xC3\xA1lida (debe ser AAAA-MM-DD): " << text
                  << ".\n";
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
      std::cerr << "utb_demogen: La opci\xC3\xB3n " << arg << " no existe.\n";
      Usage();
      return 2;
    }
  }
  if (options.folder.empty()) {
    Usage();
    return 2;
  }
  // The progress line is rewritten in place; a message that follows it
  // starts on a line of its own.
  static bool progress_open = false;
  options.seed.progress = [](long done, long total) {
    std::cerr << "\rTropas: " << done << " / " << total << std::flush;
    progress_open = done != total;
    if (!progress_open) std::cerr << "\n";
  };
  const auto start = std::chrono::steady_clock::now();
  try {
    demo::Generate(options);
  } catch (const basic::RuntimeError& e) {
    std::cerr << (progress_open ? "\n" : "") << "utb_demogen: " << e.Description() << ".\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << (progress_open ? "\n" : "") << "utb_demogen: " << e.what() << ".\n";
    return 1;
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Every database it made: the demo's, the statistics', the points of
  // sale's and the group's.
  std::vector<std::string> names = {options.name, options.statistics_name};
  for (const std::string& name : demo::GroupDatabases()) names.push_back(name);
  std::string made;
  for (size_t i = 0; i < names.size(); ++i) {
    made += i == 0 ? "" : i + 1 == names.size() ? " y " : ", ";
    made += options.folder + "/" + names[i] + ".db";
  }
  std::printf("Creadas %s en %.1f s\n", made.c_str(), seconds);
  return 0;
}

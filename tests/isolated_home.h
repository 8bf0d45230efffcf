#pragma once
// Every test program runs with a home folder of its own: HOME, TEMP, TMP,
// TMPDIR and the XDG folders point into a fresh temporary folder that goes
// when the program ends, so nothing a test (or Qt, or the program's own
// logs) writes lands in the real user's home.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class IsolatedHome {
 public:
  IsolatedHome() {
    const char* base = std::getenv("TMPDIR");
    std::string plantilla =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/utb-test-home-XXXXXX";
    if (::mkdtemp(plantilla.data()) == nullptr) {
      std::perror("isolated home");
      std::abort();
    }
    root_ = plantilla;
    Point("HOME", "home");
    Point("TEMP", "tmp");
    Point("TMP", "tmp");
    Point("TMPDIR", "tmp");
    Point("XDG_CONFIG_HOME", "home/.config");
    Point("XDG_DATA_HOME", "home/.local/share");
    Point("XDG_STATE_HOME", "home/.local/state");
    Point("XDG_CACHE_HOME", "home/.cache");
    Point("XDG_RUNTIME_DIR", "run");
    ::chmod((root_ / "run").c_str(), 0700);  // the runtime folder is private to its user
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("XDG_DATA_DIRS");
  }
  ~IsolatedHome() {
    std::error_code ignorado;
    std::filesystem::remove_all(root_, ignorado);
  }
  IsolatedHome(const IsolatedHome&) = delete;
  IsolatedHome& operator=(const IsolatedHome&) = delete;

 private:
  void Point(const char* variable, const char* relativa) {
    const std::filesystem::path carpeta = root_ / relativa;
    std::filesystem::create_directories(carpeta);
    ::setenv(variable, carpeta.c_str(), 1);
  }

  std::filesystem::path root_;
};

}  // namespace testsupport

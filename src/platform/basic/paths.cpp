#include "platform/basic/paths.h"

#include <pwd.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>

#include "platform/basic/seams.h"
#include "platform/basic/text.h"

namespace basic {

namespace fs = std::filesystem;

namespace {
std::string& DataFolderOverride() {
  static std::string path;
  return path;
}
}  // namespace

std::string ProgramFolder() { return GetHost().ProgramFolder(); }

std::string HomeFolder() {
  std::string home = GetHost().Env("HOME").value_or("");
  if (!home.empty()) return home;
  // Without HOME (a service, a scrubbed environment) the account's own folder,
  // and failing that the temporary folder: never the current folder, which may
  // be a source tree or a shared drive.
  if (const passwd* pw = getpwuid(getuid());
      pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] != '\0') {
    return pw->pw_dir;
  }
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  return ec ? std::string("/tmp") : tmp.string();
}

std::string CarpetaTemporal() {
  Host& host = GetHost();
  for (const char* nombre : {"TEMP", "Temp", "temp", "TMP", "TMPDIR"}) {
    std::string valor = host.Env(nombre).value_or("");
    if (!Trim(valor).empty()) return valor;
  }
  return P_tmpdir;
}

std::string DataFolder() {
  if (!DataFolderOverride().empty()) return DataFolderOverride();
  std::string program = ProgramFolder();
  if (!program.empty() && access(program.c_str(), W_OK) == 0) return program;
  Host& host = GetHost();
  std::string base = host.Env("XDG_DATA_HOME").value_or("");
  if (base.empty()) base = JoinPath(HomeFolder(), ".local/share");
  std::string folder = JoinPath(base, "utbovrix");
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

void SetDataFolder(std::string path) { DataFolderOverride() = std::move(path); }

std::optional<std::string> FindFileNoCase(const std::string& folder, const std::string& name) {
  return FindFirstFileNoCase(folder, {name});
}

std::optional<std::string> FindFirstFileNoCase(const std::string& folder,
                                               const std::vector<std::string>& names) {
  std::error_code ec;
  // The first name that exists as written, unless an earlier name exists in
  // another case: only then is the folder looked through.
  size_t exact = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    if (fs::exists(JoinPath(folder, names[i]), ec)) {
      exact = i;
      break;
    }
  }
  if (exact == 0 && !names.empty()) return JoinPath(folder, names[0]);
  fs::directory_iterator it(folder.empty() ? "." : folder, ec);
  if (ec) {
    if (exact < names.size()) return JoinPath(folder, names[exact]);
    return std::nullopt;
  }
  // Of several names that differ only in case, the first in byte order, so
  // the same file is found every time.
  std::vector<std::optional<std::string>> matches(exact);
  for (const auto& entry : it) {
    std::string entry_name = entry.path().filename().string();
    for (size_t i = 0; i < exact; ++i) {
      if (EqualsNoCase(entry_name, names[i]) && (!matches[i] || entry_name < *matches[i])) {
        matches[i] = entry_name;
      }
    }
  }
  for (const auto& match : matches) {
    if (match) return JoinPath(folder, *match);
  }
  if (exact < names.size()) return JoinPath(folder, names[exact]);
  return std::nullopt;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  if (path != "/") path += '/';
  return path + name.substr(start);
}

}  // namespace basic

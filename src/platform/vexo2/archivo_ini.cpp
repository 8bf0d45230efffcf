#include "platform/vexo2/archivo_ini.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"

namespace vexo2 {

// The rules of the settings files, as the workstations' INI files have always
// been read and written:
//  - a file named without a folder is the one in the program's data folder;
//    the name is found on disk without regard to case;
//  - the file is Windows-1252 text; lines end in CR LF (a bare LF is read too);
//  - "[name]" opens a section; section and key names are compared without
//    regard to case and with blanks around dropped; any character but "]" may
//    stand in a section name ("PC|USUARIO" is an ordinary name);
//  - "key=value": the key is the text before the first "=", the value the text
//    after it, both with blanks around dropped; nothing is escaped or unquoted;
//  - lines beginning with ";" are comments; the first section and the first key
//    of a name count;
//  - writing keeps every other line, comments and order as they were, and
//    replaces the file only once the new content is completely on disk.
namespace {

namespace fs = std::filesystem;

struct Located {
  std::string path;  // where the file is, or would be created
  bool exists = false;
};

Located Locate(const std::string& archivo) {
  fs::path given(archivo);
  std::string folder = given.has_parent_path() ? given.parent_path().string() : basic::DataFolder();
  std::string name = given.filename().string();
  if (auto found = basic::FindFileNoCase(folder, name)) return {*found, true};
  return {basic::JoinPath(folder, name), false};
}

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string text = basic::FromWindows1252(content.str());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionOf(const std::string& line) {
  std::string trimmed = basic::Trim(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  size_t close = trimmed.find(']');
  if (close == std::string::npos) return std::nullopt;
  return basic::Trim(std::string_view(trimmed).substr(1, close - 1));
}

// The key and value of a "key=value" line.
std::optional<std::pair<std::string, std::string>> EntryOf(const std::string& line) {
  std::string trimmed = basic::Trim(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return std::nullopt;
  std::string_view view(trimmed);
  return std::make_pair(basic::Trim(view.substr(0, equals)), basic::Trim(view.substr(equals + 1)));
}

// Where a key stands in the file.
struct Place {
  std::optional<size_t> section;  // the "[name]" line
  std::optional<size_t> key;      // the key's line
  size_t section_end = 0;         // one past the section's last non-blank line
};

Place Find(const std::vector<std::string>& lines, const std::string& seccion,
           const std::string& clave) {
  Place place;
  std::string wanted_section = basic::Trim(seccion);
  std::string wanted_key = basic::Trim(clave);
  bool inside = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (auto name = SectionOf(lines[i])) {
      if (inside) break;
      if (basic::EqualsNoCase(*name, wanted_section)) {
        inside = true;
        place.section = i;
        place.section_end = i + 1;
      }
      continue;
    }
    if (!inside) continue;
    if (!basic::Trim(lines[i]).empty()) place.section_end = i + 1;
    if (auto entry = EntryOf(lines[i]); entry && basic::EqualsNoCase(entry->first, wanted_key)) {
      place.key = i;
      break;
    }
  }
  return place;
}

bool OneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

[[noreturn]] void AccessError(const std::string& path) {
  throw basic::RuntimeError(75, "Error de acceso a la ruta o el archivo: " + path);
}

}  // namespace

std::string ArchivoIni::LeerIni(const std::string& archivo, const std::string& seccion,
                                const std::string& clave, const std::string& predeterminado) const {
  Located file = Locate(archivo);
  if (!file.exists) return predeterminado;
  auto lines = ReadLines(file.path);
  if (!lines) return predeterminado;
  Place place = Find(*lines, seccion, clave);
  if (!place.key) return predeterminado;
  return EntryOf((*lines)[*place.key])->second;
}

void ArchivoIni::GrabarIni(const std::string& archivo, const std::string& seccion,
                           const std::string& clave, const std::string& valor) const {
  std::string section = basic::Trim(seccion);
  std::string key = basic::Trim(clave);
  if (section.empty() || key.empty() || !OneLine(section) || !OneLine(key) || !OneLine(valor) ||
      section.find(']') != std::string::npos || key.find('=') != std::string::npos ||
      key.front() == ';' || key.front() == '[') {
    throw basic::RuntimeError(basic::err::kInvalidProcedureCall,
                              "Nombre de sección o clave no válido");
  }
  Located file = Locate(archivo);
  std::vector<std::string> lines;
  if (file.exists) {
    auto read = ReadLines(file.path);
    if (!read) AccessError(file.path);
    lines = std::move(*read);
  }
  std::string entry = key + "=" + basic::Trim(valor);
  Place place = Find(lines, section, key);
  if (place.key) {
    // The key keeps its spelling; only the value changes.
    lines[*place.key] = EntryOf(lines[*place.key])->first + "=" + basic::Trim(valor);
  } else if (place.section) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.section_end), entry);
  } else {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  }

  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  content = basic::ToWindows1252(content);

  std::string temporary = file.path + ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) AccessError(file.path);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      AccessError(file.path);
    }
  }
  std::error_code ec;
  fs::rename(temporary, file.path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    AccessError(file.path);
  }
}

ArchivoIni& gArchivoIni() {
  static ArchivoIni instance;
  return instance;
}

}  // namespace vexo2

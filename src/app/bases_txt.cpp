/*
 * Keeps a list of database records in a text file, one per line, with five fields separated by
 * commas. Reading takes the bytes whole, converts them from Windows-1252, splits them into lines
 * and hands each line to LeerRegistroBase. Writing never rewrites the file: it looks at how the
 * last line ends and appends one record in the same encoding. A missing file counts as empty for
 * both, while other access failures are thrown as error 75.
 */
#include "app/bases_txt.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/vexo2/funciones.h"

namespace app {

namespace {

constexpr const char* kArchivoBases = "BASES.TXT";
constexpr const char* kCRLF = "\r\n";

[[noreturn]] void ErrorArchivo(const std::string& ruta) {
  throw basic::RuntimeError(75, "Error de acceso a la ruta o el archivo: " + ruta);
}

// The file's bytes; nullopt when it does not exist.
std::optional<std::string> LeerBytes(const std::string& ruta) {
  std::FILE* f = std::fopen(ruta.c_str(), "rb");
  if (f == nullptr) {
    // errno must be looked at before any other call can change it. Only a file that is not there
    // is a normal case; one that cannot be opened is an error.
    if (errno == ENOENT) return std::nullopt;
    ErrorArchivo(ruta);
  }
  std::string bytes;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  // The error flag has to be read while the stream is open, and the stream closed before
  // ErrorArchivo throws, or it would leak.
  const bool fallo = std::ferror(f) != 0;
  std::fclose(f);
  if (fallo) ErrorArchivo(ruta);
  return bytes;
}

bool EsBlanco(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string RutaArchivoBases() {
  const std::string carpeta = basic::DataFolder();
  // The search ignores case, so an existing "bases.txt" is used instead of a second file being
  // created beside it where case matters.
  if (auto encontrado = basic::FindFileNoCase(carpeta, kArchivoBases)) return *encontrado;
  return basic::JoinPath(carpeta, kArchivoBases);
}

// Blanks before a field are skipped, and quotes let a field hold commas: `a, "b,c" x,d` gives a,
// then b,c, then d, then two empty fields. An unclosed quote takes the rest of the line, and
// whatever follows the fifth field is ignored.
RegistroBase LeerRegistroBase(std::string_view linea) {
  std::vector<std::string> campos;
  size_t i = 0;
  while (campos.size() < 5 && i <= linea.size()) {
    while (i < linea.size() && EsBlanco(linea[i])) ++i;
    std::string campo;
    if (i < linea.size() && linea[i] == '"') {
      const size_t cierre = linea.find('"', i + 1);
      const size_t fin = cierre == std::string_view::npos ? linea.size() : cierre;
      campo = std::string(linea.substr(i + 1, fin - i - 1));
      i = linea.find(',', fin);  // whatever follows the closing quote is dropped
    } else {
      const size_t coma = linea.find(',', i);
      const size_t fin = coma == std::string_view::npos ? linea.size() : coma;
      campo = std::string(linea.substr(i, fin - i));
      i = coma;
    }
    campos.push_back(std::move(campo));
    // Must come before the increment: npos + 1 wraps round to 0, and the line would be read again
    // from its start.
    if (i == std::string_view::npos) break;
    ++i;  // past the comma
  }
  // Short lines are filled up with empty fields, so the five indexes below exist even for an empty
  // line.
  campos.resize(5);
  return RegistroBase{campos[0], campos[1], campos[2], campos[3], campos[4]};
}

std::vector<RegistroBase> LeerArchivoBases(const std::string& ruta) {
  std::vector<RegistroBase> registros;
  const std::optional<std::string> bytes = LeerBytes(ruta);
  if (!bytes) return registros;
  const std::string texto = basic::FromWindows1252(*bytes);
  // Lines end in CR LF; a lone CR or LF left by another editor ends a line too.
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fin = texto.find_first_of("\r\n", inicio);
    if (fin == std::string::npos) fin = texto.size();
    // A blank line is not skipped; it gives a record with five empty fields.
    registros.push_back(LeerRegistroBase(std::string_view(texto).substr(inicio, fin - inicio)));
    // CR LF is taken as one line end; otherwise each pair would add an empty record.
    if (fin < texto.size() && texto[fin] == '\r' && fin + 1 < texto.size() &&
        texto[fin + 1] == '\n') {
      ++fin;
    }
    inicio = fin + 1;
  }
  return registros;
}

void GrabarRegistroBase(const std::string& clave, const std::string& base,
                        const std::string& usuario, const std::string& password,
                        const std::string& servidor, const std::string& sufijo, bool oracle) {
  // With servidor "SRV", sufijo "UTB" and oracle set, the last field is written as "#SRV/UTB:".
  const std::string agregado = sufijo.empty() ? "" : "/" + sufijo + ":";
  const std::string server = oracle ? "#" + servidor : servidor;
  const std::string ruta = RutaArchivoBases();

  // The last line of the file decides what goes before the new record: a
  // line left without its line end is completed first.
  std::string antes;
  const std::string existente = LeerBytes(ruta).value_or("");
  const size_t salto = existente.find_last_of("\r\n");
  const std::string ultima = salto == std::string::npos ? existente : existente.substr(salto + 1);
  // A last line with text gets its CR LF first, or the new record would be glued to it. A file
  // ending in a lone CR gets just the LF that completes the pair, and one that is empty or
  // properly ended gets nothing.
  if (!basic::Trim(ultima).empty()) {
    antes = kCRLF;
  } else if (!existente.empty() && existente.back() == '\r' && ultima.empty()) {
    antes = "\n";
  }

  // The password is stored in its encoded form; LeerRegistroBase returns that field as it stands,
  // without decoding it.
  const std::string clave_guardada = vexo2::gFunciones().CodificarClave(password);
  const std::string linea = basic::Trim(clave) + "," + basic::Trim(base) + "," +
                            basic::Trim(usuario) + "," + basic::Trim(clave_guardada) + "," +
                            basic::Trim(server) + agregado + kCRLF;
  const std::string bytes = basic::ToWindows1252(antes + linea);

  std::FILE* f = std::fopen(ruta.c_str(), "ab");
  if (f == nullptr) ErrorArchivo(ruta);
  const bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose is called first in the condition so that the file is closed even after a short write.
  // It can fail by itself, since buffered bytes may only reach the disk at that point.
  if (std::fclose(f) != 0 || !escrito) ErrorArchivo(ruta);
}

}  // namespace app

#include "query/anchos_consulta.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/basic/file_writer.h"
#include "platform/basic/paths.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "query/archivos.h"
#include "query/mascaras.h"

namespace query {

namespace {

std::string_view SinBlancos(std::string_view texto) {
  const size_t primero = texto.find_first_not_of(' ');
  if (primero == std::string_view::npos) return {};
  return texto.substr(primero, texto.find_last_not_of(' ') - primero + 1);
}

// One value of a line, with or without its double quotes; `resto` moves past
// the comma that ends it.
std::string_view Valor(std::string_view& resto) {
  resto = resto.substr(std::min(resto.find_first_not_of(' '), resto.size()));
  std::string_view valor;
  if (!resto.empty() && resto.front() == '"') {
    const size_t cierre = resto.find('"', 1);
    valor = resto.substr(1, cierre == std::string_view::npos ? std::string_view::npos : cierre - 1);
    resto = cierre == std::string_view::npos ? std::string_view() : resto.substr(cierre + 1);
    const size_t coma = resto.find(',');
    resto = coma == std::string_view::npos ? std::string_view() : resto.substr(coma + 1);
    return valor;
  }
  const size_t coma = resto.find(',');
  valor = SinBlancos(resto.substr(0, coma));
  resto = coma == std::string_view::npos ? std::string_view() : resto.substr(coma + 1);
  return valor;
}

struct Linea {
  std::string_view tabla;  // as stored, in the ANSI code page
  bool tiene_anchos = false;
  std::string_view anchos;
};

Linea PartirLinea(std::string_view texto) {
  Linea linea;
  std::string_view resto = texto;
  linea.tabla = Valor(resto);
  linea.tiene_anchos = texto.find(',') != std::string_view::npos;
  if (linea.tiene_anchos) linea.anchos = Valor(resto);
  return linea;
}

// Calls `hacer` with each line of `datos` that is not empty, without its
// line end (CR LF or LF).
template <typename F>
void PorLinea(std::string_view datos, F hacer) {
  while (!datos.empty()) {
    const size_t fin = datos.find('\n');
    std::string_view linea = datos.substr(0, fin);
    datos = fin == std::string_view::npos ? std::string_view() : datos.substr(fin + 1);
    if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
    if (!SinBlancos(linea).empty()) hacer(linea);
  }
}

// Holds an exclusive lock on the folder while the width file is rewritten,
// so two programs storing widths there never lose each other's line.
class BloqueoCarpeta {
 public:
  explicit BloqueoCarpeta(const std::string& carpeta)
      : fd_(::open(carpeta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) ErrorArchivo(carpeta, errno);
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~BloqueoCarpeta() { ::close(fd_); }
  BloqueoCarpeta(const BloqueoCarpeta&) = delete;
  BloqueoCarpeta& operator=(const BloqueoCarpeta&) = delete;

 private:
  int fd_;
};

}  // namespace

std::optional<std::string> ArchivoAnchos() {
  return basic::FindFirstFileNoCase(basic::DataFolder(), {kArchivoAnchos, kArchivoAnchosNuevo});
}

std::optional<double> LeerAncho(std::string_view texto) {
  texto = SinBlancos(texto);
  if (texto.empty()) return 0.0;
  std::string numero(texto);
  bool punto = false;
  bool digito = false;
  for (char& c : numero) {
    if (c >= '0' && c <= '9') {
      digito = true;
    } else if ((c == '.' || c == ',') && !punto) {
      punto = true;
      c = '.';
    } else {
      return std::nullopt;
    }
  }
  if (!digito) return std::nullopt;
  double valor = 0;
  const auto [fin, error] = std::from_chars(numero.data(), numero.data() + numero.size(), valor);
  if (error != std::errc() || fin != numero.data() + numero.size()) return std::nullopt;
  return valor;
}

std::vector<double> AnchosConsulta(std::string_view tabla) {
  std::vector<double> anchos;
  std::string datos;
  try {
    const std::optional<std::string> archivo = ArchivoAnchos();
    if (!archivo) return anchos;
    datos = LeerArchivo(*archivo);
  } catch (const basic::RuntimeError&) {
    return anchos;
  }
  PorLinea(datos, [&](std::string_view texto) {
    const Linea linea = PartirLinea(texto);
    if (!linea.tiene_anchos || !MismaTabla(basic::FromWindows1252(linea.tabla), tabla)) return;
    std::string_view resto = linea.anchos;
    for (size_t i = 0;; ++i) {
      const size_t barra = resto.find('|');
      if (barra == std::string_view::npos) break;
      const std::optional<double> ancho = LeerAncho(resto.substr(0, barra));
      if (!ancho) break;
      if (i < anchos.size()) {
        anchos[i] = *ancho;
      } else {
        anchos.push_back(*ancho);
      }
      resto.remove_prefix(barra + 1);
    }
  });
  return anchos;
}

std::string ReemplazarAnchos(std::string_view actual, std::string_view tabla,
                             std::string_view anchos) {
  std::string contenido;
  contenido.reserve(actual.size() + tabla.size() + anchos.size() + 8);
  const std::string tabla1252 = basic::ToWindows1252(tabla);
  const bool ascii = tabla1252 == tabla;
  PorLinea(actual, [&](std::string_view texto) {
    const std::string_view guardada = PartirLinea(texto).tabla;
    // Names in ASCII compare as stored; others decoded.
    if (guardada.size() == tabla1252.size() &&
        (ascii ? MismaTabla(guardada, tabla1252)
               : MismaTabla(basic::FromWindows1252(guardada), tabla))) {
      return;
    }
    contenido.append(texto);
    contenido += "\r\n";
  });
  contenido +=
      '"' + basic::ToWindows1252(tabla) + "\",\"" + basic::ToWindows1252(anchos) + "\"\r\n";
  return contenido;
}

void GuardarAnchosConsulta(const std::string& tabla, const std::string& anchos) {
  const std::string carpeta = basic::DataFolder();
  BloqueoCarpeta bloqueo(carpeta);
  std::optional<std::string> archivo = basic::FindFileNoCase(carpeta, kArchivoAnchos);
  std::optional<std::string> nuevo = basic::FindFileNoCase(carpeta, kArchivoAnchosNuevo);
  struct stat st {};
  if (!archivo && nuevo && ::lstat(nuevo->c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    // A lone new file is the width file: a rewrite stopped between removing
    // the old file and renaming the new one. It becomes the width file
    // before its name is used again.
    const std::string destino = basic::JoinPath(carpeta, kArchivoAnchos);
    if (::rename(nuevo->c_str(), destino.c_str()) != 0) ErrorArchivo(*nuevo, errno);
    archivo = destino;
    nuevo.reset();
  }
  const std::string actual = archivo ? LeerArchivo(*archivo) : std::string();
  // The new content goes to CONSULTASLEN.AUX (replacing one a rewrite cut
  // short left), is flushed to disk and renamed over the width file. The
  // folder is not flushed after: a power cut may bring back the widths
  // stored before, never a damaged file.
  basic::LoteArchivos lote(basic::ArchivoExistente::Reemplazar, "GrabarAnchosConsulta",
                           {.vaciar_archivo = true, .vaciar_carpeta = false});
  lote.Agregar(archivo.value_or(basic::JoinPath(carpeta, kArchivoAnchos)),
               ReemplazarAnchos(actual, tabla, anchos),
               nuevo.value_or(basic::JoinPath(carpeta, kArchivoAnchosNuevo)));
  lote.Confirmar();
}

void GrabarAnchosConsulta(const std::string& Tabla, const std::string& Anchos) {
  try {
    GuardarAnchosConsulta(Tabla, Anchos);
  } catch (const basic::RuntimeError&) {
    // The width file stays as it was; the look-up opens with its own widths.
  }
}

}  // namespace query

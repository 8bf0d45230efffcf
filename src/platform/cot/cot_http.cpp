/*
 * Submits a file as a multipart form and answers the component's properties from the XML that
 * comes back. Conectar must succeed before PresentarRemito, which sends the stored user and
 * password, keeps the decoded answer in xml_ and has Leer split its errors into actual_ and
 * validaciones_. The error properties read actual_, while the other answer properties search xml_
 * again on each call. A bad address, an unreadable file, a failed transfer or a status outside 200
 * to 299 is thrown through Fallar.
 */
#include "platform/cot/cot_http.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/basic/file_writer.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/http/cliente.h"

namespace cot {

const ProtocoloCot kProtocoloCot = {
    "user",          "password",         "file",        "error",       "errorValidacion",
    "tipo",          "codigo",           "mensaje",     "cuitEmpresa", "numeroComprobante",
    "nombreArchivo", "codigoIntegridad", "numeroUnico", "procesado",   "cot",
};

namespace {

std::chrono::milliseconds gConexion{10'000};
std::chrono::milliseconds gTotal{60'000};

constexpr long kErrServicio = -2147012894;  // the platform's "the operation timed out" family

[[noreturn]] void Fallar(const std::string& texto) {
  throw basic::RuntimeError(kErrServicio, texto, "COT");
}

// The text of the first element `nombre` in `xml` from `desde`, entities
// decoded; nullopt when there is none. `fin` receives where it ends.
std::optional<std::string> Elemento(const std::string& xml, const std::string& nombre,
                                    size_t desde = 0, size_t* fin = nullptr) {
  // The closing ">" is part of the search text, so looking for "error" does not stop at
  // "<errorValidacion>". It also means that an element written with attributes is not found.
  const std::string abre = "<" + nombre + ">";
  const std::string cierra = "</" + nombre + ">";
  const size_t a = xml.find(abre, desde);
  if (a == std::string::npos) return std::nullopt;
  const size_t b = xml.find(cierra, a + abre.size());
  if (b == std::string::npos) return std::nullopt;
  // Written only on success, as the position just past the closing tag, so a caller can pass it
  // back as `desde` to find the next element.
  if (fin) *fin = b + cierra.size();
  std::string texto = xml.substr(a + abre.size(), b - a - abre.size());
  // "&amp;" has to come last: "&amp;lt;" then becomes the text "&lt;". Decoded first, it would
  // yield "&lt;" in time for another pass to turn it into "<".
  static const std::pair<const char*, const char*> kEntidades[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [de, a2] : kEntidades) {
    size_t p = 0;
    while ((p = texto.find(de, p)) != std::string::npos) {
      texto.replace(p, std::string_view(de).size(), a2);
      p += 1;
    }
  }
  return texto;
}

bool EsLoopback(const std::string& hostPuerto) {
  // Cuts at the last colon, since an IPv6 host has colons of its own: "[::1]:8080" gives "[::1]".
  const std::string host = hostPuerto.substr(0, hostPuerto.rfind(':'));
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

struct ErrorCot {
  std::string tipo, codigo, mensaje;
};

class ComponenteHttp : public Componente {
 public:
  void Usuario(const std::string& u) override { usuario_ = u; }
  void Password(const std::string& p) override { password_ = p; }
  void Conectar(const std::string& direccion) override {
    const std::string hostPuerto = http::HostYPuerto(direccion);
    const bool segura = basic::EqualsNoCase(direccion.substr(0, 8), "https://");
    const bool local =
        basic::EqualsNoCase(direccion.substr(0, 7), "http://") && EsLoopback(hostPuerto);
    // The address is stored only after this check, so a refused one leaves direccion_ as it was.
    // The message names just host and port, not the path or query of the address.
    if (hostPuerto.empty() || (!segura && !local)) {
      Fallar("La dirección del servicio de COT debe ser https: " +
             (hostPuerto.empty() ? std::string("(no es una dirección)") : hostPuerto));
    }
    direccion_ = direccion;
  }
  void PresentarRemito(const std::string& archivo, const std::string& archivoError) override {
    if (direccion_.empty()) Fallar("No se indicó la dirección del servicio de COT");
    // Binary mode keeps the file's line ends and other bytes as they are on disk.
    std::ifstream in(archivo, std::ios::binary);
    if (!in) Fallar("No se puede leer el archivo " + archivo);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string limite = "----utbCOT7d1f2a9c";
    std::string cuerpo;
    auto parte = [&](const char* nombre, const std::string& valor, const char* archivoNombre) {
      // The blank line ends the part's headers, and the CRLF after the value belongs to the next
      // boundary, not to the value. Both are needed for the receiver to recover the file's exact
      // bytes.
      cuerpo += "--" + limite + "\r\nContent-Disposition: form-data; name=\"" + nombre + "\"";
      if (archivoNombre) {
        cuerpo += std::string("; filename=\"") + archivoNombre + "\"\r\nContent-Type: text/plain";
      }
      cuerpo += "\r\n\r\n" + valor + "\r\n";
    };
    parte(kProtocoloCot.campoUsuario, usuario_, nullptr);
    parte(kProtocoloCot.campoPassword, password_, nullptr);
    // Only the last component of the path is sent, so the local directories stay out of the
    // request.
    const std::string nombre = std::filesystem::path(archivo).filename().string();
    parte(kProtocoloCot.campoArchivo, bytes, nombre.c_str());
    cuerpo += "--" + limite + "--\r\n";

    http::Limites limites;
    limites.conexion = gConexion;
    limites.total = gTotal;
    limites.max_cuerpo = http::kMaxDatos;
    const http::Respuesta r = http::GetCliente().Post(
        direccion_, cuerpo, "multipart/form-data; boundary=" + limite, limites);
    if (!r.Completa()) Fallar(r.descripcion);
    if (r.status < 200 || r.status >= 300) {
      Fallar("El servicio de COT respondió " + std::to_string(r.status) + " (" +
             http::HostYPuerto(direccion_) + ")");
    }
    xml_ = r.Texto();
    Leer();
    // Leer must have run by now, because its results decide whether there is an error to save. The
    // file receives the bytes as they arrived, whereas xml_ holds the text after character set
    // conversion.
    if (!archivoError.empty() && (!actual_.codigo.empty() || !validaciones_.empty())) {
      basic::EscribirArchivo(archivoError, r.cuerpo, basic::ArchivoExistente::Reemplazar,
                             "PresentarRemito");
    }
  }
  std::string Excepcion() override { return ""; }
  std::string Traceback() override { return ""; }
  std::string XMLResponse() override { return xml_; }
  std::string codigoError() override { return actual_.codigo; }
  std::string tipoError() override { return actual_.tipo; }
  std::string MensajeError() override { return actual_.mensaje; }
  std::string CuitEmpresa() override { return Valor(kProtocoloCot.cuitEmpresa); }
  std::string numeroComprobante() override { return Valor(kProtocoloCot.numeroComprobante); }
  std::string NombreArchivo() override { return Valor(kProtocoloCot.nombreArchivo); }
  std::string codigoIntegridad() override { return Valor(kProtocoloCot.codigoIntegridad); }
  std::string numeroUnico() override { return Valor(kProtocoloCot.numeroUnico); }
  std::string Procesado() override { return Valor(kProtocoloCot.procesado); }
  // Each call overwrites actual_, so the file-level error has to be read before the first one.
  // When the list is used up, actual_ keeps the last error delivered.
  bool LeerErrorValidacion() override {
    if (siguiente_ >= validaciones_.size()) return false;
    actual_ = validaciones_[siguiente_++];
    return true;
  }
  std::string COT() override { return Valor(kProtocoloCot.cot); }

 private:
  // Takes the first match anywhere in the answer, and "" when the element is absent or nothing has
  // been submitted yet.
  std::string Valor(const char* nombre) const { return Elemento(xml_, nombre).value_or(""); }

  ErrorCot LeerError(const std::string& texto) const {
    return {Elemento(texto, kProtocoloCot.tipo).value_or(""),
            Elemento(texto, kProtocoloCot.codigo).value_or(""),
            Elemento(texto, kProtocoloCot.mensaje).value_or("")};
  }

  // Makes two passes over xml_: the first collects the validation errors, the second copies the
  // text without them. Resetting the state first keeps errors of an earlier submission from
  // showing up in this one.
  void Leer() {
    actual_ = {};
    validaciones_.clear();
    siguiente_ = 0;
    size_t desde = 0;
    size_t fin = 0;
    while (auto v = Elemento(xml_, kProtocoloCot.errorValidacion, desde, &fin)) {
      validaciones_.push_back(LeerError(*v));
      desde = fin;
    }
    // The file-level error: an <error> outside the validation errors.
    std::string sinValidaciones;
    size_t p = 0;
    const std::string abre = std::string("<") + kProtocoloCot.errorValidacion + ">";
    const std::string cierra = std::string("</") + kProtocoloCot.errorValidacion + ">";
    // Copies what lies between validation errors, so that an <error> nested in one is not taken
    // for the file-level error. From "<errorValidacion>A</errorValidacion><error>B</error>" only
    // "<error>B</error>" is left. An element that is never closed drops the rest of the text.
    for (;;) {
      const size_t a = xml_.find(abre, p);
      if (a == std::string::npos) {
        sinValidaciones += xml_.substr(p);
        break;
      }
      sinValidaciones += xml_.substr(p, a - p);
      const size_t b = xml_.find(cierra, a);
      if (b == std::string::npos) break;
      p = b + cierra.size();
    }
    if (auto e = Elemento(sinValidaciones, kProtocoloCot.error)) actual_ = LeerError(*e);
  }

  std::string usuario_, password_, direccion_, xml_;
  ErrorCot actual_;
  std::vector<ErrorCot> validaciones_;
  size_t siguiente_ = 0;
};

}  // namespace

// The values are shared by all components and read at each submission, so a change applies from
// the next PresentarRemito on.
void SetTiemposCot(std::chrono::milliseconds conexion, std::chrono::milliseconds total) {
  gConexion = conexion;
  gTotal = total;
}

std::unique_ptr<Componente> CrearComponenteHttp() { return std::make_unique<ComponenteHttp>(); }

}  // namespace cot

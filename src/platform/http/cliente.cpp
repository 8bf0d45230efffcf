/*
 * Fetches and posts over HTTP with libcurl and turns the outcome into a Respuesta. Get and Post
 * both go through Hacer, which refuses unsuitable addresses before any traffic, sets up a fresh
 * handle for each request and maps libcurl's result codes to a Fallo with a message for the user.
 * Callers reach the client through GetCliente, where SetCliente can put another implementation in
 * its place. The body stays as raw bytes until Texto converts it according to the charset of its
 * content type.
 */
#include "platform/http/cliente.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

#include "platform/basic/text.h"

namespace http {

Cliente::~Cliente() = default;

namespace {

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The parts of an address that the client looks at before sending anything.
struct Direccion {
  bool valida = false;
  std::string esquema;
  std::string host;
  std::string puerto;
};

// Splits the address with libcurl's own parser, so these checks read it the way the transfer will.
// `valida` stays false when it cannot be parsed.
Direccion Analizar(const std::string& url) {
  Direccion d;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u) return d;
  if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return d;
  auto part = [&](CURLUPart which, unsigned flags) {
    char* text = nullptr;
    std::string out;
    if (curl_url_get(u.get(), which, &text, flags) == CURLUE_OK && text) out = text;
    // The text is allocated by libcurl and has to go back through curl_free; freeing the null left
    // by a missing part does nothing.
    curl_free(text);
    return out;
  };
  d.esquema = Minusculas(part(CURLUPART_SCHEME, 0));
  d.host = part(CURLUPART_HOST, 0);
  d.puerto = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  d.valida = true;
  return d;
}

// Names under the reserved "invalid" domain fail here without a lookup, so the result does not
// depend on the machine's name server. Trailing dots are dropped first, so "x.invalid." matches
// too.
bool EsInvalid(std::string host) {
  host = Minusculas(host);
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host == "invalid" || (host.size() > 8 && host.ends_with(".invalid"));
}

bool EsLoopback(const std::string& host) {
  const std::string h = Minusculas(host);
  return h == "localhost" || h.starts_with("127.") || h == "[::1]" || h == "::1";
}

// Error messages use this text rather than the address, which keeps paths, queries and user data
// out of them.
std::string Lugar(const Direccion& d) {
  if (d.host.empty()) return "(sin servidor)";
  return d.puerto.empty() ? d.host : d.host + ":" + d.puerto;
}

Respuesta Falla(Fallo fallo, std::string descripcion) {
  Respuesta r;
  r.fallo = fallo;
  r.descripcion = std::move(descripcion);
  return r;
}

struct Recepcion {
  std::string* cuerpo;
  std::size_t max;
  bool excedida = false;
};

size_t Escribir(char* data, size_t size, size_t nmemb, void* user) {
  auto* rx = static_cast<Recepcion*>(user);
  const size_t n = size * nmemb;
  // The check comes before the append, so the body never grows past `max`. With a limit of 10 and
  // 8 bytes held, a block of 2 is accepted and one of 3 ends the transfer.
  if (rx->cuerpo->size() + n > rx->max) {
    rx->excedida = true;
    return 0;  // aborts the transfer
  }
  rx->cuerpo->append(data, n);
  return n;
}

// Ends the transfer once the caller's flag is set (libcurl calls it often
// while data moves, and about once a second while the line is silent).
int Progreso(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelada = static_cast<const std::atomic<bool>*>(user);
  // Relaxed order is enough because the flag stands alone: no other data is read on the strength
  // of it.
  return cancelada->load(std::memory_order_relaxed) ? 1 : 0;
}

std::string SinRespuestaATiempo(const std::string& lugar) {
  return "El servidor " + lugar + " no respondió en el tiempo permitido";
}

// The global set-up must happen once and before the first easy handle; call_once also makes
// threads that arrive together wait for it.
void IniciarCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class ClienteCurl : public Cliente {
 public:
  Respuesta Get(const std::string& url, const Limites& limites) override {
    return Hacer(url, nullptr, {}, limites);
  }
  Respuesta Post(const std::string& url, const std::string& cuerpo, const std::string& content_type,
                 const Limites& limites) override {
    return Hacer(url, &cuerpo, content_type, limites);
  }

 private:
  Respuesta Hacer(const std::string& url, const std::string* post, const std::string& tipo,
                  const Limites& limites) {
    const Direccion d = Analizar(url);
    if (!d.valida)
      return Falla(Fallo::DireccionRechazada, "La dirección del servidor no es válida");
    const std::string lugar = Lugar(d);
    if (d.esquema != "http" && d.esquema != "https")
      return Falla(Fallo::DireccionRechazada,
                   "Dirección rechazada: solo se admiten http y https (" + lugar + ")");
    if (EsInvalid(d.host))
      return Falla(Fallo::HostDesconocido, "No se encuentra el servidor " + lugar);
    // libcurl takes a time-out of 0 as no limit at all, so a budget that is already used up has to
    // be answered here.
    if (limites.total <= std::chrono::milliseconds(0))
      return Falla(Fallo::TiempoAgotado, SinRespuestaATiempo(lugar));

    IniciarCurl();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return Falla(Fallo::Otro, "No se pudo preparar la petición a " + lugar);
    CURL* c = curl.get();

    Respuesta r;
    Recepcion rx{&r.cuerpo, limites.max_cuerpo};
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(limites.max_redirecciones));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limites.conexion.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limites.total.count()));
    // This stops a response whose announced length is too large. Escribir counts the bytes
    // received, which covers bodies sent without a length.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limites.max_cuerpo));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without this, libcurl may use signals for its time-outs, which is unsuitable in a program
    // with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Escribir);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &rx);
    if (limites.cancelada != nullptr) {
      // A flag that is already set ends the request before it connects. The flag must outlive the
      // call, since Progreso reads it through this pointer during the transfer.
      if (limites.cancelada->load())
        return Falla(Fallo::Cancelada, "Petición cancelada a " + lugar);
      curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progreso);
      curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(limites.cancelada));
      // libcurl leaves progress calls off by default, and Progreso would not run without this
      // line.
      curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    // The machine's proxy never stands between the program and itself.
    if (EsLoopback(d.host)) curl_easy_setopt(c, CURLOPT_PROXY, "");

    struct curl_slist* cabeceras = nullptr;
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> guarda(nullptr,
                                                                       &curl_slist_free_all);
    if (post) {
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      // libcurl keeps the pointer without copying, so the body must stay alive until the transfer
      // ends. The explicit size lets it contain zero bytes.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, post->data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->size()));
      // An empty "Expect:" removes the header libcurl may add to larger posts, which would make it
      // wait for a go-ahead before sending the body.
      cabeceras = curl_slist_append(cabeceras, "Expect:");
      if (!tipo.empty())
        cabeceras = curl_slist_append(cabeceras, ("Content-Type: " + tipo).c_str());
      // The list is freed by `guarda` on leaving the method, because libcurl only borrows it and
      // needs it during the transfer.
      guarda.reset(cabeceras);
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabeceras);
    }

    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    char* ct = nullptr;
    // The pointer belongs to the handle, so the text is copied before the handle is cleaned up. It
    // is null when the server sent no content type.
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) r.content_type = ct;

    // Drops the partial body, so a failed request does not hand over cut-off data; the status and
    // content type already read are kept.
    auto fallar = [&](Fallo fallo, std::string descripcion) {
      r.fallo = fallo;
      r.descripcion = std::move(descripcion);
      r.cuerpo.clear();
      return r;
    };
    // Has to come before the switch: when Escribir stops the transfer libcurl reports a write
    // error, which would otherwise fall into the default case.
    if (rx.excedida || code == CURLE_FILESIZE_EXCEEDED)
      return fallar(Fallo::DemasiadoGrande,
                    "La respuesta del servidor " + lugar + " supera el tamaño permitido");
    switch (code) {
      case CURLE_OK:
        // Any HTTP status lands here, 404 and 500 included; judging it is left to the caller.
        return r;
      case CURLE_COULDNT_RESOLVE_HOST:
        return fallar(Fallo::HostDesconocido, "No se encuentra el servidor " + lugar);
      case CURLE_COULDNT_CONNECT:
        return fallar(Fallo::NoConecta, "No se puede conectar con el servidor " + lugar);
      case CURLE_OPERATION_TIMEDOUT:
        return fallar(Fallo::TiempoAgotado, SinRespuestaATiempo(lugar));
      case CURLE_ABORTED_BY_CALLBACK:
        return fallar(Fallo::Cancelada, "Petición cancelada a " + lugar);
      case CURLE_PARTIAL_FILE:
        return fallar(Fallo::Cortada, "La respuesta del servidor " + lugar + " llegó incompleta");
      case CURLE_UNSUPPORTED_PROTOCOL:
        return fallar(Fallo::DireccionRechazada,
                      "Dirección rechazada: solo se admiten http y https (" + lugar + ")");
      case CURLE_TOO_MANY_REDIRECTS:
        return fallar(Fallo::DireccionRechazada,
                      "El servidor " + lugar + " redirige demasiadas veces");
      default:
        return fallar(Fallo::Otro, "Error al comunicar con el servidor " + lugar + ": " +
                                       curl_easy_strerror(code));
    }
  }
};

Cliente* g_instalado = nullptr;

// "charset=" of a content type, lower case, without quotes.
std::string Charset(const std::string& content_type) {
  const std::string ct = Minusculas(content_type);
  auto pos = ct.find("charset=");
  if (pos == std::string::npos) return {};
  // 8 is the length of "charset=". A content type of text/xml; charset="ISO-8859-1"; x=1 gives
  // iso-8859-1.
  std::string cs = ct.substr(pos + 8);
  cs = cs.substr(0, cs.find(';'));
  cs.erase(std::remove_if(cs.begin(), cs.end(),
                          [](char ch) { return ch == '"' || ch == '\'' || ch == ' '; }),
           cs.end());
  return cs;
}

std::string DesdeLatin1(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  // The unsigned type matters: as a signed char, 0xE9 would be negative and pass the test for
  // ASCII.
  for (unsigned char ch : bytes) {
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else {
      // Latin-1 codes equal the Unicode code points, so two UTF-8 bytes hold each one above 0x7F:
      // 0xE9 becomes 0xC3 0xA9.
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

}  // namespace

Cliente& GetCliente() {
  static ClienteCurl curl;
  return g_instalado ? *g_instalado : curl;
}

// The pointer is not owned, so the client must outlive its use here. Null brings the libcurl
// client back.
void SetCliente(Cliente* cliente) { g_instalado = cliente; }

std::string TextoDeCuerpo(const std::string& cuerpo, const std::string& content_type) {
  const std::string cs = Charset(content_type);
  std::string texto;
  if (cs == "iso-8859-1" || cs == "latin1" || cs == "iso8859-1" || cs == "l1")
    texto = DesdeLatin1(cuerpo);
  else if (cs == "windows-1252" || cs == "cp1252")
    texto = basic::FromWindows1252(cuerpo);
  else
    texto = cuerpo;
  // Removes a UTF-8 byte order mark, so the text starts with its first real character. A body with
  // a missing or unlisted charset gets here unconverted.
  if (texto.starts_with("\xEF\xBB\xBF")) texto.erase(0, 3);
  return texto;
}

std::string Respuesta::Texto() const { return TextoDeCuerpo(cuerpo, content_type); }

// An empty result means the address could not be parsed. One that parses without a host gives
// "(sin servidor)" instead.
std::string HostYPuerto(const std::string& url) {
  const Direccion d = Analizar(url);
  return d.valida ? Lugar(d) : std::string();
}

}  // namespace http

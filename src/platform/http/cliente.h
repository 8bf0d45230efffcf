#pragma once
// The web requests of the program: one blocking request at a time, as the
// original's synchronous HTTP objects made them, but always within limits
// (connect and total time-outs, a size cap on the body, http and https only,
// a bounded number of redirects, certificates verified). The production
// client runs over libcurl; tests install their own through SetCliente.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace http {

// Why a request gave no complete answer.
enum class Fallo {
  Ninguno,
  NoConecta,           // nobody listens at the address
  HostDesconocido,     // the name does not resolve (or lies under ".invalid")
  TiempoAgotado,       // the connect or the whole request took too long
  Cancelada,           // the caller's flag ended it before the answer came
  DemasiadoGrande,     // the body is over the cap
  Cortada,             // the body ended before its announced length
  DireccionRechazada,  // not http or https (a redirect included), or malformed
  Otro,
};

struct Limites {
  std::chrono::milliseconds conexion{10'000};
  // Nothing (0 or less): no time is left for the request, which is not made
  // and fails as TiempoAgotado.
  std::chrono::milliseconds total{30'000};
  std::size_t max_cuerpo = 8u << 20;
  int max_redirecciones = 5;
  // When set, the request ends (Fallo::Cancelada) soon after it turns true;
  // another thread may set it.
  const std::atomic<bool>* cancelada = nullptr;
};

inline constexpr std::size_t kMaxDatos = 8u << 20;    // data replies
inline constexpr std::size_t kMaxImagen = 20u << 20;  // pictures
inline constexpr std::size_t kMaxIcono = 1u << 20;    // shop icons

struct Respuesta {
  Fallo fallo = Fallo::Ninguno;
  // Spanish, naming host and port; never the path or the query of the address.
  std::string descripcion;
  long status = 0;  // the last answer's status after redirects; 0 without one
  std::string cuerpo;
  std::string content_type;

  bool Completa() const { return fallo == Fallo::Ninguno; }
  // The original's ResponseText: the body decoded by the charset of the
  // content type (UTF-8 unless it says ISO-8859-1 or Windows-1252), as UTF-8,
  // without a leading byte-order mark.
  std::string Texto() const;
};

class Cliente {
 public:
  virtual ~Cliente();
  virtual Respuesta Get(const std::string& url, const Limites& limites = {}) = 0;
  // A POST of `cuerpo` sent as it is, with the given content type.
  virtual Respuesta Post(const std::string& url, const std::string& cuerpo,
                         const std::string& content_type, const Limites& limites = {}) = 0;
};

// The client in force: the installed one, else the libcurl one.
Cliente& GetCliente();
// nullptr restores the libcurl client. The caller keeps ownership.
void SetCliente(Cliente* cliente);

// The body bytes decoded as Respuesta::Texto does.
std::string TextoDeCuerpo(const std::string& cuerpo, const std::string& content_type);

// "host:port" of an address (the scheme's port when none is written); "" when
// the address does not parse. For messages: it never carries the query.
std::string HostYPuerto(const std::string& url);

}  // namespace http

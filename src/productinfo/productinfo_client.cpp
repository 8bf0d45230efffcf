/*
 * Asks the web service for an article's data and pictures and turns each outcome into a bool with
 * a message. An address is built from escaped parts and the key, goes through Pedir, and the
 * answer is checked for transport failure, then status, then content. On the windows' thread Pedir
 * opens or joins a Recorrido, which holds the deadline, the cancel flag and the reason for the end
 * that consecutive requests share. Pictures pass through PedirImagen and Traer, which decode them
 * before a body is handed on or written.
 */
#include "productinfo/productinfo_client.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/basic/file_writer.h"
#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/http/cliente.h"
#include "productinfo/json/json.h"
#include "productinfo/rt_img_thumbs.h"

namespace productinfo {

namespace {

const char kHex[] = "0123456789ABCDEF";

// Writes one byte as "%" and two upper-case hex digits: 0xC3 gives "%C3", from 0xC3 >> 4 = 12 and
// 0xC3 & 15 = 3.
void Percent(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

bool Unreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// One path segment: everything escaped but the unreserved characters; a
// segment of dots only has its dots escaped too, so it stays a name.
std::string Segmento(const std::string& text) {
  // The flag is off because in a path "+" is a plain plus and a blank has to be "%20". URLEncode
  // also applies its length limit here, so this throws on an overlong text.
  std::string out = ProductInfoClient::URLEncode(text, false);
  if (!text.empty() && text.find_first_not_of('.') == std::string::npos) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) out += "%2E";
  }
  return out;
}

// The key as given, but what would end or break the query escaped.
std::string ClaveEnQuery(const std::string& key) {
  std::string out;
  for (unsigned char c : key) {
    // Works on bytes, so each byte of a non-ASCII character is escaped by itself. "%" and "+" pass
    // unchanged, which keeps a key that is already escaped from being escaped twice; "ab&c d"
    // becomes "ab%26c%20d".
    if (c <= 0x20 || c >= 0x7F || c == '&' || c == '#')
      Percent(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

// The marker (ASCII, lower case) anywhere in the text, in any letter case.
bool Contiene(const std::string& text, std::string_view marker) {
  // Only the text's side is lowered, so a marker holding a capital letter would never match.
  return std::search(text.begin(), text.end(), marker.begin(), marker.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != text.end();
}

[[noreturn]] void TypeMismatch() {
  throw basic::RuntimeError(basic::err::kTypeMismatch, "Type mismatch");
}

// A member of an object, as the dictionary's look-up: no object, no member.
json::ValorJSON Miembro(const json::ValorJSON& v, const char* key) {
  if (!v.EsObjeto()) throw basic::RuntimeError(424, "Object required");
  return v[key];
}

std::string TextoONada(const json::ValorJSON& v) { return v.EsNulo() ? std::string() : v.Utf8(); }

// The day of a "yyyy-mm-dd..." text, from its fixed positions.
basic::Date Dia(const json::ValorJSON& v) {
  // "2024-03-15T10:00" gives 2024, 3 and 15; whatever follows the tenth character is ignored. A
  // short text, a character that is not a digit or an impossible day ends in the same type
  // mismatch.
  const std::string t = v.Utf8();
  auto num = [&](std::size_t from, std::size_t len) {
    if (t.size() < from + len) TypeMismatch();
    int n = 0;
    for (std::size_t i = from; i < from + len; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(t[i]))) TypeMismatch();
      n = n * 10 + (t[i] - '0');
    }
    return n;
  };
  const auto day = basic::Date::FromParts(num(0, 4), num(5, 2), num(8, 2));
  if (!day) TypeMismatch();
  return *day;
}

}  // namespace

std::string ProductInfoClient::URLEncode(const std::string& text, bool form_encoding) {
  // The limit counts the characters of the text before escaping, so the result may be much longer.
  if (basic::CharLength(text) > 2048)
    throw basic::RuntimeError(kErrUrlTooLong, "URL parameter too long", "URLUtility.URLEncode");
  std::string out;
  out.reserve(text.size() * 3 / 2);
  for (unsigned char c : text) {
    if (Unreserved(c))
      out += static_cast<char>(c);
    else if (c == ' ')
      out += form_encoding ? "+" : "%20";
    else
      Percent(out, c);
  }
  return out;
}

std::string ProductInfoClient::URLDecode(const std::string& text, bool form_encoding) {
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && form_encoding) {
      // Only a "+" written as such becomes a blank; one that comes out of "%2B" is appended below
      // and not looked at again.
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, the letter "A". Decoded bytes are not scanned again, so
      // "%2541" ends as "%41".
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

// Opens the query with "?", so whatever a caller appends after it must begin with "&".
std::string ProductInfoClient::Query() const { return "?ApiKey=" + ClaveEnQuery(API_KEY); }

std::string ProductInfoClient::Limpio(std::string text) const {
  // Both spellings are masked because a failure text may quote the address, with the key escaped,
  // or the key as it was set. An empty key is skipped since it would be found at every position.
  for (const std::string& secret : {ClaveEnQuery(API_KEY), API_KEY}) {
    if (secret.empty()) continue;
    // The search goes on after the three asterisks, so a key that itself consists of asterisks
    // cannot keep the loop running.
    for (std::size_t p = text.find(secret); p != std::string::npos; p = text.find(secret, p + 3))
      text.replace(p, secret.size(), "***");
  }
  // The cut comes after the masking: done first, it could leave the beginning of a key at the end
  // of the text, which would no longer match.
  if (basic::CharLength(text) > kMaxErrMessage)
    text = basic::LeftChars(text, kMaxErrMessage) + "...";
  return text;
}

int64_t ProductInfoClient::MaquinaMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Both ends are set together, as Resto takes the lack of either one for the lack of a road.
void ProductInfoClient::FijarFin() {
  fin_ = ui::AhoraMs() + TiempoMaximo.count();
  finMaquina_ = MaquinaMs() + TiempoMaximo.count();
}

int64_t ProductInfoClient::Resto() const {
  const int64_t fin = fin_.load();
  const int64_t finMaquina = finMaquina_.load();
  if (fin == kSinPlazo || finMaquina == kSinPlazo) return TiempoMaximo.count();
  // Negative once either clock has passed its end; Limites raises that to zero. With 12000 ms left
  // by one clock and 11950 by the other, the answer is 11950.
  return std::min(fin - ui::AhoraMs(), finMaquina - MaquinaMs());
}

http::Limites ProductInfoClient::Limites(std::size_t cap) const {
  using std::chrono::milliseconds;
  http::Limites limites{.max_cuerpo = cap, .cancelada = &cancelada_};
  // What is left of the road (TiempoMaximo without one), nothing when it is
  // over (the request is then not made): a request begun after others gets
  // what they left, never a time-out of its own.
  limites.total = std::clamp(milliseconds(Resto()), milliseconds(0), TiempoMaximo);
  // Connecting is part of the total, so its own limit may not outlast what is left of the road.
  limites.conexion = std::min(limites.conexion, limites.total);
  return limites;
}

ProductInfoClient::Recorrido::Recorrido(ProductInfoClient& cliente) : cliente_(cliente) {
  // The count goes up even for an inner road, whose destructor takes it down again; only the step
  // from 0 to 1 resets the state and starts the deadline.
  if (cliente_.recorridos_++ > 0) return;
  cliente_.corte_ = Corte::Ninguno;
  cliente_.cancelada_ = false;
  cliente_.esperado_ = false;
  cliente_.FijarFin();
}

ProductInfoClient::Recorrido::~Recorrido() {
  // Only the outermost road cleans up, so an inner one leaves the deadline and the reason for the
  // end to those around it. The member cierres_ is destroyed after this body, when the state is
  // already reset.
  if (--cliente_.recorridos_ > 0) return;
  if (cliente_.esperado_) ui::TirarEntradaPendiente();
  cliente_.esperado_ = false;
  cliente_.fin_ = kSinPlazo;
  cliente_.finMaquina_ = kSinPlazo;
  cliente_.corte_ = Corte::Ninguno;
  cliente_.cancelada_ = false;
}

int64_t ProductInfoClient::Plazo() const {
  const int64_t fin = fin_.load();
  return fin != kSinPlazo ? fin : ui::AhoraMs() + TiempoMaximo.count();
}

// The reason is recorded before the requests are cancelled, so that TextoCorte can explain the
// failure they come back with. Listo leaves the road untouched.
void ProductInfoClient::Cortar(ui::FinEspera fin) {
  switch (fin) {
    case ui::FinEspera::Listo:
      return;
    case ui::FinEspera::Escape:
      corte_ = Corte::Operador;
      break;
    case ui::FinEspera::Plazo:
      corte_ = Corte::Plazo;
      break;
    case ui::FinEspera::Cierre:
      corte_ = Corte::Cierre;
      break;
  }
  Cancelar();
}

ui::FinEspera ProductInfoClient::Esperar(const std::function<bool()>& listo) {
  // Noted before the wait begins, so that the road's end throws away the input that piled up,
  // however the wait turned out.
  esperado_ = true;
  const ui::FinEspera fin = ui::EsperarConEscape(listo, Plazo());
  Cortar(fin);
  return fin;
}

void ProductInfoClient::RenovarPlazo() {
  // Between roads the ends must stay at kSinPlazo; setting them would make Resto and Plazo count
  // towards a road that nobody closes.
  if (recorridos_ > 0) FijarFin();
}

std::string ProductInfoClient::TextoCorte() const {
  switch (corte_) {
    case Corte::Operador:
      return "Consulta interrumpida por el operador";
    case Corte::Plazo:
      return "La consulta no termin\xC3\xB3 en el tiempo permitido";
    case Corte::Cierre:
      return "Consulta interrumpida al cerrar la ventana";
    case Corte::Ninguno:
      break;
  }
  return {};
}

http::Respuesta ProductInfoClient::Pedir(
    const std::string& url, std::size_t cap,
    const std::function<void(const http::Respuesta&)>& despues) {
  // The request and `despues` run one after the other on the same thread. `despues` is called for
  // failed answers too, so it has to check what it was given.
  const auto pedir = [&](const http::Limites& limites) {
    http::Respuesta r = http::GetCliente().Get(url, limites);
    if (despues) despues(r);
    return r;
  };
  if (!ui::EnHiloDeVentanas()) return pedir(Limites(cap));
  // Joins the caller's road or opens one for this request alone. In the second case corte_ is
  // reset on return, so a caller who needs it afterwards must hold a Recorrido of its own, as
  // PedirImagen does.
  const Recorrido recorrido(*this);
  http::Respuesta r;
  // A road that has already ended refuses the request here, without contacting the service; its
  // description is replaced below when the reason is known.
  if (cancelada_) {
    r.fallo = http::Fallo::Cancelada;
    r.descripcion = "Consulta cancelada";
  } else {
    // Worked out before the work is handed over, so time spent before the worker starts is not
    // taken off it. The work uses `limites` and `r` by reference, so both must outlive it.
    const http::Limites limites = Limites(cap);
    esperado_ = true;
    const ui::FinEspera fin =
        ui::EsperarTrabajo([&] { r = pedir(limites); }, fin_.load(), [this] { Cancelar(); });
    Cortar(fin);
    // The request's own time-out that came with the road's deadline is the
    // road's end, whichever of the two was seen first.
    if (fin == ui::FinEspera::Listo && r.fallo == http::Fallo::TiempoAgotado && Resto() <= 0) {
      Cortar(ui::FinEspera::Plazo);
    }
  }
  // An answer that arrived complete is kept even when the road was cut at that moment. Otherwise
  // the transport's own text gives way to the reason for the cut, and a partial body is dropped.
  if (!r.Completa() && corte_ != Corte::Ninguno) {
    r.fallo = http::Fallo::Cancelada;
    r.descripcion = TextoCorte();
    r.cuerpo.clear();
  }
  return r;
}

bool ProductInfoClient::GetProductInfo(std::string EAN) {
  ErrMessage.clear();
  try {
    const http::Respuesta r =
        Pedir(URL_SERVICE + "/ProductInfo/" + Segmento(EAN) + Query(), http::kMaxDatos);
    if (!r.Completa()) {
      ErrMessage = Limpio(r.descripcion);
      return false;
    }
    if (r.status != 200) {
      ErrMessage = "HTTP Status = " + std::to_string(r.status);
      return false;
    }
    const std::string reply = r.Texto();
    // The marker has no blanks in it, so it is found only in a reply written that compactly. Data
    // is looked for before an error, so a reply with both counts as data.
    if (Contiene(reply, "{\"data\":")) {
      const json::ValorJSON root = json::ParsearJSON(std::string_view(reply));
      if (!root.EsContenedor()) {
        ErrMessage = "Error parsing JSON";
        return false;
      }
      const json::ValorJSON data = Miembro(root, "data");
      // The members are filled as they are read, and a value of the wrong kind leaves through the
      // catch below; they belong together only after True.
      Description = Miembro(data, "description").Utf8();
      // Miembro has just shown that `data` is an object, so the remaining members are read
      // directly, and a null one becomes an empty text.
      ImageLinkToDownload = TextoONada(data["imageLinkToDownload"]);
      ImageName = TextoONada(data["imageName"]);
      DescriptionBrand = TextoONada(data["descriptionBrand"]);
      DescriptionUnitOfMeasurement = TextoONada(data["descriptionUnitOfMeasurement"]);
      const json::ValorJSON prices = data["prices"];
      if (!prices.EsLista()) throw basic::RuntimeError(424, "Object required");
      // The count is a 16-bit integer, as it always was.
      if (prices.Lista().Count() > 32767) throw basic::RuntimeError(6, "Overflow");
      // The earlier offers are given up only when the new list has passed both checks.
      ofertas_.clear();
      for (const json::ValorJSON& price : prices.Lista().Miembros()) {
        PrecioComercio& oferta = ofertas_.emplace_back();
        // This first look-up goes through Miembro to prove that the entry is an object; the ones
        // after it rely on that.
        oferta.commerce = Miembro(price, "commerce").Utf8();
        oferta.priceDate = Dia(price["priceDate"]);
        oferta.isAvailable = price["isAvailable"].ComoLogico();
        oferta.availableQuantity = price["availableQuantity"].ComoLong();
        oferta.currentPrice = price["currentPrice"].ComoMoneda();
        oferta.url = price["url"].Utf8();
      }
      return true;
    }
    if (Contiene(reply, "{\"error\":")) {
      const json::ValorJSON root = json::ParsearJSON(std::string_view(reply));
      const std::string m = Miembro(Miembro(root, "error"), "message").Utf8();
      if (basic::EqualsNoCase(m, "BARCODE NOT FOUND"))
        ErrMessage = "No se ha encontrado el CODIGO de BARRAS en nuestro web service";
      else
        ErrMessage = Limpio(basic::Trim(m).empty() ? reply : m);
      return false;
    }
    ErrMessage = Limpio(reply);
    return false;
  } catch (const std::exception&) {
    ErrMessage = TextoDelError();
  }
  return false;
}

std::string ProductInfoClient::TextoDelError() const {
  try {
    // Throws the current exception again to sort it by type. Outside a catch there is nothing to
    // throw again and the program would terminate.
    throw;
  } catch (const basic::RuntimeError& e) {
    return Limpio(e.Description());
  } catch (const std::exception& e) {
    return Limpio(e.what());
  }
}

http::Respuesta ProductInfoClient::PedirImagen(const std::string& url, std::size_t cap, QSize caja,
                                               ImagenLeida& leida) {
  // Emptied first, so a failed request or another status cannot leave the picture of an earlier
  // call in it.
  leida = ImagenLeida();
  // The road stays open until the decode's end is told.
  std::optional<Recorrido> recorrido;
  if (ui::EnHiloDeVentanas()) recorrido.emplace(*this);
  http::Respuesta r = Pedir(url, cap, [&](const http::Respuesta& respuesta) {
    if (!respuesta.Completa() || respuesta.status != 200) return;
    // Decoded no larger than `caja`, a deep copy: the body may go once it is
    // decoded.
    QByteArray datos = QByteArray::fromRawData(respuesta.cuerpo.data(),
                                               static_cast<qsizetype>(respuesta.cuerpo.size()));
    QBuffer buffer(&datos);
    buffer.open(QIODevice::ReadOnly);
    leida = LeerImagenReducida(buffer, caja, &cancelada_);
  });
  if (r.Completa() && leida.cancelada) {
    // The decode was ended as the request would have been.
    r.fallo = http::Fallo::Cancelada;
    // corte_ is looked at only when a road was opened here, on the windows' thread; elsewhere the
    // general text is used.
    r.descripcion = recorrido && corte_ != Corte::Ninguno ? TextoCorte() : "Consulta cancelada";
    r.cuerpo.clear();
  }
  return r;
}

bool ProductInfoClient::Traer(const std::string& address, std::size_t cap, std::string& cuerpo,
                              QImage& imagen, std::string& ErrMessage) {
  ErrMessage.clear();
  try {
    ImagenLeida leida;
    http::Respuesta r = PedirImagen(address, cap, kCajaVista, leida);
    if (!r.Completa()) {
      ErrMessage = Limpio(r.descripcion);
      return false;
    }
    if (r.status != 200) {
      ErrMessage = "HTTP Status: " + std::to_string(r.status);
      return false;
    }
    // Only a picture is kept: an error page must never become a cached picture.
    if (leida.excedida) {
      ErrMessage = MensajeImagenExcedida("del servidor", leida.tamano);
      return false;
    }
    imagen = std::move(leida.imagen);
    if (imagen.isNull()) {
      ErrMessage = "La respuesta del servidor no es una imagen";
      return false;
    }
    // What is handed on is the body as received; the reduction to kCajaVista affects only
    // `imagen`.
    cuerpo = std::move(r.cuerpo);
    return true;
  } catch (const std::exception&) {
    ErrMessage = TextoDelError();
  }
  return false;
}

bool ProductInfoClient::Download(const std::string& address, std::size_t cap,
                                 const std::string& Filename, std::string& ErrMessage,
                                 const char* routine) {
  std::string cuerpo;
  QImage imagen;
  // The decoded picture serves here only as proof that the body is one; the file gets the original
  // bytes.
  if (!Traer(address, cap, cuerpo, imagen, ErrMessage)) return false;
  try {
    basic::EscribirArchivo(Filename, cuerpo, basic::ArchivoExistente::Reemplazar, routine);
    return true;
  } catch (const std::exception&) {
    ErrMessage = TextoDelError();
  }
  return false;
}

bool ProductInfoClient::DownloadProductImage(const std::string& EAN, const std::string& Filename,
                                             std::string& ErrMessage,
                                             const std::optional<std::string>& Format) {
  std::string address;
  // Segmento throws when the code is too long, and this happens before Download's own handling.
  // Only the presence of Format counts, not its text.
  try {
    address =
        URL_SERVICE + "/ProductImage/" + Segmento(EAN) + Query() + (Format ? "&format=JPG" : "");
  } catch (const basic::RuntimeError& e) {
    ErrMessage = e.Description();
    return false;
  }
  return Download(address, http::kMaxImagen, Filename, ErrMessage, "DownloadProductImage");
}

bool ProductInfoClient::FavIconAddress(const std::string& commerce,
                                       const std::optional<std::string>& Format,
                                       std::string& address, std::string& ErrMessage) const {
  try {
    address = URL_SERVICE + "/CommerceFavIcon/" + Segmento(commerce) + Query() +
              (Format ? "&format=ICO" : "");
    // The limit of the escaping applies to the whole address, as it always did.
    if (basic::CharLength(address) > 2048)
      throw basic::RuntimeError(kErrUrlTooLong, "URL parameter too long", "URLUtility.URLEncode");
  } catch (const basic::RuntimeError& e) {
    ErrMessage = e.Description();
    return false;
  }
  return true;
}

bool ProductInfoClient::DownloadCommerceFavIcon(const std::string& commerce,
                                                const std::string& Filename,
                                                std::string& ErrMessage,
                                                const std::optional<std::string>& Format) {
  std::string address;
  if (!FavIconAddress(commerce, Format, address, ErrMessage)) return false;
  return Download(address, http::kMaxIcono, Filename, ErrMessage, "DownloadCommerceFavIcon");
}

bool ProductInfoClient::FetchCommerceFavIcon(const std::string& commerce, std::string& bytes,
                                             QImage& icon, std::string& ErrMessage,
                                             const std::optional<std::string>& Format) {
  std::string address;
  if (!FavIconAddress(commerce, Format, address, ErrMessage)) return false;
  return Traer(address, http::kMaxIcono, bytes, icon, ErrMessage);
}

}  // namespace productinfo

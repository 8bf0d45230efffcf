#pragma once
// The client of the product-information web service: what the article form
// asks about a bar code (description, brand, unit, picture, the shops'
// offers), the form-level variables that keep the last reply, and the
// downloads of the product's picture and of a shop's icon. Every request is
// bounded (platform/http) and, on the form's thread, waited for in the one
// wait of the form's road of requests (Recorrido, Pedir); no member raises:
// each failure gives False and its text, which never shows the service's key.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/currency.h"
#include "platform/basic/date.h"
#include "platform/http/cliente.h"
#include "platform/ui/espera.h"

class QImage;
class QSize;

namespace productinfo {

struct ImagenLeida;

// The service address when the setting is empty: plain http on port 5712
// under "/api/v1", on a host that the plant's settings replace.
inline constexpr const char* kUrlProductInfoPorDefecto =
    "http://productinfo.kalder.invalid:5712/api/v1";
// The service key when the setting is empty.
inline constexpr const char* kApiKeyPorDefecto =
    "Zk3QpW9xLm2RtY7vBn8HsK4cJd6FgT1qXe5UaP0wMi3OzV9rCy2NhE8bQs7GkD4uWl1YjR6tAf9PmZ3oHx5KcS2eVn8BqL"
    "7iU"
    "g4TwF0yRd6JpM1aEo3XvC9kTs2HbN5gOw7LfQ8zIp4DyW6sMc1AuK3hGj9ZrE2nYb5SxV0l";

// One shop's offer.
struct PrecioComercio {
  basic::Date priceDate;
  std::string commerce;
  basic::Currency currentPrice;
  bool isAvailable = false;
  int32_t availableQuantity = 0;
  std::string url;
};

class ProductInfoClient {
 public:
  // Form-level variables.
  std::string URL_SERVICE;
  std::string API_KEY;
  std::string Description;
  std::string ImageLinkToDownload;
  std::string ImageName;
  std::string DescriptionBrand;
  std::string DescriptionUnitOfMeasurement;
  std::string ErrMessage;

  // True when the reply carried product data (then the variables above and
  // Ofertas hold it); False with the reason in ErrMessage.
  bool GetProductInfo(std::string EAN);
  // True when the product's picture was written to Filename. Only a body that
  // decodes as a picture is written, through a temporary file beside it.
  // Passing Format (any value) asks for "&format=JPG".
  bool DownloadProductImage(const std::string& EAN, const std::string& Filename,
                            std::string& ErrMessage,
                            const std::optional<std::string>& Format = std::nullopt);
  // The same for the icon of one shop ("&format=ICO").
  bool DownloadCommerceFavIcon(const std::string& commerce, const std::string& Filename,
                               std::string& ErrMessage,
                               const std::optional<std::string>& Format = std::nullopt);
  // The icon of one shop, kept in memory: its body in `bytes` and the picture
  // it decodes to in `icon` (a body that does not decode gives False), for a
  // caller that writes several at once.
  bool FetchCommerceFavIcon(const std::string& commerce, std::string& bytes, QImage& icon,
                            std::string& ErrMessage,
                            const std::optional<std::string>& Format = std::nullopt);

  const std::vector<PrecioComercio>& Ofertas() const { return ofertas_; }

  // The time-out of one request, and of one road of requests as a whole
  // (Recorrido): every request of a road ends by the road's deadline at the
  // latest, however many come one after another.
  std::chrono::milliseconds TiempoMaximo = http::Limites{}.total;

  // What ended the requests of a road before their time.
  enum class Corte {
    Ninguno,
    Operador,  // the operator pressed Esc
    Plazo,     // the road's deadline passed
    Cierre,    // a window was asked to close
  };

  // One road of the form's outside requests, from the operator's key to the
  // rows: the outermost Recorrido alive opens it with one deadline,
  // TiempoMaximo from then (the clock seam's time, ui::AhoraMs); the inner
  // ones join it. Esc, the deadline or a window's close during a wait ends
  // the request under way and refuses the road's later requests at once; a
  // close asked for meanwhile is carried out when the road ends, and what the
  // operator typed or clicked while a road that waited still worked is not
  // delivered after it. Only on the windows' thread.
  class Recorrido {
   public:
    explicit Recorrido(ProductInfoClient& cliente);
    ~Recorrido();
    Recorrido(const Recorrido&) = delete;
    Recorrido& operator=(const Recorrido&) = delete;

   private:
    ProductInfoClient& cliente_;
    ui::RetenerCierres cierres_;
  };

  // A GET of the form. On the windows' thread it runs on the one worker thread
  // kept for the waits' work while the form waits (repainting, the operator's
  // input thrown away, Esc ending the road: platform/ui/espera.h), within the
  // road's deadline (a road of its own when none is open); on another thread
  // it runs there, within what is left of the road. A request that the road's
  // end ended or refused fails as Cancelada, described by TextoCorte().
  // `despues`, when given, works on the answer within the same wait, on the
  // request's thread, as soon as it has come.
  http::Respuesta Pedir(const std::string& url, std::size_t cap,
                        const std::function<void(const http::Respuesta&)>& despues = {});

  // A picture asked for with Pedir and decoded within the same wait, reduced
  // to `caja` (LeerImagenReducida): Esc, a window's close and the road's
  // deadline end its decode as they end the request, which then fails as
  // Cancelada as Pedir's do. `leida` holds what an answer complete with
  // status 200 decoded to.
  http::Respuesta PedirImagen(const std::string& url, std::size_t cap, QSize caja,
                              ImagenLeida& leida);

  // Waits on the windows' thread, within the road's deadline, until `listo`
  // says so (work of other threads), the road ending as the wait ends.
  ui::FinEspera Esperar(const std::function<bool()>& listo);

  // What ended the road under way; Ninguno while it goes on (and between
  // roads).
  Corte Cortado() const { return corte_; }
  // That end told to the operator; "" for Ninguno.
  std::string TextoCorte() const;
  // The deadline of the road under way (ui::AhoraMs time); without a road,
  // TiempoMaximo from now.
  int64_t Plazo() const;
  // Ends the road as the wait ended (`fin` not Listo): the requests under way
  // end at once and later ones are refused.
  void Cortar(ui::FinEspera fin);
  // The road's deadline set again, TiempoMaximo from now: the operator asked
  // to try once more.
  void RenovarPlazo();

  // Ends the requests under way at once and refuses new ones, from any
  // thread, until Reanudar.
  void Cancelar() { cancelada_ = true; }
  void Reanudar() { cancelada_ = false; }

  // Percent-encodes the UTF-8 bytes of everything but A-Z, a-z, 0-9, "-",
  // ".", "_", "~"; the blank becomes "%20", or "+" with the flag (and "+"
  // "%2B"). Over 2048 characters raises &H8004D700 "URL parameter too long".
  static std::string URLEncode(const std::string& text, bool form_encoding);
  // The inverse: with the flag, "+" is a blank first; a malformed "%"
  // sequence stays as written.
  static std::string URLDecode(const std::string& text, bool form_encoding);

  static constexpr long kErrUrlTooLong = static_cast<long>(static_cast<int32_t>(0x8004D700u));
  static constexpr std::size_t kMaxErrMessage = 1000;

 private:
  bool Download(const std::string& address, std::size_t cap, const std::string& Filename,
                std::string& ErrMessage, const char* routine);
  // Asks for a picture: True with the body and its decoded picture.
  bool Traer(const std::string& address, std::size_t cap, std::string& cuerpo, QImage& imagen,
             std::string& ErrMessage);
  bool FavIconAddress(const std::string& commerce, const std::optional<std::string>& Format,
                      std::string& address, std::string& ErrMessage) const;
  std::string Query() const;
  // A failure text as the form may show it: without the key, and a whole
  // reply cut short.
  std::string Limpio(std::string text) const;
  // The text of the exception being handled (called in a catch), as Limpio gives it.
  std::string TextoDelError() const;

  // The limits of a request whose body may reach `cap` bytes: TiempoMaximo,
  // or what is left of the road, and the cancel flag.
  http::Limites Limites(std::size_t cap) const;

  // The road's end fixed TiempoMaximo from now, by both clocks.
  void FijarFin();
  // The milliseconds left of the road: the less of what the waits' clock
  // (ui::AhoraMs) and the machine's own say; TiempoMaximo between roads.
  int64_t Resto() const;
  // The machine's monotonic milliseconds: the time in which a request counts
  // its own time-out, whatever the clock seam says.
  static int64_t MaquinaMs();

  static constexpr int64_t kSinPlazo = INT64_MIN;

  std::vector<PrecioComercio> ofertas_;
  // The road's deadline (kSinPlazo between roads), read by the threads of its
  // requests too.
  std::atomic<int64_t> fin_{kSinPlazo};
  // The same end in the machine's time (MaquinaMs): the time-outs the
  // requests are given are cut from it too, so that requests made one after
  // another share the road's one end even where the clock seam stands still.
  std::atomic<int64_t> finMaquina_{kSinPlazo};
  std::atomic<bool> cancelada_{false};
  int recorridos_ = 0;     // Recorrido alive
  bool esperado_ = false;  // the road has waited
  Corte corte_ = Corte::Ninguno;
};

}  // namespace productinfo

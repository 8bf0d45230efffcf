// A request of the form that the service never answers: Esc, the road's
// deadline or a window's close during its wait reach the request itself, which
// ends at once instead of running on to its own time-out with the form frozen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/http/cliente.h"
#include "platform/ui/ui_test_helpers.h"
#include "productinfo/productinfo_client.h"

namespace {

using productinfo::ProductInfoClient;

// A service that never answers by itself: a request stays until its cancel
// flag is raised, and gives up only after a great many looks at the flag (its
// own time-out). It counts how each request ended.
class SinRespuesta : public http::Cliente {
 public:
  SinRespuesta() { http::SetCliente(this); }
  ~SinRespuesta() override { http::SetCliente(nullptr); }
  SinRespuesta(const SinRespuesta&) = delete;
  SinRespuesta& operator=(const SinRespuesta&) = delete;

  http::Respuesta Get(const std::string&, const http::Limites& limites) override {
    if (alLlegar) alLlegar();
    http::Respuesta r;
    for (int vistazo = 0; vistazo < kVistazos; ++vistazo) {
      if (limites.cancelada != nullptr && limites.cancelada->load()) {
        ++canceladas;
        r.fallo = http::Fallo::Cancelada;
        r.descripcion = "Consulta cancelada";
        return r;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ++agotadas;
    r.fallo = http::Fallo::TiempoAgotado;
    r.descripcion = "El servidor no respondi\xC3\xB3 a tiempo";
    return r;
  }
  http::Respuesta Post(const std::string& url, const std::string&, const std::string&,
                       const http::Limites& limites) override {
    return Get(url, limites);
  }

  static constexpr int kVistazos = 3000;
  // Called on the request's thread as it starts.
  std::function<void()> alLlegar;
  std::atomic<int> canceladas{0};
  std::atomic<int> agotadas{0};
};

TEST(PedidoCortado, EscTheDeadlineAndACloseReachTheRequestUnderWay) {
  struct Caso {
    const char* nombre;
    // What happens on the form's thread while the request waits.
    std::function<void(QWidget& ventana, uitest::ManualClock& reloj, int64_t plazo)> corte;
    std::string texto;
    ProductInfoClient::Corte motivo;
  };
  const Caso casos[] = {
      {"Esc",
       [](QWidget& ventana, uitest::ManualClock&, int64_t) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&ventana, &esc);
       },
       "Consulta interrumpida por el operador", ProductInfoClient::Corte::Operador},
      {"the road's deadline",
       [](QWidget&, uitest::ManualClock& reloj, int64_t plazo) { reloj.ms = plazo; },
       "La consulta no termin\xC3\xB3 en el tiempo permitido", ProductInfoClient::Corte::Plazo},
      {"a window's close", [](QWidget& ventana, uitest::ManualClock&, int64_t) { ventana.close(); },
       "Consulta interrumpida al cerrar la ventana", ProductInfoClient::Corte::Cierre},
  };
  // The client's requests, each with the text it fails with.
  struct Pedido {
    const char* nombre;
    std::function<bool(ProductInfoClient&, std::string& error)> pedir;
  };
  const Pedido pedidos[] = {
      {"the product's data",
       [](ProductInfoClient& cliente, std::string& error) {
         const bool hecho = cliente.GetProductInfo("7790001");
         error = cliente.ErrMessage;
         return hecho;
       }},
      {"the product's picture",
       [](ProductInfoClient& cliente, std::string& error) {
         return cliente.DownloadProductImage("7790001", "/nonexistent/7790001.jpg", error);
       }},
      {"a shop's icon",
       [](ProductInfoClient& cliente, std::string& error) {
         std::string bytes;
         QImage icono;
         return cliente.FetchCommerceFavIcon("Tienda", bytes, icono, error);
       }},
  };
  for (const Caso& c : casos) {
    for (const Pedido& p : pedidos) {
      SCOPED_TRACE(std::string(c.nombre) + ", " + p.nombre);
      uitest::ManualClock reloj;
      SinRespuesta servicio;
      QWidget ventana;
      ventana.show();
      ProductInfoClient cliente;
      cliente.URL_SERVICE = "http://127.0.0.1:9/api/v1";
      const int64_t plazo = reloj.ms + cliente.TiempoMaximo.count();
      servicio.alLlegar = [&] {
        QMetaObject::invokeMethod(
            &ventana, [&] { c.corte(ventana, reloj, plazo); }, Qt::QueuedConnection);
      };
      std::string error;
      ProductInfoClient::Corte motivo = ProductInfoClient::Corte::Ninguno;
      {
        const ProductInfoClient::Recorrido recorrido(cliente);
        EXPECT_FALSE(p.pedir(cliente, error));
        motivo = cliente.Cortado();
      }
      EXPECT_EQ(servicio.canceladas, 1);
      EXPECT_EQ(servicio.agotadas, 0);
      EXPECT_EQ(error, c.texto);
      EXPECT_EQ(motivo, c.motivo);
    }
  }
}

}  // namespace

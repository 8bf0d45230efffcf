#pragma once
// A scripted transport-code component for tests: it records what it was
// given and answers with the outcome the test set, or raises the error the
// test set from the member the test names.
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/runtime_error.h"
#include "platform/cot/cot.h"

namespace cot {

struct ErrorValidacion {
  std::string tipo, codigo, mensaje;
};

// What the scripted component answers and what it saw. Shared by the test
// and the components the registry creates.
struct GuionCot {
  // Outcome.
  std::string excepcion, traceback, xml = "<ok/>";
  std::string tipoError, codigoError, mensajeError;
  std::vector<ErrorValidacion> validaciones;
  std::string cot = "123456789012";
  // Raised by the member named `fallaEn` ("Conectar", "PresentarRemito").
  std::string fallaEn;
  basic::RuntimeError falla{-2147467259, "Fallo del componente", "COT"};
  // Seen.
  std::vector<std::string> llamadas;  // member names, in order
  std::string usuario, password, direccion, archivo, archivoError;
  int creados = 0;
};

class ComponenteGuionado : public Componente {
 public:
  explicit ComponenteGuionado(GuionCot& guion) : g_(guion) { ++g_.creados; }

  void Usuario(const std::string& u) override { Anotar("Usuario"), g_.usuario = u; }
  void Password(const std::string& p) override { Anotar("Password"), g_.password = p; }
  void Conectar(const std::string& d) override {
    Anotar("Conectar");
    g_.direccion = d;
  }
  void PresentarRemito(const std::string& a, const std::string& e) override {
    Anotar("PresentarRemito");
    g_.archivo = a;
    g_.archivoError = e;
  }
  std::string Excepcion() override { return Anotar("Excepcion"), g_.excepcion; }
  std::string Traceback() override { return Anotar("Traceback"), g_.traceback; }
  std::string XMLResponse() override { return Anotar("XMLResponse"), g_.xml; }
  std::string codigoError() override { return Anotar("codigoError"), actual_.codigo; }
  std::string tipoError() override { return Anotar("tipoError"), actual_.tipo; }
  std::string MensajeError() override { return Anotar("MensajeError"), actual_.mensaje; }
  std::string CuitEmpresa() override { return Anotar("CuitEmpresa"), ""; }
  std::string numeroComprobante() override { return Anotar("numeroComprobante"), ""; }
  std::string NombreArchivo() override { return Anotar("NombreArchivo"), ""; }
  std::string codigoIntegridad() override { return Anotar("codigoIntegridad"), ""; }
  std::string numeroUnico() override { return Anotar("numeroUnico"), ""; }
  std::string Procesado() override { return Anotar("Procesado"), ""; }
  bool LeerErrorValidacion() override {
    Anotar("LeerErrorValidacion");
    if (siguiente_ >= g_.validaciones.size()) return false;
    actual_ = g_.validaciones[siguiente_++];
    return true;
  }
  std::string COT() override { return Anotar("COT"), g_.cot; }

 private:
  int Anotar(const char* miembro) {
    g_.llamadas.push_back(miembro);
    if (g_.fallaEn == miembro) throw g_.falla;
    if (!iniciado_) {
      actual_ = {g_.tipoError, g_.codigoError, g_.mensajeError};
      iniciado_ = true;
    }
    return 0;
  }

  GuionCot& g_;
  ErrorValidacion actual_;
  size_t siguiente_ = 0;
  bool iniciado_ = false;
};

}  // namespace cot

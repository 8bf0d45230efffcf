#pragma once
// Our stand-in for the outside transport-code component: the members the
// program calls on it, by the names it knows them, and the registry that
// creates it by its program identifier "COT", as the data layer creates its
// engines. Nothing registered: error 429, as the platform gives for an
// object it cannot create.
#include <functional>
#include <memory>
#include <string>

namespace cot {

inline constexpr long kErrNoSePuedeCrear = 429;

class Componente {
 public:
  virtual ~Componente() = default;

  // The agency user and password (properties, set).
  virtual void Usuario(const std::string& usuario) = 0;
  virtual void Password(const std::string& clave) = 0;
  // The service address; the result is not looked at.
  virtual void Conectar(const std::string& direccion) = 0;
  // Submits the file; `archivoError` receives the agency's error answer when
  // not empty. The outcome is then in the properties below.
  virtual void PresentarRemito(const std::string& archivo, const std::string& archivoError) = 0;

  virtual std::string Excepcion() = 0;
  virtual std::string Traceback() = 0;
  virtual std::string XMLResponse() = 0;
  virtual std::string codigoError() = 0;
  virtual std::string tipoError() = 0;
  virtual std::string MensajeError() = 0;
  virtual std::string CuitEmpresa() = 0;
  virtual std::string numeroComprobante() = 0;
  virtual std::string NombreArchivo() = 0;
  virtual std::string codigoIntegridad() = 0;
  virtual std::string numeroUnico() = 0;
  virtual std::string Procesado() = 0;
  // Loads the next validation error into tipoError, codigoError and
  // MensajeError; false when none remain.
  virtual bool LeerErrorValidacion() = 0;
  // The transport code obtained.
  virtual std::string COT() = 0;
};

using FabricaComponente = std::function<std::unique_ptr<Componente>()>;

// Registers (or, with an empty factory, removes) the component created for
// `programa` ("COT"), compared without regard to case. "COT" starts
// registered with the web adapter (cot_http.h).
void Registrar(const std::string& programa, FabricaComponente fabrica);
// A new component of that program identifier; basic::RuntimeError 429 when
// none is registered.
std::unique_ptr<Componente> CrearObjeto(const std::string& programa);

}  // namespace cot

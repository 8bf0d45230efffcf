/*
 * Keeps one process-wide map from upper-cased identifiers to factories and builds components from
 * it, with a mutex that both public functions take before they touch the map.
 */
#include "platform/cot/cot.h"

#include <map>
#include <mutex>

#include "platform/basic/runtime_error.h"
#include "platform/basic/text.h"
#include "platform/cot/cot_http.h"

namespace cot {

namespace {

std::mutex& Cerrojo() {
  static std::mutex m;
  return m;
}

// The web adapter stands for the component unless another is registered.
std::map<std::string, FabricaComponente>& Registro() {
  static std::map<std::string, FabricaComponente> registro = {{"COT", CrearComponenteHttp}};
  return registro;
}

}  // namespace

void Registrar(const std::string& programa, FabricaComponente fabrica) {
  std::lock_guard<std::mutex> l(Cerrojo());
  const std::string clave = basic::ToUpper(programa);
  if (fabrica) {
    Registro()[clave] = std::move(fabrica);
  } else {
    Registro().erase(clave);
  }
}

std::unique_ptr<Componente> CrearObjeto(const std::string& programa) {
  // The factory is copied out and run after the lock is released, so one that calls Registrar
  // itself does not deadlock on this non-recursive mutex.
  FabricaComponente fabrica;
  {
    std::lock_guard<std::mutex> l(Cerrojo());
    auto it = Registro().find(basic::ToUpper(programa));
    if (it != Registro().end()) fabrica = it->second;
  }
  std::unique_ptr<Componente> objeto = fabrica ? fabrica() : nullptr;
  // An unknown identifier and a factory that returns null end in the same error.
  if (!objeto) {
    throw basic::RuntimeError(kErrNoSePuedeCrear, "ActiveX component can't create object",
                              programa);
  }
  return objeto;
}

}  // namespace cot

#pragma once
// Entorno: told the program's folder once at start-up.
#include <string>

namespace vexo2 {

class Entorno {
 public:
  void FijarRutaAplicacion(const std::string& carpeta) { ruta_aplicacion_ = carpeta; }
  const std::string& RutaAplicacion() const { return ruta_aplicacion_; }

 private:
  std::string ruta_aplicacion_;
};

Entorno& gEntorno();

}  // namespace vexo2

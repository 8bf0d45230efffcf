/*
 * Holds the one Entorno all callers share, built on first call.
 */
#include "platform/vexo2/entorno.h"

namespace vexo2 {

Entorno& gEntorno() {
  static Entorno instance;
  return instance;
}

}  // namespace vexo2

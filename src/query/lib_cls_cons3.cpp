#include "query/lib_cls_cons3.h"

namespace query {

Lib_ClsCons3& gConsulta() {
  static Lib_ClsCons3 instancia;
  return instancia;
}

}  // namespace query

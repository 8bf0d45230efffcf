/*
 * Asks the host for the executable name at each call and keeps no result.
 */
#include "articles/programas.h"

#include "platform/basic/seams.h"
#include "platform/basic/text.h"

namespace articles {

bool EsProgramaCompras() {
  return basic::EqualsNoCase(basic::GetHost().ExecutableName(), kProgramaCompras);
}

}  // namespace articles

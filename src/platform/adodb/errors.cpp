#include "platform/adodb/errors.h"

#include "platform/basic/runtime_error.h"

namespace adodb {

const Error& Errors::Item(long index) const {
  if (index < 0 || index >= Count()) {
    throw basic::RuntimeError(basic::err::kItemNotFound,
                              "Item cannot be found in the collection corresponding to the "
                              "requested name or ordinal.",
                              "ADODB.Errors");
  }
  return items_[static_cast<size_t>(index)];
}

}  // namespace adodb

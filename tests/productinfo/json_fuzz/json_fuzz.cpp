// libFuzzer entry over the JSON reader and the interpreter (the fuzz preset).
#include <cstdlib>

#include "json_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!jsonfuzz::UnaEntrada(data, size)) std::abort();
  return 0;
}

// libFuzzer entry over the PNG, BMP and JPEG decoders (the fuzz preset).
#include <cstdlib>

#include "imagen_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!imagenfuzz::UnaEntrada(data, size)) std::abort();
  return 0;
}

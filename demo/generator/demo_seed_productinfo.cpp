// The demo rows of product information and pictures.
#include "demo_seed_util.h"

namespace demo {

void SeedProductInfoTables(adodb::Connection& cn, const SeedOptions& options) {
  seed::Random r(options.seed ^ 0x50524F44ull);
  (void)cn;
  (void)r;
}

}  // namespace demo

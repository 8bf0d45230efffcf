// The demo rows of tax-agency files: the sales book and the transport-code tables.
#include "demo_seed_util.h"

namespace demo {

void SeedTaxTables(adodb::Connection& cn, const SeedOptions& options) {
  seed::Random r(options.seed ^ 0x544158ull);
  (void)cn;
  (void)r;
}

}  // namespace demo

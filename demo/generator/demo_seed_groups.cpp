// The demo rows of company-group replication: points of sale and the group's settings.
#include "demo_seed_util.h"

namespace demo {

void SeedGroupTables(adodb::Connection& cn, const SeedOptions& options) {
  seed::Random r(options.seed ^ 0x475255504Full);
  (void)cn;
  (void)r;
}

}  // namespace demo

// The demo rows of look-ups: the query driver's, the tree's and the LIKE search's tables.
#include "demo_seed_util.h"

namespace demo {

void SeedQueryTables(adodb::Connection& cn, const SeedOptions& options) {
  seed::Random r(options.seed ^ 0x5155455259ull);
  (void)cn;
  (void)r;
}

}  // namespace demo

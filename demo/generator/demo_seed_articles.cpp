// The demo rows of articles: the article form, its codes and prices, the pick list's extra columns.
#include "demo_seed_util.h"

namespace demo {

void SeedArticleTables(adodb::Connection& cn, const SeedOptions& options) {
  seed::Random r(options.seed ^ 0x41525449434C45ull);
  (void)cn;
  (void)r;
}

}  // namespace demo

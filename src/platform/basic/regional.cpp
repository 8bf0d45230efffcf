/*
 * One function-local static, built as Plant() on first use, holds the profile, so a reference from
 * Regional() shows later SetRegional calls.
 */
#include "platform/basic/regional.h"

namespace basic {

namespace {
RegionalProfile& Current() {
  static RegionalProfile profile = RegionalProfile::Plant();
  return profile;
}
}  // namespace

const RegionalProfile& Regional() { return Current(); }

void SetRegional(const RegionalProfile& profile) { Current() = profile; }

// Keeps a copy, so nested pins must end in reverse order.
ScopedRegional::ScopedRegional(const RegionalProfile& profile) : saved_(Regional()) {
  SetRegional(profile);
}

ScopedRegional::~ScopedRegional() { SetRegional(saved_); }

}  // namespace basic

#pragma once
// The regional profile through which "the system's ordinary conversion" of
// numbers and dates to and from text goes. The plant's machines use decimal
// ",", grouping ".", dd/mm/yyyy and a 24-hour clock; tests pin what they need.
#include <string>

namespace basic {

struct RegionalProfile {
  char decimal = ',';
  char grouping = '.';
  char date_separator = '/';
  // Order of the date parts: true for day/month/year, false for month/day/year.
  bool day_first = true;

  static RegionalProfile Plant() { return RegionalProfile{}; }
  static RegionalProfile Invariant() { return RegionalProfile{'.', ',', '/', false}; }
};

// The profile in force for the whole program.
const RegionalProfile& Regional();
void SetRegional(const RegionalProfile& profile);

// Pins a profile for the lifetime of the object (tests).
class ScopedRegional {
 public:
  explicit ScopedRegional(const RegionalProfile& profile);
  ~ScopedRegional();
  ScopedRegional(const ScopedRegional&) = delete;
  ScopedRegional& operator=(const ScopedRegional&) = delete;

 private:
  RegionalProfile saved_;
};

}  // namespace basic

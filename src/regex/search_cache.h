// What a search with one compiled pattern keeps between calls: the states
// of its forward and reverse DFAs. Bound to the program it was made for.
#pragma once

#include <cstdint>

#include "regex/lazy_dfa.h"

namespace kirvane::regex {

struct SearchCache {
  std::uint64_t program_id = 0;
  DfaCache forward;
  DfaCache reverse;
  std::uint64_t vm_searches = 0;
};

}  // namespace kirvane::regex

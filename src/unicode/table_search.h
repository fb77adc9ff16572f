// Binary searches over the generated mapping tables.
#pragma once

#include <algorithm>
#include <span>

#include "unicode/tables.h"

namespace kirvane::unicode::tables {

// The first run that ends at or after `c`.
inline const MappingRun* first_run_from(std::span<const MappingRun> runs, char32_t c) {
  return std::lower_bound(runs.data(), runs.data() + runs.size(), c,
                          [](const MappingRun& r, char32_t value) { return r.last < value; });
}

// Where `run` maps `c` (first <= c <= last); `c` itself when it does not.
inline char32_t apply_run(const MappingRun& run, char32_t c) {
  const bool odd = ((c - run.first) & 1) != 0;
  switch (run.kind) {
    case RunKind::shift:
      return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
    case RunKind::shift_even:
      return odd ? c : static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta);
    case RunKind::pair_toggle:
      return odd ? c - 1 : c + 1;
  }
  return c;
}

// Where the mapping of `runs` takes `c`; `c` itself when it is not mapped.
inline char32_t apply_runs(std::span<const MappingRun> runs, char32_t c) {
  const MappingRun* run = first_run_from(runs, c);
  if (run == runs.data() + runs.size() || run->first > c) return c;
  return apply_run(*run, c);
}

}  // namespace kirvane::unicode::tables

// Simple case folding for case-insensitive matching. The table is a
// permutation that walks each orbit (the code points that fold together).
#include "unicode/table_search.h"
#include "unicode/unicode.h"

namespace kirvane::unicode {

namespace {

char32_t next_in_orbit(char32_t c) { return tables::apply_runs(tables::kCaseOrbitRuns, c); }

void append_orbit_of(char32_t c, std::vector<CodePointRange>& out) {
  for (char32_t d = next_in_orbit(c); d != c; d = next_in_orbit(d)) out.push_back({d, d});
}

// The partners of run.first .. run.last clipped to [lo, hi].
void append_run_partners(const tables::MappingRun& run, char32_t lo, char32_t hi,
                         std::vector<CodePointRange>& out) {
  using tables::RunKind;
  if (run.orbit_size == 2 && run.kind == RunKind::shift) {
    const auto shift = [&](char32_t c) { return static_cast<char32_t>(static_cast<std::int32_t>(c) + run.delta); };
    out.push_back({shift(lo), shift(hi)});
    return;
  }
  if (run.kind == RunKind::pair_toggle) {
    // Whole pairs: widen to the even start and the odd end.
    out.push_back({lo - ((lo - run.first) & 1), hi + (((hi - run.first) & 1) ^ 1)});
    return;
  }
  const char32_t step = run.kind == RunKind::shift_even ? 2 : 1;
  if (step == 2 && ((lo - run.first) & 1)) ++lo;
  for (char32_t c = lo; c <= hi; c += step) append_orbit_of(c, out);
}

}  // namespace

void append_case_equivalents(char32_t c, std::vector<char32_t>& out) {
  for (char32_t d = next_in_orbit(c); d != c; d = next_in_orbit(d)) out.push_back(d);
}

void append_case_folded_ranges(CodePointRange range, std::vector<CodePointRange>& out) {
  if (range.first > range.last) return;
  out.push_back(range);
  const auto runs = tables::kCaseOrbitRuns;
  const tables::MappingRun* end = runs.data() + runs.size();
  for (const tables::MappingRun* run = tables::first_run_from(runs, range.first);
       run != end && run->first <= range.last; ++run) {
    append_run_partners(*run, std::max(run->first, range.first), std::min(run->last, range.last), out);
  }
}

}  // namespace kirvane::unicode

// Helpers for tests that compare code point sets.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <span>
#include <vector>

#include "unicode/unicode.h"

namespace kirvane::unicode::testing_support {

// "U+00E9", for failure messages.
inline std::string code_point_name(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

inline bool set_contains(std::span<const CodePointRange> ranges, char32_t c) {
  return std::any_of(ranges.begin(), ranges.end(), [c](const CodePointRange& r) { return r.first <= c && c <= r.last; });
}

// Sorted, overlaps and touching ranges merged.
inline std::vector<CodePointRange> canonical(std::vector<CodePointRange> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CodePointRange> out;
  for (const CodePointRange& r : ranges) {
    if (!out.empty() && r.first <= out.back().last + 1) {
      out.back().last = std::max(out.back().last, r.last);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

inline bool is_canonical(std::span<const CodePointRange> ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (ranges[i].first > ranges[i].last) return false;
    if (i > 0 && ranges[i].first <= ranges[i - 1].last + 1) return false;
  }
  return true;
}

inline std::size_t count_code_points(std::span<const CodePointRange> ranges) {
  std::size_t n = 0;
  for (const CodePointRange& r : ranges) n += r.last - r.first + 1;
  return n;
}

}  // namespace kirvane::unicode::testing_support

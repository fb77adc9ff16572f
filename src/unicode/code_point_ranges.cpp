#include <algorithm>

#include "unicode/unicode.h"

namespace kirvane::unicode {

void normalize_ranges(std::vector<CodePointRange>& ranges) {
  if (ranges.size() < 2) return;
  std::sort(ranges.begin(), ranges.end(),
            [](const CodePointRange& a, const CodePointRange& b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    CodePointRange& top = ranges[kept];
    const CodePointRange& next = ranges[i];
    if (next.first <= top.last || next.first - 1 == top.last) {
      top.last = std::max(top.last, next.last);
    } else {
      ranges[++kept] = next;
    }
  }
  ranges.resize(kept + 1);
}

}  // namespace kirvane::unicode

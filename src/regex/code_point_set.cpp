#include "regex/code_point_set.h"

#include <algorithm>

namespace kirvane::regex {

CodePointSet::CodePointSet(std::span<const CodePointRange> ranges)
    : ranges_(ranges.begin(), ranges.end()) {
  canonicalize();
}

CodePointSet CodePointSet::range(char32_t first, char32_t last) {
  CodePointSet set;
  set.ranges_.push_back({first, last});
  return set;
}

CodePointSet CodePointSet::union_of(std::span<const CodePointSet> sets) {
  CodePointSet set;
  for (const CodePointSet& part : sets) {
    set.ranges_.insert(set.ranges_.end(), part.ranges_.begin(), part.ranges_.end());
  }
  set.canonicalize();
  return set;
}

bool CodePointSet::contains(char32_t c) const { return unicode::contains(ranges_, c); }

void CodePointSet::add(char32_t first, char32_t last) {
  bool in_order = ranges_.empty() || ranges_.back().last < first;
  ranges_.push_back({first, last});
  if (!in_order) canonicalize();
}

void CodePointSet::canonicalize() { unicode::normalize_ranges(ranges_); }

void CodePointSet::union_with(const CodePointSet& other) {
  if (other.ranges_.empty()) return;
  ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end());
  canonicalize();
}

void CodePointSet::intersect_with(const CodePointSet& other) {
  std::vector<CodePointRange> result;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < ranges_.size() && j < other.ranges_.size()) {
    const CodePointRange& a = ranges_[i];
    const CodePointRange& b = other.ranges_[j];
    char32_t lo = std::max(a.first, b.first);
    char32_t hi = std::min(a.last, b.last);
    if (lo <= hi) result.push_back({lo, hi});
    if (a.last < b.last) {
      ++i;
    } else {
      ++j;
    }
  }
  ranges_ = std::move(result);
}

void CodePointSet::subtract(const CodePointSet& other) {
  std::vector<CodePointRange> result;
  std::size_t j = 0;
  for (CodePointRange a : ranges_) {
    while (j < other.ranges_.size() && other.ranges_[j].last < a.first) ++j;
    std::size_t k = j;
    bool alive = true;
    while (k < other.ranges_.size() && other.ranges_[k].first <= a.last) {
      const CodePointRange& b = other.ranges_[k];
      if (b.first > a.first) result.push_back({a.first, b.first - 1});
      if (b.last >= a.last) {
        alive = false;
        break;
      }
      a.first = b.last + 1;
      ++k;
    }
    if (alive) result.push_back(a);
  }
  ranges_ = std::move(result);
}

void CodePointSet::symmetric_difference_with(const CodePointSet& other) {
  CodePointSet both = *this;
  both.intersect_with(other);
  union_with(other);
  subtract(both);
}

void CodePointSet::negate(char32_t universe_max) {
  std::vector<CodePointRange> result;
  char32_t next = 0;
  bool done = false;
  for (const CodePointRange& r : ranges_) {
    if (r.first > universe_max) break;
    if (r.first > next) result.push_back({next, r.first - 1});
    if (r.last >= universe_max) {
      done = true;
      break;
    }
    next = r.last + 1;
  }
  if (!done) result.push_back({next, universe_max});
  ranges_ = std::move(result);
}

void CodePointSet::case_fold_unicode() {
  std::vector<CodePointRange> extra;
  for (const CodePointRange& r : ranges_) unicode::append_case_folded_ranges(r, extra);
  if (extra.empty()) return;
  ranges_.insert(ranges_.end(), extra.begin(), extra.end());
  canonicalize();
}

void CodePointSet::case_fold_ascii() {
  std::vector<CodePointRange> extra;
  auto fold = [&](char32_t lo, char32_t hi, char32_t delta_to) {
    for (const CodePointRange& r : ranges_) {
      char32_t a = std::max(r.first, lo);
      char32_t b = std::min(r.last, hi);
      if (a <= b) extra.push_back({a - lo + delta_to, b - lo + delta_to});
    }
  };
  fold(U'a', U'z', U'A');
  fold(U'A', U'Z', U'a');
  if (extra.empty()) return;
  ranges_.insert(ranges_.end(), extra.begin(), extra.end());
  canonicalize();
}

}  // namespace kirvane::regex

// A set of code points kept as sorted, non-overlapping, non-adjacent
// inclusive ranges, with the set algebra that bracket classes need.
#pragma once

#include <span>
#include <vector>

#include "unicode/unicode.h"

namespace kirvane::regex {

using unicode::CodePointRange;

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

class CodePointSet {
 public:
  CodePointSet() = default;
  explicit CodePointSet(std::span<const CodePointRange> ranges);
  static CodePointSet single(char32_t c) { return range(c, c); }
  static CodePointSet range(char32_t first, char32_t last);
  // The union of all of `sets`, sorted once rather than once per set.
  static CodePointSet union_of(std::span<const CodePointSet> sets);

  const std::vector<CodePointRange>& ranges() const { return ranges_; }
  bool empty() const { return ranges_.empty(); }
  bool contains(char32_t c) const;
  // Largest member (the set must not be empty).
  char32_t max() const { return ranges_.back().last; }

  void add(char32_t first, char32_t last);
  void union_with(const CodePointSet& other);
  void intersect_with(const CodePointSet& other);
  void subtract(const CodePointSet& other);
  void symmetric_difference_with(const CodePointSet& other);
  // Complement within 0..`universe_max`.
  void negate(char32_t universe_max = kMaxCodePoint);
  // Closes the set under Unicode simple case folding.
  void case_fold_unicode();
  // Closes the set under ASCII case folding only (a-z with A-Z).
  void case_fold_ascii();

  friend bool operator==(const CodePointSet&, const CodePointSet&) = default;

 private:
  void canonicalize();
  std::vector<CodePointRange> ranges_;
};

}  // namespace kirvane::regex

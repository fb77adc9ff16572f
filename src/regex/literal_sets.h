// Literals read off the pattern's meaning, with ASCII letters that match in
// either case kept as one folded byte: the ones every match begins with,
// and the ones every match contains. Both are small sets (a pattern with
// alternatives gives one literal per branch) or nothing when unknown.
#pragma once

#include <string>
#include <vector>

#include "regex/hir.h"

namespace kirvane::regex {

struct FoldedString {
  std::string bytes;  // lower case where folded
  std::string fold;   // per byte: 0x20 where it matches in either case, else 0
  friend bool operator==(const FoldedString&, const FoldedString&) = default;
};

// Every match begins with one of these; empty when that is not known.
// `whole` tells whether they are the whole matches, in order of priority
// (the pattern is nothing but these literals).
std::vector<FoldedString> prefix_literals(const Hir& hir, bool* whole = nullptr);

// Every match contains one of these; empty when that is not known.
std::vector<FoldedString> required_literals(const Hir& hir);

// A rough frequency of the byte in log text, per mille (a folded letter
// counts both cases): for choosing the bytes a scan tests.
int byte_frequency(unsigned char b, unsigned char fold = 0);

}  // namespace kirvane::regex

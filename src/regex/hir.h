// The meaning of a pattern with the syntax resolved: flags applied, case
// folding done, classes turned into code point sets, repetitions
// normalised. Nodes live in one arena (no recursive ownership).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "regex/code_point_set.h"

namespace kirvane::regex {

enum class Look : std::uint8_t {
  start_text,
  end_text,
  start_line_lf,
  end_line_lf,
  start_line_crlf,
  end_line_crlf,
  word_ascii,
  not_word_ascii,
  word_start_ascii,
  word_end_ascii,
  word_start_half_ascii,
  word_end_half_ascii,
  word_unicode,
  not_word_unicode,
  word_start_unicode,
  word_end_unicode,
  word_start_half_unicode,
  word_end_half_unicode,
};

enum class HirKind : std::uint8_t {
  empty,        // matches the empty string
  literal,      // the UTF-8 bytes literals[payload]
  cls,          // one character of classes[payload]; an empty set never matches
  look,         // a zero-width assertion
  repetition,   // children[0] repeated min..max (kUnboundedRepeat) times
  capture,      // children[0] recorded as group capture_index
  concat,       // children in order
  alternation,  // children, preferred from first to last
};

inline constexpr std::uint32_t kUnboundedRepeat = 0xFFFFFFFF;
// Length bounds in bytes; kNoLength means "no bound" (for the maximum) or
// "never matches" (for both, as for an empty class).
inline constexpr std::uint64_t kNoLength = ~std::uint64_t{0};

struct HirNode {
  HirKind kind = HirKind::empty;
  Look look = Look::start_text;
  bool greedy = true;
  std::uint32_t min = 0;
  std::uint32_t max = 0;
  std::uint32_t capture_index = 0;
  std::uint32_t payload = 0;
  std::uint32_t first_child = 0;
  std::uint32_t child_count = 0;
  std::uint64_t min_len = 0;
  std::uint64_t max_len = 0;
};

struct Hir {
  std::vector<HirNode> nodes;
  std::vector<std::uint32_t> children;
  std::vector<std::string> literals;
  std::vector<CodePointSet> classes;
  std::uint32_t root = 0;
  std::uint32_t capture_count = 0;  // explicit groups

  std::uint32_t child(const HirNode& node, std::uint32_t i) const {
    return children[node.first_child + i];
  }
};

}  // namespace kirvane::regex

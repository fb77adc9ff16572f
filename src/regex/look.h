// Evaluation of zero-width assertions at a byte offset of the haystack,
// looking at the whole characters before and after it.
#pragma once

#include <cstddef>
#include <string_view>

#include "regex/hir.h"

namespace kirvane::regex {

bool look_matches(Look look, std::string_view haystack, std::size_t at);

// The word bytes of the ASCII word boundaries (and of the Unicode ones for
// ASCII characters).
inline bool is_ascii_word_byte(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
}

// A word-boundary assertion (ASCII or Unicode kind) given whether the
// characters before and after the position are word characters.
inline bool word_look_holds(Look look, bool word_before, bool word_after) {
  switch (look) {
    case Look::word_ascii: case Look::word_unicode: return word_before != word_after;
    case Look::not_word_ascii: case Look::not_word_unicode: return word_before == word_after;
    case Look::word_start_ascii: case Look::word_start_unicode: return !word_before && word_after;
    case Look::word_end_ascii: case Look::word_end_unicode: return word_before && !word_after;
    case Look::word_start_half_ascii: case Look::word_start_half_unicode: return !word_before;
    case Look::word_end_half_ascii: case Look::word_end_half_unicode: return !word_after;
    default: return false;
  }
}

inline bool is_unicode_word_look(Look look) { return look >= Look::word_unicode; }

}  // namespace kirvane::regex

// Facts that let a search skip the automaton: an anchored start, a literal
// prefix, a literal that every match contains, and the set of bytes that
// can begin a match.
#pragma once

#include <cstddef>
#include <string_view>

#include "regex/hir.h"
#include "regex/program.h"

namespace kirvane::regex {

SearchHints analyze_hints(const Hir& hir, const Program& program);

// The first position at or after `at` where a match can begin, or npos.
std::size_t next_candidate(const SearchHints& hints, std::string_view haystack, std::size_t at);

}  // namespace kirvane::regex

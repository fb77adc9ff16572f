// Facts that let a search skip the automaton: an anchored start, a literal
// that every match contains, and the scan chosen for the positions where a
// match can begin (a prefix with letters in either case, or a small set or
// a few ranges of first bytes), left out where the DFA walks as fast.
#pragma once

#include <cstddef>
#include <string_view>

#include "regex/hir.h"
#include "regex/program.h"

namespace kirvane::regex {

SearchHints analyze_hints(const Hir& hir, const Program& program);

// False when haystack[from..] holds no run of the length and bytes that
// every match holds (always true when the pattern has no such run).
bool holds_required_run(const SearchHints& hints, std::string_view haystack, std::size_t from);

// The first position at or after `at` where a match can begin, or npos.
std::size_t next_candidate(const SearchHints& hints, std::string_view haystack, std::size_t at);

}  // namespace kirvane::regex

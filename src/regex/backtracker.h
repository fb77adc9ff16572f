// Depth-first search of the automaton that remembers every (state,
// position) pair it has tried, so no pair is explored twice: time and
// memory are bounded by states x haystack length. Faster than the VM on
// short haystacks; gives the same leftmost-first match.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "regex/program.h"
#include "regex/regex.h"

namespace kirvane::regex {

// Whether the backtracker's visited set for this search stays small.
bool backtracker_fits(const Program& program, std::size_t haystack_size);

// The leftmost-first match starting at a character boundary at or after
// `from`. The caller checks backtracker_fits first.
std::optional<Match> backtrack_search(const Program& program, std::string_view haystack, std::size_t from);

}  // namespace kirvane::regex

// Simulation of the automaton with one thread per state (leftmost-first
// priority, time linear in the haystack). Scratch space is per thread and
// only grows, so searches do not allocate once it is warm.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "regex/program.h"
#include "regex/regex.h"

namespace kirvane::regex {

inline constexpr std::size_t kNoPosition = ~std::size_t{0};

// The leftmost-first match that starts at or after `from` (starts are tried
// only at character boundaries). With `earliest` the search stops at the
// first match state it reaches: the answer is right, the span is not
// necessarily the leftmost-first one. When `slots` is not empty, it
// receives the capture positions of the match (kNoPosition when unset),
// as many slots as it holds.
std::optional<Match> pike_vm_search(const Program& program, std::string_view haystack,
                                    std::size_t from, bool earliest,
                                    std::span<std::size_t> slots = {});

}  // namespace kirvane::regex

// The automaton read backwards: every edge turned round, the match state
// as the start and the start as the match, assertions mirrored. Run
// anchored from the end of a match found forward, it tells where that
// match begins, so a search needs no VM for the bounds.
#pragma once

#include <cstddef>
#include <memory>

#include "regex/program.h"

namespace kirvane::regex {

// The reverse of `forward`, or null when an assertion has no mirror image
// the DFA can judge (the CRLF-aware line anchors) or when the result would
// pass `max_bytes`.
std::shared_ptr<const Program> reverse_program(const Program& forward, std::size_t max_bytes);

}  // namespace kirvane::regex

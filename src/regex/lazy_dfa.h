// A deterministic automaton built lazily from the program while searching,
// for the yes/no question "does a match start at or after this offset?".
// States are sets of program states plus the facts about the previous byte
// that assertions need; assertions are settled one byte late, when the
// byte after the position is known. The states live in a per-thread cache
// of at most 2 MiB per program, started again when it fills.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "regex/program.h"

namespace kirvane::regex {

// Fills program.dfa from the program's instructions.
void plan_dfa(Program& program);

// Whether a match starts at a character boundary at or after `from`;
// nothing when the DFA cannot answer (a byte it must not judge, or a cache
// that keeps filling up), and the caller should ask the VM.
std::optional<bool> dfa_has_match(const Program& program, std::string_view haystack, std::size_t from);

}  // namespace kirvane::regex

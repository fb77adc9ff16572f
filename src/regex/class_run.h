// Patterns that are one character class repeated a counted number of times
// (`.{5000}`, `(a{100}){100}`, `[a-z0-9]{32}`): their compiled automaton
// has one state per copy, which a DFA state set holds thousands of at once.
// Matching them needs only the length of the current run of characters in
// the class, so they are searched by counting, in time linear in the text
// and independent of the count.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "regex/code_point_set.h"
#include "regex/hir.h"
#include "regex/program.h"
#include "regex/regex.h"

namespace kirvane::regex {

struct ClassRun {
  CodePointSet set;
  std::array<bool, 128> ascii{};  // the set's ASCII members, by table
  std::uint64_t min = 0;           // at least 1
  std::uint64_t max = 0;           // kNoLength when unbounded
  bool greedy = true;
};

// The run the whole pattern is, looking through groups; nothing when it is
// anything else, or when nested counts do not combine into one range.
std::optional<ClassRun> class_run(const Hir& hir);

// The leftmost-first match starting at a character boundary at or after
// `from`; `hints` skip to where a run can begin.
std::optional<Match> find_class_run(const ClassRun& run, const SearchHints& hints, std::string_view haystack,
                                    std::size_t from);

}  // namespace kirvane::regex

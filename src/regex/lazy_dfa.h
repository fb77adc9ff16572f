// A deterministic automaton built lazily from the program while searching.
// States are sets of program states plus the facts about the previous byte
// that assertions need; assertions are settled one byte late, when the
// byte after the position is known, so a match is reported on the
// transition out of the position where it ends.
//
// A forward program keeps its sets in priority order and drops the threads
// below a match, which gives the end of the leftmost-first match; a reverse
// program (see reverse_program.h) keeps every thread, which gives, run back
// from that end, the leftmost start. The states live in a cache the caller
// owns, of at most 2 MiB, started again when it fills; a search that fills
// it too often gives up and the caller asks the VM.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "regex/program.h"

namespace kirvane::regex {

// The states and scratch of one program's DFA. Empty until first used.
struct DfaCache {
  std::uint32_t stride = 0;            // columns per state: byte classes, then the end
  std::vector<std::uint32_t> table;    // entries, `stride` per state
  std::vector<std::uint8_t> facts;     // per state
  std::vector<std::uint32_t> set_offsets;  // per state, into `sets`; one more at the end
  std::vector<std::uint32_t> sets;
  std::unordered_map<std::string, std::uint32_t> index;
  std::array<std::uint32_t, 128> start_state{};  // table offset per facts, or unknown
  std::size_t bytes = 0;
  int clears = 0;  // restarts during the current search
  // Scratch for building transitions.
  std::vector<std::uint32_t> seen;  // generation per program state
  std::uint32_t generation = 0;
  std::vector<std::uint32_t> stack;
  std::vector<std::uint32_t> consuming;
  std::vector<std::uint32_t> next;
  std::string key;
};

// Fills program.dfa from the program's instructions.
void plan_dfa(Program& program);

// What a DFA search found: nothing, a position, or no answer (the caller
// asks the VM).
struct DfaAnswer {
  enum Kind : std::uint8_t { none, found, gave_up } kind;
  std::size_t at = 0;
};

// Whether a match starts at a character boundary at or after `from`;
// nothing when the DFA cannot answer.
std::optional<bool> dfa_has_match(const Program& program, DfaCache& cache, std::string_view haystack,
                                  std::size_t from);

// The end of the leftmost-first match starting at or after `from`.
DfaAnswer dfa_match_end(const Program& program, DfaCache& cache, std::string_view haystack,
                        std::size_t from);

// The end of the leftmost-first match that starts exactly at `from`. When
// no match can start before `from`, a match found here is the leftmost
// one, found without the reverse run that would look for its start.
DfaAnswer dfa_match_end_anchored(const Program& program, DfaCache& cache, std::string_view haystack,
                                 std::size_t from);

// For a reverse program: the smallest start at or after `floor` of a match
// of the original program that ends at `end`.
DfaAnswer dfa_match_start(const Program& reverse, DfaCache& cache, std::string_view haystack,
                          std::size_t floor, std::size_t end);

}  // namespace kirvane::regex

// Appends instructions to a Program under construction, patches dangling
// targets and copies compiled fragments, keeping count of the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "regex/program.h"

namespace kirvane::regex {

// A compiled piece: control enters at `start` and leaves through `end`,
// whose outgoing target is still open.
struct Fragment {
  std::uint32_t start;
  std::uint32_t end;
};

// Where a fragment's instructions and transitions begin; everything from
// there to the current end of the program belongs to it.
struct Mark {
  std::uint32_t inst;
  std::uint32_t transition;
};

// The size of a program counts its instructions and transition tables and
// the two thread lists a search keeps for it (a dense and a sparse index
// per state in each).
inline constexpr std::size_t kBytesPerState = sizeof(Inst) + 2 * 2 * sizeof(std::uint32_t);

inline std::size_t program_cost(std::size_t states, std::size_t transitions) {
  return states * kBytesPerState + transitions * sizeof(Transition);
}

class ProgramBuilder {
 public:
  explicit ProgramBuilder(std::size_t max_bytes) : max_bytes_(max_bytes) {}

  bool over_limit() const { return over_limit_; }
  std::size_t max_bytes() const { return max_bytes_; }
  std::size_t bytes() const { return program_cost(program_.insts.size(), program_.transitions.size()); }
  Mark mark() const {
    return {static_cast<std::uint32_t>(program_.insts.size()),
            static_cast<std::uint32_t>(program_.transitions.size())};
  }
  static std::size_t bytes_between(Mark from, Mark until) {
    return program_cost(until.inst - from.inst, until.transition - from.transition);
  }
  // False (and over_limit) when `extra` more bytes would pass the limit.
  bool reserve(std::size_t extra);

  std::uint32_t emit(const Inst& inst);
  std::uint32_t byte_range(std::uint8_t lo, std::uint8_t hi, std::uint32_t next = kNoTarget);
  std::uint32_t sparse(std::span<const Transition> transitions);
  // A split whose first patch fills the preferred branch; with `prefer_last`
  // the first patch fills the other branch, so the later one is preferred.
  std::uint32_t split(bool prefer_last = false);
  std::uint32_t jump() { return emit(Inst{Op::jump}); }
  std::uint32_t look(Look kind);
  std::uint32_t save(std::uint32_t slot);
  std::uint32_t match() { return emit(Inst{Op::match}); }
  std::uint32_t fail() { return emit(Inst{Op::fail}); }

  // Points the open target of `from` at `to`.
  void patch(std::uint32_t from, std::uint32_t to);
  // Appends a copy of the fragment built between `from` and `until`, whose
  // end must not have been patched yet; returns the copy.
  Fragment clone(Mark from, Mark until, Fragment fragment);

  Program& program() { return program_; }

 private:
  Program program_;
  std::size_t max_bytes_;
  bool over_limit_ = false;
};

}  // namespace kirvane::regex

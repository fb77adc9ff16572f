#include "regex/pike_vm.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "regex/literal_prefilter.h"
#include "regex/look.h"
#include "unicode/utf8.h"

namespace kirvane::regex {
namespace {

// States in insertion order (the priority order of threads) with O(1)
// membership and clearing.
class SparseSet {
 public:
  void resize(std::size_t capacity) {
    if (dense_.size() < capacity) {
      dense_.resize(capacity);
      sparse_.resize(capacity);
    }
    size_ = 0;
  }
  bool insert(std::uint32_t id) {
    std::uint32_t slot = sparse_[id];
    if (slot < size_ && dense_[slot] == id) return false;
    sparse_[id] = static_cast<std::uint32_t>(size_);
    dense_[size_++] = id;
    return true;
  }
  void clear() { size_ = 0; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::uint32_t operator[](std::size_t i) const { return dense_[i]; }

 private:
  std::vector<std::uint32_t> dense_;
  std::vector<std::uint32_t> sparse_;
  std::size_t size_ = 0;
};

struct Threads {
  SparseSet states;
  std::vector<std::size_t> slots;  // `stride` slots per state
};

struct Frame {
  bool restore;
  std::uint32_t id;      // state to explore, or slot to restore
  std::size_t position;  // value to restore
};

struct Scratch {
  Threads curr;
  Threads next;
  std::vector<Frame> stack;
  std::vector<std::size_t> thread_slots;

  void prepare(std::size_t states, std::size_t stride) {
    curr.states.resize(states);
    next.states.resize(states);
    if (curr.slots.size() < states * stride) {
      curr.slots.resize(states * stride);
      next.slots.resize(states * stride);
    }
    if (stack.capacity() < 2 * states + 1) stack.reserve(2 * states + 1);
    if (thread_slots.size() < stride) thread_slots.resize(stride);
  }
};

Scratch& thread_scratch() {
  thread_local Scratch scratch;
  return scratch;
}

// kOnlyStart: the thread's only slot is the start of the match (the case
// of every search without captures), so copies are single stores.
template <bool kOnlyStart>
class Vm {
 public:
  Vm(const Program& program, std::string_view haystack, std::size_t stride, Scratch& scratch)
      : program_(program), haystack_(haystack), stride_(kOnlyStart ? 1 : stride), scratch_(scratch) {}

  void copy_slots(const std::size_t* from, std::size_t* to) const {
    if constexpr (kOnlyStart) {
      *to = *from;
    } else {
      std::copy(from, from + stride_, to);
    }
  }

  // Adds the threads reachable from `id` without consuming, at `at`, in
  // priority order; `slots` are those of the thread that got here.
  void closure(std::uint32_t id, std::size_t at, Threads& into, std::size_t* slots) {
    std::vector<Frame>& stack = scratch_.stack;
    stack.push_back({false, id, 0});
    while (!stack.empty()) {
      Frame frame = stack.back();
      stack.pop_back();
      if (frame.restore) {
        slots[frame.id] = frame.position;
        continue;
      }
      std::uint32_t sid = frame.id;
      while (into.states.insert(sid)) {
        const Inst& inst = program_.insts[sid];
        if (inst.op == Op::split) {
          stack.push_back({false, inst.b, 0});
          sid = inst.a;
        } else if (inst.op == Op::jump) {
          sid = inst.a;
        } else if (inst.op == Op::save) {
          if (inst.b < stride_) {
            stack.push_back({true, inst.b, slots[inst.b]});
            slots[inst.b] = at;
          }
          sid = inst.a;
        } else if (inst.op == Op::look) {
          if (!look_matches(inst.look, haystack_, at)) break;
          sid = inst.a;
        } else {
          if (inst.op != Op::fail) copy_slots(slots, &into.slots[sid * stride_]);
          break;
        }
      }
    }
  }

  // The state reached from `inst` over the byte at `at`, or kNoTarget.
  std::uint32_t step(const Inst& inst, std::size_t at) const {
    if (at >= haystack_.size()) return kNoTarget;
    return step_over(program_.transitions, inst, static_cast<std::uint8_t>(haystack_[at]));
  }

  std::optional<Match> run(std::size_t from, bool earliest, std::span<std::size_t> out_slots) {
    const SearchHints& hints = program_.hints;
    const std::size_t n = haystack_.size();
    if (from > n || (hints.anchored_start && from > 0)) return std::nullopt;
    Threads* curr = &scratch_.curr;
    Threads* next = &scratch_.next;
    curr->states.clear();
    next->states.clear();
    std::size_t* thread_slots = scratch_.thread_slots.data();
    std::optional<Match> found;
    std::size_t at = from;
    while (true) {
      if (curr->states.empty()) {
        if (found) break;
        if (hints.anchored_start && at > 0) break;
        std::size_t candidate = next_candidate(hints, haystack_, at);
        if (candidate == std::string_view::npos) break;
        at = candidate;
      }
      if (!found && (!hints.anchored_start || at == 0) && unicode::utf8::is_boundary(haystack_, at)) {
        if constexpr (kOnlyStart) {
          *thread_slots = kNoPosition;
        } else {
          std::fill(thread_slots, thread_slots + stride_, kNoPosition);
        }
        closure(program_.start, at, *curr, thread_slots);
      }
      for (std::size_t i = 0; i < curr->states.size(); ++i) {
        std::uint32_t sid = curr->states[i];
        const Inst& inst = program_.insts[sid];
        if (inst.op == Op::match) {
          const std::size_t* slots = &curr->slots[sid * stride_];
          found = Match{slots[0], at};
          std::copy(slots, slots + std::min(stride_, out_slots.size()), out_slots.begin());
          if (earliest) return found;
          break;  // threads of lower priority are dropped
        }
        if (inst.op != Op::byte_range && inst.op != Op::sparse) continue;
        std::uint32_t target = step(inst, at);
        if (target == kNoTarget) continue;
        copy_slots(&curr->slots[sid * stride_], thread_slots);
        closure(target, at + 1, *next, thread_slots);
      }
      std::swap(curr, next);
      next->states.clear();
      if (at >= n) break;
      ++at;
    }
    return found;
  }

 private:
  const Program& program_;
  std::string_view haystack_;
  std::size_t stride_;
  Scratch& scratch_;
};

}  // namespace

std::optional<Match> pike_vm_search(const Program& program, std::string_view haystack,
                                    std::size_t from, bool earliest, std::span<std::size_t> slots) {
  std::size_t stride = std::max<std::size_t>(1, std::min<std::size_t>(slots.size(), program.slot_count));
  Scratch& scratch = thread_scratch();
  scratch.prepare(program.insts.size(), stride);
  if (stride == 1) return Vm<true>(program, haystack, stride, scratch).run(from, earliest, slots);
  return Vm<false>(program, haystack, stride, scratch).run(from, earliest, slots);
}

}  // namespace kirvane::regex

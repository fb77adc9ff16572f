#include "regex/program_builder.h"

namespace kirvane::regex {

bool ProgramBuilder::reserve(std::size_t extra) {
  if (over_limit_ || extra > max_bytes_ || bytes() > max_bytes_ - extra) over_limit_ = true;
  return !over_limit_;
}

std::uint32_t ProgramBuilder::emit(const Inst& inst) {
  reserve(kBytesPerState);
  program_.insts.push_back(inst);
  return static_cast<std::uint32_t>(program_.insts.size() - 1);
}

std::uint32_t ProgramBuilder::byte_range(std::uint8_t lo, std::uint8_t hi, std::uint32_t next) {
  Inst inst{Op::byte_range};
  inst.lo = lo;
  inst.hi = hi;
  inst.a = next;
  return emit(inst);
}

std::uint32_t ProgramBuilder::sparse(std::span<const Transition> transitions) {
  reserve(transitions.size() * sizeof(Transition));
  Inst inst{Op::sparse};
  inst.a = static_cast<std::uint32_t>(program_.transitions.size());
  inst.b = static_cast<std::uint32_t>(transitions.size());
  program_.transitions.insert(program_.transitions.end(), transitions.begin(), transitions.end());
  return emit(inst);
}

std::uint32_t ProgramBuilder::split(bool prefer_last) {
  Inst inst{Op::split};
  inst.lo = prefer_last ? 1 : 0;  // build-time only: order of patching
  return emit(inst);
}

std::uint32_t ProgramBuilder::look(Look kind) {
  Inst inst{Op::look};
  inst.look = kind;
  return emit(inst);
}

std::uint32_t ProgramBuilder::save(std::uint32_t slot) {
  Inst inst{Op::save};
  inst.b = slot;
  return emit(inst);
}

void ProgramBuilder::patch(std::uint32_t from, std::uint32_t to) {
  Inst& inst = program_.insts[from];
  switch (inst.op) {
    case Op::byte_range:
    case Op::jump:
    case Op::look:
    case Op::save:
      inst.a = to;
      break;
    case Op::split: {
      bool prefer_last = inst.lo != 0;
      std::uint32_t& first = prefer_last ? inst.b : inst.a;
      std::uint32_t& second = prefer_last ? inst.a : inst.b;
      (first == kNoTarget ? first : second) = to;
      break;
    }
    case Op::sparse:
      for (std::uint32_t i = 0; i < inst.b; ++i) {
        Transition& t = program_.transitions[inst.a + i];
        if (t.next == kNoTarget) t.next = to;
      }
      break;
    case Op::match:
    case Op::fail:
      break;
  }
}

Fragment ProgramBuilder::clone(Mark from, Mark until, Fragment fragment) {
  std::uint32_t delta = static_cast<std::uint32_t>(program_.insts.size()) - from.inst;
  auto shift = [&](std::uint32_t target) { return target == kNoTarget ? target : target + delta; };
  if (!reserve(bytes_between(from, until))) return fragment;
  for (std::uint32_t i = from.inst; i < until.inst; ++i) {
    Inst inst = program_.insts[i];
    if (inst.op == Op::sparse) {
      std::uint32_t offset = static_cast<std::uint32_t>(program_.transitions.size());
      for (std::uint32_t t = 0; t < inst.b; ++t) {
        Transition copy = program_.transitions[inst.a + t];
        copy.next = shift(copy.next);
        program_.transitions.push_back(copy);
      }
      inst.a = offset;
    } else {
      inst.a = shift(inst.a);
      if (inst.op == Op::split) inst.b = shift(inst.b);
    }
    program_.insts.push_back(inst);
  }
  return {fragment.start + delta, fragment.end + delta};
}

}  // namespace kirvane::regex

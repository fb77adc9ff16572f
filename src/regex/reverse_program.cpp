#include "regex/reverse_program.h"

#include <optional>
#include <vector>

#include "regex/lazy_dfa.h"
#include "regex/program_builder.h"

namespace kirvane::regex {
namespace {

// The assertion that holds at a position of the reversed text exactly when
// `look` holds there in the text read forward.
std::optional<Look> mirrored(Look look) {
  switch (look) {
    case Look::start_text: return Look::end_text;
    case Look::end_text: return Look::start_text;
    case Look::start_line_lf: return Look::end_line_lf;
    case Look::end_line_lf: return Look::start_line_lf;
    case Look::start_line_crlf:
    case Look::end_line_crlf: return std::nullopt;
    case Look::word_start_ascii: return Look::word_end_ascii;
    case Look::word_end_ascii: return Look::word_start_ascii;
    case Look::word_start_half_ascii: return Look::word_end_half_ascii;
    case Look::word_end_half_ascii: return Look::word_start_half_ascii;
    case Look::word_start_unicode: return Look::word_end_unicode;
    case Look::word_end_unicode: return Look::word_start_unicode;
    case Look::word_start_half_unicode: return Look::word_end_half_unicode;
    case Look::word_end_half_unicode: return Look::word_start_half_unicode;
    default: return look;  // the boundaries that look both ways
  }
}

// One edge of the forward automaton, kept at its target: reversed it leads
// from the target back to `from`.
struct Edge {
  Op op;  // jump, look or byte_range
  std::uint8_t lo = 0;
  std::uint8_t hi = 0;
  Look look = Look::start_text;
  std::uint32_t from;
};

}  // namespace

std::shared_ptr<const Program> reverse_program(const Program& forward, std::size_t max_bytes) {
  const std::size_t n = forward.insts.size();
  std::vector<std::vector<Edge>> into(n + 1);  // n: the new match state
  std::uint32_t match_state = kNoTarget;
  std::size_t edges = 0;
  auto add = [&](std::uint32_t to, Edge edge) {
    if (to == kNoTarget) return;
    into[to].push_back(edge);
    ++edges;
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const Inst& inst = forward.insts[i];
    switch (inst.op) {
      case Op::byte_range:
        add(inst.a, {Op::byte_range, inst.lo, inst.hi, Look::start_text, i});
        break;
      case Op::sparse:
        for (std::uint32_t t = 0; t < inst.b; ++t) {
          const Transition& tr = forward.transitions[inst.a + t];
          add(tr.next, {Op::byte_range, tr.lo, tr.hi, Look::start_text, i});
        }
        break;
      case Op::split:
        add(inst.a, {Op::jump, 0, 0, Look::start_text, i});
        add(inst.b, {Op::jump, 0, 0, Look::start_text, i});
        break;
      case Op::jump:
      case Op::save:
        add(inst.a, {Op::jump, 0, 0, Look::start_text, i});
        break;
      case Op::look: {
        std::optional<Look> look = mirrored(inst.look);
        if (!look) return nullptr;
        add(inst.a, {Op::look, 0, 0, *look, i});
        break;
      }
      case Op::match:
        if (match_state != kNoTarget) return nullptr;
        match_state = i;
        break;
      case Op::fail:
        break;
    }
  }
  if (match_state == kNoTarget) return nullptr;
  // Reaching the forward start reads a whole match backwards.
  add(forward.start, {Op::jump, 0, 0, Look::start_text, static_cast<std::uint32_t>(n)});
  // State i keeps number i and fans out through splits into its edges.
  if (program_cost(n + 1 + 2 * edges, 0) > max_bytes) return nullptr;
  Program reverse;
  reverse.insts.resize(n + 1);
  reverse.insts[n] = Inst{Op::match};
  auto emit_edge = [&](const Edge& e) {
    Inst inst{e.op};
    inst.lo = e.lo;
    inst.hi = e.hi;
    inst.look = e.look;
    inst.a = e.from;
    reverse.insts.push_back(inst);
    return static_cast<std::uint32_t>(reverse.insts.size() - 1);
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::vector<Edge>& list = into[i];
    if (list.empty()) {
      reverse.insts[i] = Inst{Op::fail};
      continue;
    }
    std::uint32_t entry = emit_edge(list.back());
    for (std::size_t k = list.size() - 1; k-- > 0;) {
      Inst split{Op::split};
      split.a = emit_edge(list[k]);
      split.b = entry;
      reverse.insts.push_back(split);
      entry = static_cast<std::uint32_t>(reverse.insts.size() - 1);
    }
    Inst jump{Op::jump};
    jump.a = entry;
    reverse.insts[i] = jump;
  }
  reverse.start = match_state;
  reverse.dfa.reversed = true;
  plan_dfa(reverse);
  return std::make_shared<const Program>(std::move(reverse));
}

}  // namespace kirvane::regex

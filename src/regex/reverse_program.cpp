#include "regex/reverse_program.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <queue>
#include <utility>
#include <span>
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

// One edge of the forward automaton: reversed it leads from `to` back to
// `from`.
struct Edge {
  Op op;  // jump, look or byte_range
  std::uint8_t lo = 0;
  std::uint8_t hi = 0;
  Look look = Look::start_text;
  std::uint32_t from;
  std::uint32_t to = kNoTarget;
};

}  // namespace

std::shared_ptr<const Program> reverse_program(const Program& forward, std::size_t max_bytes) {
  const std::size_t n = forward.insts.size();
  std::vector<Edge> edges;  // n as a source is the new match state
  edges.reserve(2 * n);
  std::uint32_t match_state = kNoTarget;
  auto add = [&](std::uint32_t to, Edge edge) {
    if (to == kNoTarget) return;
    edge.to = to;
    edges.push_back(edge);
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
  if (program_cost(n + 1 + 2 * edges.size(), 0) > max_bytes) return nullptr;
  // The edges grouped by target, in the order they were found.
  std::vector<std::uint32_t> first(n + 2, 0);
  for (const Edge& e : edges) ++first[e.to + 1];
  for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  std::vector<Edge> by_target(edges.size());
  {
    std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
    for (const Edge& e : edges) by_target[next[e.to]++] = e;
  }
  Program reverse;
  reverse.insts.reserve(n + 1 + 2 * edges.size());
  reverse.insts.resize(n + 1);
  reverse.insts[n] = Inst{Op::match};
  reverse.transitions.reserve(edges.size());
  auto emit = [&](const Inst& inst) {
    reverse.insts.push_back(inst);
    return static_cast<std::uint32_t>(reverse.insts.size() - 1);
  };
  std::vector<std::uint32_t> ways;  // the instructions a state fans out into
  std::vector<Edge> consuming;
  std::vector<std::vector<Transition>> groups;
  using End = std::pair<std::uint8_t, std::size_t>;
  struct Ends : std::priority_queue<End, std::vector<End>, std::greater<End>> {
    void clear() { c.clear(); }
  } ends;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::span<const Edge> list(by_target.data() + first[i], first[i + 1] - first[i]);
    ways.clear();
    consuming.clear();
    for (const Edge& e : list) {
      if (e.op == Op::byte_range) {
        consuming.push_back(e);
        continue;
      }
      Inst inst{e.op};
      inst.look = e.look;
      inst.a = e.from;
      ways.push_back(emit(inst));
    }
    // Byte edges share sparse instructions, as many as their ranges need
    // to keep each one's transitions apart (without priorities the order
    // of the ways does not matter).
    std::sort(consuming.begin(), consuming.end(),
              [](const Edge& x, const Edge& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
    // Edges in order of their first byte each join the group that ended
    // earliest, if it ended before them (the fewest groups).
    std::size_t used = 0;
    ends.clear();  // (last byte, group), earliest first
    for (const Edge& e : consuming) {
      std::size_t group;
      if (!ends.empty() && ends.top().first < e.lo) {
        group = ends.top().second;
        ends.pop();
      } else {
        group = used++;
        if (groups.size() < used) groups.emplace_back();
        groups[group].clear();
      }
      groups[group].push_back({e.lo, e.hi, e.from});
      ends.push({e.hi, group});
    }
    for (std::size_t k = 0; k < used; ++k) {
      const std::vector<Transition>& g = groups[k];
      Inst inst{Op::sparse};
      if (g.size() == 1) {
        inst = Inst{Op::byte_range};
        inst.lo = g[0].lo;
        inst.hi = g[0].hi;
        inst.a = g[0].next;
      } else {
        inst.a = static_cast<std::uint32_t>(reverse.transitions.size());
        inst.b = static_cast<std::uint32_t>(g.size());
        reverse.transitions.insert(reverse.transitions.end(), g.begin(), g.end());
      }
      ways.push_back(emit(inst));
    }
    if (ways.empty()) {
      reverse.insts[i] = Inst{Op::fail};
      continue;
    }
    std::uint32_t entry = ways.back();
    for (std::size_t k = ways.size() - 1; k-- > 0;) {
      Inst split{Op::split};
      split.a = ways[k];
      split.b = entry;
      entry = emit(split);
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

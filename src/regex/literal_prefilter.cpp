#include "regex/literal_prefilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kirvane::regex {
namespace {

// The node that must match first: leading captures, first parts of
// concatenations and repetitions of at least one are looked through.
const HirNode* first_part(const Hir& hir, const HirNode* node) {
  while (true) {
    if (node->kind == HirKind::capture) {
      node = &hir.nodes[hir.child(*node, 0)];
    } else if (node->kind == HirKind::concat) {
      node = &hir.nodes[hir.child(*node, 0)];
    } else if (node->kind == HirKind::repetition && node->min >= 1) {
      node = &hir.nodes[hir.child(*node, 0)];
    } else {
      return node;
    }
  }
}

bool is_anchored_start(const Hir& hir) {
  std::vector<const HirNode*> pending{&hir.nodes[hir.root]};
  while (!pending.empty()) {
    const HirNode* node = first_part(hir, pending.back());
    pending.pop_back();
    if (node->kind == HirKind::alternation) {
      for (std::uint32_t i = 0; i < node->child_count; ++i) pending.push_back(&hir.nodes[hir.child(*node, i)]);
    } else if (node->kind != HirKind::look || node->look != Look::start_text) {
      return false;
    }
  }
  return true;
}

std::string literal_prefix(const Hir& hir) {
  const HirNode* node = &hir.nodes[hir.root];
  // Zero-width assertions in front of the literal do not move its start.
  while (true) {
    while (node->kind == HirKind::capture) node = &hir.nodes[hir.child(*node, 0)];
    if (node->kind != HirKind::concat) break;
    std::uint32_t i = 0;
    while (i < node->child_count && hir.nodes[hir.child(*node, i)].kind == HirKind::look) ++i;
    if (i == node->child_count) return {};
    node = &hir.nodes[hir.child(*node, i)];
  }
  if (node->kind == HirKind::literal) return hir.literals[node->payload];
  return {};
}

// How common a byte is in log text: 0 rare, 1 middling, 2 frequent.
int commonness(unsigned char b) {
  if ((b >= 'a' && b <= 'z') || b == ' ' || b == '.' || b == '-' || b == '\t' || b == '\n') return 2;
  if ((b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) return 1;
  switch (b) {
    case '(': case ')': case '+': case ',': case ':': case '=': case '_': case '/':
      return 1;
    default:
      return 0;
  }
}

// A literal is as good as its rarest byte; longer breaks ties.
bool better_literal(const std::string& candidate, const std::string& best) {
  if (best.empty()) return !candidate.empty();
  auto rarest = [](const std::string& text) {
    int rank = 3;
    for (char c : text) rank = std::min(rank, commonness(static_cast<unsigned char>(c)));
    return rank;
  };
  int a = rarest(candidate);
  int b = rarest(best);
  return a < b || (a == b && candidate.size() > best.size());
}

// The best literal that sits on every path: parts of the top-level
// concatenation, seen through captures and repetitions of at least one.
std::string required_literal(const Hir& hir) {
  std::string best;
  std::vector<const HirNode*> pending{&hir.nodes[hir.root]};
  while (!pending.empty()) {
    const HirNode* node = pending.back();
    pending.pop_back();
    switch (node->kind) {
      case HirKind::literal:
        if (better_literal(hir.literals[node->payload], best)) best = hir.literals[node->payload];
        break;
      case HirKind::capture:
        pending.push_back(&hir.nodes[hir.child(*node, 0)]);
        break;
      case HirKind::repetition:
        if (node->min >= 1) pending.push_back(&hir.nodes[hir.child(*node, 0)]);
        break;
      case HirKind::concat:
        for (std::uint32_t i = 0; i < node->child_count; ++i) pending.push_back(&hir.nodes[hir.child(*node, i)]);
        break;
      default:
        break;
    }
  }
  return best;
}

// Bytes that the consuming instructions reachable from the start without
// consuming accept; false when the match state is reachable that way (an
// empty match is possible).
bool first_bytes(const Program& program, std::array<bool, 256>& out) {
  std::vector<bool> seen(program.insts.size(), false);
  std::vector<std::uint32_t> pending{program.start};
  auto mark = [&](std::uint8_t lo, std::uint8_t hi) {
    for (unsigned b = lo; b <= hi; ++b) out[b] = true;
  };
  while (!pending.empty()) {
    std::uint32_t id = pending.back();
    pending.pop_back();
    if (id == kNoTarget || seen[id]) continue;
    seen[id] = true;
    const Inst& inst = program.insts[id];
    switch (inst.op) {
      case Op::byte_range:
        mark(inst.lo, inst.hi);
        break;
      case Op::sparse:
        for (std::uint32_t i = 0; i < inst.b; ++i) {
          const Transition& t = program.transitions[inst.a + i];
          mark(t.lo, t.hi);
        }
        break;
      case Op::split:
        pending.push_back(inst.b);
        pending.push_back(inst.a);
        break;
      case Op::jump:
      case Op::look:
      case Op::save:
        pending.push_back(inst.a);
        break;
      case Op::match:
        return false;
      case Op::fail:
        break;
    }
  }
  return true;
}

}  // namespace

SearchHints analyze_hints(const Hir& hir, const Program& program) {
  SearchHints hints;
  hints.anchored_start = is_anchored_start(hir);
  hints.prefix = literal_prefix(hir);
  hints.required = required_literal(hir);
  std::array<bool, 256> bytes{};
  if (first_bytes(program, bytes)) {
    hints.has_first_bytes = true;
    hints.first_bytes = bytes;
    for (int b = 0; b < 256; ++b) {
      if (bytes[b]) {
        ++hints.first_byte_count;
        hints.only_first_byte = static_cast<unsigned char>(b);
      }
    }
  }
  return hints;
}

std::size_t next_candidate(const SearchHints& hints, std::string_view haystack, std::size_t at) {
  if (at > haystack.size()) return std::string_view::npos;
  const char* base = haystack.data();
  std::size_t rest = haystack.size() - at;
  if (!hints.prefix.empty()) {
    const void* hit = memmem(base + at, rest, hints.prefix.data(), hints.prefix.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : std::string_view::npos;
  }
  if (!hints.has_first_bytes) return at;
  if (hints.first_byte_count == 1) {
    const void* hit = std::memchr(base + at, hints.only_first_byte, rest);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - base) : std::string_view::npos;
  }
  for (std::size_t i = at; i < haystack.size(); ++i) {
    if (hints.first_bytes[static_cast<unsigned char>(base[i])]) return i;
  }
  return std::string_view::npos;
}

}  // namespace kirvane::regex

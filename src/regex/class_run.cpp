#include "regex/class_run.h"

#include "regex/literal_prefilter.h"
#include "unicode/utf8.h"

namespace kirvane::regex {
namespace {

const HirNode& through_captures(const Hir& hir, const HirNode* node) {
  while (node->kind == HirKind::capture) node = &hir.nodes[hir.child(*node, 0)];
  return *node;
}

// x{a,b} repeated c..d times is x{ac,bd} when every count between is
// reachable: the ranges [ka, kb] for k from c to d leave no gap.
bool combine(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d, std::uint64_t& min,
             std::uint64_t& max) {
  const bool b_unbounded = b == kNoLength;
  const bool d_unbounded = d == kNoLength;
  if (c != d) {
    if (b_unbounded) {
      // [ka, inf) for every k: no gap.
    } else if (a == b) {
      if (a > 1) return false;
    } else if (a > c * (b - a) + 1) {
      return false;  // the first gap, between k = c and c + 1, is the widest
    }
  }
  min = a * c;
  if (b_unbounded || (d_unbounded && b > 0)) {
    max = kNoLength;
  } else {
    max = b * d;
  }
  return true;
}

}  // namespace

std::optional<ClassRun> class_run(const Hir& hir) {
  // Repetitions from the outside in, combined into one count.
  const HirNode* node = &through_captures(hir, &hir.nodes[hir.root]);
  if (node->kind != HirKind::repetition) return std::nullopt;
  std::uint64_t min = 1;
  std::uint64_t max = 1;
  const bool greedy = node->greedy;
  while (node->kind == HirKind::repetition) {
    if (node->greedy != greedy) return std::nullopt;
    const std::uint64_t inner_min = node->min;
    const std::uint64_t inner_max = node->max == kUnboundedRepeat ? kNoLength : node->max;
    // The count so far repeats this repetition: min..max copies of it.
    if (!combine(inner_min, inner_max, min, max, min, max)) return std::nullopt;
    node = &through_captures(hir, &hir.nodes[hir.child(*node, 0)]);
  }
  if (min == 0) return std::nullopt;
  ClassRun run;
  if (node->kind == HirKind::cls) {
    run.set = hir.classes[node->payload];
  } else if (node->kind == HirKind::literal) {
    const std::string& bytes = hir.literals[node->payload];
    if (bytes.empty()) return std::nullopt;
    const unicode::utf8::Decoded c = unicode::utf8::decode(bytes, 0);
    if (!c.valid || c.length != bytes.size()) return std::nullopt;
    run.set = CodePointSet::single(c.code_point);
  } else {
    return std::nullopt;
  }
  if (run.set.empty()) return std::nullopt;
  for (char32_t c = 0; c < 128; ++c) run.ascii[c] = run.set.contains(c);
  run.min = min;
  run.max = max;
  run.greedy = greedy;
  return run;
}

std::optional<Match> find_class_run(const ClassRun& run, const SearchHints& hints, std::string_view haystack,
                                    std::size_t from) {
  const std::size_t n = haystack.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(haystack.data());
  // The length of the class character at `at`, or 0 when the character
  // there is not in the class.
  auto member = [&](std::size_t at) -> std::size_t {
    if (bytes[at] < 0x80) return run.ascii[bytes[at]] ? 1 : 0;
    const unicode::utf8::Decoded c = unicode::utf8::decode(haystack, at);
    return c.valid && run.set.contains(c.code_point) ? c.length : 0;
  };
  std::size_t at = from;
  while (at < n && !unicode::utf8::is_boundary(haystack, at)) ++at;
  std::size_t start = at;
  std::uint64_t count = 0;
  while (at < n) {
    if (count == 0 && hints.skip != SkipKind::none) {
      at = next_candidate(hints, haystack, at);
      if (at == std::string_view::npos) return std::nullopt;
    }
    const std::size_t length = member(at);
    if (length == 0) {
      at += unicode::utf8::decode(haystack, at).length;
      count = 0;
      continue;
    }
    if (count == 0) start = at;
    at += length;
    if (++count < run.min) continue;
    // The leftmost start is found; the greedy match takes all it may.
    if (run.greedy) {
      while (at < n && count != run.max) {
        const std::size_t more = member(at);
        if (more == 0) break;
        at += more;
        ++count;
      }
    }
    return Match{start, at};
  }
  return std::nullopt;
}

}  // namespace kirvane::regex

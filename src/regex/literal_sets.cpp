#include "regex/literal_sets.h"

#include <algorithm>
#include <cstdint>

#include "unicode/utf8.h"

namespace kirvane::regex {
namespace {

constexpr std::size_t kMaxLiterals = 8;
constexpr std::size_t kMaxLength = 16;
constexpr std::uint64_t kMaxClassSize = 4;  // characters a class may expand into
constexpr int kMaxDepth = 64;               // deeper parts count as unknown

// The texts a part of the pattern begins with. Unknown: any text. Exact:
// each literal is a whole match of the part, so what follows the part may
// extend it.
struct Seq {
  bool known = false;
  bool exact = false;
  std::vector<FoldedString> literals;
  bool pure = true;  // no assertion took part
};

Seq unknown() { return {}; }
Seq empty_text() { return {true, true, {FoldedString{}}}; }

void append(FoldedString& to, const FoldedString& more) {
  to.bytes += more.bytes;
  to.fold += more.fold;
}

void dedupe(std::vector<FoldedString>& literals) {
  std::vector<FoldedString> kept;
  for (FoldedString& l : literals) {
    if (std::find(kept.begin(), kept.end(), l) == kept.end()) kept.push_back(std::move(l));
  }
  literals = std::move(kept);
}

// Cuts the literals shorter until few enough are left (they remain
// prefixes, no longer whole matches); false when even single bytes are too
// many.
bool shrink(Seq& seq) {
  std::size_t length = 0;
  for (const FoldedString& l : seq.literals) length = std::max(length, l.bytes.size());
  while (seq.literals.size() > kMaxLiterals) {
    if (length <= 1) return false;
    --length;
    for (FoldedString& l : seq.literals) {
      if (l.bytes.size() > length) {
        l.bytes.resize(length);
        l.fold.resize(length);
      }
    }
    seq.exact = false;
    dedupe(seq.literals);
  }
  return true;
}

// A class of at most a few characters, an ASCII letter in both cases
// taking one folded byte.
Seq class_literals(const CodePointSet& set) {
  std::uint64_t size = 0;
  for (const CodePointRange& r : set.ranges()) size += r.last - r.first + 1;
  if (size == 0 || size > kMaxClassSize) return unknown();
  Seq seq{true, true, {}};
  for (const CodePointRange& r : set.ranges()) {
    for (char32_t c = r.first; c <= r.last; ++c) {
      const bool lower = c >= 'a' && c <= 'z';
      const bool upper = c >= 'A' && c <= 'Z';
      if (upper && set.contains(c + 0x20)) continue;  // taken with its lower case
      FoldedString l;
      if (lower && set.contains(c - 0x20)) {
        l.bytes.push_back(static_cast<char>(c));
        l.fold.push_back(0x20);
      } else {
        unicode::utf8::append(c, l.bytes);
        l.fold.assign(l.bytes.size(), '\0');
      }
      seq.literals.push_back(std::move(l));
    }
  }
  return seq;
}

Seq prefixes(const Hir& hir, const HirNode& node, int depth);

// The texts parts begin..end of a concatenation begin with.
Seq concat_prefixes(const Hir& hir, const HirNode& node, std::uint32_t begin, int depth) {
  Seq cur = empty_text();
  for (std::uint32_t i = begin; i < node.child_count && cur.exact; ++i) {
    Seq part = prefixes(hir, hir.nodes[hir.child(node, i)], depth + 1);
    if (!part.known || cur.literals.size() * part.literals.size() > kMaxLiterals) {
      cur.exact = false;
      break;
    }
    std::vector<FoldedString> crossed;
    bool cut = false;
    for (const FoldedString& a : cur.literals) {
      for (const FoldedString& b : part.literals) {
        FoldedString l = a;
        append(l, b);
        if (l.bytes.size() > kMaxLength) {
          l.bytes.resize(kMaxLength);
          l.fold.resize(kMaxLength);
          cut = true;
        }
        crossed.push_back(std::move(l));
      }
    }
    dedupe(crossed);
    cur.literals = std::move(crossed);
    cur.exact = part.exact && !cut;
    cur.pure = cur.pure && part.pure;
  }
  return cur;
}

Seq prefixes(const Hir& hir, const HirNode& node, int depth) {
  if (depth > kMaxDepth) return unknown();
  switch (node.kind) {
    case HirKind::empty:
      return empty_text();
    case HirKind::look: {
      Seq seq = empty_text();
      seq.pure = false;
      return seq;
    }
    case HirKind::literal: {
      const std::string& bytes = hir.literals[node.payload];
      return {true, true, {FoldedString{bytes, std::string(bytes.size(), '\0')}}};
    }
    case HirKind::cls:
      return class_literals(hir.classes[node.payload]);
    case HirKind::capture:
      return prefixes(hir, hir.nodes[hir.child(node, 0)], depth + 1);
    case HirKind::repetition: {
      if (node.min == 0) return {true, false, {FoldedString{}}};
      Seq seq = prefixes(hir, hir.nodes[hir.child(node, 0)], depth + 1);
      if (node.min != 1 || node.max != 1) seq.exact = false;
      return seq;
    }
    case HirKind::concat:
      return concat_prefixes(hir, node, 0, depth);
    case HirKind::alternation: {
      Seq all{true, true, {}};
      for (std::uint32_t i = 0; i < node.child_count; ++i) {
        Seq branch = prefixes(hir, hir.nodes[hir.child(node, i)], depth + 1);
        if (!branch.known) return unknown();
        all.exact = all.exact && branch.exact;
        all.pure = all.pure && branch.pure;
        for (FoldedString& l : branch.literals) all.literals.push_back(std::move(l));
      }
      dedupe(all.literals);
      if (!shrink(all)) return unknown();
      return all;
    }
  }
  return unknown();
}

// Literals a scan can use: known, and none of them empty.
std::vector<FoldedString> usable(Seq seq) {
  if (!seq.known || seq.literals.empty()) return {};
  for (const FoldedString& l : seq.literals) {
    if (l.bytes.empty()) return {};
  }
  return std::move(seq.literals);
}

// How often a scan for the set would stop in vain, lower is better: the
// weakest literal's two rarest bytes.
int weakness(const std::vector<FoldedString>& literals) {
  int worst = 0;
  for (const FoldedString& l : literals) {
    int rarest = 1000;
    int next = 1000;
    for (std::size_t i = 0; i < l.bytes.size(); ++i) {
      int f = byte_frequency(static_cast<unsigned char>(l.bytes[i]), static_cast<unsigned char>(l.fold[i]));
      if (f < rarest) {
        next = rarest;
        rarest = f;
      } else if (f < next) {
        next = f;
      }
    }
    worst = std::max(worst, rarest + (next == 1000 ? 500 : next));
  }
  return worst;
}

}  // namespace

int byte_frequency(unsigned char b, unsigned char fold) {
  if (fold) return byte_frequency(b) + byte_frequency(static_cast<unsigned char>(b & ~0x20));
  static constexpr char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";
  static constexpr int kLetterFrequency[] = {80, 60, 55, 55, 50, 50, 45, 45, 30, 30, 30, 25, 20,
                                             20, 15, 15, 15, 12, 12, 10, 8,  6,  3,  2,  1,  1};
  if (b >= 'a' && b <= 'z') {
    for (int i = 0; i < 26; ++i) {
      if (kLetters[i] == static_cast<char>(b)) return kLetterFrequency[i];
    }
  }
  if (b >= 'A' && b <= 'Z') return 3;
  if (b >= '0' && b <= '9') return 10;
  switch (b) {
    case ' ': return 150;
    case '.': case '/': return 10;
    case '-': return 8;
    case ':': case '\n': case '=': case '_': case ',': case '"': return 5;
    default: return 1;
  }
}

std::vector<FoldedString> prefix_literals(const Hir& hir, bool* whole) {
  Seq seq = prefixes(hir, hir.nodes[hir.root], 0);
  const bool exact = seq.exact && seq.pure;
  std::vector<FoldedString> literals = usable(std::move(seq));
  if (whole) *whole = exact && !literals.empty();
  return literals;
}

std::vector<FoldedString> required_literals(const Hir& hir) {
  const HirNode* node = &hir.nodes[hir.root];
  while (node->kind == HirKind::capture || (node->kind == HirKind::repetition && node->min >= 1)) {
    node = &hir.nodes[hir.child(*node, 0)];
  }
  if (node->kind != HirKind::concat) return usable(prefixes(hir, *node, 0));
  // Whatever the parts from i on begin with, every match contains.
  std::vector<FoldedString> best;
  int best_weakness = 0;
  bool after_literal = false;
  for (std::uint32_t i = 0; i < node->child_count; ++i) {
    // Inside a long stretch of literal parts, a run from every part would
    // read the same bytes again and again: one per kMaxLength parts does.
    const Seq part = prefixes(hir, hir.nodes[hir.child(*node, i)], 1);
    const bool skip = after_literal && i % kMaxLength != 0;
    after_literal = part.known && part.exact;
    if (skip) continue;
    std::vector<FoldedString> run = usable(concat_prefixes(hir, *node, i, 1));
    if (run.empty()) continue;
    const int w = weakness(run);
    if (best.empty() || w < best_weakness) {
      best = std::move(run);
      best_weakness = w;
    }
  }
  return best;
}

}  // namespace kirvane::regex

#include "regex/hir_builder.h"

#include <algorithm>

namespace kirvane::regex {
namespace {

std::uint64_t utf8_length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

std::uint64_t add_lengths(std::uint64_t a, std::uint64_t b) {
  if (a == kNoLength || b == kNoLength) return kNoLength;
  return a + b < a ? kNoLength : a + b;
}

}  // namespace

std::uint32_t HirBuilder::add(HirNode node, std::span<const std::uint32_t> kids) {
  node.first_child = static_cast<std::uint32_t>(hir_.children.size());
  node.child_count = static_cast<std::uint32_t>(kids.size());
  hir_.children.insert(hir_.children.end(), kids.begin(), kids.end());
  hir_.nodes.push_back(node);
  return static_cast<std::uint32_t>(hir_.nodes.size() - 1);
}

std::uint32_t HirBuilder::empty() { return add(HirNode{}); }

std::uint32_t HirBuilder::literal(std::string bytes) {
  HirNode node;
  node.kind = HirKind::literal;
  node.min_len = node.max_len = bytes.size();
  node.payload = static_cast<std::uint32_t>(hir_.literals.size());
  hir_.literals.push_back(std::move(bytes));
  return add(node);
}

std::uint32_t HirBuilder::cls(CodePointSet set) {
  HirNode node;
  node.kind = HirKind::cls;
  if (set.empty()) {
    node.min_len = node.max_len = kNoLength;
  } else {
    node.min_len = utf8_length(set.ranges().front().first);
    node.max_len = utf8_length(set.ranges().back().last);
  }
  node.payload = static_cast<std::uint32_t>(hir_.classes.size());
  hir_.classes.push_back(std::move(set));
  return add(node);
}

std::uint32_t HirBuilder::look(Look kind) {
  HirNode node;
  node.kind = HirKind::look;
  node.look = kind;
  return add(node);
}

std::uint32_t HirBuilder::repetition(std::uint32_t sub, std::uint32_t min, std::uint32_t max,
                                     bool greedy) {
  const HirNode& inner = hir_.nodes[sub];
  // More than one iteration of something that only matches the empty
  // string adds nothing.
  if (inner.max_len == 0) {
    min = std::min<std::uint32_t>(min, 1);
    max = std::min<std::uint32_t>(max, 1);
  }
  if (min == 0 && max == 0) return empty();
  if (min == 1 && max == 1) return sub;
  HirNode node;
  node.kind = HirKind::repetition;
  node.min = min;
  node.max = max;
  node.greedy = greedy;
  if (inner.min_len == kNoLength) {
    node.min_len = kNoLength;
  } else if (min != 0 && inner.min_len > kNoLength / 2 / min) {
    node.min_len = kNoLength - 1;  // saturated, still "some length"
  } else {
    node.min_len = inner.min_len * min;
  }
  if (max == kUnboundedRepeat || inner.max_len == kNoLength) {
    node.max_len = kNoLength;
  } else if (max != 0 && inner.max_len > kNoLength / 2 / max) {
    node.max_len = kNoLength;
  } else {
    node.max_len = inner.max_len * max;
  }
  std::uint32_t kids[] = {sub};
  return add(node, kids);
}

std::uint32_t HirBuilder::capture(std::uint32_t sub, std::uint32_t index) {
  HirNode node;
  node.kind = HirKind::capture;
  node.capture_index = index;
  node.min_len = hir_.nodes[sub].min_len;
  node.max_len = hir_.nodes[sub].max_len;
  std::uint32_t kids[] = {sub};
  return add(node, kids);
}

std::uint32_t HirBuilder::concat(std::span<const std::uint32_t> parts) {
  std::vector<std::uint32_t> flat;
  // Adjacent literals are joined in `run` and become one node when the run
  // ends, so that each byte is copied once however long the run.
  std::string run;
  std::size_t run_parts = 0;
  auto end_run = [&] {
    if (run_parts > 1) flat.back() = literal(std::move(run));
    run.clear();
    run_parts = 0;
  };
  auto push = [&](std::uint32_t id) {
    const HirNode& node = hir_.nodes[id];
    if (node.kind == HirKind::empty) return;
    if (node.kind != HirKind::literal) {
      end_run();
      flat.push_back(id);
      return;
    }
    if (run_parts == 0) flat.push_back(id);
    run += hir_.literals[node.payload];
    ++run_parts;
  };
  for (std::uint32_t id : parts) {
    HirNode node = hir_.nodes[id];  // a copy: push() may grow the arena
    if (node.kind == HirKind::concat) {
      for (std::uint32_t i = 0; i < node.child_count; ++i) push(hir_.children[node.first_child + i]);
    } else {
      push(id);
    }
  }
  end_run();
  if (flat.empty()) return empty();
  if (flat.size() == 1) return flat[0];
  HirNode node;
  node.kind = HirKind::concat;
  for (std::uint32_t id : flat) {
    node.min_len = add_lengths(node.min_len, hir_.nodes[id].min_len);
    node.max_len = add_lengths(node.max_len, hir_.nodes[id].max_len);
  }
  return add(node, flat);
}

std::uint32_t HirBuilder::alternation(std::span<const std::uint32_t> branches) {
  std::vector<std::uint32_t> flat;
  for (std::uint32_t id : branches) {
    const HirNode& node = hir_.nodes[id];
    if (node.kind == HirKind::alternation) {
      for (std::uint32_t i = 0; i < node.child_count; ++i) flat.push_back(hir_.children[node.first_child + i]);
    } else {
      flat.push_back(id);
    }
  }
  if (flat.size() == 1) return flat[0];
  HirNode node;
  node.kind = HirKind::alternation;
  bool first = true;
  for (std::uint32_t id : flat) {
    const HirNode& branch = hir_.nodes[id];
    if (first) {
      node.min_len = branch.min_len;
      node.max_len = branch.max_len;
      first = false;
      continue;
    }
    // A branch that never matches makes the bounds unknown.
    if (node.min_len != kNoLength) {
      node.min_len = branch.min_len == kNoLength ? kNoLength : std::min(node.min_len, branch.min_len);
    }
    if (node.max_len != kNoLength) {
      node.max_len = branch.max_len == kNoLength ? kNoLength : std::max(node.max_len, branch.max_len);
    }
  }
  return add(node, flat);
}

Hir HirBuilder::finish(std::uint32_t root, std::uint32_t capture_count) {
  hir_.root = root;
  hir_.capture_count = capture_count;
  return std::move(hir_);
}

}  // namespace kirvane::regex

#include "regex/class_compiler.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "regex/utf8_sequences.h"

namespace kirvane::regex {
namespace {

// Builds the automaton from sequences given in ascending order. The
// uncompiled nodes form one path from the root; a node is frozen (turned
// into an instruction) as soon as no later sequence can extend it.
class Utf8Compiler {
 public:
  Utf8Compiler(ProgramBuilder& builder, std::uint32_t target) : builder_(builder), target_(target) {
    path_.emplace_back();
  }

  void add(const Utf8Sequence& seq) {
    std::size_t prefix = 0;
    while (prefix < seq.length && prefix < path_.size() && path_[prefix].has_last &&
           path_[prefix].last == seq.ranges[prefix]) {
      ++prefix;
    }
    freeze_from(prefix);
    Node& top = path_.back();
    top.has_last = true;
    top.last = seq.ranges[prefix];
    for (std::size_t i = prefix + 1; i < seq.length; ++i) {
      Node node;
      node.has_last = true;
      node.last = seq.ranges[i];
      path_.push_back(std::move(node));
    }
  }

  std::uint32_t finish() {
    freeze_from(0);
    return compile(std::move(path_.back().transitions));
  }

 private:
  struct Node {
    std::vector<Transition> transitions;
    bool has_last = false;
    Utf8Range last{};  // the pending transition, whose target is not built yet
  };

  // Compiles every node deeper than `depth` and links the pending
  // transition of the node at `depth` to the result.
  void freeze_from(std::size_t depth) {
    std::uint32_t next = target_;
    while (depth + 1 < path_.size()) {
      Node node = std::move(path_.back());
      path_.pop_back();
      close(node, next);
      next = compile(std::move(node.transitions));
    }
    close(path_.back(), next);
  }

  static void close(Node& node, std::uint32_t next) {
    if (!node.has_last) return;
    node.transitions.push_back({node.last.lo, node.last.hi, next});
    node.has_last = false;
  }

  std::uint32_t compile(std::vector<Transition> transitions) {
    std::string key;
    for (const Transition& t : transitions) {
      key.push_back(static_cast<char>(t.lo));
      key.push_back(static_cast<char>(t.hi));
      key.append(reinterpret_cast<const char*>(&t.next), sizeof(t.next));
    }
    auto [it, inserted] = cache_.try_emplace(std::move(key), 0);
    if (!inserted) return it->second;
    std::uint32_t id = transitions.size() == 1
                           ? builder_.byte_range(transitions[0].lo, transitions[0].hi, transitions[0].next)
                           : builder_.sparse(transitions);
    it->second = id;
    return id;
  }

  ProgramBuilder& builder_;
  std::uint32_t target_;
  std::vector<Node> path_;
  std::unordered_map<std::string, std::uint32_t> cache_;
};

}  // namespace

Fragment compile_class(const CodePointSet& set, ProgramBuilder& builder) {
  if (set.empty()) {
    std::uint32_t id = builder.fail();
    return {id, id};
  }
  if (set.max() < 0x80) {
    // One byte per character: a single instruction whose open targets are
    // all filled by the next patch.
    const auto& ranges = set.ranges();
    if (ranges.size() == 1) {
      std::uint32_t id = builder.byte_range(static_cast<std::uint8_t>(ranges[0].first),
                                            static_cast<std::uint8_t>(ranges[0].last));
      return {id, id};
    }
    std::vector<Transition> transitions;
    for (const CodePointRange& r : ranges) {
      transitions.push_back({static_cast<std::uint8_t>(r.first), static_cast<std::uint8_t>(r.last), kNoTarget});
    }
    std::uint32_t id = builder.sparse(transitions);
    return {id, id};
  }
  std::uint32_t end = builder.jump();
  Utf8Compiler compiler(builder, end);
  std::vector<Utf8Sequence> sequences;
  for (const CodePointRange& r : set.ranges()) {
    sequences.clear();
    append_utf8_sequences(r.first, r.last, sequences);
    for (const Utf8Sequence& seq : sequences) compiler.add(seq);
    if (builder.over_limit()) return {end, end};
  }
  return {compiler.finish(), end};
}

}  // namespace kirvane::regex

#include "regex/lazy_dfa.h"

#include <algorithm>

#include "regex/literal_prefilter.h"
#include "regex/look.h"
#include "unicode/utf8.h"

namespace kirvane::regex {
namespace {

constexpr std::size_t kCacheBytes = 2 * 1024 * 1024;
constexpr int kMaxClearsPerSearch = 4;

// A table entry is the table offset of the next state, with tag bits when
// the search loop must look closer; one test of the top bit keeps the
// common step plain.
constexpr std::uint32_t kTagged = 1u << 31;
constexpr std::uint32_t kMatchTag = 1u << 30;  // a match ends where the byte starts
constexpr std::uint32_t kDeadTag = 1u << 29;   // no thread left and none to start
constexpr std::uint32_t kQuitTag = 1u << 28;   // a byte the DFA must not judge
constexpr std::uint32_t kSkipTag = 1u << 27;   // no thread yet: a prefilter may skip
constexpr std::uint32_t kOffsetMask = kSkipTag - 1;
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;

// Facts about the byte before a position (for a reverse program, the byte
// after it in the text), and whether a new thread may still start.
constexpr std::uint8_t kAtStart = 1;
constexpr std::uint8_t kAfterLf = 2;
constexpr std::uint8_t kAfterCr = 4;
constexpr std::uint8_t kAfterWord = 8;
constexpr std::uint8_t kAfterContinuation = 16;
constexpr std::uint8_t kSearching = 32;
// Set in the start state of a search that starts threads at its first
// position alone.
constexpr std::uint8_t kAnchored = 64;

constexpr int kEnd = -1;  // the "byte" after the last one

std::uint8_t context_after(const DfaPlan& plan, unsigned char b) {
  std::uint8_t ctx = 0;
  if (plan.line_context) {
    if (b == '\n') ctx |= kAfterLf;
    if (b == '\r') ctx |= kAfterCr;
  }
  if (plan.word_context && is_ascii_word_byte(b)) ctx |= kAfterWord;
  if (plan.reversed && unicode::utf8::is_continuation(b)) ctx |= kAfterContinuation;
  return ctx;
}

// An assertion judged from the facts about the previous byte and the next
// byte (kEnd at the end). Unicode word boundaries only reach here for
// ASCII bytes, where they agree with the ASCII ones.
bool look_holds(Look look, std::uint8_t ctx, int next) {
  const bool at_start = ctx & kAtStart;
  const bool after_lf = ctx & kAfterLf;
  const bool after_cr = ctx & kAfterCr;
  const bool word_before = ctx & kAfterWord;
  const bool word_after = next != kEnd && is_ascii_word_byte(static_cast<unsigned char>(next));
  switch (look) {
    case Look::start_text: return at_start;
    case Look::end_text: return next == kEnd;
    case Look::start_line_lf: return at_start || after_lf;
    case Look::end_line_lf: return next == kEnd || next == '\n';
    case Look::start_line_crlf: return at_start || after_lf || (after_cr && next != '\n');
    case Look::end_line_crlf: return next == kEnd || next == '\r' || (next == '\n' && !after_cr);
    default: return word_look_holds(look, word_before, word_after);
  }
  return false;
}

void reset(DfaCache& cache) {
  cache.table.clear();
  cache.facts.clear();
  cache.set_offsets.assign(1, 0);
  cache.sets.clear();
  cache.index.clear();
  cache.start_state.fill(kUnknown);
  cache.bytes = 0;
}

class Dfa {
 public:
  Dfa(const Program& program, DfaCache& cache) : program_(program), plan_(program.dfa), cache_(cache) {
    if (cache_.stride == 0) {
      cache_.stride = plan_.class_count + 1;
      cache_.seen.assign(program.insts.size(), 0);
      reset(cache_);
    }
    cache_.clears = 0;
  }

  // Forward search from `from`: with kEarliest, stops at the first match
  // (found at its end); otherwise goes on to the dead state and reports the
  // end of the leftmost-first match.
  template <bool kEarliest, bool kAnchoredHere = false>
  DfaAnswer forward(std::string_view haystack, std::size_t from) {
    const std::size_t n = haystack.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(haystack.data());
    if (from > n || (program_.hints.anchored_start && from > 0)) return {DfaAnswer::none};
    std::size_t last = kNone;
    std::size_t at = from;
    std::uint32_t s;
    if (!start_at(bytes, at, s, kAnchoredHere)) return {DfaAnswer::gave_up};
    if (plan_.can_skip && !kAnchoredHere) {
      if (Skip k = skip(haystack, at, s); k != Skip::moved) return {k == Skip::no_match ? DfaAnswer::none : DfaAnswer::gave_up};
    }
    const std::uint8_t* classes = plan_.byte_class.data();
    while (at < n) {
      std::uint32_t e = cache_.table[s + classes[bytes[at]]];
      if (e & kTagged) {
        if (e == kUnknown) {
          e = compute(s, bytes[at]);
          if (e == kUnknown) return {DfaAnswer::gave_up};
        }
        if (e & kQuitTag) return {DfaAnswer::gave_up};
        if (e & kMatchTag) {
          if constexpr (kEarliest) return {DfaAnswer::found, at};
          last = at;
        }
        if (e & kDeadTag) return answer(last);
        if (e & kSkipTag) {
          s = e & kOffsetMask;
          ++at;
          if (Skip k = skip(haystack, at, s); k != Skip::moved) return {k == Skip::no_match ? DfaAnswer::none : DfaAnswer::gave_up};
          continue;
        }
        e &= kOffsetMask;
      }
      s = e;
      ++at;
    }
    std::uint32_t e = cache_.table[s + plan_.class_count];
    if (e == kUnknown) e = compute(s, kEnd);
    if (e == kUnknown) return {DfaAnswer::gave_up};
    if (e & kMatchTag) last = n;
    return answer(last);
  }

  // Reverse search from `end` down to `floor`, keeping the last (smallest)
  // position where the reverse program matches.
  DfaAnswer backward(std::string_view haystack, std::size_t floor, std::size_t end) {
    const std::size_t n = haystack.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(haystack.data());
    if (end < n && plan_.quit_on_non_ascii && bytes[end] >= 0x80) return {DfaAnswer::gave_up};
    std::uint32_t s = start_state(end == n ? kAtStart : context_after(plan_, bytes[end]));
    if (s == kUnknown) return {DfaAnswer::gave_up};
    std::size_t last = kNone;
    const std::uint8_t* classes = plan_.byte_class.data();
    std::size_t at = end;
    for (; at > floor; --at) {
      std::uint32_t e = cache_.table[s + classes[bytes[at - 1]]];
      if (e & kTagged) {
        if (e == kUnknown) {
          e = compute(s, bytes[at - 1]);
          if (e == kUnknown) return {DfaAnswer::gave_up};
        }
        if (e & kQuitTag) return {DfaAnswer::gave_up};
        if (e & kMatchTag) last = at;
        if (e & kDeadTag) return answer(last);
        e &= kOffsetMask;
      }
      s = e;
    }
    // The step over the byte before `floor` settles a match that starts there.
    int before = floor == 0 ? kEnd : bytes[floor - 1];
    std::uint32_t column = before == kEnd ? plan_.class_count : plan_.byte_class[before];
    std::uint32_t e = cache_.table[s + column];
    if (e == kUnknown) e = compute(s, before);
    if (e == kUnknown || ((e & kTagged) && (e & kQuitTag))) return {DfaAnswer::gave_up};
    if ((e & kTagged) && (e & kMatchTag)) last = floor;
    return answer(last);
  }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};

  static DfaAnswer answer(std::size_t last) {
    if (last == kNone) return {DfaAnswer::none};
    return {DfaAnswer::found, last};
  }

  // The state at `at` before any thread starts; false when the byte before
  // is one the DFA must not judge.
  bool start_at(const unsigned char* bytes, std::size_t at, std::uint32_t& s, bool anchored = false) {
    if (at > 0 && plan_.quit_on_non_ascii && bytes[at - 1] >= 0x80) return false;
    const std::uint8_t ctx = at == 0 ? kAtStart : context_after(plan_, bytes[at - 1]);
    s = start_state(anchored ? static_cast<std::uint8_t>(ctx | kAnchored) : ctx);
    return s != kUnknown;
  }

  enum class Skip { moved, no_match, gave_up };

  // While no thread is alive, jumps to the next position where a match can
  // begin.
  Skip skip(std::string_view haystack, std::size_t& at, std::uint32_t& s) {
    std::size_t candidate = next_candidate(program_.hints, haystack, at);
    if (candidate == std::string_view::npos) return Skip::no_match;
    if (candidate != at) {
      at = candidate;
      if (!start_at(reinterpret_cast<const unsigned char*>(haystack.data()), at, s)) return Skip::gave_up;
    }
    return Skip::moved;
  }

  std::uint32_t start_state(std::uint8_t ctx) {
    std::uint8_t facts = ctx | kSearching;
    std::uint32_t& slot = cache_.start_state[facts];
    if (slot == kUnknown) {
      cache_.next.clear();
      slot = add_state(facts, cache_.next);
    }
    return slot;
  }

  std::uint32_t add_state(std::uint8_t facts, const std::vector<std::uint32_t>& states) {
    std::string& key = cache_.key;
    key.assign(1, static_cast<char>(facts));
    key.append(reinterpret_cast<const char*>(states.data()), states.size() * sizeof(std::uint32_t));
    auto [it, inserted] = cache_.index.try_emplace(key, static_cast<std::uint32_t>(cache_.table.size()));
    if (!inserted) return it->second;
    cache_.facts.push_back(facts);
    cache_.sets.insert(cache_.sets.end(), states.begin(), states.end());
    cache_.set_offsets.push_back(static_cast<std::uint32_t>(cache_.sets.size()));
    cache_.table.resize(cache_.table.size() + cache_.stride, kUnknown);
    cache_.bytes += cache_.stride * sizeof(std::uint32_t) + 2 * states.size() * sizeof(std::uint32_t) + 64;
    return it->second;
  }

  // The transition of the state at offset `s` over `byte` (or kEnd):
  // settles the assertions at the current position, notes a match ending
  // here, and steps the consuming states. `s` is renumbered when the cache
  // starts again; kUnknown when it fills too often.
  std::uint32_t compute(std::uint32_t& s, int byte) {
    if (byte != kEnd && byte >= 0x80 && plan_.quit_on_non_ascii) return record(s, byte, kTagged | kQuitTag);
    const std::uint32_t index = s / cache_.stride;
    const std::uint8_t facts = cache_.facts[index];
    if (++cache_.generation == 0) {
      std::fill(cache_.seen.begin(), cache_.seen.end(), 0);
      cache_.generation = 1;
    }
    std::vector<std::uint32_t>& stack = cache_.stack;
    stack.clear();
    cache_.consuming.clear();
    // The start thread comes last in priority: a match found before it
    // stops new threads from starting. Forward, threads start only at
    // character boundaries.
    bool may_start = facts & kSearching;
    if (!plan_.reversed && byte != kEnd && unicode::utf8::is_continuation(static_cast<unsigned char>(byte))) {
      may_start = false;
    }
    if (may_start) stack.push_back(program_.start);
    for (std::uint32_t i = cache_.set_offsets[index + 1]; i > cache_.set_offsets[index]; --i) {
      stack.push_back(cache_.sets[i - 1]);
    }
    bool matched = false;
    while (!stack.empty()) {
      std::uint32_t id = stack.back();
      stack.pop_back();
      if (id == kNoTarget || cache_.seen[id] == cache_.generation) continue;
      cache_.seen[id] = cache_.generation;
      const Inst& inst = program_.insts[id];
      switch (inst.op) {
        case Op::split:
          stack.push_back(inst.b);
          stack.push_back(inst.a);
          break;
        case Op::jump:
        case Op::save:
          stack.push_back(inst.a);
          break;
        case Op::look:
          if (look_holds(inst.look, facts, byte)) stack.push_back(inst.a);
          break;
        case Op::match:
          if (plan_.reversed) {
            if (!(facts & kAfterContinuation)) matched = true;
          } else {
            // Threads of lower priority than a match are dropped.
            matched = true;
            stack.clear();
          }
          break;
        case Op::byte_range:
        case Op::sparse:
          cache_.consuming.push_back(id);
          break;
        case Op::fail:
          break;
      }
    }
    const std::uint32_t match_tag = matched ? kTagged | kMatchTag : 0;
    if (byte == kEnd) return record(s, byte, kTagged | kDeadTag | match_tag);
    std::vector<std::uint32_t>& next = cache_.next;
    next.clear();
    if (++cache_.generation == 0) {
      std::fill(cache_.seen.begin(), cache_.seen.end(), 0);
      cache_.generation = 1;
    }
    for (std::uint32_t id : cache_.consuming) {
      std::uint32_t target = step_over(program_.transitions, program_.insts[id], static_cast<std::uint8_t>(byte));
      if (target == kNoTarget || cache_.seen[target] == cache_.generation) continue;
      cache_.seen[target] = cache_.generation;
      next.push_back(target);
    }
    // Without priorities the order does not matter: sorted sets share states.
    if (plan_.reversed) std::sort(next.begin(), next.end());
    const bool anchored = plan_.reversed || program_.hints.anchored_start || (facts & kAnchored);
    const bool searching = (facts & kSearching) && !matched && !anchored;
    if (next.empty() && !searching) return record(s, byte, kTagged | kDeadTag | match_tag);
    std::uint8_t next_facts = context_after(plan_, static_cast<unsigned char>(byte));
    if (searching) next_facts |= kSearching;
    if (cache_.bytes > kCacheBytes && !restart(s)) return kUnknown;
    std::uint32_t target = add_state(next_facts, next);
    std::uint32_t entry = target | match_tag;
    if (next.empty() && plan_.can_skip) entry |= kTagged | kSkipTag;
    return record(s, byte, entry);
  }

  std::uint32_t record(std::uint32_t s, int byte, std::uint32_t entry) {
    std::uint32_t column = byte == kEnd ? plan_.class_count : plan_.byte_class[byte];
    cache_.table[s + column] = entry;
    return entry;
  }

  // Empties a full cache but keeps the state at `s` (renumbered) so that
  // the search can go on; gives up when that happens too often.
  bool restart(std::uint32_t& s) {
    if (++cache_.clears > kMaxClearsPerSearch) return false;
    const std::uint32_t index = s / cache_.stride;
    std::uint8_t facts = cache_.facts[index];
    std::vector<std::uint32_t> keep(cache_.sets.begin() + cache_.set_offsets[index],
                                    cache_.sets.begin() + cache_.set_offsets[index + 1]);
    std::vector<std::uint32_t> next = std::move(cache_.next);
    reset(cache_);
    s = add_state(facts, keep);
    cache_.next = std::move(next);
    return true;
  }

  const Program& program_;
  const DfaPlan& plan_;
  DfaCache& cache_;
};

}  // namespace

void plan_dfa(Program& program) {
  DfaPlan& plan = program.dfa;
  std::array<bool, 257> cut{};  // cut[b]: a new class starts at byte b
  auto split_range = [&](unsigned lo, unsigned hi) {
    cut[lo] = true;
    cut[hi + 1] = true;
  };
  for (const Inst& inst : program.insts) {
    if (inst.op == Op::byte_range) split_range(inst.lo, inst.hi);
    if (inst.op == Op::look) {
      switch (inst.look) {
        case Look::start_text:
        case Look::end_text:
          break;
        case Look::start_line_lf:
        case Look::end_line_lf:
        case Look::start_line_crlf:
        case Look::end_line_crlf:
          plan.line_context = true;
          break;
        case Look::word_unicode:
        case Look::not_word_unicode:
        case Look::word_start_unicode:
        case Look::word_end_unicode:
        case Look::word_start_half_unicode:
        case Look::word_end_half_unicode:
          plan.quit_on_non_ascii = true;
          plan.word_context = true;
          break;
        default:
          plan.word_context = true;
          break;
      }
    }
  }
  for (const Transition& t : program.transitions) split_range(t.lo, t.hi);
  if (plan.line_context) {
    split_range('\n', '\n');
    split_range('\r', '\r');
  }
  if (plan.word_context) {
    split_range('0', '9');
    split_range('A', 'Z');
    split_range('_', '_');
    split_range('a', 'z');
  }
  split_range(0x80, 0xBF);  // continuation bytes: no thread starts there
  std::uint32_t cls = 0;
  for (unsigned b = 0; b < 256; ++b) {
    if (b > 0 && cut[b]) ++cls;
    plan.byte_class[b] = static_cast<std::uint8_t>(cls);
  }
  plan.class_count = cls + 1;
  plan.can_skip = !plan.reversed && !program.hints.anchored_start && program.hints.skip != SkipKind::none;
}

std::optional<bool> dfa_has_match(const Program& program, DfaCache& cache, std::string_view haystack,
                                  std::size_t from) {
  DfaAnswer a = Dfa(program, cache).forward<true>(haystack, from);
  if (a.kind == DfaAnswer::gave_up) return std::nullopt;
  return a.kind == DfaAnswer::found;
}

DfaAnswer dfa_match_end(const Program& program, DfaCache& cache, std::string_view haystack,
                        std::size_t from) {
  return Dfa(program, cache).forward<false>(haystack, from);
}

DfaAnswer dfa_match_end_anchored(const Program& program, DfaCache& cache, std::string_view haystack,
                                 std::size_t from) {
  return Dfa(program, cache).forward<false, true>(haystack, from);
}

DfaAnswer dfa_match_start(const Program& reverse, DfaCache& cache, std::string_view haystack,
                          std::size_t floor, std::size_t end) {
  return Dfa(reverse, cache).backward(haystack, floor, end);
}

}  // namespace kirvane::regex

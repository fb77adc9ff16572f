#include "regex/lazy_dfa.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "regex/literal_prefilter.h"
#include "regex/look.h"
#include "unicode/utf8.h"

namespace kirvane::regex {
namespace {

constexpr std::size_t kCacheBytes = 2 * 1024 * 1024;
constexpr int kMaxClearsPerSearch = 4;

// Table entries besides state numbers.
constexpr std::uint32_t kUnknown = 0xFFFFFFFF;
constexpr std::uint32_t kMatch = 0xFFFFFFFE;
constexpr std::uint32_t kQuit = 0xFFFFFFFD;
constexpr std::uint32_t kDead = 0xFFFFFFFC;
constexpr std::uint32_t kFirstSpecial = kDead;

// Facts about the byte before a position.
constexpr std::uint8_t kAtStart = 1;
constexpr std::uint8_t kAfterLf = 2;
constexpr std::uint8_t kAfterCr = 4;
constexpr std::uint8_t kAfterWord = 8;

constexpr int kEnd = -1;  // the "byte" after the last one

std::uint8_t context_after(const DfaPlan& plan, unsigned char b) {
  std::uint8_t ctx = 0;
  if (plan.line_context) {
    if (b == '\n') ctx |= kAfterLf;
    if (b == '\r') ctx |= kAfterCr;
  }
  if (plan.word_context && is_ascii_word_byte(b)) ctx |= kAfterWord;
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

struct Cache {
  std::uint32_t stride = 0;  // classes plus one for the end
  std::vector<std::uint32_t> table;
  std::vector<std::uint8_t> contexts;
  std::vector<std::uint32_t> set_offsets;  // per state, into `sets`; one more at the end
  std::vector<std::uint32_t> sets;
  std::unordered_map<std::string, std::uint32_t> index;
  std::array<std::uint32_t, 16> empty_state;  // the state with no threads, per context
  std::size_t bytes = 0;
  // Scratch for building transitions.
  std::vector<std::uint32_t> seen;  // generation per program state
  std::uint32_t generation = 0;
  std::vector<std::uint32_t> stack;
  std::vector<std::uint32_t> consuming;
  std::vector<std::uint32_t> next;
  std::string key;

  void reset() {
    table.clear();
    contexts.clear();
    set_offsets.assign(1, 0);
    sets.clear();
    index.clear();
    empty_state.fill(kUnknown);
    bytes = 0;
  }

  std::uint32_t add_state(std::uint8_t ctx, const std::vector<std::uint32_t>& states) {
    key.assign(1, static_cast<char>(ctx));
    key.append(reinterpret_cast<const char*>(states.data()), states.size() * sizeof(std::uint32_t));
    auto [it, inserted] = index.try_emplace(key, static_cast<std::uint32_t>(contexts.size()));
    if (!inserted) return it->second;
    contexts.push_back(ctx);
    sets.insert(sets.end(), states.begin(), states.end());
    set_offsets.push_back(static_cast<std::uint32_t>(sets.size()));
    table.resize(table.size() + stride, kUnknown);
    bytes += stride * sizeof(std::uint32_t) + 2 * states.size() * sizeof(std::uint32_t) + 64;
    return it->second;
  }
};

std::unique_ptr<Cache> new_cache(const Program& program) {
  auto cache = std::make_unique<Cache>();
  cache->stride = program.dfa.class_count + 1;
  cache->seen.assign(program.insts.size(), 0);
  cache->reset();
  return cache;
}

// One cache per program and thread; programs are told apart by id, which
// is never reused, so a cache cannot outlive its meaning. A configuration
// keeps its patterns for the life of the process, so the set of programs a
// thread matches is small and fixed: the bound only stops programs that were
// dropped long ago from piling up, and lies well above any configuration's
// pattern count so that no serializer call finds its caches cleared.
constexpr std::size_t kMaxCachesPerThread = 1024;

Cache& cache_for(const Program& program) {
  thread_local std::unordered_map<std::uint64_t, std::unique_ptr<Cache>> caches;
  thread_local std::uint64_t last_id = 0;
  thread_local Cache* last = nullptr;
  if (last != nullptr && last_id == program.id) return *last;
  auto it = caches.find(program.id);
  if (it == caches.end()) {
    if (caches.size() >= kMaxCachesPerThread) caches.clear();
    it = caches.emplace(program.id, new_cache(program)).first;
  }
  last_id = program.id;
  last = it->second.get();
  return *last;
}

class Dfa {
 public:
  Dfa(const Program& program, Cache& cache) : program_(program), plan_(program.dfa), cache_(cache) {}

  std::optional<bool> has_match(std::string_view haystack, std::size_t from) {
    const std::size_t n = haystack.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(haystack.data());
    if (from > n || (program_.hints.anchored_start && from > 0)) return false;
    // Facts about a non-ASCII character before a position are beyond a
    // byte-wise context when Unicode word boundaries are involved.
    auto opaque_before = [&](std::size_t at) { return plan_.quit_on_non_ascii && bytes[at - 1] >= 0x80; };
    if (from > 0 && opaque_before(from)) return std::nullopt;
    std::uint32_t state = empty_state(from == 0 ? kAtStart : context_after(plan_, bytes[from - 1]));
    const bool can_skip = program_.hints.has_first_bytes || !program_.hints.prefix.empty();
    for (std::size_t at = from; at < n; ++at) {
      if (can_skip && is_empty(state) && !program_.hints.anchored_start) {
        std::size_t candidate = next_candidate(program_.hints, haystack, at);
        if (candidate == std::string_view::npos) return false;
        if (candidate != at) {
          at = candidate;
          if (opaque_before(at)) return std::nullopt;
          state = empty_state(context_after(plan_, bytes[at - 1]));
        }
      }
      std::uint32_t next = cache_.table[state * cache_.stride + plan_.byte_class[bytes[at]]];
      if (next >= kFirstSpecial) {
        if (next == kUnknown) next = compute(state, bytes[at]);
        if (next == kMatch) return true;
        if (next == kDead) return false;
        if (next == kQuit) return std::nullopt;
        if (next == kUnknown) return std::nullopt;  // cache kept filling up
      }
      state = next;
    }
    std::uint32_t last = cache_.table[state * cache_.stride + plan_.class_count];
    if (last == kUnknown) last = compute(state, kEnd);
    if (last == kUnknown) return std::nullopt;
    return last == kMatch;
  }

 private:
  bool is_empty(std::uint32_t state) const {
    return cache_.set_offsets[state] == cache_.set_offsets[state + 1];
  }

  std::uint32_t empty_state(std::uint8_t ctx) {
    std::uint32_t& slot = cache_.empty_state[ctx];
    if (slot == kUnknown) {
      cache_.next.clear();
      slot = cache_.add_state(ctx, cache_.next);
    }
    return slot;
  }

  // The transition of `state` over `byte` (or kEnd): settles the
  // assertions at the current position, reports a match ending here, and
  // steps the consuming states.
  std::uint32_t compute(std::uint32_t state, int byte) {
    if (byte != kEnd && byte >= 0x80 && plan_.quit_on_non_ascii) return record(state, byte, kQuit);
    const std::uint8_t ctx = cache_.contexts[state];
    if (++cache_.generation == 0) {
      std::fill(cache_.seen.begin(), cache_.seen.end(), 0);
      cache_.generation = 1;
    }
    std::vector<std::uint32_t>& stack = cache_.stack;
    stack.clear();
    cache_.consuming.clear();
    for (std::uint32_t i = cache_.set_offsets[state + 1]; i > cache_.set_offsets[state]; --i) {
      stack.push_back(cache_.sets[i - 1]);
    }
    // A new thread may start here: at a character boundary, and for an
    // anchored program only at the very start.
    bool boundary = byte == kEnd || !unicode::utf8::is_continuation(static_cast<unsigned char>(byte));
    if (boundary && (!program_.hints.anchored_start || (ctx & kAtStart))) stack.push_back(program_.start);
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
          if (look_holds(inst.look, ctx, byte)) stack.push_back(inst.a);
          break;
        case Op::match:
          return record(state, byte, kMatch);
        case Op::byte_range:
        case Op::sparse:
          cache_.consuming.push_back(id);
          break;
        case Op::fail:
          break;
      }
    }
    if (byte == kEnd) return record(state, byte, kDead);
    std::vector<std::uint32_t>& next = cache_.next;
    next.clear();
    for (std::uint32_t id : cache_.consuming) {
      std::uint32_t target = step_over(program_.transitions, program_.insts[id], static_cast<std::uint8_t>(byte));
      if (target != kNoTarget) next.push_back(target);
    }
    std::sort(next.begin(), next.end());
    next.erase(std::unique(next.begin(), next.end()), next.end());
    if (next.empty() && program_.hints.anchored_start) return record(state, byte, kDead);
    std::uint8_t next_ctx = context_after(plan_, static_cast<unsigned char>(byte));
    if (cache_.bytes > kCacheBytes && !restart_cache(state)) return kUnknown;
    std::uint32_t target = cache_.add_state(next_ctx, next);
    return record(state, byte, target);
  }

  std::uint32_t record(std::uint32_t state, int byte, std::uint32_t target) {
    std::uint32_t column = byte == kEnd ? plan_.class_count : plan_.byte_class[byte];
    cache_.table[state * cache_.stride + column] = target;
    return target;
  }

  // Empties a full cache but keeps `state` (renumbered in place) so that
  // the search can go on; gives up when that happens too often.
  bool restart_cache(std::uint32_t& state) {
    if (++clears_ > kMaxClearsPerSearch) return false;
    std::uint8_t ctx = cache_.contexts[state];
    std::vector<std::uint32_t> keep(cache_.sets.begin() + cache_.set_offsets[state],
                                    cache_.sets.begin() + cache_.set_offsets[state + 1]);
    std::vector<std::uint32_t> next = cache_.next;
    cache_.reset();
    state = cache_.add_state(ctx, keep);
    cache_.next = std::move(next);
    return true;
  }

  const Program& program_;
  const DfaPlan& plan_;
  Cache& cache_;
  int clears_ = 0;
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
}

std::optional<bool> dfa_has_match(const Program& program, std::string_view haystack, std::size_t from) {
  return Dfa(program, cache_for(program)).has_match(haystack, from);
}

}  // namespace kirvane::regex

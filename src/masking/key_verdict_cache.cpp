#include "masking/key_verdict_cache.h"

#include <cstring>

namespace kirvane::masking {

void KeyVerdictCache::reset(const config::ConfigView& view) {
  // The only step that may fail comes first: a cache left by a failed reset
  // still names the view its verdicts belong to.
  keys_.reserve(kMostKept * kLongestKept);
  keys_.clear();
  kept_ = 0;
  slots_.fill(Slot{});
  config_ = view.config;
  rules_ = view.rules.data();
  names_ = view.sensitiveKeys;
}

KeyVerdict KeyVerdictCache::judge(const config::ConfigView& view, std::string_view key) {
  if (key.size() > kLongestKept) return classify_key(view, key);
  if (view.config != config_ || view.rules.data() != rules_ || view.sensitiveKeys != names_) {
    reset(view);
    return classify(view, key);
  }
  const std::uint64_t hash = hash_key(key);
  std::size_t index = static_cast<std::size_t>(hash) & (kSlots - 1);
  while (slots_[index].used) index = (index + 1) & (kSlots - 1);
  const KeyVerdict verdict = classify_key(view, key);
  if (kept_ == kMostKept) {
    // Full: start again rather than grow, so odd key streams cannot hold
    // on to memory.
    reset(view);
    index = static_cast<std::size_t>(hash) & (kSlots - 1);
  }
  Slot& slot = slots_[index];
  slot.hash = hash;
  slot.offset = static_cast<std::uint32_t>(keys_.size());
  slot.length = static_cast<std::uint8_t>(key.size());
  slot.used = true;
  slot.kind = verdict.kind;
  slot.rule = verdict.rule ? static_cast<std::uint32_t>(verdict.rule - view.rules.data()) : 0;
  keys_.append(key);
  ++kept_;
  return verdict;
}

}  // namespace kirvane::masking

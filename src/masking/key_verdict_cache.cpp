#include "masking/key_verdict_cache.h"

#include <cstring>

namespace kirvane::masking {
namespace {

// A quick hash of short texts, eight bytes at a time.
std::uint64_t hash_key(std::string_view key) noexcept {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = key.size() * kMultiplier;
  const char* p = key.data();
  std::size_t left = key.size();
  while (left >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
    p += 8;
    left -= 8;
  }
  if (left != 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, left);
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  }
  return h ^ (h >> 32);
}

}  // namespace

void KeyVerdictCache::reset(const config::ConfigView& view) {
  config_ = view.config;
  rules_ = view.rules.data();
  names_ = view.sensitiveKeys;
  kept_ = 0;
  keys_.clear();
  keys_.reserve(kMostKept * kLongestKept);
  slots_.fill(Slot{});
}

KeyVerdict KeyVerdictCache::classify(const config::ConfigView& view, std::string_view key) {
  // Nothing to judge: every key is plain.
  if (view.rules.empty() && (!view.config->sanitize || view.sensitiveKeys->empty())) return {};
  if (key.size() > kLongestKept) return classify_key(view, key);
  if (view.config != config_ || view.rules.data() != rules_ || view.sensitiveKeys != names_) {
    reset(view);
  }
  const std::uint64_t hash = hash_key(key);
  std::size_t index = static_cast<std::size_t>(hash) & (kSlots - 1);
  for (;; index = (index + 1) & (kSlots - 1)) {
    const Slot& slot = slots_[index];
    if (!slot.used) break;
    if (slot.hash == hash && slot.length == key.size() &&
        std::memcmp(keys_.data() + slot.offset, key.data(), key.size()) == 0) {
      if (slot.kind == KeyVerdictKind::MaskRule) return {slot.kind, &view.rules[slot.rule]};
      return {slot.kind, nullptr};
    }
  }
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

#include "masking/key_verdict_cache.h"

#include <cstring>

namespace kirvane::masking {
namespace {

// A quick hash of short texts: whole words, the last one overlapping the
// one before, so no byte-by-byte tail.
std::uint64_t hash_key(std::string_view key) noexcept {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  auto load64 = [](const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  };
  auto load32 = [](const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return std::uint64_t{word};
  };
  auto mix = [](std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
  };
  const char* p = key.data();
  const std::size_t n = key.size();
  std::uint64_t h = n * kMultiplier;
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) h = mix(h, load64(p + at));
    h = mix(h, load64(p + n - 8));
  } else if (n >= 4) {
    h = mix(h, load32(p) | (load32(p + n - 4) << 32));
  } else if (n > 0) {
    const auto byte = [p](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(p[at])}; };
    h = mix(h, byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16));
  }
  return h ^ (h >> 32);
}

// Whether two texts of the same short length hold the same bytes, compared
// in words without a call.
bool same_bytes(const char* a, const char* b, std::size_t n) noexcept {
  auto load64 = [](const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  };
  auto load32 = [](const char* p) {
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
  };
  if (n >= 8) {
    for (std::size_t at = 0; at + 8 < n; at += 8) {
      if (load64(a + at) != load64(b + at)) return false;
    }
    return load64(a + n - 8) == load64(b + n - 8);
  }
  if (n >= 4) return load32(a) == load32(b) && load32(a + n - 4) == load32(b + n - 4);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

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
        same_bytes(keys_.data() + slot.offset, key.data(), key.size())) {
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

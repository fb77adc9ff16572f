// Verdicts remembered by key bytes. Log entries repeat the same few keys
// from call to call, so one thread keeps the verdicts it has reached and
// asks the rules and names again only for keys it has not met.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/active_config.h"
#include "masking/classify_key.h"

namespace kirvane::masking {

class KeyVerdictCache {
 public:
  // The verdict of classify_key for `key` under `view`. Answers are kept
  // per configuration record and rule list: a view of another record or the
  // raw view never sees them.
  KeyVerdict classify(const config::ConfigView& view, std::string_view key);

  // Keys longer than this are judged every time and never kept.
  static constexpr std::size_t kLongestKept = 64;

 private:
  static constexpr std::size_t kSlots = 1024;  // a power of two
  static constexpr std::size_t kMostKept = kSlots / 2;

  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;  // of the key bytes in keys_
    std::uint8_t length = 0;
    bool used = false;
    KeyVerdictKind kind = KeyVerdictKind::Plain;
    std::uint32_t rule = 0;  // index into the view's rules for MaskRule
  };

  void reset(const config::ConfigView& view);

  const config::ActiveConfig* config_ = nullptr;
  const config::CompiledMaskRule* rules_ = nullptr;
  const config::SensitiveKeySet* names_ = nullptr;
  std::size_t kept_ = 0;
  std::string keys_;  // the bytes of every kept key, one after another
  std::array<Slot, kSlots> slots_{};
};

}  // namespace kirvane::masking

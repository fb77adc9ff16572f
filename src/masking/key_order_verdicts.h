// The verdicts of whole key sequences, kept by the id the tape reader's
// key-order memo gave the sequence (KeyOrderMemo): an object whose keys
// came in an order met before takes all its verdicts at once, with no look
// at its keys. Kept per thread beside the verdict cache, for the same view
// only: a view of another record, or the raw view, never sees them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/active_config.h"
#include "masking/classify_key.h"

namespace kirvane::masking {

class KeyOrderVerdicts {
 public:
  // The verdicts kept for the sequence `id` of `count` keys under `view`,
  // or nullptr when there are none.
  const KeyVerdict* find(std::uint64_t id, const config::ConfigView& view, std::size_t count) const noexcept {
    const Entry& entry = entries_[id % kEntries];
    if (entry.id != id || entry.verdicts.size() != count || !entry.is_for(view)) return nullptr;
    return entry.verdicts.data();
  }

  // Keeps `count` verdicts for the sequence `id` under `view`, in place of
  // whatever its slot held.
  void keep(std::uint64_t id, const config::ConfigView& view, const KeyVerdict* verdicts, std::size_t count) {
    Entry& entry = entries_[id % kEntries];
    // Unset first: a slot left by a failed assign must never match.
    entry.id = 0;
    entry.verdicts.assign(verdicts, verdicts + count);
    entry.config = view.config;
    entry.rules = view.rules.data();
    entry.names = view.sensitiveKeys;
    entry.id = id;
  }

 private:
  static constexpr std::size_t kEntries = 64;

  struct Entry {
    std::uint64_t id = 0;
    const config::ActiveConfig* config = nullptr;
    const config::CompiledMaskRule* rules = nullptr;
    const config::SensitiveKeySet* names = nullptr;
    std::vector<KeyVerdict> verdicts;

    bool is_for(const config::ConfigView& view) const noexcept {
      return view.config == config && view.rules.data() == rules && view.sensitiveKeys == names;
    }
  };

  std::array<Entry, kEntries> entries_{};
};

}  // namespace kirvane::masking

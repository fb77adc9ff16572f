// A first look at a short text for a few patterns at once: per byte value,
// the patterns whose every match holds at least one such byte. One pass
// over the text ORs those together, and a pattern whose bit stays clear
// cannot match, so its own scans never start. For short texts this costs
// less than each pattern's scan of its own.
// Built once per configuration; immutable, shared by threads.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kirvane::regex {

class Regex;

class ByteScreen {
 public:
  // Patterns a screen tells apart: bit i stands for pattern i.
  static constexpr std::size_t kMostPatterns = 8;

  ByteScreen() = default;
  // The screen of `patterns`; of none when there are more than kMostPatterns.
  static ByteScreen build(std::span<const Regex> patterns);

  bool usable() const noexcept { return usable_; }

  // Bit i set when pattern i may match `text`: never clear for a pattern
  // that matches, always set for one the screen knows nothing about (one
  // that can match the empty text, say).
  std::uint8_t may_match(std::string_view text) const noexcept {
    // Four lanes keep the lookups independent. They are plain integers on
    // purpose: packed into a vector register, the table's bytes would be
    // gathered through the stack, and that store-to-load stall costs more
    // than the lookups themselves.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    unsigned a = always_, b = 0, c = 0, d = 0;
    std::size_t i = 0;
    for (; i + 4 <= size; i += 4) {
      a |= needs_[bytes[i]];
      b |= needs_[bytes[i + 1]];
      c |= needs_[bytes[i + 2]];
      d |= needs_[bytes[i + 3]];
    }
    for (; i < size; ++i) a |= needs_[bytes[i]];
    return static_cast<std::uint8_t>(a | b | c | d);
  }

  // No match of pattern i is shorter than this: a shorter text cannot hold
  // one, whatever its bytes.
  std::size_t shortest(std::size_t i) const noexcept { return shortest_[i]; }

 private:
  std::array<std::uint8_t, 256> needs_{};
  std::array<std::size_t, kMostPatterns> shortest_{};
  std::uint8_t always_ = 0;
  bool usable_ = false;
};

}  // namespace kirvane::regex

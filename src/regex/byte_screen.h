// A first look at a short text for a few patterns at once: per byte value,
// the patterns whose every match holds at least one such byte. One pass
// over the text ORs those together, and a pattern whose bit stays clear
// cannot match, so its own scans never start. For short texts this costs
// less than each pattern's scan of its own.
// Texts of 8 bytes and more are looked at up to 16 bytes per step where the
// processor can: each byte's two nibbles are looked up in two tables whose
// AND names the buckets the byte falls in, a bucket being a set of bytes
// made of a set of high nibbles and a set of low ones. The buckets cover at
// least each pattern's bytes, exactly when eight buckets suffice, so a
// pattern the table would let through is never held back.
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
    if (text.size() >= kWideStep && wide_) return may_match_wide(text);
    return may_match_by_table(text);
  }

  // The same, a byte at a time by the table alone: the exact answer of
  // which may_match's is a superset.
  std::uint8_t may_match_by_table(std::string_view text) const noexcept {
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
  static constexpr std::size_t kWideStep = 8;

  std::uint8_t may_match_wide(std::string_view text) const noexcept;
  void build_buckets();

  std::array<std::uint8_t, 256> needs_{};
  // Per low and per high nibble, the buckets it belongs to; per set of
  // buckets met, the patterns they stand for (always_ included).
  alignas(16) std::array<std::uint8_t, 16> low_buckets_{};
  alignas(16) std::array<std::uint8_t, 16> high_buckets_{};
  std::array<std::uint8_t, 256> patterns_of_buckets_{};
  bool wide_ = false;
  std::array<std::size_t, kMostPatterns> shortest_{};
  std::uint8_t always_ = 0;
  bool usable_ = false;
};

}  // namespace kirvane::regex

#pragma once

// Word-at-a-time scanning over string bytes that need no escaping.

#include <cstdint>
#include <cstring>

namespace kirvane::json {

// Skips whole 8-byte words free of '"', '\' and control bytes (and, when
// kStopAtNonAscii, of bytes 0x80 and above); stops at the first word that
// holds one, which the caller then looks at byte by byte.
template <bool kStopAtNonAscii>
const char* skip_plain_words(const char* p, const char* end) noexcept {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  auto has_zero_byte = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    std::uint64_t special = ((word - kOnes * 0x20) & ~word & kHighs) | has_zero_byte(word ^ (kOnes * '"')) |
                            has_zero_byte(word ^ (kOnes * '\\'));
    if constexpr (kStopAtNonAscii) special |= word & kHighs;
    if (special != 0) break;
    p += 8;
  }
  return p;
}

}  // namespace kirvane::json

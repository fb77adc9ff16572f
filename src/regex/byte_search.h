// Vectorised scans for the bytes a match can begin with (SSE2 on x86-64,
// plain loops elsewhere). Each returns the first offset at or after `at`
// where the test holds, or npos.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kirvane::regex {

// A byte test of up to three comparisons `(b | fold) == value`, where fold
// is 0x20 for a letter in either case and 0 otherwise, plus optionally
// "any byte from 0x80": for a small set of first bytes.
struct ByteSetTest {
  std::array<std::uint8_t, 3> value{};
  std::array<std::uint8_t, 3> fold{};
  int count = 0;
  bool high = false;
  bool exact = false;               // no fold and no `high`: plain byte values
  std::array<bool, 256> accepts{};  // the same test by table, for short texts
};

// A test of up to three byte ranges.
struct ByteRangeTest {
  std::array<std::uint8_t, 3> lo{};
  std::array<std::uint8_t, 3> hi{};
  int count = 0;
  std::array<bool, 256> accepts{};
};

// Fills `accepts` from the comparisons.
void fill_table(ByteSetTest& test);
void fill_table(ByteRangeTest& test);

// A literal whose bytes match up to ASCII case where `fold` has 0x20;
// `first` and `second` are the offsets of its two rarest bytes, tested
// together before the whole literal is compared.
struct ScanLiteral {
  std::string bytes;  // lower case where folded
  std::string fold;
  std::size_t first = 0;
  std::size_t second = 0;
  // The two tested bytes and their folds, each repeated 16 times: the
  // vector loop loads them instead of building them on every call.
  alignas(16) std::array<std::array<std::uint8_t, 16>, 4> splats{};
};

// `bytes` and `fold` as a scan tests them, its two rarest bytes chosen.
ScanLiteral scan_literal(std::string bytes, std::string fold);

std::size_t find_in_set(const ByteSetTest& test, std::string_view haystack, std::size_t at);
std::size_t find_in_ranges(const ByteRangeTest& test, std::string_view haystack, std::size_t at);
// Whether `literal` begins at haystack[at].
bool literal_at(const ScanLiteral& literal, std::string_view haystack, std::size_t at);

// A few literals scanned for together.
struct LiteralScan {
  std::vector<ScanLiteral> literals;
  // Per byte, which literals (bit k for literal k, of at most 8) begin
  // with it: the test of short texts.
  std::array<std::uint8_t, 256> starting{};
  std::size_t reach = 16;               // bytes one vector step reads
  // For several literals, where the processor shuffles bytes (SSSE3):
  // tables by low and by high nibble of each of the literals' first
  // `nibble_bytes` bytes, one bit per literal, so that one step tests all
  // literals at 16 starts in a fixed number of instructions.
  std::size_t nibble_bytes = 0;
  alignas(16) std::array<std::array<std::uint8_t, 16>, 6> nibbles{};
  bool empty() const { return literals.empty(); }
};

LiteralScan literal_scan(std::vector<ScanLiteral> literals);

// The smallest offset at or after `at` where one of the literals begins.
std::size_t find_literals(const LiteralScan& scan, std::string_view haystack, std::size_t at);

}  // namespace kirvane::regex

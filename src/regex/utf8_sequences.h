// Splits a range of scalar values into sequences of byte ranges such that
// the UTF-8 encodings of the range are exactly the byte strings matched by
// the sequences (surrogates are skipped). Sequences come out in ascending
// byte order, which the class compiler relies on to share prefixes.
#pragma once

#include <cstdint>
#include <vector>

namespace kirvane::regex {

struct Utf8Range {
  std::uint8_t lo;
  std::uint8_t hi;
  friend bool operator==(const Utf8Range&, const Utf8Range&) = default;
};

struct Utf8Sequence {
  std::uint8_t length = 0;
  Utf8Range ranges[4];
};

void append_utf8_sequences(char32_t first, char32_t last, std::vector<Utf8Sequence>& out);

}  // namespace kirvane::regex

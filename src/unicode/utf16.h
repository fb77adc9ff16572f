// UTF-16 text as JavaScript strings hold it, turned into UTF-8 the way the
// engine does when a string is read as UTF-8: pairs of surrogates make one
// character and a surrogate without its partner becomes U+FFFD.
#pragma once

#include <cstddef>

namespace kirvane::unicode::utf16 {

// Most bytes the UTF-8 form of `count` code units takes.
constexpr std::size_t most_utf8_bytes(std::size_t count) noexcept { return count * 3; }

// Writes the UTF-8 form of `count` code units at `units` to `out`, which
// has room for most_utf8_bytes(count); returns the number of bytes.
std::size_t write_as_utf8(const char16_t* units, std::size_t count, char* out) noexcept;

// The same, telling in `plain` whether the text holds none of U+0000 to
// U+001F, '"', '\\' and U+009B: such a text needs no escaping in JSON and
// holds no start of a terminal escape sequence.
std::size_t write_as_utf8(const char16_t* units, std::size_t count, char* out, bool& plain) noexcept;

// The same for a text in a buffer padded for whole steps of kPaddedStep
// units: `units` is readable, and initialised, up to the next multiple of
// kPaddedStep at or past `count`, and `out` has room for that many bytes
// too. Short texts then take whole steps, with no unit-by-unit tail.
inline constexpr std::size_t kPaddedStep = 16;
std::size_t write_padded_as_utf8(const char16_t* units, std::size_t count, char* out, bool& plain) noexcept;
std::size_t write_padded_as_utf8(const char16_t* units, std::size_t count, char* out) noexcept;

}  // namespace kirvane::unicode::utf16

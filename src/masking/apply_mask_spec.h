// Masks one string by a MaskSpec: partial unmasking at either end, counted in
// characters (whole-text scope) or ASCII digits (digits scope), with the text
// from the first `keepAfter` delimiter on kept as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config_records.h"

namespace kirvane::masking {

// The longest masked value, in UTF-16 code units: the longest string the
// JavaScript engine can hold (2^29 - 24 units). A longer one could never be
// handed back in a line, so masking refuses it before building it, with
// std::length_error as for any string too long to make.
inline constexpr std::uint64_t kLongestMaskedValue = (std::uint64_t{1} << 29) - 24;

// `text` is valid UTF-8. Every count is clamped to what the text holds.
std::string apply_mask_spec(std::string_view text, const config::MaskSpec& spec);

// The same, appended to `out`.
void append_mask_spec(std::string_view text, const config::MaskSpec& spec, std::string& out);

}  // namespace kirvane::masking

// Masks one string by a MaskSpec: partial unmasking at either end, counted in
// characters (whole-text scope) or ASCII digits (digits scope), with the text
// from the first `keepAfter` delimiter on kept as it is.
#pragma once

#include <string>
#include <string_view>

#include "config/config_records.h"

namespace kirvane::masking {

// `text` is valid UTF-8. Every count is clamped to what the text holds.
std::string apply_mask_spec(std::string_view text, const config::MaskSpec& spec);

// The same, appended to `out`.
void append_mask_spec(std::string_view text, const config::MaskSpec& spec, std::string& out);

}  // namespace kirvane::masking

// The engine bounds shared by every pattern of the add-on: redaction
// patterns, masking rules and the escape-sequence pattern.
#pragma once

#include "regex/regex.h"

namespace kirvane::config {

inline constexpr regex::Limits kPatternLimits{
    .max_program_bytes = 10 * 1024 * 1024,
    .max_nesting = 250,
};

}  // namespace kirvane::config

// Evaluation of zero-width assertions at a byte offset of the haystack,
// looking at the whole characters before and after it.
#pragma once

#include <cstddef>
#include <string_view>

#include "regex/hir.h"

namespace kirvane::regex {

bool look_matches(Look look, std::string_view haystack, std::size_t at);

}  // namespace kirvane::regex

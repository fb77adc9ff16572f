// The fixed ASCII sets of the [[:name:]] classes (also the ASCII meanings
// of \d, \s and \w).
#pragma once

#include <span>

#include "regex/ast.h"
#include "unicode/unicode.h"

namespace kirvane::regex {

std::span<const unicode::CodePointRange> ascii_class(AsciiKind kind);

}  // namespace kirvane::regex

// Compiles a set of code points into a byte automaton over its UTF-8
// encodings: sequences that share leading byte ranges share states, and
// identical suffixes are built once.
#pragma once

#include "regex/code_point_set.h"
#include "regex/program_builder.h"

namespace kirvane::regex {

Fragment compile_class(const CodePointSet& set, ProgramBuilder& builder);

}  // namespace kirvane::regex

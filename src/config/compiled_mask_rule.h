// One masking rule ready for use: the MaskSpec it masks with and its compiled
// pattern, which is only ever asked whether it matches a key.
#pragma once

#include "config/config_records.h"
#include "regex/regex.h"

namespace kirvane::config {

struct CompiledMaskRule {
  MaskSpec spec;
  regex::Regex compiledPattern;
};

}  // namespace kirvane::config

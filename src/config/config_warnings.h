// What a configuration may legally say but almost surely does not mean.
#pragma once

#include <string>
#include <vector>

#include "config/active_config.h"

namespace kirvane::config {

// One line per finding, each starting with the path of the value concerned
// ("redactPatterns[0]: ..."), in document order of the values. Patterns
// are judged by trying them on a few small texts, so a finding says what a
// pattern does on those, not a proof about all keys.
std::vector<std::string> config_warnings(const ActiveConfig& config);

}  // namespace kirvane::config

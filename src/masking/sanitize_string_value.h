// The clean-up of every ordinary string value: escape sequences removed, cut
// to maxStringLength bytes, and, while sanitize is on, each redaction pattern
// applied in turn.
#pragma once

#include <string>

#include "config/active_config.h"

namespace kirvane::masking {

// Takes the value by move and hands the same buffer back when nothing needs
// to change.
std::string sanitize_string_value(const config::ConfigView& view, std::string value);

}  // namespace kirvane::masking

// The clean-up of every ordinary string value: escape sequences removed,
// while sanitize is on each redaction pattern applied in turn, and the result
// cut to maxStringLength bytes.
#pragma once

#include <string>

#include "config/active_config.h"

namespace kirvane::masking {

// Takes the value by move and hands the same buffer back when nothing needs
// to change.
std::string sanitize_string_value(const config::ConfigView& view, std::string value);

}  // namespace kirvane::masking

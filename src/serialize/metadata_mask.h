// The masking walk of the JSON metadata path: depth limit, key verdicts and
// string clean-up, building a new tree from the limited one.
#pragma once

#include <cstdint>

#include "config/active_config.h"
#include "json/json_value.h"

namespace kirvane::serialize {

// Reads `value` and leaves it as it is (the dual output masks it twice).
json::JsonValue mask_json_value(const json::JsonValue& value,
                                const config::ConfigView& view,
                                std::uint32_t depth = 0);

// The same walk over a tree that is not needed afterwards: strings and keys
// are moved out of it instead of copied.
json::JsonValue mask_json_value(json::JsonValue&& value,
                                const config::ConfigView& view,
                                std::uint32_t depth = 0);

}  // namespace kirvane::serialize

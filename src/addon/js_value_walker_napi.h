// The walk of live JavaScript metadata into a JsonValue tree, under the
// depth limit, the size limits and the key verdicts, with cycles cut.
#pragma once

#include <node_api.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "addon/native_error.h"
#include "config/active_config.h"
#include "json/json_value.h"

namespace kirvane::serialize {

// Walks `value` as found at `depth`. The walk is iterative, so a value of
// any nesting depth is safe. A failure (a throwing getter, say) leaves any
// JavaScript exception pending for the caller.
addon::Outcome<json::JsonValue> walk_js_value(napi_env env, napi_value value,
                                              std::uint32_t depth,
                                              const config::ConfigView& view);

// One log line from live metadata; a failed walk drops the metadata.
std::string fast_serialize(napi_env env, std::string_view level, std::string_view message,
                           std::string_view service, napi_value metadata,
                           double timestamp);

}  // namespace kirvane::serialize

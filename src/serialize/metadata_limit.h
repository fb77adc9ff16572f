// The size limiter of the JSON metadata path: at most 500 entries per object
// and 1000 elements per array, at every level, with markers for the rest.
#pragma once

#include <cstddef>

#include "json/json_value.h"
#include "serialize/markers.h"

namespace kirvane::serialize {

// Takes the parsed tree and hands back the limited one. The kept values are
// moved, not copied: the parsed tree is not used afterwards.
json::JsonValue limit_json_value(json::JsonValue value,
                                 std::size_t max_entries = kMaxObjectEntries,
                                 std::size_t max_elements = kMaxArrayElements);

}  // namespace kirvane::serialize

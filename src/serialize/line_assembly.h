#pragma once

// Builds one log line: the four core fields and the metadata in one object,
// written as compact JSON with every key in byte order.

#include <string>

#include "serialize/json_value.h"

namespace kirvane::json {

// The line for one entry. An object metadata's entries join the top level
// (its keys "level", "message", "service" and "timestamp" are dropped: the
// core fields win); null metadata adds nothing; any other metadata value
// stands under "metadata". timestamp is milliseconds since 1970-01-01 UTC.
std::string assemble_line(std::string level, std::string message, std::string service, JsonValue metadata,
                          double timestamp);

}  // namespace kirvane::json

#pragma once

// Helpers shared by the JSON tests.

#include <string>
#include <string_view>

#include "json/json_reader.h"
#include "json/json_writer.h"

namespace kirvane::json::testing {

inline std::string to_text(const JsonValue& value) {
  std::string out;
  write_json(value, out);
  return out;
}

// The compact text of what the reader makes of text, or "<fail>".
inline std::string rewrite(std::string_view text) {
  auto value = parse_json(text);
  return value ? to_text(*value) : "<fail>";
}

}  // namespace kirvane::json::testing

// The fixed size limits of metadata containers and the texts that stand in
// for what they leave out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kirvane::json {

inline constexpr std::size_t kMaxObjectEntries = 500;
inline constexpr std::size_t kMaxArrayElements = 1000;

inline constexpr std::string_view kTruncatedKey = "_truncated";

// "N keys omitted", the value of the _truncated entry.
inline std::string omitted_keys_marker(std::size_t omitted) {
  std::string text = std::to_string(omitted);
  text += " keys omitted";
  return text;
}

// "[N items omitted]", appended to a cut array.
inline std::string omitted_items_marker(std::size_t omitted) {
  std::string text = "[";
  text += std::to_string(omitted);
  text += " items omitted]";
  return text;
}

}  // namespace kirvane::json

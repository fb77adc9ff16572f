// Texts that stand in for values the metadata walks do not show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kirvane::serialize {

inline constexpr std::size_t kMaxObjectEntries = 500;
inline constexpr std::size_t kMaxArrayElements = 1000;

inline constexpr std::string_view kMaxDepthMarker = "[MAX_DEPTH]";
inline constexpr std::string_view kUnsupportedMarker = "[Unsupported]";
inline constexpr std::string_view kCircularMarker = "[Circular]";
inline constexpr std::string_view kTruncatedKey = "_truncated";

// Returned in place of a line when the metadata text cannot be read.
inline constexpr std::string_view kInvalidMetadataJson =
    "[KIRVANE_NATIVE_ERROR]: invalid metadata json";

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

}  // namespace kirvane::serialize

// Texts that stand in for values the metadata walks do not show.
#pragma once

#include <array>
#include <string_view>

#include "json/limit_markers.h"

namespace kirvane::serialize {

using json::kMaxArrayElements;
using json::kMaxObjectEntries;
using json::kTruncatedKey;
using json::omitted_items_marker;
using json::omitted_keys_marker;

inline constexpr std::string_view kMaxDepthMarker = "[MAX_DEPTH]";
inline constexpr std::string_view kUnsupportedMarker = "[Unsupported]";
inline constexpr std::string_view kCircularMarker = "[Circular]";

// What an Error object shows, in the order they are read; each view ends
// where its literal does, so data() is a C string.
inline constexpr std::array<std::string_view, 3> kErrorFields = {"name", "message", "stack"};

// Returned in place of a line when the metadata text cannot be read.
inline constexpr std::string_view kInvalidMetadataJson =
    "[KIRVANE_NATIVE_ERROR]: invalid metadata json";

}  // namespace kirvane::serialize

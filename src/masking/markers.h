// Texts that stand in for hidden or cut data, shared by both walkers.
#pragma once

#include <string_view>

namespace kirvane::masking {

// The one text for every hidden value: sensitive keys, non-string values
// under a masking rule, a spec with `redact`, each redaction-pattern match.
inline constexpr std::string_view kRedacted = "[REDACTED]";

// Appended to a string cut to maxStringLength.
inline constexpr std::string_view kEllipsis = "...";

}  // namespace kirvane::masking

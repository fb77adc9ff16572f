// Normalisation of property names and values as written in \p{...}.
#pragma once

#include <string>
#include <string_view>

namespace kirvane::unicode {

// Drops a leading "is" (any letter case; only when the text has two bytes
// or more), then spaces, underscores, hyphens and non-ASCII bytes; lower-
// cases ASCII letters. "Is" followed by nothing but "c" gives "isc" (the
// ISO_Comment alias), so that a stripped "IsC" is not the category C.
std::string normalize_property_name(std::string_view text);

}  // namespace kirvane::unicode

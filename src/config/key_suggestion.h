// The listed key that a mistyped one probably meant.
#pragma once

#include <span>
#include <string_view>

namespace kirvane::config {

// The entry of `known` closest to `key` when at most two edits apart (an
// insertion, deletion, substitution or swap of neighbours, ASCII case
// ignored) and closer than the key is long; the first such entry on a tie;
// else empty.
std::string_view closest_key(std::string_view key, std::span<const std::string_view> known);

}  // namespace kirvane::config

// Cutting a string to a byte limit without splitting a UTF-8 character.
#pragma once

#include <cstdint>
#include <string>

namespace kirvane::masking {

// `text` unchanged when it has at most `max_bytes` bytes; otherwise its
// longest prefix of at most max_bytes - 3 bytes (none for limits below 4)
// that ends on a character boundary, followed by "...". Cuts in place.
std::string truncate_to_bytes(std::string text, std::uint64_t max_bytes);

}  // namespace kirvane::masking

// Removal of terminal escape sequences (colours, cursor and screen control).
#pragma once

#include <string>
#include <string_view>

#include "regex/regex.h"

namespace kirvane::masking {

// The escape-sequence pattern, 71 characters.
inline constexpr std::string_view kEscapeSequencePattern =
    R"re([\x1b\x9b]\[[()#;?]*(?:[0-9]{1,4}(?:;[0-9]{0,4})*)?[0-9A-ORZcf-nqry=><])re";

// The compiled pattern, made once per process on first use. Nothing only if
// the engine cannot compile it, in which case no text is changed.
const regex::Regex* escape_sequence_regex();

// `text` without its escape sequences. A text holding neither ESC nor U+009B
// comes back as it is (moved, not copied) without running the engine.
std::string strip_ansi(std::string text);

}  // namespace kirvane::masking

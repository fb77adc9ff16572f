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

// Every escape sequence starts with ESC or with U+009B (C2 9B in UTF-8).
bool may_hold_escape_sequence(std::string_view text) noexcept;

// When `text` holds an escape sequence: replaces `out` with the text
// without them and returns true. Otherwise leaves `out` alone and returns
// false; a text holding neither ESC nor U+009B never runs the engine.
bool strip_ansi_into(std::string_view text, std::string& out);

// `text` without its escape sequences; moved back unchanged when it has none.
std::string strip_ansi(std::string text);

}  // namespace kirvane::masking

#include "masking/strip_ansi.h"

#include <optional>

#include "config/pattern_limits.h"
#include "config/write_once_cell.h"

namespace kirvane::masking {
namespace {

constinit config::WriteOnceCell<std::optional<regex::Regex>> escape_cell;

// Every escape sequence starts with ESC or with U+009B (C2 9B in UTF-8).
bool may_hold_escape_sequence(std::string_view text) {
  return text.find('\x1b') != std::string_view::npos ||
         text.find("\xc2\x9b") != std::string_view::npos;
}

}  // namespace

const regex::Regex* escape_sequence_regex() {
  const std::optional<regex::Regex>& compiled = escape_cell.get_or_fill([] {
    return regex::Regex::compile(kEscapeSequencePattern, nullptr,
                                 config::kPatternLimits);
  });
  return compiled ? &*compiled : nullptr;
}

std::string strip_ansi(std::string text) {
  if (!may_hold_escape_sequence(text)) return text;
  const regex::Regex* pattern = escape_sequence_regex();
  if (pattern == nullptr) return text;
  std::string stripped;
  if (!pattern->replace_all(text, "", stripped)) return text;
  return stripped;
}

}  // namespace kirvane::masking
